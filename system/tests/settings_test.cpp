// The function tab's stores and loads, and the serial items, on the option
// texts of the main configuration.
#include "system/serialitems.h"
#include "system/settings.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "platform/autostart.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/machine.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::system;

namespace {

// The autostart entries that Sys_CheckNo(2, ...) writes go below XDG_CONFIG_HOME, so the fixture
// points it at a temporary folder and the user's own session stays untouched.
class SysSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body, so no test goes on with an
        // unusable folder.
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        // The work mode is the index into Opt_RunWin and Opt_AutoPlay and chooses the autostart
        // entry: QmPlay in mode 1, QmNet in mode 4.
        sys().Sys_WorkMode = 1;
        // With -1 the stores write. NothingIsStoredWhileTheControlsAreFilled sets 0 and expects
        // the same calls to change nothing.
        sys().Sys_Loading = -1;
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    // A reference, so a test can replace the whole text and then read through the same call what a
    // store did to it.
    QString &opt() { return mainwin::cfg().OptionString; }
    QString &mode() { return mainwin::cfg().Opt_ModeString; }
    QTemporaryDir dir;
};

// Each store writes exactly its own columns; the rest of the text stays.
TEST_F(SysSettingsTest, EachStoreWritesOnlyItsColumns)
{
    struct Case {
        const char *name;
        std::function<void()> store;
        bool mode; // the mode text, else the option text
        // Counted from 1, as col::get and col::put take it.
        int col;
        const char *value;
    };
    // Times lie five columns apart, so index 5 is at 70 + 5 * 5 = 95. Serial items lie ten apart
    // from 201: the port of item 1 is at 203 and that of item 2 at 213. Seconds are padded with
    // zeros to the width of their field, three columns at 178 and four at 181; only the leading
    // number counts, and text without one gives zeros.
    const Case cases[] = {
        {"off action 1", [] { Sys_OptNo(1); }, false, 65, "1"},
        {"off action 0", [] { Sys_OptNo(0); }, false, 65, "0"},
        {"pair 1 on", [] { Sys_Time(0, QTime(7, 5)); }, false, 70, "07:05"},
        {"pair 3 off", [] { Sys_Time(5, QTime(23, 59)); }, false, 95, "23:59"},
        {"usb play", [] { Sys_CheckNo(3, true); }, false, 126, "1"},
        {"hide mouse 60 (1m)", [] { Sys_Seconds(5, QStringLiteral("60 (1m)")); }, false, 178, "060"},
        {"hide mouse abc", [] { Sys_Seconds(5, QStringLiteral("abc")); }, false, 178, "000"},
        {"hide mouse 3600 held", [] { Sys_Seconds(5, QStringLiteral("3600(1h)")); }, false, 178, "999"},
        {"forget 1800", [] { Sys_Seconds(6, QStringLiteral("1800(30m)")); }, false, 181, "1800"},
        {"forget 123456 held", [] { Sys_Seconds(6, QStringLiteral("123456")); }, false, 181, "9999"},
        {"link on", [] { Sys_HardwareLink_Set(true); }, true, 200, "1"},
        {"item 1 interval", [] { Sys_Item_Interval(0, QStringLiteral("30")); }, true, 201, "30"},
        {"item 2 port", [] { Sys_Item_Port(1, QStringLiteral("COM12")); }, true, 213, "12"},
        {"item 3 baud", [] { Sys_Item_Baud(2, 7); }, true, 225, "07"},
        {"item 3 parity", [] { Sys_Item_Parity(2, 3); }, true, 227, "3"},
        {"item 2 on", [] { Sys_ItemOn_Set(1, true); }, true, 218, "1"},
    };
    for (const Case &c : cases) {
        // Both texts are filled with a letter that no store writes, so a column touched by mistake
        // shows up.
        opt() = QString(mainwin::OptionString_Width, u'x');
        mode() = QString(mainwin::Opt_ModeString_Width, u'x');
        c.store();
        const QString &t = c.mode ? mode() : opt();
        const QString want = QString::fromUtf8(c.value);
        // The length of the expected value is the width of the field, so missing leading zeros
        // fail here too.
        EXPECT_EQ(col::get(t, c.col, want.size()), want) << c.name;
        QString rest = t;
        // Puts the filler back over the written field. After that the whole text must be filler
        // again, or the store has written elsewhere. The 1 is taken off because replace counts
        // from 0.
        rest.replace(c.col - 1, want.size(), QString(want.size(), u'x'));
        EXPECT_EQ(rest, QString(t.size(), u'x')) << c.name << ": other columns changed";
    }
    // The cases after "link on" refill the mode text but leave this number alone, so it still
    // holds what that case set.
    EXPECT_EQ(mainwin::cfg().Opt_HardwareLink, 1);
}

TEST_F(SysSettingsTest, NothingIsStoredWhileTheControlsAreFilled)
{
    const QString before = opt();
    const QString beforeMode = mode();
    sys().Sys_Loading = 0;
    Sys_OptNo(1);
    Sys_Time(0, QTime(1, 2));
    Sys_CheckNo(3, true);
    Sys_Seconds(5, QStringLiteral("30"));
    Sys_HardwareLink_Set(true);
    Sys_Item_Port(0, QStringLiteral("COM3"));
    // This box writes a file and no column, so its proof is the missing QmPlay entry checked
    // below.
    Sys_CheckNo(2, true);
    EXPECT_EQ(opt(), before);
    EXPECT_EQ(mode(), beforeMode);
    EXPECT_FALSE(QFile::exists(autostart::entryPath(QStringLiteral("QmPlay"))));
}

TEST_F(SysSettingsTest, LoadShowsTheStoredValues)
{
    auto &c = mainwin::cfg();
    col::put(opt(), 65, 1, QStringLiteral("7")); // outside the choices: the first
    col::put(opt(), 70, 5, QStringLiteral("06:30"));
    col::put(opt(), 75, 5, QStringLiteral("2x:00")); // not a time: midnight
    col::put(opt(), 126, 1, QStringLiteral("1"));
    // The padding is for the stored text only: "005" is shown as "5".
    col::put(opt(), 178, 3, QStringLiteral("005"));
    col::put(opt(), 181, 4, QStringLiteral("1800"));
    // Index 1 is the work mode from SetUp; another index would not reach the view.
    c.Opt_AutoPlay[1] = 1;
    c.Opt_Power = 0;
    c.Opt_RunWin[1] = 1;
    const SysFunctionView v = Sys_Function_Load();
    EXPECT_TRUE(v.autoPlay);
    EXPECT_FALSE(v.power);
    EXPECT_TRUE(v.autoRun);
    EXPECT_TRUE(v.usbPlay);
    EXPECT_EQ(v.offAction, 0);
    EXPECT_EQ(v.times[0], QTime(6, 30));
    EXPECT_EQ(v.times[1], QTime(0, 0));
    EXPECT_EQ(v.hideMouse, QStringLiteral("5"));
    EXPECT_EQ(v.passForget, QStringLiteral("1800"));
    EXPECT_EQ(Sys_SecondsList().size(), 10);
    // The entries carry a remark behind the number. The store accepts them as they stand: "60
    // (1m)" is stored as 060.
    EXPECT_EQ(Sys_SecondsList()[4], QStringLiteral("60 (1m)"));
}

// The held value is what runs now and what a restart reads back.
TEST_F(SysSettingsTest, SecondsHeldAtTheFieldsLargest)
{
    // 3600 needs four digits and the field has three, so 999 is returned, used and stored alike.
    EXPECT_EQ(Sys_Seconds(5, QStringLiteral("3600")), 999);
    EXPECT_EQ(mainwin::cfg().Opt_PageCheck, 999);
    // This number does not fit 32 bits either; it must still end at the field's largest value and
    // not wrap round to a small one.
    EXPECT_EQ(Sys_Seconds(6, QStringLiteral("99999999999999")), 9999);
    EXPECT_EQ(mainwin::cfg().Opt_PageCheck2, 9999);
    EXPECT_EQ(col::num(opt(), 181, 4), mainwin::cfg().Opt_PageCheck2);
}

TEST_F(SysSettingsTest, StartWithSessionWritesTheProgramPathOnly)
{
    auto &c = mainwin::cfg();
    // Mode 4 comes first, so that there is an entry of another mode beside the QmPlay one made
    // further down.
    sys().Sys_WorkMode = 4;
    const QString entry = autostart::entryPath(QStringLiteral("QmNet"));
    ASSERT_TRUE(Sys_CheckNo(2, true));
    EXPECT_EQ(c.Opt_RunWin[4], 1);
    const QString text = QString::fromUtf8(test::readFile(entry));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + autostart::execValue(QM_API_Run_Key_Data()))) << text.toStdString();
    // Another mode's entry stays when this one is removed.
    sys().Sys_WorkMode = 1;
    ASSERT_TRUE(Sys_CheckNo(2, true));
    sys().Sys_WorkMode = 4;
    ASSERT_TRUE(Sys_CheckNo(2, false));
    EXPECT_EQ(c.Opt_RunWin[4], 0);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(autostart::entryPath(QStringLiteral("QmPlay"))));
    // Unticking with no entry left is no failure.
    EXPECT_TRUE(Sys_CheckNo(2, false));
}

TEST_F(SysSettingsTest, FailedStartWithSessionWriteIsReportedAndUnticked)
{
    // The autostart folder cannot be made: a file stands in its place.
    ASSERT_TRUE(test::writeFile(dir.path() + QStringLiteral("/autostart"), "x"));
    auto &c = mainwin::cfg();
    // The call reports the failure, and the option goes back to 0 as well, so the view does not
    // show a tick for an entry that was never written.
    EXPECT_FALSE(Sys_CheckNo(2, true));
    EXPECT_EQ(c.Opt_RunWin[1], 0);
    EXPECT_FALSE(Sys_Function_Load().autoRun);
    EXPECT_FALSE(QM_ProPlay_Lang_Text(32530).isEmpty());
}

TEST_F(SysSettingsTest, ItemShowKeepsAnAbsentStoredPortMarked)
{
    // COM7 is left out on purpose; the second case stores it.
    const QStringList offered{QStringLiteral("COM1"), QStringLiteral("COM3")};
    struct Case {
        const char *name;
        const char *fields; // columns 201-208 of item 1
        int interval;
        int portIndex;
        QString portText;
        bool absent;
        int baud, parity;
    };
    const QString mark = QM_ProPlay_Lang_Text(32532);
    // The eight columns are interval (2), port (2), baud (2), parity (1) and the on flag.
    // "10070130" is interval 10, port 7, baud 1, parity 3; COM7 is not offered, so it is listed
    // first with the mark. In "00011590" interval 0 becomes 1, while baud 15 and parity 9 fall
    // back to 0. Blank fields give the same defaults and the first offered port.
    const Case cases[] = {
        {"offered port", "05030240", 5, 1, QStringLiteral("COM3"), false, 2, 4},
        {"absent port kept", "10070130", 10, 0, QStringLiteral("COM7") + mark, true, 1, 3},
        {"interval 00, baud 15, parity 9", "00011590", 1, 0, QStringLiteral("COM1"), false, 0, 0},
        {"blank fields", "        ", 1, 0, QStringLiteral("COM1"), false, 0, 0},
    };
    for (const Case &c : cases) {
        // Blanks the whole text, so nothing of the case before is left over.
        mode() = QString(mainwin::Opt_ModeString_Width, u' ');
        col::put(mode(), 201, 8, QString::fromLatin1(c.fields));
        const QString before = mode();
        const SerialItemView v = Sys_ListMode_Show(0, offered);
        EXPECT_EQ(mode(), before) << c.name << ": showing wrote";
        EXPECT_EQ(v.interval, c.interval) << c.name;
        // Ends the test before an index past the end would be used on the list below.
        ASSERT_LT(v.portIndex, v.ports.size()) << c.name;
        EXPECT_EQ(v.ports[v.portIndex], c.portText) << c.name;
        EXPECT_EQ(v.portAbsent, c.absent) << c.name;
        EXPECT_EQ(v.baud, c.baud) << c.name;
        EXPECT_EQ(v.parity, c.parity) << c.name;
    }
    // Choosing the marked entry keeps its number.
    mode() = QString(mainwin::Opt_ModeString_Width, u' ');
    EXPECT_TRUE(Sys_Item_Port(0, QStringLiteral("COM7") + mark));
    EXPECT_EQ(col::get(mode(), 203, 2), QStringLiteral("07"));
}

TEST_F(SysSettingsTest, PortFieldRefusesWhatItCannotHold)
{
    // A known port stands in the field first, so a refused entry can be told from one that blanked
    // or changed it.
    col::put(mode(), 203, 2, QStringLiteral("05"));
    // Three digits do not fit the two columns; the other entries have no number directly behind a
    // leading "COM".
    for (const char *entry : {"COM100", "COM", "none COM", "COMx"})
        EXPECT_FALSE(Sys_Item_Port(0, QString::fromLatin1(entry))) << entry;
    EXPECT_EQ(col::get(mode(), 203, 2), QStringLiteral("05"));
    EXPECT_TRUE(Sys_Item_Port(0, QStringLiteral("COM99")));
    EXPECT_EQ(col::get(mode(), 203, 2), QStringLiteral("99"));
}

TEST_F(SysSettingsTest, UntickingTheLinkKeepsTheItems)
{
    Sys_HardwareLink_Set(true);
    // Items 1 and 3 are switched on and item 2 off, so both states have to survive.
    for (int k = 0; k < Sys_ItemCount; ++k) {
        Sys_Item_Port(k, QStringLiteral("COM%1").arg(k + 1));
        Sys_ItemOn_Set(k, k != 1);
    }
    // Three items of ten columns each. The link's own flag is in column 200, just before this
    // range, and may change.
    const QString items = col::get(mode(), 201, 30);
    Sys_HardwareLink_Set(false);
    EXPECT_FALSE(Sys_HardwareLink());
    EXPECT_EQ(mainwin::cfg().Opt_HardwareLink, 0);
    EXPECT_EQ(col::get(mode(), 201, 30), items);
    EXPECT_TRUE(Sys_ItemOn(0));
    EXPECT_FALSE(Sys_ItemOn(1));
    EXPECT_TRUE(Sys_ItemOn(2));
}

} // namespace
