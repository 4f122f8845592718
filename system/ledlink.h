#pragma once
// The link to the LED controller (the sending card of the LED screen).
//
// Customer variant 18 reaches it over a serial port (COM number and baud in
// columns 1-4 of Opt_ModeString, always 9600 baud), variant 20 through its
// USB bridge, whose serial device is named by key "UsbBridge" of section
// "Linux" of qmplay.ini (115200 baud). A call opens the device, exchanges
// one or two packets, closes it and answers whether the controller took the
// request. Requests (modes):
//   0 status report into LED_StatusText     1 the brightness setting of columns 11-14
//   2 the scheduled brightness (Bright_Value) 3 read the light-sensor table into columns 90-189
//   4 write the light-sensor table           5, 6 screen power on, off (bridge only)
//   7 the display position of screen 1 (bridge only)  8 identity and status (bridge only)
// A request the link of the variant has no command for, and every request in
// another variant, sends nothing: "not available" (text 2431 and a run-log
// line). A serial reply is taken only with its header and length byte right,
// and a light-sensor table only with its checksum right too. One exchange at a
// time: a call while one waits is refused (run-log line, false, no box).
//
// The quiet mark (no box during the call) is PowerState::Bright_Auto, which
// the system timer sets before mode 2; the scheduled level is
// PowerState::Bright_Value. Every call clears the quiet mark at its end.

#include "system/serialport.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace qm::system {

struct LedLinkState {
    int32_t LED_Port = 0;          // serial port number of the link
    int32_t LED_Baud = 0;          // its baud rate
    int16_t LED_Reload = 1;        // 1: read port and baud from the mode string at the next call (Led_PortChanged)
    int32_t LED_Command = 0;       // command byte of the packet built last
    int32_t LED_DataLen = 0;       // its length field
    int16_t LED_SendResult = 1;    // 0 after a bridge exchange that got its reply
    int32_t LED_CardAddr = 0;      // controller address (from the bridge's status reply)
    std::array<int32_t, 14> LED_Levels{}; // 10-13 overall, red, green, blue (from the bridge's status reply)
    QString LED_StatusText;        // the report of the last status request
    ComDevice device;              // the link's device, shared with the page timer's serial output
};

LedLinkState &ledLink();

// The request; true when the controller took it.
bool QM_ProPlay_LedCard_Usb_Do(int16_t mode);

// Makes the link the main window's LED controller link (its power hook).
void Sys_LedLink_Install();

// ---- packets and reports (also for the display-function dialog) ----

// percent (held in 0..100) × 255 / 100, to the nearest, halves to even.
uint8_t Led_LevelOfPercent(int percent);
// level × 100 / 255 to the nearest.
int Led_PercentOfLevel(int level);
// The baud rate of index (columns 3-4); 9600 for an index outside the list.
int32_t Led_BaudOfIndex(int index);

// 10 01 F0, 1 + data length, command, data, the sum of command and data.
QByteArray Led_SerialPacket(uint8_t command, const QByteArray &data);
// E5 B2 FF FF, command, 00, data length (low first), data, checksum word.
QByteArray Led_UsbPacket(uint8_t command, const QByteArray &data);
// Checks a serial reply of `extra` data bytes: header 01 10 F0, length byte
// 1 + extra, at least 6 + extra bytes; with checksum also its last byte.
bool Led_SerialReplyValid(const QByteArray &reply, int extra, bool checksum);
// The status report of a serial status reply (25 bytes).
QString Led_SerialReport(const QByteArray &reply, const QString &modeString);
// The identity lines and the status lines of the bridge's replies.
QString Led_UsbIdentity(const QByteArray &reply);
QString Led_UsbStatus(const QByteArray &reply);
// The data of the light-sensor table of columns 90-189 (30 bytes).
QByteArray Led_SensorData(const QString &modeString);
// Writes the table of a read reply's data (30 bytes) into columns 90-189.
void Led_SensorStore(QString &modeString, const QByteArray &data);

} // namespace qm::system
