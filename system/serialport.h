#pragma once
// Serial ports by their COM numbers, over QSerialPort.
//
// COM n (1 to 99) is the device named by key "COM" + n of section "Linux" of
// qmplay.ini, else /dev/ttyS(n - 1). Only character devices are opened (a
// key naming a file, a folder or a pipe opens nothing). The port list opens
// nothing: it offers the ttyS ports the kernel found a UART for (a non-zero
// /sys/class/tty/ttySn/type), the ports keyed in qmplay.ini and the adapters
// of /dev/serial/by-id; an adapter without a key gets the first free number,
// and choosing it writes that key.
//
// A ComDevice is one opened device. It carries one exchange at a time: a call
// made while an exchange waits (from a timer that ran during the wait) is
// refused with a run-log line, and its caller tries again at its next tick.
// The slots (QM_ProPlay_Com_*) are the numbered devices of the serial jobs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class QSerialPort;

namespace qm::system {

inline constexpr int Com_PortMax = 99;   // highest COM number
inline constexpr int Com_SlotCount = 11; // slots 0 to 10
inline constexpr int Com_ReadMax = 4096; // bytes one read takes at most
// How long a read goes on collecting bytes that follow the waiting ones (ms):
// a device that never pauses cannot hold the program in a read. What it
// sends meanwhile waits for the next read, up to Com_BufferMax bytes (a
// device that sends faster than it is read loses the excess).
inline constexpr int Com_ReadBoundMs = 5;
inline constexpr int Com_BufferMax = 4 * Com_ReadMax;

// The device path of COM n; empty for a number outside 1..99.
QString Com_DevicePath(int port);
// True when path names a character device (after following links).
bool Com_IsCharDevice(const QString &path);

// One entry of the port list.
struct ComPortEntry {
    int number = 0;     // the COM number
    QString path;       // the device path
    bool keyed = false; // the number is written in qmplay.ini or is the ttyS default
    QString label() const { return QStringLiteral("COM") + QString::number(number); }
};

// The ports that can be chosen, by number; nothing is opened. sysRoot and
// byIdDir, when empty: the system's /sys/class/tty and /dev/serial/by-id, or
// the folders that QM_SYSFS_ROOT (with /class/tty) and QM_SERIAL_BYID name
// (tests stand in for the system's devices with them).
QList<ComPortEntry> Com_ListPorts(const QString &sysRoot = QString(), const QString &byIdDir = QString());
// The labels of that list ("COM3"), or the single entry text 534 + text 4423
// when there is none.
QStringList Com_ListLabels(const QList<ComPortEntry> &ports);
// Makes the entry's number stand for its device: an adapter not yet keyed gets
// key "COM" + number written. False when the key cannot be written.
bool Com_Choose(const ComPortEntry &entry);
// The same for the entry of the last port list (QM_ProPlay_Com_List) shown
// as label ("COM4"): the settings dialogs call it when a port is chosen, so
// that its number opens the device chosen. True when there is nothing to
// write (a keyed port, a label of no listed entry).
bool Com_ChooseLabel(const QString &label);

// How an exchange ends.
enum class ComResult { Ok, Busy, NotOpen, WriteFailed, TimedOut, Vanished };

class ComDevice {
public:
    ComDevice();
    ~ComDevice();
    ComDevice(const ComDevice &) = delete;
    ComDevice &operator=(const ComDevice &) = delete;

    // Opens COM port with baud, 8 data bits, 1 stop bit and parity (0 none,
    // 1 odd, 2 even, 3 mark, 4 space); an open device is closed first. Both
    // queues are emptied. False when the port number, the device or a line
    // setting is refused (the device is then closed).
    bool open(int port, int32_t baud, int parity);
    // The same for a device path (the USB bridge's device).
    bool openPath(const QString &path, int32_t baud, int parity);
    void close();
    bool isOpen() const;
    // The path opened last (also after close).
    QString path() const { return path_; }

    // Bytes waiting; a device that has gone is closed and gives 0.
    int inCount();
    // The waiting bytes, then whatever follows within Com_ReadBoundMs, at
    // most Com_ReadMax bytes; the rest stays for the next read. Empty when
    // nothing is there or the device is closed (a device that has gone is
    // closed).
    QByteArray read();
    // True once after the device went away while it was open (unplugged,
    // its line hung up): the caller's one report of it.
    bool takeVanished();
    // Empties both queues (an unread reply is lost) and writes all bytes.
    bool write(const QByteArray &bytes);

    // One exchange: empties the input, writes request, then collects the
    // reply until it holds want bytes (want > 0) or, for want == 0, until a
    // first byte came and 50 ms passed without another (at most maxBytes);
    // timeoutMs on the platform clock, the event loop kept running.
    ComResult exchange(const QByteArray &request, int want, uint32_t timeoutMs, QByteArray &reply,
                       int maxBytes = Com_ReadMax);
    // True while an exchange waits.
    bool busy() const { return busy_; }

private:
    bool gone();
    std::unique_ptr<QSerialPort> port_;
    QString path_;
    bool busy_ = false;
    bool vanished_ = false;   // gone while open, not yet reported
    bool lineFailed_ = false; // the line reported a failure
};

// The numbered slots of the serial jobs.
struct ComState {
    std::array<std::unique_ptr<ComDevice>, Com_SlotCount> Com_Handle; // empty or closed: the slot is closed
    QList<ComPortEntry> Com_Listed; // the entries of the last port list, for Com_ChooseLabel
};

ComState &comState();

// 0 opened, 1 failed (a slot that was open is closed first).
int16_t QM_ProPlay_Com_Open(int32_t slot, int32_t port, int32_t baud, int32_t parity);
void QM_ProPlay_Com_Close(int32_t slot);
// Closes every open slot (play stop, exit).
void QM_ProPlay_Com_CloseAll();
int32_t QM_ProPlay_Com_InCount(int32_t slot);
// The bytes read; one byte 0 when the slot is closed or its device has gone.
QByteArray QM_ProPlay_Com_Read(int32_t slot);
void QM_ProPlay_Com_Write(int32_t slot, const QByteArray &bytes);
// Closes every slot and gives the port list's labels (for the settings dialogs).
QStringList QM_ProPlay_Com_List();

} // namespace qm::system
