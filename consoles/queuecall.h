#pragma once
// The queue-calling console QM__PlayNumber, headless part: up to eight short
// texts (the numbers being called) that the operator types while the screens
// play. Each field goes at once into key (key prefix + field index 0..7) of
// a section of an INI file, written by the platform's profile functions (ANSI
// code page); the screens show the values through text-field items whose INI
// source names the same file, section and key prefix and whose text holds the
// tag "IN" with the field's index (services/textfields.h reads them).
//
// The console's INI source (file, section, key prefix) is element 1 of the
// text fields' INI definition parts (TextFieldState::IniDef_File and so on);
// for the next run it stands behind column 50 of the main window's place text
// Opt_PlaceText as file, character 1, section, character 2, key prefix,
// character 3. Columns 12-13 of the place text hold the index of the chosen
// field count, column 14 "1" keeps the focus in a field on Enter; columns
// 1-11 (place and shown flag) are the main window's (Opt_PlayLeft,
// Opt_PlayTop, Opt_PlayShow element 2).
//
// The window (consoles/queuecall_ui.h) is thin: it forwards the operator's
// edits, keys and clicks to the functions below and shows the state through
// the View hooks. Questions, boxes, the file dialog, the password check and
// the help window go through hooks too, so that all of it runs headless.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::consoles {

inline constexpr int QueueCall_Fields = 8;
// The console's size in pixels (5580 x 3200 twips).
inline constexpr int QueueCall_Width = 372;
inline constexpr int QueueCall_Height = 213;

// Columns of the place text that the console owns.
inline constexpr int QueueCall_CountCol = 12;   // 12-13: index of the field count, two digits
inline constexpr int QueueCall_EnterCol = 14;   // "1": Enter keeps the focus in the field
inline constexpr int QueueCall_SourceFrom = 51; // the INI source from here on

// What the console shows and asks, installed by its window (and by tests).
struct QueueCallView {
    // The state changed: the window takes the field texts, the fields in use,
    // the count index, the check box and the three source boxes again.
    std::function<void()> Refresh;
    // Puts the focus into a field and selects its whole text.
    std::function<void(int field)> Focus_Field;
    // A yes/no question (information icon, no as the default): true for yes.
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
    // A plain box with style (MB_Warning, MB_Information) and title.
    std::function<void(const QString &text, int32_t style, const QString &title)> Box;
    // The open dialog for the INI file: title, filter, file name, start
    // folder; the chosen path, empty when cancelled.
    std::function<QString(const QString &title, const QString &filter, const QString &file,
                          const QString &folder)>
        Open_File;
    // The settings frame shown or hidden.
    std::function<void(bool shown)> Frame_Show;
};

// Reached through hooks because their owners lie above the consoles, or
// because tests replace them.
struct QueueCallHooks {
    // The help window with a numbered text (admin's Help_Info). Unset: nothing.
    std::function<void(int32_t text)> Help_Info;
    // Starts a program with its arguments, no shell; its process id, 0 when
    // it did not start. Unset: the main window's external-editor starter.
    std::function<int64_t(const QString &program, const QStringList &arguments)> Process_Start;
};

// Module state of the console.
struct QueueCallState {
    std::array<QString, QueueCall_Fields> Field_Text; // the texts as typed
    int16_t Number_Count = 1;                         // fields in use, 1 to 8
    int16_t Count_Index = 0;                          // the count list's entry (Number_Count - 1)
    bool Enter_Stays = false;                         // "enter not next" ticked
    QString Number_IniPath;      // the INI file after resolution against the screen's folder
    int16_t Number_Changed = 0;  // 1: a field changed since the last write
    int32_t Number_TopSaved = 0; // the window top (pixels) that F12 brings back
    bool Frame_Shown = false;    // the settings frame
    bool Loaded = false;         // the window was made (kept, hidden when closed)
    // A refused write was reported; cleared by a write that succeeds and by
    // a change of the source, so that a new refusal is reported again.
    bool Write_Refused = false;

    QueueCallView view;
    QueueCallHooks hooks;
};

QueueCallState &queueCall();

// ---- the INI source ------------------------------------------------------------

// The INI source text of file, section and key prefix (characters 1, 2 and 3
// taken out of the parts, which could not be told apart from the separators).
QString QueueCall_Source(const QString &file, const QString &section, const QString &key);
// Splits the source behind column 50 of the place text into element 1 of the
// text fields' INI parts (the text-field reader's split); when it does not hold
// characters 1, 2 and 3 in this order the parts keep their values.
void QueueCall_SourceSplit(const QString &placeText);
// The file resolved against the current screen's data folder when it names no folder.
QString QueueCall_ResolvePath(const QString &file);
// After a write: the text fields of the playing screens that read the
// console's source (the same INI file, section and key prefix) and stay in
// place are drawn again, so that a long stay shows the new value at once.
void QueueCall_FieldsRedraw();

// ---- the window's handlers -------------------------------------------------------

// Reloads everything from the settings: the count (index 9 or -1: one field),
// the Enter box, the INI source; every field's text is emptied (the file is
// neither read nor touched).
void QueueCall_ListUpDn();
// Count list: entry index 0-7 (8 fields at most); the texts are kept.
void QueueCall_ComboMode(int index);
// "enter not next".
void QueueCall_CheckMode(bool checked);
// Source boxes: 0 file, 1 section, 2 key prefix.
void QueueCall_TextMode(int box, const QString &text);
// A field's text changed.
void QueueCall_TextChange(int field, const QString &text);
// A field lost the focus: written when it changed. False when the platform
// refused the write (reported once).
bool QueueCall_LostFocus(int field);
// Enter in a field: the write above; the field that takes the focus next
// (the same one with "enter not next", else the next one in use, wrapping).
int QueueCall_Enter(int field);
// F12 in a field: the window's new top, from its top and the screen's height.
int32_t QueueCall_F12(int32_t top, int32_t screenHeight);

// Tool bar: 1 clear (asked), 3 the settings frame (first-level password), 4 help.
void QueueCall_Toolbar(int button);
// Settings frame buttons: 0 choose the file, 1 view it, 2 test the key of NO.1.
void QueueCall_Command(int button);
// The settings frame's close button.
void QueueCall_FrameClose();

// The user's close: false (and nothing else) while the screens play;
// otherwise the place and the hidden state go to the place table and true
// (the window then hides).
bool QueueCall_CloseAsked(QPoint place);
// The place at which the console opens: the stored place, or a default when
// it is 0 or off the screen (centred, its bottom 50 pixels above the
// screen's). Stored back into the place table.
QPoint QueueCall_OpenPlace(QSize screen);

} // namespace qm::consoles
