// The display-function dialog as a window: offscreen with a fake link, and
// with the real link against a controller peer on a pseudo-terminal.
#include "system/led_ui.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "system/ledlink.h"
#include "system/tests/ptypeer.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace qm;
using namespace qm::system;
using qm::test::hex;

namespace {

// The settings sit in one string with columns counted from 1: the port number at 1, the mode digit
// at 11, the level in percent at 12, five schedule rows of 15 columns from 15 and ten sensor rows
// of 10 columns from 90. The reference goes to the live configuration, so a write through it is
// what the dialog reads.
QString &modeString()
{
    return mainwin::cfg().Opt_ModeString;
}

// A failed lookup is reported with the wanted name, but the null is still returned: EXPECT does
// not end the calling test.
template <class W>
W *child(QWidget &w, const char *name)
{
    W *c = w.findChild<W *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class LedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
        // Blank columns replace what an earlier test left in the process-wide settings; 300 is
        // ample, as the last sensor row ends at column 189.
        modeString() = QString(300, u' ');
        // Boxes are collected instead of shown, because a real one would wait for a click that
        // never comes offscreen. The same goes for the yes/no question, which is answered yes.
        msgBox().show = [this](const QString &t, const QString &, int32_t) { boxes << t; };
        ledDialogHooks().Ask_YesNo = [](const QString &, const QString &) { return true; };
    }
    void TearDown() override
    {
        // The box hook captures this fixture, so it has to be cleared before the fixture is
        // destroyed.
        ledDialogHooks() = {};
        msgBox().show = nullptr;
        mainwin::laterHooks().WorkInfo_Show = nullptr;
    }
    QTemporaryDir dir;
    QStringList boxes;
};

TEST_F(LedWindowTest, BridgeVariantOffscreen)
{
    sys().Sys_Variant = 20;
    // Port 03, speed index 02, then mode digit 2 (by hand) with level 045, which the first list
    // must show as 45%.
    col::put(modeString(), 1, 14, QStringLiteral("0302      2045"));
    std::vector<int16_t> calls;
    // The fake link records the requested modes and leaves a status text behind, as the real one
    // does for mode 0. No device is touched.
    ledDialogHooks().Link_Do = [&calls](int16_t mode) {
        calls.push_back(mode);
        ledLink().LED_StatusText = QStringLiteral("Card status");
        return true;
    };
    ledDialogHooks().Com_List = [] { return QStringList{QStringLiteral("COM3")}; };

    QM_SysInfo w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QM_ProPlay_Lang_Text(2401));
    EXPECT_EQ(child<QComboBox>(w, "ComboTime_0")->currentText(), QStringLiteral("45%"));
    EXPECT_TRUE(child<QTableWidget>(w, "GridTime")->isHidden());
    EXPECT_FALSE(child<QPushButton>(w, "SSCmdOk_1")->isHidden());
    EXPECT_TRUE(child<QAction>(w, "ToolbarShow_3")->isVisible());
    EXPECT_TRUE(child<QAction>(w, "ToolbarShow_4")->isVisible());

    // The status once, never polled over the bridge.
    child<QAction>(w, "ToolbarShow_1")->trigger();
    EXPECT_TRUE(child<QLabel>(w, "SspShow")->text().endsWith(QStringLiteral("\n\nCard status")));
    EXPECT_FALSE(child<QTimer>(w, "TimerShow")->isActive());
    child<QAction>(w, "ToolbarShow_3")->trigger();
    child<QAction>(w, "ToolbarShow_4")->trigger();
    // The three buttons map to link modes 0 (status), 5 and 6, in the order they were pressed. The
    // exact list also shows that opening the window made no request.
    EXPECT_EQ(calls, (std::vector<int16_t>{0, 5, 6}));

    // The bridge has no sensor table and no port: back on tab 0.
    auto *tabs = child<QTabWidget>(w, "SSTabInfo");
    tabs->setCurrentIndex(2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(child<QPushButton>(w, "SSCmdOk_6")->isHidden());

    // Schedule shows the time grid; Default writes the five rows.
    auto *mode = child<QComboBox>(w, "ComboTime_0");
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is raised
    // by hand.
    Q_EMIT mode->activated(0);
    EXPECT_FALSE(child<QTableWidget>(w, "GridTime")->isHidden());
    child<QPushButton>(w, "SSCmdOk_6")->click();
    EXPECT_EQ(child<QTableWidget>(w, "GridTime")->item(4, 1)->text(), QStringLiteral("18:00"));
    EXPECT_EQ(child<QTableWidget>(w, "GridTime")->item(4, 3)->text(), QStringLiteral("50%"));

    // A level off the steps: the level list shows the nearest entry.
    col::put(modeString(), 25 + 15 * 3, 3, QStringLiteral("047"));
    auto *grid = child<QTableWidget>(w, "GridTime");
    grid->setCurrentCell(3, 3);
    auto *level = child<QComboBox>(w, "ComboTime_1");
    EXPECT_FALSE(level->isHidden());
    EXPECT_EQ(level->currentText(), QStringLiteral("45%"));
    EXPECT_EQ(col::get(modeString(), 70, 3), QStringLiteral("047"));

    // A nonzero start value makes the reset to 0 by the closing button visible.
    mainwin::cfg().Opt_BrightMode = 2;
    child<QPushButton>(w, "SSCmdOk_0")->click();
    EXPECT_EQ(mainwin::cfg().Opt_BrightMode, 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(LedWindowTest, OpenedFromTheSystemMenuHook)
{
    sys().Sys_Variant = 18;
    Sys_Led_Install();
    ASSERT_TRUE(bool(mainwin::laterHooks().WorkInfo_Show));
    ledDialogHooks().Com_List = [] { return QStringList{QStringLiteral("COM1")}; };
    bool seen = false;
    // The timer is armed first because the hook runs the dialog inside its own call. The queued
    // lambda finds the window from there and closes it; seen can be true after the call only if
    // events were handled during it.
    QTimer::singleShot(0, [&seen] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == u"QM_SysInfo" && top->isVisible()) {
                seen = true;
                top->findChild<QPushButton *>(QStringLiteral("SSCmdOk_0"))->click();
            }
    });
    mainwin::laterHooks().WorkInfo_Show();
    EXPECT_TRUE(seen);
}

// A serial reply: 01 10 F0, 1 + data length, command, data, sum.
QByteArray serialReply(uint8_t command, const QByteArray &data)
{
    // The sum covers the command and data but not the header, so a request can be turned into a
    // reply by changing its first two bytes, with no new sum.
    QByteArray r = Led_SerialPacket(command, data);
    r[0] = 0x01;
    r[1] = 0x10;
    return r;
}

// Byte 6 is the mode, byte 7 the brightness, and bytes 13 and 14 are the whole degrees and tenths,
// here 23.5.
QByteArray statusData()
{
    QByteArray d(19, '\0');
    d[6] = char(0x55);
    d[7] = char(128);
    d[13] = 23;
    d[14] = 5;
    return d;
}

// Ten readings of two bytes, high byte first, then ten one-byte levels. For i = 2 the reading 3000
// is 0B B8 in bytes 4 and 5, and byte 22 holds the level for 30 %.
QByteArray tableData()
{
    QByteArray d(30, '\0');
    for (int i = 0; i < 10; ++i) {
        const int reading = 1000 * (i + 1);
        d[2 * i] = char(reading >> 8);
        d[2 * i + 1] = char(reading & 0xFF);
        d[20 + i] = char(Led_LevelOfPercent(10 * (i + 1)));
    }
    return d;
}

TEST_F(LedWindowTest, SerialVariantAgainstAControllerPeer)
{
    test::PtyPeer peer;
    ASSERT_TRUE(peer.ok());
    // COM5 is mapped to the pseudo-terminal through the ini file in the application folder, so the
    // dialog and link find the peer by the normal port lookup.
    ASSERT_TRUE(test::writeFile(dir.path() + QStringLiteral("/qmplay.ini"),
                                QStringLiteral("[Linux]\r\nCOM5=%1\r\n").arg(peer.path()).toUtf8()));
    sys().Sys_Variant = 18;
    col::put(modeString(), 1, 14, QStringLiteral("0502      1   "));
    ledLink().LED_Reload = 1;
    // Byte 4 of a request is its command. An empty answer means silence, which is what the store
    // request (command 11) gets here.
    peer.start(test::serialFraming, [](const QByteArray &p) {
        switch (uint8_t(p.at(4))) {
        case 8: return serialReply(8, statusData());
        case 4: return serialReply(4, {});
        case 10: return serialReply(10, tableData());
        case 9: return serialReply(9, {});
        default: return QByteArray();
        }
    });

    QM_SysInfo w;
    w.show();
    auto *port = child<QComboBox>(w, "ComboMode_0");
    EXPECT_EQ(port->currentText(), QStringLiteral("COM5")); // the keyed port is listed
    EXPECT_EQ(child<QComboBox>(w, "ComboMode_1")->currentText(), QStringLiteral("9600"));
    EXPECT_FALSE(child<QComboBox>(w, "ComboMode_1")->isEnabled());
    EXPECT_FALSE(child<QAction>(w, "ToolbarShow_3")->isVisible());

    // Status: answered, so polled every 3 s until pressed again.
    auto *status = child<QAction>(w, "ToolbarShow_1");
    status->trigger();
    // 23.5 °C is 23.5 × 9 / 5 + 32 = 74.3 °F.
    const QString deg = QString(QChar(0xB0));
    EXPECT_TRUE(child<QLabel>(w, "SspShow")->text().contains(QStringLiteral("Current temp:23.5") + deg +
                                                              QStringLiteral("C (74.3") + deg +
                                                              QStringLiteral("F) ")))
        << child<QLabel>(w, "SspShow")->text().toStdString();
    EXPECT_TRUE(child<QTimer>(w, "TimerShow")->isActive());
    EXPECT_TRUE(status->isChecked());
    status->trigger();
    EXPECT_FALSE(child<QTimer>(w, "TimerShow")->isActive());
    EXPECT_EQ(peer.packets().at(0).bytes, hex("10 01 F0 01 08 08"));

    // 50 % by hand: the level, then the store request.
    child<QTabWidget>(w, "SSTabInfo")->setCurrentIndex(1);
    Q_EMIT child<QComboBox>(w, "ComboTime_0")->activated(12);
    EXPECT_EQ(col::get(modeString(), 11, 4), QStringLiteral("2050"));
    // The peer keeps all packets since its start, so the count before the click is the index of
    // the next one. The wait is needed because the store request has no reply that would show it
    // has arrived.
    size_t before = peer.packets().size();
    child<QPushButton>(w, "SSCmdOk_1")->click();
    ASSERT_TRUE(test::waitFor([&] { return peer.packets().size() >= before + 2; }, 5000));
    // 50 % of 255 is 127.5, sent as 128 (80). The sum is 04 + 55 + 80 + 00 = D9.
    EXPECT_EQ(peer.packets().at(before).bytes, hex("10 01 F0 04 04 55 80 00 D9"));
    EXPECT_EQ(peer.packets().at(before + 1).bytes, hex("10 01 F0 01 0B 0B"));

    // Get fills the sensor grid from the controller's table.
    child<QTabWidget>(w, "SSTabInfo")->setCurrentIndex(2);
    child<QPushButton>(w, "SSCmdOk_3")->click();
    auto *grid = child<QTableWidget>(w, "GridAuto");
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("1000"));
    EXPECT_EQ(grid->item(9, 1)->text(), QStringLiteral("10000"));
    EXPECT_EQ(grid->item(2, 2)->text(), QStringLiteral("30%"));

    // Default, then Set sends the ten default rows.
    child<QPushButton>(w, "SSCmdOk_2")->click();
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("50"));
    before = peer.packets().size();
    child<QPushButton>(w, "SSCmdOk_4")->click();
    ASSERT_TRUE(test::waitFor([&] { return peer.packets().size() >= before + 1; }, 5000));
    const QByteArray sent = peer.packets().at(before).bytes;
    // The length byte 1F is 31: the command and 30 data bytes. The first two default readings, 0
    // and 50, open the data as 00 00 00 32.
    EXPECT_EQ(sent.left(5), hex("10 01 F0 1F 09"));
    EXPECT_EQ(sent.mid(5, 30), Led_SensorData(modeString()));
    EXPECT_EQ(sent.mid(5, 4), hex("00 00 00 32"));
    EXPECT_TRUE(boxes.contains(QM_ProPlay_Lang_Text(2430)));

    // A typed reading above two bytes is held.
    grid->setCurrentCell(4, 1);
    auto *reading = child<QComboBox>(w, "ComboAuto_0");
    EXPECT_FALSE(reading->isHidden());
    reading->setEditText(QStringLiteral("70000"));
    EXPECT_EQ(col::get(modeString(), 130, 5), QStringLiteral("65535"));
    EXPECT_EQ(grid->item(4, 1)->text(), QStringLiteral("65535"));
    peer.stop();
}

} // namespace
