// The LED controller link against a controller peer on a pseudo-terminal.
#include "system/ledlink.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/power.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "system/tests/ptypeer.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace qm;
using namespace qm::system;
using qm::test::hex;

namespace {

// One message box as the link asked for it; the style tells a success (information) from a failure
// (warning).
struct Box {
    QString text, title;
    int32_t style;
};

// A serial reply: 01 10 F0, 1 + data length, command, data, sum.
QByteArray serialReply(uint8_t command, const QByteArray &data)
{
    // Led_SerialPacket builds a request that starts with 10 01. The sum leaves the header out, so
    // swapping these two bytes gives a valid reply.
    QByteArray r = Led_SerialPacket(command, data);
    r[0] = 0x01;
    r[1] = 0x10;
    return r;
}

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The link runs for real here: the tests set the configuration, call it by mode number, and then
// compare the bytes the peer received, the boxes and the run log. The default set-up is the serial
// variant on COM5, with 50 % by hand.
class LedLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
        ASSERT_TRUE(peer.ok());
        msgBox().show = [this](const QString &t, const QString &title, int32_t style) {
            boxes.push_back({t, title, style});
        };
        sys().Sys_Variant = 18;
        QString &m = mainwin::cfg().Opt_ModeString;
        col::put(m, 1, 4, QStringLiteral("0507")); // COM5; index 7 (115200) is not used over the serial link
        // Mode digit 2 is by hand, followed by the level 050.
        col::put(m, 11, 4, QStringLiteral("2050"));
        keyPort(5, peer.path());
    }
    void TearDown() override
    {
        peer.stop();
        // The clock and its yield hook are process-wide, so virtual time from one test would
        // otherwise carry over into the next.
        clock::setYieldHook(nullptr);
        clock::useRealClock();
    }
    // Writes the whole ini file anew, with the port and the bridge device. A bridge test therefore
    // sets the bridge member first and then calls this again. The two paths go in by one arg call,
    // so a percent sign in a path is not taken for a place marker.
    void keyPort(int n, const QString &device)
    {
        ASSERT_TRUE(test::writeFile(dir.path() + QStringLiteral("/qmplay.ini"),
                                    QStringLiteral("[Linux]\r\nCOM%1=%2\r\nUsbBridge=%3\r\n")
                                        .arg(n)
                                        .arg(device, bridge)
                                        .toUtf8()));
    }
    QString runLog() { return QString::fromLocal8Bit(test::readFile(QM_RunLog_Path(QDate::currentDate().year()))); }
    // The answering function sees the command alone, which follows the three header bytes and the
    // length. Returning an empty array leaves the request unanswered; delayMs holds the reply
    // back.
    void answerSerial(std::function<QByteArray(uint8_t command)> f, int delayMs = 0)
    {
        peer.start(test::serialFraming, [f](const QByteArray &p) { return f(uint8_t(p.at(4))); }, delayMs);
    }
    // A packet that never came gives an empty array, so the comparison fails in the test instead
    // of reading past the end.
    QByteArray sent(size_t i)
    {
        const auto p = peer.packets();
        return i < p.size() ? p[i].bytes : QByteArray();
    }

    QTemporaryDir dir;
    test::PtyPeer peer;
    QString bridge;
    std::vector<Box> boxes;
};

// Status data: mode byte 0x55, brightness 128, min 30, max 250, sensor
// 0x1234, temperature 23.5, gamma 1 2 3.
QByteArray statusData()
{
    QByteArray d(19, '\0');
    d[6] = char(0x55);
    d[7] = char(128);
    d[8] = char(30);
    d[9] = char(250);
    d[10] = char(0x34);
    d[11] = char(0x12);
    d[13] = 23;
    d[14] = 5;
    d[15] = 1;
    d[16] = 2;
    d[17] = 3;
    return d;
}

TEST_F(LedLinkTest, StatusOverTheSerialLinkIsReportedAt9600Baud)
{
    answerSerial([](uint8_t c) { return c == 8 ? serialReply(8, statusData()) : QByteArray(); });
    ASSERT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(0));
    EXPECT_EQ(sent(0), hex("10 01 F0 01 08 08"));
    // The configuration asks for speed index 7, yet the serial link must open the port at 9600.
    EXPECT_EQ(peer.packets().at(0).speed, speed_t(B9600));
    const QString deg = QString(QChar(0xB0));
    // Percentages are of 255, rounded: 128 gives 50, 30 gives 11.8 and so 12, 250 gives 98.
    EXPECT_EQ(ledLink().LED_StatusText,
              QStringLiteral("Brightness Mode: Manual\r\nCurrent Brightness:128 (50%)\r\n"
                             "Light Sensor Reading:4660\r\nAutoDim min brightness:30 (12%)\r\n"
                             "Autodim max birghtness:250 (98%)\r\nCurrent temp:23.5") +
                  deg + QStringLiteral("C (74.3") + deg +
                  QStringLiteral("F) \r\nRGB Gamma: R=1 ,G=2 ,B=3"));
    EXPECT_TRUE(boxes.empty()); // a status request shows no box of its own
}

// The level byte is the percentage of 255 with halves rounded to even: 50 % is 127.5 and becomes
// 128, 30 % is 76.5 and becomes 76, 10 % is 25.5 and becomes 26. The sum keeps its low byte: 04 +
// 55 + FF is 158, sent as 58.
TEST_F(LedLinkTest, BrightnessSettingPacketsThenTheStoreRequest)
{
    struct Case {
        const char *name, *mode, *level, *packet;
    } cases[] = {
        {"manual 50 %", "2", "050", "10 01 F0 04 04 55 80 00 D9"},
        {"manual 30 % rounds to 76", "2", "030", "10 01 F0 04 04 55 4C 00 A5"},
        {"manual 10 % rounds half to even", "2", "010", "10 01 F0 04 04 55 1A 00 73"},
        {"manual over 100 % is held at 255", "2", "150", "10 01 F0 04 04 55 FF 00 58"},
        {"automatic whatever the level", "1", "050", "10 01 F0 04 04 AA 00 FF AD"},
    };
    // The store request stays unanswered, and the call must succeed all the same.
    answerSerial([](uint8_t c) { return c == 4 ? serialReply(4, {}) : QByteArray(); });
    // The peer is started once for all cases, so its packets pile up; this is the index of the
    // first packet of the current case, which adds two.
    size_t at = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString &m = mainwin::cfg().Opt_ModeString;
        col::put(m, 11, 1, QString::fromLatin1(c.mode));
        col::put(m, 12, 3, QString::fromLatin1(c.level));
        boxes.clear();
        ASSERT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(1));
        // The call can return before the peer has read the unanswered store request, so both
        // packets are waited for.
        ASSERT_TRUE(test::waitFor([&] { return peer.packets().size() >= at + 2; }, 5000));
        EXPECT_EQ(sent(at), hex(c.packet));
        EXPECT_EQ(sent(at + 1), hex("10 01 F0 01 0B 0B"));
        at += 2;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text(2430));
        EXPECT_EQ(boxes[0].style, MB_Information);
    }
}

TEST_F(LedLinkTest, ScheduledBrightnessIsTrueOnAValidReplyAndQuiet)
{
    answerSerial([](uint8_t c) { return c == 4 ? serialReply(4, {}) : QByteArray(); });
    // Mode 2 takes its level from the power state and not from the 050 in the mode string: 70 % is
    // 178.5, sent as 178 (B2). Bright_Auto starts at 1 to show that the request clears it.
    mainwin::powerState().Bright_Value = 70;
    mainwin::powerState().Bright_Auto = 1;
    EXPECT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(2));
    EXPECT_EQ(sent(0), hex("10 01 F0 04 04 55 B2 00 0B"));
    EXPECT_EQ(peer.packets().size(), 1u); // no store request
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(mainwin::powerState().Bright_Auto, 0);
}

// The system timer's schedule: the row in force goes to the controller once,
// not at every tick, because the link answers true for a taken level.
TEST_F(LedLinkTest, TheScheduleSendsItsRowOnce)
{
    answerSerial([](uint8_t c) { return c == 4 ? serialReply(4, {}) : QByteArray(); });
    // Connects the timer code to the link; the ticks below reach the controller through it.
    Sys_LedLink_Install();
    QString &m = mainwin::cfg().Opt_ModeString;
    // Mode digit 0 puts the schedule in force, in place of the level by hand from the set-up.
    col::put(m, 11, 1, QStringLiteral("0"));
    // Start and end are both 00:00, then come level 080, the digit 1 and a blank. Equal times
    // stand for the whole day, so the row applies at the fixed hour of 10:00.
    col::put(m, 15, 15, QStringLiteral("00:0000:000801 ")); // the whole day at 80 %
    mainwin::cfg().Opt_BrightMode = 0;
    sys().Play_State = 1;
    clock::setVirtualWallTime(QDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    for (int tick = 0; tick < 3; ++tick)
        mainwin::QM__MDI_Bright_Timer();
    ASSERT_EQ(peer.packets().size(), 1u);
    // 80 % of 255 is 204, which is CC. The explicit length of 3 is needed because the data ends in
    // a zero byte.
    EXPECT_EQ(sent(0), Led_SerialPacket(4, QByteArray("\x55\xCC\x00", 3)));
    EXPECT_EQ(mainwin::powerState().Bright_RowSent[0], 1);
    EXPECT_TRUE(boxes.empty());
    clock::setVirtualWallTime(QDateTime());
}

// A light-sensor table as the controller sends it: reading 100 × (i + 1) at
// level 20 + 20 i (row 9: 65535 at 255).
QByteArray tableData()
{
    QByteArray d(30, '\0');
    for (int i = 0; i < 10; ++i) {
        const int reading = i == 9 ? 65535 : 100 * (i + 1);
        d[2 * i] = char(reading >> 8);
        d[2 * i + 1] = char(reading & 0xFF);
        d[20 + i] = char(i == 9 ? 255 : 20 + 20 * i);
    }
    return d;
}

// Each case changes one byte of a good 36-byte reply: 35 is the index of the sum, 2 the last
// header byte, and the length 30 is one less than the right 31. A rejected reply must leave the
// settings as they were, with no row half taken.
TEST_F(LedLinkTest, GetWritesTheTableOnlyFromAWholeValidReply)
{
    struct Case {
        const char *name;
        std::function<QByteArray(QByteArray)> reply;
        bool taken;
    } cases[] = {
        {"valid", [](QByteArray r) { return r; }, true},
        {"bad checksum", [](QByteArray r) { r[35] = char(r[35] + 1); return r; }, false},
        {"bad header", [](QByteArray r) { r[2] = char(0xF1); return r; }, false},
        {"bad length byte", [](QByteArray r) { r[3] = 30; return r; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString &m = mainwin::cfg().Opt_ModeString;
        // The x filler shows a write to any column, including the two spare ones at the end of
        // each row.
        const QString before = QString(100, u'x');
        col::put(m, 90, 100, before);
        const QByteArray reply = c.reply(serialReply(10, tableData()));
        answerSerial([reply](uint8_t cmd) { return cmd == 10 ? reply : QByteArray(); });
        boxes.clear();
        EXPECT_EQ(system::QM_ProPlay_LedCard_Usb_Do(3), c.taken);
        EXPECT_EQ(sent(0), hex("10 01 F0 01 0A 0A"));
        ASSERT_EQ(boxes.size(), 1u);
        if (c.taken) {
            // Readings and levels only: the spare columns keep what they held.
            EXPECT_EQ(col::get(m, 90, 10), QStringLiteral("00100008xx"));
            // Level 40 of 255 is 15.7 %, stored as 016; the reading 200 is stored as 00200.
            EXPECT_EQ(col::get(m, 100, 10), QStringLiteral("00200016xx"));
            EXPECT_EQ(col::get(m, 180, 10), QStringLiteral("65535100xx"));
            EXPECT_EQ(boxes[0].text, text(2430));
        } else {
            EXPECT_EQ(col::get(m, 90, 100), before);
            EXPECT_EQ(boxes[0].text, text(2431));
            EXPECT_EQ(boxes[0].style, MB_Warning);
            EXPECT_TRUE(runLog().contains(text(32403).arg(3)));
        }
    }
}

TEST_F(LedLinkTest, SetTableSendsReadingsHighFirstAndScaledLevels)
{
    QString &m = mainwin::cfg().Opt_ModeString;
    // Each row is a five-digit reading, a three-digit percentage and two spare columns: 00050035
    // is reading 50 at 35 %.
    const char *rows[] = {"00000030  ", "00050035  ", "00150040  ", "00350045  ", "00800050  ",
                          "01400060  ", "02500070  ", "04000080  ", "07000090  ", "10000100  "};
    for (int i = 0; i < 10; ++i)
        col::put(m, 90 + 10 * i, 10, QString::fromLatin1(rows[i]));
    answerSerial([](uint8_t c) { return c == 9 ? serialReply(9, {}) : QByteArray(); });
    ASSERT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(4));
    // Reading 50 goes out as 00 32 and 10000 as 27 10. Of the levels, 35 % is 89.25, sent as 89
    // (59), and 45 % is 114.75, sent as 115 (73).
    const QByteArray expect = Led_SerialPacket(
        9, hex("00 00 00 32 00 96 01 5E 03 20 05 78 09 C4 0F A0 1B 58 27 10 "
               "4C 59 66 73 80 99 B2 CC E6 FF"));
    EXPECT_EQ(sent(0), expect);
    EXPECT_EQ(uint8_t(expect.at(3)), 31);
    // Unlike a brightness setting, the table is not followed by a store request.
    EXPECT_EQ(peer.packets().size(), 1u);
}

TEST_F(LedLinkTest, SilenceFailsAfterThreeSecondsOfVirtualTime)
{
    answerSerial([](uint8_t) { return QByteArray(); });
    clock::useVirtualClock(1000);
    // Time moves 50 ms at each yield of the waiting link, so the timeout passes without a real
    // wait of that length. Without this hook virtual time would stand still.
    clock::setYieldHook([] { clock::advance(50); });
    uint64_t shownAt = 0;
    // Replaces the fixture's hook to note the virtual time at which the failure is reported. The
    // upper bound leaves room for a few 50 ms steps past 3000.
    msgBox().show = [&](const QString &t, const QString &, int32_t style) {
        shownAt = clock::tick64();
        boxes.push_back({t, QString(), style});
    };
    EXPECT_FALSE(system::QM_ProPlay_LedCard_Usb_Do(0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text(2431));
    EXPECT_EQ(boxes[0].style, MB_Warning);
    EXPECT_GE(shownAt - 1000, 3000u);
    EXPECT_LT(shownAt - 1000, 3200u);
    EXPECT_TRUE(ledLink().LED_StatusText.isEmpty());
}

TEST_F(LedLinkTest, ACallWhileOneWaitsIsRefusedAndLogged)
{
    // The reply is held back for 400 ms and the second call comes after 50 ms, so it falls into
    // the first call's wait. It can run there because the waiting link lets timers fire.
    answerSerial([](uint8_t c) { return c == 8 ? serialReply(8, statusData()) : QByteArray(); }, 400);
    // The start value -1 tells a timer that never fired from a call that was refused (0) or taken
    // (1).
    int second = -1;
    QTimer::singleShot(50, [&] { second = system::QM_ProPlay_LedCard_Usb_Do(1) ? 1 : 0; });
    EXPECT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(0));
    EXPECT_EQ(second, 0);
    EXPECT_EQ(peer.packets().size(), 1u); // the refused call sent nothing
    EXPECT_TRUE(runLog().contains(text(32402).arg(1)));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ledLink().LED_StatusText.startsWith(QStringLiteral("Brightness Mode: ")));
}

TEST_F(LedLinkTest, RequestsWithoutACommandSendNothing)
{
    struct Case {
        const char *name;
        int32_t variant;
        int16_t mode;
        QString logged;
    } cases[] = {
        {"serial power on", 18, 5, text(32400).arg(5)},
        {"serial position", 18, 7, text(32400).arg(7)},
        {"bridge sensor table", 20, 3, text(32400).arg(3)},
        {"bridge without a device", 20, 1, text(32401)},
        {"variant without a controller", 0, 1, text(32404).arg(0)},
    };
    // This peer would answer whatever it is sent, so the failures below come from the link
    // refusing the request and not from silence.
    answerSerial([](uint8_t) { return serialReply(4, {}); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_Variant = c.variant;
        boxes.clear();
        EXPECT_FALSE(system::QM_ProPlay_LedCard_Usb_Do(c.mode));
        // The user sees the same warning in all five cases; the reason is told apart in the run
        // log alone.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text(2431));
        EXPECT_TRUE(runLog().contains(c.logged));
    }
    EXPECT_TRUE(peer.packets().empty());
}

// The bridge: identity and status replies.
QByteArray identityReply()
{
    return hex("01 02 03 04 05 06 07 08");
}
// The later requests depend on this reply: address 9 goes into the power, origin and level
// packets, and the colour levels 10, 20 and 30 go into the level packet. X and Y have the high
// byte first, so 01 2C is 300.
QByteArray statusReply()
{
    QByteArray r(64, '\0');
    r[26] = 9;    // controller address
    r[38] = 1;    // power on
    r[42] = char(200);
    r[43] = 10;
    r[44] = 20;
    r[45] = 30;
    r[58] = 0x01; // X 300
    r[59] = 0x2C;
    r[61] = 16;   // Y 16
    return r;
}

TEST_F(LedLinkTest, BridgeFramesIdentityStatusPowerAndOrigin)
{
    test::PtyPeer usb;
    ASSERT_TRUE(usb.ok());
    bridge = usb.path();
    // The fixture wrote the ini file before the bridge path was known, so it is written again.
    keyPort(5, peer.path());
    sys().Sys_Variant = 20;
    usb.start(test::usbFraming, [](const QByteArray &p) {
        switch (uint8_t(p.at(4))) {
        case 2: return identityReply();
        case 3: return statusReply();
        // Any other command gets a single zero byte, which is enough of an answer for the requests
        // below to succeed.
        default: return hex("00");
        }
    });
    // The status request has to come first, because it fetches the controller address and colour
    // levels that the next three requests send.
    ASSERT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(0));
    EXPECT_EQ(ledLink().LED_StatusText,
              QStringLiteral(" ID: 1234\r\nLED: 5678\r\n\r\nLED Screen Power: ON\r\n  All Brightness Value:200\r\n"
                             "  Red Brightness Value:10\r\nGreen Brightness Value:20\r\n"
                             " Blue Brightness Value:30\r\n X=300 ,Y=16"));
    EXPECT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(5));
    // A left edge off the screen cannot be sent, so it is raised to 0, and the corrected value is
    // written back to the configuration. The top of 300 passes as it is.
    mainwin::cfg().Screen_Rec[1].Left = -5;
    mainwin::cfg().Screen_Rec[1].Top = 300;
    EXPECT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(7));
    EXPECT_EQ(mainwin::cfg().Screen_Rec[1].Left, 0);
    col::put(mainwin::cfg().Opt_ModeString, 11, 4, QStringLiteral("2045"));
    EXPECT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(1));

    const auto p = usb.packets();
    // Seven packets from four requests: status takes two (commands 2 and 3), power one, and origin
    // and level two each, as both are followed by command 13.
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0].bytes, Led_UsbPacket(2, {}));
    EXPECT_EQ(p[1].bytes, hex("E5 B2 FF FF 03 00 00 00 68 FC"));
    EXPECT_EQ(p[2].bytes, Led_UsbPacket(6, hex("09 01")));
    EXPECT_EQ(p[3].bytes, Led_UsbPacket(8, hex("09 00 00 01 2C")));
    EXPECT_EQ(p[4].bytes, Led_UsbPacket(13, {}));
    // The level as a percent, the colour levels from the status reply.
    EXPECT_EQ(p[5].bytes, Led_UsbPacket(7, hex("09 2D 0A 14 1E")));
    EXPECT_EQ(p[6].bytes, Led_UsbPacket(13, {}));
    for (const auto &pk : p) {
        EXPECT_EQ(pk.speed, speed_t(B115200));
        // The last two bytes, low byte first, bring the total to a multiple of 65536. For the
        // packet with command 3 the other bytes add up to 0398 hex, and 0398 + FC68 = 10000.
        unsigned sum = 0;
        for (char c : pk.bytes.left(pk.bytes.size() - 2))
            sum += uint8_t(c);
        sum += uint8_t(pk.bytes.at(pk.bytes.size() - 2)) + 256u * uint8_t(pk.bytes.back());
        EXPECT_EQ(sum % 65536, 0u);
    }
    // The serial port is keyed in the ini file too, but the bridge variant must not touch it.
    EXPECT_TRUE(peer.packets().empty());
}

TEST_F(LedLinkTest, BridgeStatusWithoutAnswerKeepsTheIdentityLines)
{
    test::PtyPeer usb;
    ASSERT_TRUE(usb.ok());
    bridge = usb.path();
    keyPort(5, peer.path());
    sys().Sys_Variant = 20;
    // Only the identity command is answered. The request as a whole then fails, yet what was
    // already learnt stays in the status text.
    usb.start(test::usbFraming, [](const QByteArray &p) { return p.at(4) == 2 ? identityReply() : QByteArray(); });
    EXPECT_FALSE(system::QM_ProPlay_LedCard_Usb_Do(0));
    EXPECT_EQ(ledLink().LED_StatusText, QStringLiteral(" ID: 1234\r\nLED: 5678\r\n\r\n"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text(2431));
}

// socat's link names vanish with it and come back when it starts again.
TEST_F(LedLinkTest, AVanishedPeerIsReachedAgainWhenItComesBack)
{
    const QString com = dir.path() + QStringLiteral("/ttyLED"), far = dir.path() + QStringLiteral("/ttyPeer");
    keyPort(5, com);
    // A started process has not made its links yet, so success means that both names exist.
    auto startSocat = [&](QProcess &p) {
        p.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + com,
                                          QStringLiteral("pty,raw,echo=0,link=") + far});
        EXPECT_TRUE(p.waitForStarted(10000)) << "socat is part of the set-up";
        return test::waitFor([&] { return QFile::exists(com) && QFile::exists(far); }, 10000);
    };
    // The far end answers the status request on a thread of its own.
    auto serve = [&](std::atomic<bool> &stop) {
        return std::thread([&stop, far] {
            // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test
            // process.
            const int fd = ::open(QFile::encodeName(far).constData(), O_RDWR | O_NOCTTY);
            if (fd < 0)
                return;
            QByteArray pending;
            while (!stop) {
                pollfd p{fd, POLLIN, 0};
                // The short timeout lets the loop look at stop about every 10 ms even when no
                // bytes arrive.
                if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                    char b[256];
                    const ssize_t n = ::read(fd, b, sizeof b);
                    if (n <= 0)
                        break;
                    pending.append(b, int(n));
                    // A status request is six bytes long and may arrive in pieces, so the bytes
                    // are counted and the answer goes out once all are there.
                    if (pending.size() >= 6) {
                        pending.clear();
                        const QByteArray r = serialReply(8, statusData());
                        (void)!::write(fd, r.constData(), size_t(r.size()));
                    }
                }
            }
            ::close(fd);
        });
    };
    // The second round is the point of the test: it follows a failed call on the vanished port, so
    // the link must open the device again and not hold on to the old one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QProcess socat;
        ASSERT_TRUE(startSocat(socat));
        std::atomic<bool> stop{false};
        std::thread far1 = serve(stop);
        EXPECT_TRUE(system::QM_ProPlay_LedCard_Usb_Do(0));
        stop = true;
        far1.join();
        socat.terminate();
        ASSERT_TRUE(socat.waitForFinished(10000));
        // The failure below needs the name to be gone, so its removal is waited for and not
        // assumed from the end of the process.
        ASSERT_TRUE(test::waitFor([&] { return !QFile::exists(com); }, 10000));
        boxes.clear();
        EXPECT_FALSE(system::QM_ProPlay_LedCard_Usb_Do(0));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, text(1));
        // A port that cannot be opened has a message of its own, with the port number 5 in it, and
        // not the general failure text of an unanswered request.
        EXPECT_TRUE(boxes[0].text.endsWith(text(1057) + QStringLiteral("5") + text(1058)));
    }
}

} // namespace
