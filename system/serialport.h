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
// byIdDir are for tests (the system's /sys/class/tty and /dev/serial/by-id).
QList<ComPortEntry> Com_ListPorts(const QString &sysRoot = QStringLiteral("/sys/class/tty"),
                                  const QString &byIdDir = QStringLiteral("/dev/serial/by-id"));
// The labels of that list ("COM3"), or the single entry text 534 + text 4423
// when there is none.
QStringList Com_ListLabels(const QList<ComPortEntry> &ports);
// Makes the entry's number stand for its device: an adapter not yet keyed gets
// key "COM" + number written. False when the key cannot be written.
bool Com_Choose(const ComPortEntry &entry);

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
    // The waiting bytes, then whatever follows within 100 ms of the last one,
    // at most 4096 bytes. Empty when nothing is there or the device is closed.
    QByteArray read();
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
};

// The numbered slots of the serial jobs.
struct ComState {
    std::array<std::unique_ptr<ComDevice>, Com_SlotCount> Com_Handle; // empty or closed: the slot is closed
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
