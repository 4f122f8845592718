/*
 * Turns a request number into controller packets, sends them over the link that Sys_Variant
 * selects, and turns the replies into report text or mode string columns.
 * QM_ProPlay_LedCard_Usb_Do refreshes port and baud, hands over to serialExchange or usbExchange,
 * then closes the device and reports the outcome. Both exchanges take their data from the mode
 * string and the configuration and use the packet and report functions further down, which touch
 * neither device nor link state. LedLinkState lives on between calls: the address and levels of a
 * bridge status reply go into later bridge packets and are zero until one has arrived.
 */
#include "system/ledlink.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/power.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"

#include <algorithm>
#include <initializer_list>

namespace qm::system {

namespace {

using mainwin::cfg;
using mainwin::powerState;

constexpr uint32_t SerialWaitMs = 3000;
constexpr uint32_t UsbWaitMs = 1000;
constexpr int UsbReplyMax = 256;
const QString CrLf = QStringLiteral("\r\n");

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

uint8_t at(const QByteArray &b, int i)
{
    // An index outside the array reads as 0, so the report functions can run on a short reply.
    return i >= 0 && i < b.size() ? uint8_t(b.at(i)) : 0;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    // The mask undoes sign extension: level 204 passed through a signed char arrives as -52 and is
    // stored as 204 again.
    for (int v : values)
        b.append(char(v & 0xFF));
    return b;
}

QString num(int v)
{
    return QString::number(v);
}

QString levelLine(int32_t label, uint8_t level)
{
    return T(label) + num(level) + QStringLiteral(" (") + num(Led_PercentOfLevel(level)) + QStringLiteral("%)");
}

QString decimal(double v)
{
    // Fifteen digits hide the binary rounding tail, so 25.3 × 1.8 + 32 prints as 77.54.
    return QString::number(v, 'g', 15);
}

// Failure or success shown unless quiet.
void tell(bool quiet, int32_t text, int32_t style)
{
    if (!quiet)
        QM_ProPlay_MsgBox_Info(T(text), style, T(7));
}

void notAvailable(bool quiet, const QString &why)
{
    QM_RunLog_Write(why);
    tell(quiet, 2431, MB_Warning);
}

// Failed is still to be shown by the caller; NotAvailable has already been logged and, unless
// quiet, shown, so the caller must not report it again.
enum class Exchange { Ok, Failed, NotAvailable };

// ---- serial link ----

Exchange serialExchange(LedLinkState &s, int16_t mode, bool quiet)
{
    QString &m = cfg().Opt_ModeString;
    // Data bytes expected in the reply; 0 for requests that are merely acknowledged.
    int extra = 0;
    QByteArray data;
    switch (mode) {
    case 0:
        s.LED_Command = 8;
        extra = 19;
        break;
    case 1:
        s.LED_Command = 4;
        // The explicit length 3 keeps the zero byte inside the literal, which would otherwise end
        // the string.
        if (col::get(m, 11, 1) == u"1")
            data = QByteArray("\xAA\x00\xFF", 3);
        else
            data = bytes({0x55, char(Led_LevelOfPercent(col::num(m, 12, 3))), 0});
        break;
    case 2:
        s.LED_Command = 4;
        data = bytes({0x55, char(Led_LevelOfPercent(powerState().Bright_Value)), 0});
        break;
    case 3:
        s.LED_Command = 10;
        extra = 30;
        break;
    case 4:
        s.LED_Command = 9;
        data = Led_SensorData(m);
        break;
    default:
        notAvailable(quiet, T(32400).arg(mode));
        return Exchange::NotAvailable;
    }
    // The command byte counts too, as in the packet's own length byte; the bridge link counts data
    // alone.
    s.LED_DataLen = 1 + int32_t(data.size());

    if (!s.device.open(s.LED_Port, s.LED_Baud, 0)) {
        const QString context = T(1057) + num(s.LED_Port) + T(1058);
        QM_RunLog_Write(T(32405) + u' ' + context);
        if (!quiet)
            QM_ProPlay_MsgBox_Info(T(32405) + CrLf + context, MB_Warning, T(1));
        return Exchange::NotAvailable; // reported already
    }
    QByteArray reply;
    // Three header bytes, length, command and checksum surround the data: 25 bytes for mode 0, 36
    // for mode 3, 6 for the rest.
    const int want = extra + 6;
    const ComResult r =
        s.device.exchange(Led_SerialPacket(uint8_t(s.LED_Command), data), want, SerialWaitMs, reply);
    if (r != ComResult::Ok) {
        QM_RunLog_Write(T(32406).arg(mode));
        return Exchange::Failed;
    }
    // The table is written only from a reply whose checksum holds.
    if (!Led_SerialReplyValid(reply, extra, mode == 3)) {
        QM_RunLog_Write(T(32403).arg(mode));
        return Exchange::Failed;
    }
    if (mode == 0)
        s.LED_StatusText = Led_SerialReport(reply, m);
    else if (mode == 3)
        Led_SensorStore(m, reply.mid(5, 30));
    else if (mode == 1) {
        // Reached only after the brightness reply was accepted. The two fields now describe the
        // store packet, not the brightness packet before it.
        s.LED_Command = 11;
        s.LED_DataLen = 1;
        s.device.write(Led_SerialPacket(11, QByteArray())); // the store request has no reply
    }
    return Exchange::Ok;
}

// ---- USB bridge ----

Exchange usbExchange(LedLinkState &s, int16_t mode, bool quiet)
{
    // Mode 50, a store request on its own, is let through, so the default branch of the switch
    // below is reached with 50 alone.
    if (mode == 3 || mode == 4 || mode < 0 || (mode > 8 && mode != 50)) {
        notAvailable(quiet, T(32400).arg(mode));
        return Exchange::NotAvailable;
    }
    const QString bridge =
        ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("UsbBridge")).trimmed();
    if (bridge.isEmpty() || !s.device.openPath(bridge, 115200, 0)) {
        notAvailable(quiet, T(32401));
        return Exchange::NotAvailable;
    }
    QString &m = cfg().Opt_ModeString;
    // Status: the identity first, then the status; settings: then the store request.
    int16_t pass = mode == 0 ? 8 : mode;
    // Limits the loop to two exchanges. Modes 0 and 8 both send commands 2 and 3, mode 1 sends 7
    // and 13, mode 7 sends 8 and 13; the others stop after one.
    bool first = true;
    QByteArray reply;
    for (;;) {
        QByteArray data;
        switch (pass) {
        case 0: s.LED_Command = 3; break;
        case 1:
        case 2: {
            s.LED_Command = 7;
            const QString bm = col::get(m, 11, 1);
            // Column 11 picks the source for modes 1 and 2 alike; they differ in that only mode 1
            // is followed by a store. The number goes out as a level, without the percent
            // conversion of the serial link.
            const int level = bm == u"0" ? powerState().Bright_Value
                              : bm == u"1" ? s.LED_Levels[10]
                                           : col::num(m, 12, 3);
            data = bytes({s.LED_CardAddr, std::clamp(level, 0, 255), s.LED_Levels[11],
                               s.LED_Levels[12], s.LED_Levels[13]});
            break;
        }
        case 5:
        case 6:
            s.LED_Command = 6;
            data = bytes({s.LED_CardAddr, pass == 5 ? 1 : 0});
            break;
        case 7: {
            s.LED_Command = 8;
            mainwin::ScreenRecord &r = cfg().Screen_Rec[1];
            // A negative position is corrected in the configuration itself, in both the number and
            // its text columns, so the two stay equal.
            if (r.Left < 0) {
                r.Left = 0;
                col::put(r.ScreenInfo, 1, 6, col::digits(0, 6));
            }
            if (r.Top < 0) {
                r.Top = 0;
                col::put(r.ScreenInfo, 7, 6, col::digits(0, 6));
            }
            // The upper limit affects the packet alone. Each value takes two bytes, high first:
            // 300 goes out as 01 2C.
            const int left = std::min(r.Left, 65535), top = std::min(r.Top, 65535);
            data = bytes({s.LED_CardAddr, left >> 8, left & 0xFF, top >> 8,
                               top & 0xFF});
            break;
        }
        case 8: s.LED_Command = 2; break;
        default: s.LED_Command = 13; break; // 50: store the settings
        }
        s.LED_DataLen = int32_t(data.size());
        // Preset to failure, so the success of an earlier exchange cannot carry over; an Ok result
        // with an empty reply also counts as failed.
        s.LED_SendResult = 1;
        const ComResult r =
            s.device.exchange(Led_UsbPacket(uint8_t(s.LED_Command), data), 0, UsbWaitMs, reply, UsbReplyMax);
        if (r == ComResult::Ok && !reply.isEmpty())
            s.LED_SendResult = 0;
        if (s.LED_SendResult != 0 || !first)
            break;
        first = false;
        if (pass == 1 || pass == 7) {
            pass = 50;
        } else if (pass == 8) {
            // The identity must become text now, because the status exchange reuses the reply
            // buffer.
            s.LED_StatusText = Led_UsbIdentity(reply);
            pass = 0;
        } else {
            break;
        }
    }
    if (s.LED_SendResult != 0) {
        QM_RunLog_Write(T(32406).arg(mode));
        return Exchange::Failed;
    }
    // After the loop, pass names the last request sent, so 0 means that reply holds a status.
    if (pass == 0) {
        s.LED_StatusText += Led_UsbStatus(reply);
        // Byte 45 is the last one read here; a shorter reply leaves the earlier address and levels
        // in place.
        if (reply.size() > 45) {
            s.LED_CardAddr = at(reply, 26);
            for (int i = 0; i < 4; ++i)
                s.LED_Levels[size_t(10 + i)] = at(reply, 42 + i);
        }
    }
    return Exchange::Ok;
}

} // namespace

LedLinkState &ledLink()
{
    return ctx().get<LedLinkState>();
}

// Works in integers so that ties are exact: 50 gives 12750, quotient 127 with remainder 50, and
// the odd 127 goes up to 128; 30 gives 76 with remainder 50 and stays at 76.
uint8_t Led_LevelOfPercent(int percent)
{
    const int n = std::clamp(percent, 0, 100) * 255;
    int q = n / 100;
    const int r = n % 100;
    if (r > 50 || (r == 50 && (q & 1)))
        ++q;
    return uint8_t(q);
}

int Led_PercentOfLevel(int level)
{
    // No tie can occur, as 255 is odd. A percent turned into a level and back is unchanged: 50
    // becomes 128, and 12800 / 255 gives 50 again.
    const int n = std::clamp(level, 0, 255) * 100;
    int q = n / 255;
    if (2 * (n % 255) > 255)
        ++q;
    return q;
}

int32_t Led_BaudOfIndex(int index)
{
    static constexpr int32_t rates[] = {2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200, 230400, 460800, 921600};
    if (index < 0 || index >= int(std::size(rates)))
        return 9600;
    return rates[index];
}

QByteArray Led_SerialPacket(uint8_t command, const QByteArray &data)
{
    QByteArray p("\x10\x01\xF0", 3);
    // One byte holds the length, so data may have at most 254 bytes; the sensor table's 30 give
    // 31.
    p.append(char(1 + data.size()));
    p.append(char(command));
    p.append(data);
    // Header and length stay out of the sum. Command 4 with data 55 80 00 gives 04 + 55 + 80 = D9.
    unsigned sum = command;
    for (char c : data)
        sum += uint8_t(c);
    p.append(char(sum & 0xFF));
    return p;
}

QByteArray Led_UsbPacket(uint8_t command, const QByteArray &data)
{
    QByteArray p("\xE5\xB2\xFF\xFF", 4);
    p.append(char(command));
    p.append('\0');
    p.append(char(data.size() & 0xFF));
    p.append(char((data.size() >> 8) & 0xFF));
    p.append(data);
    unsigned sum = 0;
    for (char c : p)
        sum += uint8_t(c);
    // The check word brings the sum of all bytes before it to a multiple of 65536. Command 2
    // without data sums to 0397, so the word is FC69, sent as 69 FC.
    const unsigned check = (0x10000u - (sum & 0xFFFF)) & 0xFFFF;
    p.append(char(check & 0xFF));
    p.append(char(check >> 8));
    return p;
}

bool Led_SerialReplyValid(const QByteArray &reply, int extra, bool checksum)
{
    // A longer reply passes; bytes after the checksum position are ignored.
    if (reply.size() < 6 + extra)
        return false;
    if (at(reply, 0) != 0x01 || at(reply, 1) != 0x10 || at(reply, 2) != 0xF0 || at(reply, 3) != 1 + extra)
        return false;
    if (!checksum)
        return true;
    unsigned sum = 0;
    // Sums the command and the data, from byte 4 to byte 4 + extra; the checksum follows directly.
    for (int i = 4; i < 5 + extra; ++i)
        sum += at(reply, i);
    return (sum & 0xFF) == at(reply, 5 + extra);
}

QString Led_SerialReport(const QByteArray &reply, const QString &modeString)
{
    // Data byte k of the reply, after three header bytes, length and command.
    auto d = [&reply](int k) { return at(reply, 5 + k); };
    QStringList lines;
    const QString mode = col::get(modeString, 11, 1) == u"0" ? T(32411) : d(6) == 0xAA ? T(32412) : T(32413);
    lines << T(32410) + mode;
    lines << levelLine(32414, d(7));
    // Low byte first: 2C 01 reads as 300.
    lines << T(32415) + num(d(10) + 256 * d(11));
    lines << levelLine(32416, d(8));
    lines << levelLine(32417, d(9));
    // Whole degrees and tenths come in separate bytes: 25 and 3 make 25.3.
    const double t = d(13) + d(14) / 10.0;
    lines << T(32418) + decimal(t) + T(32433) + decimal(t * 1.8 + 32) + T(32434);
    lines << T(32419) + num(d(15)) + T(32420) + num(d(16)) + T(32421) + num(d(17));
    return lines.join(CrLf);
}

QString Led_UsbIdentity(const QByteArray &reply)
{
    QString id = T(32422), led = T(32423);
    for (int i = 0; i < 4; ++i) {
        id += num(at(reply, i));
        led += num(at(reply, 4 + i));
    }
    // The blank line at the end separates the identity from the status lines that usbExchange
    // appends.
    return id + CrLf + led + CrLf + CrLf;
}

QString Led_UsbStatus(const QByteArray &reply)
{
    QStringList lines;
    lines << T(32424) + (at(reply, 38) == 1 ? T(32425) : T(32426));
    lines << T(32427) + num(at(reply, 42));
    lines << T(32428) + num(at(reply, 43));
    lines << T(32429) + num(at(reply, 44));
    lines << T(32430) + num(at(reply, 45));
    // These pairs come high byte first, unlike the pair in the serial report.
    lines << T(32431) + num(at(reply, 58) * 256 + at(reply, 59)) + T(32432) + num(at(reply, 60) * 256 + at(reply, 61));
    return lines.join(CrLf);
}

QByteArray Led_SensorData(const QString &m)
{
    // Bytes 0-19 hold ten readings, high byte first, and bytes 20-29 their levels. In the mode
    // string each entry takes ten columns: five for the reading, three for the percent, two not
    // used here. Entry 1 with "01000" and "050" gives 03 E8 in bytes 2-3 and 128 in byte 21.
    QByteArray data(30, '\0');
    for (int i = 0; i < 10; ++i) {
        // Five digits can say 99999, more than two bytes hold.
        const int reading = std::clamp(col::num(m, 90 + 10 * i, 5), 0, 65535);
        data[2 * i] = char(reading >> 8);
        data[2 * i + 1] = char(reading & 0xFF);
        data[20 + i] = char(Led_LevelOfPercent(col::num(m, 95 + 10 * i, 3)));
    }
    return data;
}

void Led_SensorStore(QString &m, const QByteArray &data)
{
    // The reverse of Led_SensorData. Readings up to 65535 and percents up to 100 fit their five
    // and three columns, so neighbouring columns stay intact.
    for (int i = 0; i < 10; ++i) {
        const int reading = at(data, 2 * i) * 256 + at(data, 2 * i + 1);
        col::put(m, 90 + 10 * i, 5, col::digits(reading, 5));
        col::put(m, 95 + 10 * i, 3, col::digits(Led_PercentOfLevel(at(data, 20 + i)), 3));
    }
}

bool QM_ProPlay_LedCard_Usb_Do(int16_t mode)
{
    LedLinkState &s = ledLink();
    // Tested before anything is changed, since the waiting call still needs the open device and
    // the link state.
    if (s.device.busy()) {
        // The waiting exchange keeps its own quiet mark and report.
        QM_RunLog_Write(T(32402).arg(mode));
        return false;
    }
    const bool quiet = powerState().Bright_Auto == 1;
    s.LED_StatusText.clear();
    const QString &m = cfg().Opt_ModeString;
    // A port still 0 after reading makes the next call read the mode string again.
    if (s.LED_Port == 0 || s.LED_Baud == 0)
        s.LED_Reload = 1;
    const int32_t variant = sys().Sys_Variant;
    if (s.LED_Reload == 1) {
        s.LED_Reload = 0;
        s.LED_Port = col::num(m, 1, 2);
        s.LED_Baud = variant == 18 ? 9600 : Led_BaudOfIndex(col::num(m, 3, 2));
    }
    Exchange e = Exchange::NotAvailable;
    if (variant == 18)
        e = serialExchange(s, mode, quiet);
    else if (variant == 20)
        e = usbExchange(s, mode, quiet);
    else
        notAvailable(quiet, T(32404).arg(variant));
    // Runs for every outcome and before the result box, so the shared device is not held while
    // that box is open.
    s.device.close();
    if (e == Exchange::Failed)
        tell(quiet, 2431, MB_Warning);
    else if (e == Exchange::Ok && mode != 0 && !(variant == 20 && mode == 8))
        tell(quiet, 2430, MB_Information);
    powerState().Bright_Auto = 0;
    return e == Exchange::Ok;
}

void Sys_LedLink_Install()
{
    mainwin::powerHooks().LedCard_Usb_Do = [](int16_t mode) { return QM_ProPlay_LedCard_Usb_Do(mode); };
}

} // namespace qm::system
