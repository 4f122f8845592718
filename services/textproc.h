#pragma once
// Small text procedures used everywhere: fill and cut to a width in ANSI
// bytes, waits that keep the event loop alive, byte and text conversions
// (byte-order marks, UTF-8, double-byte ANSI), paths and fields, the counted
// list of play lists and picture lists, and the quote escape of stored files.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

// Alignment of QM_Program_Text_Pad.
enum : int32_t { Pad_Left = 0, Pad_Centre = 1, Pad_Right = 2, Pad_CutOnly = 10 };

QString QM_Program_Text_Pad(const QString &text, int32_t width, int32_t alignment);

// Waits that yield to the event loop; the arguments are fixed-point values
// with four decimals in the stored program, doubles here. Running the event
// loop, they are never called from the play (a play step, an item's first
// show, a tick of the engine's timers): a wait there is a state taken up at
// a later tick. The start-up uses them before its event loop runs.
void QM_Program_Wait_Ms(double milliseconds);
void QM_Program_Wait_Sec(double seconds);

// Waits for the reply code of a network connection slot (0 = none before the
// time-out or the close), running the event loop as the waits above do (and
// like them never from the play). The network link installs the slot reader.
struct NetSlotView {
    int16_t connected = 0; // non-zero while the connection is open
    int16_t reply = 0;     // 0 while no reply has arrived
};
using NetSlotReader = std::function<NetSlotView(int16_t slot)>;
void QM_Program_Set_Slot_Reader(NetSlotReader reader);
int16_t QM_Program_Wait_Reply(int16_t slot, int32_t timeoutMs);

QString QM_Program_Bytes_To_Text(const QByteArray &bytes);
QByteArray QM_Program_Utf8_To_Wide(const QByteArray &bytes);
QString QM_Program_Dbcs_To_Text(const QByteArray &bytes);
QByteArray QM_Program_Text_To_Dbcs0(const QString &text);
QByteArray QM_Program_Text_To_Dbcs(const QString &text);

QString QM_Program_Path_FileName(const QString &path);
// Folder of the path with a trailing separator; a bare name is taken to lie in
// the program folder and the caller's path is changed to that full path.
QString QM_Program_Path_Folder(QString &path);

QString QM_Program_List_Rebase(const QString &list, const QString &folder);
QString QM_Program_Text_Field(const QString &text, const QString &separator, int32_t index);
QString QM_Program_List_Item(const QString &list, int32_t index);
// Number of items of a counted list (1 for a text without a count, 0 for empty).
int32_t QM_Program_List_Count(const QString &list);

// direction 0: '"' -> char 31 (before writing); otherwise char 31 -> '"'.
// Changes the caller's text and returns it.
QString QM_Program_Quote_Escape(QString &text, int16_t direction);
