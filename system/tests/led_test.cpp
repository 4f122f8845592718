// The display-function dialog without its window: the brightness tables in
// the mode string, and what each control shows and writes.
#include "system/led.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/ledlink.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qm;
using namespace qm::system;

namespace {

QString &modeString()
{
    return mainwin::cfg().Opt_ModeString;
}

// Fixture that replaces the dialog's link, port list, clock and question box by hooks. Tests steer
// the link's answer and the reply to questions through answer and yes, and read in calls which
// link modes were asked for.
class LedDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A string of blanks stands for settings that were never stored, and gives each test the
        // same start although the string is global.
        modeString() = QString(300, u' ');
        sys().Sys_Variant = 18;
        LedDialogHooks &h = ledDialogHooks();
        h.Link_Do = [this](int16_t mode) {
            calls.push_back(mode);
            // Mode 0 is the status request; it also leaves a report text, or an empty one when the
            // link is silent.
            if (mode == 0)
                ledLink().LED_StatusText = answer ? QStringLiteral("report") : QString();
            return answer;
        };
        // Two ports exist, so list entry 0 is "03" and entry 1 is "07" in the mode string.
        h.Com_List = [] { return QStringList{QStringLiteral("COM3"), QStringLiteral("COM7")}; };
        h.Now = [] { return QDateTime(QDate(2026, 5, 1), QTime(10, 0)); };
        h.Ask_YesNo = [this](const QString &, const QString &) { return yes; };
    }
    // The hooks hold lambdas that point to this fixture, so they must not outlive the test.
    void TearDown() override { ledDialogHooks() = {}; }

    std::vector<int16_t> calls;
    bool answer = true;
    bool yes = true;
};

TEST(LedTables, TimeRowsApplyFromStartUpToEndAndNeverAcrossMidnight)
{
    // A row has 15 characters: start (5), end (5), level (3), the tick and a spare one.
    // "06:0009:000701 " runs from 06:00 to 09:00 at 70 % and is ticked.
    struct Case {
        const char *name, *row, *now;
        bool applies;
    } cases[] = {
        {"inside", "06:0009:000701 ", "07:30", true},
        {"at the start", "06:0009:000701 ", "06:00", true},
        {"at the end", "06:0009:000701 ", "09:00", false},
        {"not ticked", "06:0009:000700 ", "07:30", false},
        {"00:00 is the end of the day", "18:0000:000501 ", "23:59", true},
        {"22:00-02:00 before midnight", "22:0002:000501 ", "23:00", false},
        {"22:00-02:00 after midnight", "22:0002:000501 ", "01:00", false},
        {"start equals end", "08:0008:000501 ", "08:00", false},
        {"00:00-00:00 the whole day", "00:0000:000501 ", "12:00", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString m(300, u' ');
        // Column 30 is the start of the second row, 15 + 15, which Led_TimeRow counts as 1.
        col::put(m, 30, 15, QString::fromLatin1(c.row));
        // The start belongs to the span and the end does not. An end of 00:00 means the close of
        // the day, while another end that lies before the start matches no time, so a span over
        // midnight needs two rows.
        EXPECT_EQ(Led_TimeRowApplies(Led_TimeRow(m, 1), QString::fromLatin1(c.now)), c.applies);
    }
}

TEST(LedTables, DefaultsWriteOnlyTheirOwnTable)
{
    // Filled with a letter that no default contains, so a write outside the table shows up.
    QString m(300, u'x');
    Led_TimeDefaults(m);
    // Five time rows of 15 take columns 15 to 89. The ten sensor rows of 10 follow directly, in
    // columns 90 to 189.
    EXPECT_EQ(m.mid(14, 75), QStringLiteral("00:0006:000501 06:0009:000701 09:0012:000901 "
                                            "12:0018:001001 18:0000:000501 "));
    EXPECT_EQ(m.mid(89, 100), QString(100, u'x'));
    Led_SensorDefaults(m);
    // A sensor row is the reading in five digits, the level in three and two spare characters:
    // "00050035  " is reading 50 at 35 %.
    EXPECT_EQ(m.mid(89, 20), QStringLiteral("00000030  00050035  "));
    EXPECT_EQ(m.mid(179, 10), QStringLiteral("10000100  "));
    EXPECT_EQ(m.mid(0, 14), QString(14, u'x'));
    EXPECT_EQ(m.mid(189), QString(111, u'x'));
    EXPECT_EQ(Led_SensorRow(m, 9).reading, 10000);
    EXPECT_EQ(Led_TimeRow(m, 4).end, QStringLiteral("00:00"));
}

TEST(LedTables, LevelsShowTheNearestEntryAndReadingsAreHeld)
{
    // Entries lie 5 % apart and the nearest one wins: 47 gives entry 9 (45 %) and 48 gives entry
    // 10 (50 %). Levels outside 0 to 100 go to the first or last entry.
    struct Level {
        int level, entry;
    } levels[] = {{0, 0}, {45, 9}, {47, 9}, {48, 10}, {12, 2}, {13, 3}, {100, 20}, {250, 20}, {-3, 0}};
    for (const Level &l : levels)
        EXPECT_EQ(Led_LevelEntry(l.level), l.entry) << l.level;
    EXPECT_EQ(Led_LevelEntries().size(), 21);
    EXPECT_EQ(Led_LevelEntries().at(9), QStringLiteral("45%"));

    // The leading digits count and the rest is dropped, so "12ab" is 12 and "-5" is 0. Values
    // above 65535 are held there, even when the digits are too many for an integer type.
    struct Reading {
        const char *text;
        int value;
    } readings[] = {{"abc", 0}, {"", 0}, {"120", 120}, {"12ab", 12}, {"65535", 65535},
                    {"65536", 65535}, {"99999999999999999999", 65535}, {"-5", 0}};
    for (const Reading &r : readings)
        EXPECT_EQ(Led_ReadingOfText(QString::fromLatin1(r.text)), r.value) << r.text;
}

TEST_F(LedDialogTest, OpeningShowsTheStoredSettingsByVariant)
{
    // The 14 columns hold the port (2), the baud entry (2), six others, the mode digit and a
    // three-digit level. Mode entries 0 and 1 are schedule and automatic, and a fixed level
    // follows at 2 + level / 5, so "2045" is entry 11.
    struct Case {
        const char *name;
        int variant;
        const char *cols; // 1-14
        int port, baud, mode;
        bool power, frame, grid, baudOn;
        const char *storedPort;
    } cases[] = {
        {"serial, fixed 45 %", 18, "0705      2045", 1, 2, 11, false, true, false, false, "07"},
        {"bridge, schedule", 20, "0304      0   ", 0, 4, 0, true, false, true, true, "03"},
        {"bridge, automatic, bad baud", 20, "0399      1   ", 0, 0, 1, true, false, false, true, "03"},
        {"a port that is gone gives way", 20, "0902      0047", 0, 2, 0, true, false, true, true, "03"},
        {"fixed 47 % shows 45 %", 20, "0302      2047", 0, 2, 11, true, false, false, true, "03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_Variant = c.variant;
        col::put(modeString(), 1, 14, QString::fromLatin1(c.cols));
        ledLink().LED_Reload = 0;
        LedDialog d;
        d.load();
        EXPECT_EQ(d.port, c.port);
        // Variant 18 shows entry 2 and locks the control, whatever is stored; on the bridge a
        // stored entry outside the list, such as 99, shows as 0.
        EXPECT_EQ(d.baud, c.baud);
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.powerButtons, c.power);
        EXPECT_EQ(d.commFrame, c.frame);
        EXPECT_EQ(d.timeGrid, c.grid);
        EXPECT_EQ(d.setButton, !c.grid);
        EXPECT_EQ(d.baudEnabled, c.baudOn);
        // Loading corrects the stored port only when it is no longer listed: "09" becomes "03",
        // the first one.
        EXPECT_EQ(col::get(modeString(), 1, 2), QString::fromLatin1(c.storedPort));
        EXPECT_EQ(col::get(modeString(), 3, 2), QString::fromLatin1(c.cols).mid(2, 2)); // shown only
        // The corrected port is the one case in which loading asks for the link to be set up
        // again.
        EXPECT_EQ(ledLink().LED_Reload, QByteArray(c.name).startsWith("a port") ? 1 : 0);
        // The loading mark must be back at -1 after load(), or the handlers would ignore the
        // user's choices.
        EXPECT_EQ(sys().Sys_Loading, -1);
        // Schedule, automatic and the 21 fixed levels from 0 to 100 %.
        EXPECT_EQ(d.modes.size(), 23);
        EXPECT_EQ(d.bauds.at(10), QStringLiteral("921600"));
    }
}

// Each control of the dialog, each default and the link's read of the table
// writes exactly its own columns of the mode string; the rest stays.
TEST_F(LedDialogTest, EachWriteTouchesOnlyItsColumns)
{
    using Write = std::function<void(LedDialog &)>;
    struct Case {
        const char *name;
        int variant;
        Write write;
        int col;
        const char *value;
    };
    // The spare columns keep what they hold ("xx") when the link writes the table.
    QByteArray table(30, '\0');
    table[2 * 3] = char(0x01); // row 4: reading 300, level 255 (100 %)
    table[2 * 3 + 1] = char(0x2C);
    table[20 + 3] = char(255);
    // Columns count from 1: time row n starts at 15 + 15 * (n - 1) and sensor row n at 90 + 10 *
    // (n - 1). The tick is 13 columns into a time row, so row 5 has it at 75 + 13 = 88, and the
    // level of sensor row 6 is at 140 + 5 = 145.
    const Case cases[] = {
        {"port COM7", 18, [](LedDialog &d) { d.choosePort(1); }, 1, "07"},
        {"baud 115200", 20, [](LedDialog &d) { d.chooseBaud(7); }, 3, "07"},
        {"baud 921600", 20, [](LedDialog &d) { d.chooseBaud(10); }, 3, "10"},
        {"by schedule", 18, [](LedDialog &d) { d.chooseMode(0); }, 11, "0"},
        {"automatic", 18, [](LedDialog &d) { d.chooseMode(1); }, 11, "1"},
        {"fixed 0 %", 18, [](LedDialog &d) { d.chooseMode(2); }, 11, "2000"},
        {"fixed 100 %", 18, [](LedDialog &d) { d.chooseMode(22); }, 11, "2100"},
        {"row 1 ticked", 18, [](LedDialog &d) { d.editRow = 0; d.tick(true); }, 28, "1"},
        {"row 5 unticked", 18, [](LedDialog &d) { d.editRow = 4; d.tick(false); }, 88, "0"},
        {"row 2 start", 18, [](LedDialog &d) { d.editRow = 1; d.setStart(QStringLiteral("06:30")); }, 30, "06:30"},
        {"row 3 end", 18, [](LedDialog &d) { d.editRow = 2; d.setEnd(QStringLiteral("00:00")); }, 50, "00:00"},
        {"row 4 level 35 %", 18, [](LedDialog &d) { d.enterTimeLevel(3); d.setTimeLevel(7); }, 70, "035"},
        {"sensor row 1 reading", 18, [](LedDialog &d) { d.enterSensorLevel(0); d.typeReading(QStringLiteral("50")); }, 90, "00050"},
        {"sensor row 10 reading held", 18,
         [](LedDialog &d) { d.enterSensorLevel(9); d.typeReading(QStringLiteral("99999")); }, 180, "65535"},
        {"sensor row 6 level", 18, [](LedDialog &d) { d.enterSensorLevel(5); d.setSensorLevel(12); }, 145, "060"},
        {"time default", 18, [](LedDialog &d) { d.timeDefault(); }, 15,
         "00:0006:000501 06:0009:000701 09:0012:000901 12:0018:001001 18:0000:000501 "},
        {"sensor default", 18, [](LedDialog &d) { d.sensorDefault(); }, 90,
         "00000030  00050035  00150040  00350045  00800050  01400060  02500070  04000080  07000090  10000100  "},
        {"table read from the controller", 18,
         [&table](LedDialog &) { Led_SensorStore(modeString(), table); }, 90,
         "00000000xx00000000xx00000000xx00300100xx00000000xx00000000xx00000000xx00000000xx00000000xx00000000xx"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_Variant = c.variant;
        // The whole width is filled, so a write anywhere in the string can be seen.
        modeString() = QString(mainwin::Opt_ModeString_Width, u'x');
        col::put(modeString(), 1, 2, QStringLiteral("03")); // a listed port: opening writes nothing
        col::put(modeString(), 3, 2, QStringLiteral("02"));
        LedDialog d;
        d.load();
        // Taken after load(), so the comparison covers the one write and not what opening did.
        const QString opened = modeString();
        c.write(d);
        const QString want = QString::fromLatin1(c.value);
        EXPECT_EQ(col::get(modeString(), c.col, int(want.size())), want);
        QString rest = modeString();
        // Puts the earlier text back over the columns that were meant to change; whatever still
        // differs was written by mistake. The column counts from 1 and the string from 0.
        rest.replace(c.col - 1, want.size(), opened.mid(c.col - 1, want.size()));
        EXPECT_EQ(rest, opened) << "other columns changed";
    }
}

TEST_F(LedDialogTest, NoPortStoresZeroes)
{
    ledDialogHooks().Com_List = [] { return QStringList(); };
    col::put(modeString(), 1, 2, QStringLiteral("05"));
    LedDialog d;
    d.load();
    // The list is not left empty: it holds one text in place of a port, while "00" is stored.
    EXPECT_EQ(d.ports, QStringList{QM_ProPlay_Lang_Text(534) + QM_ProPlay_Lang_Text(4423)});
    EXPECT_EQ(col::get(modeString(), 1, 2), QStringLiteral("00"));
    EXPECT_EQ(ledLink().LED_Reload, 1);
}

TEST_F(LedDialogTest, ChoicesWriteTheirColumnsAndCloseHandsTheModeOn)
{
    sys().Sys_Variant = 20;
    col::put(modeString(), 1, 14, QStringLiteral("0302      0   "));
    LedDialog d;
    d.load();
    d.chooseMode(11);
    // Entry 11 is the fixed level (11 - 2) * 5 = 45.
    EXPECT_EQ(col::get(modeString(), 11, 4), QStringLiteral("2045"));
    EXPECT_FALSE(d.timeGrid);
    EXPECT_TRUE(d.setButton);
    d.chooseMode(1);
    // Choosing automatic replaces the mode digit alone; the level 045 stays behind it.
    EXPECT_EQ(col::get(modeString(), 11, 4), QStringLiteral("1045"));
    d.chooseMode(0);
    EXPECT_EQ(col::get(modeString(), 11, 1), QStringLiteral("0"));
    EXPECT_TRUE(d.timeGrid);
    mainwin::cfg().Opt_BrightMode = 2;
    ledLink().LED_Reload = 0;
    d.choosePort(1);
    d.chooseBaud(7);
    EXPECT_EQ(col::get(modeString(), 1, 4), QStringLiteral("0707"));
    EXPECT_EQ(ledLink().LED_Reload, 1);
    EXPECT_EQ(mainwin::cfg().Opt_BrightMode, 2); // the system timer follows only after Close
    d.close();
    // Closing hands over the mode digit, which the schedule choice had set to 0.
    EXPECT_EQ(mainwin::cfg().Opt_BrightMode, 0);

    sys().Sys_Loading = 0; // another window fills its controls: handlers return
    d.chooseMode(5);
    d.choosePort(0);
    // Both calls above must leave the string as it was, with port 07 and schedule.
    EXPECT_EQ(col::get(modeString(), 1, 11), QStringLiteral("0707      0"));
    // The mark is global and would otherwise switch off the handlers in the tests that follow.
    sys().Sys_Loading = -1;
}

TEST_F(LedDialogTest, StatusPollsOnlyOverTheSerialLink)
{
    struct Case {
        const char *name;
        int variant;
        bool answer;
        const char *report;
    } cases[] = {
        {"serial answered", 18, true, "report"},
        {"serial silent", 18, false, "[none]"},
        {"bridge answered: once", 20, true, "report"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_Variant = c.variant;
        answer = c.answer;
        LedDialog d;
        d.load();
        d.statusButton();
        // Polling goes on only when the link is serial and the first request was answered; the
        // bridge is asked once, and a silent controller is not asked again.
        EXPECT_EQ(d.polling, c.variant == 18 && c.answer);
        EXPECT_EQ(d.pollImage, d.polling);
        EXPECT_TRUE(d.panel.endsWith(QStringLiteral("\n\n") + QString::fromLatin1(c.report))) << d.panel.toStdString();
        if (d.polling) {
            // The link falls silent while polling runs; the next tick must replace the old report
            // by "[none]" and not leave it standing.
            answer = false;
            d.timerTick();
            EXPECT_TRUE(d.panel.endsWith(QStringLiteral("\n\n[none]")));
            // Leaving the status tab has to end the polling too.
            d.chooseTab(1);
            EXPECT_FALSE(d.polling);
        }
    }
    // Pressing again stops polling and sends nothing.
    sys().Sys_Variant = 18;
    answer = true;
    LedDialog d;
    d.load();
    d.statusButton();
    // Drops the requests of the first press, so that the list shows what the second one sends.
    calls.clear();
    d.statusButton();
    EXPECT_FALSE(d.polling);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LedDialogTest, ButtonsAskTheLinkAndTabsOfTheBridgeFallBack)
{
    sys().Sys_Variant = 20;
    LedDialog d;
    d.load();
    d.sendBrightness();
    d.power(true);
    d.power(false);
    EXPECT_TRUE(d.getTable());
    d.setTable();
    // Link modes in the order of the calls above: send brightness 1, power on 5, power off 6, read
    // the table 3, write the table 4.
    EXPECT_EQ(calls, (std::vector<int16_t>{1, 5, 6, 3, 4}));
    // On the bridge these two tabs lead back to tab 0, while tab 1 stays open to it; the serial
    // variant may go to tab 2.
    for (int t : {2, 3}) {
        d.chooseTab(t);
        EXPECT_EQ(d.tab, 0);
    }
    d.chooseTab(1);
    EXPECT_EQ(d.tab, 1);
    sys().Sys_Variant = 18;
    d.chooseTab(2);
    EXPECT_EQ(d.tab, 2);
}

TEST_F(LedDialogTest, DefaultsOnlyOnYes)
{
    LedDialog d;
    d.load();
    const QString before = modeString();
    // The answer no must leave both tables untouched, blanks included.
    yes = false;
    d.timeDefault();
    d.sensorDefault();
    EXPECT_EQ(modeString(), before);
    yes = true;
    d.timeDefault();
    EXPECT_EQ(d.timeCell(4, 0), QM_ProPlay_Lang_Text(2402));
    EXPECT_EQ(d.timeCell(4, 2), QStringLiteral("00:00"));
    // The fourth default row, 12:00 to 18:00, carries level 100.
    EXPECT_EQ(d.timeCell(3, 3), QStringLiteral("100%"));
    EXPECT_EQ(d.sensorCell(0, 1), QStringLiteral("0")); // still blank
    d.sensorDefault();
    EXPECT_EQ(d.sensorCell(6, 0), QStringLiteral("7"));
    // The stored "02500" is shown without its leading zero.
    EXPECT_EQ(d.sensorCell(6, 1), QStringLiteral("2500"));
    EXPECT_EQ(d.sensorCell(6, 2), QStringLiteral("70%"));
}

TEST_F(LedDialogTest, EditorsWriteTheEditRow)
{
    LedDialog d;
    d.load();
    // A table without numbers: nothing ticked, readings 0, levels 0 %.
    EXPECT_EQ(d.timeCell(0, 0), QString());
    // A start that was never set is shown as its five stored blanks, not as a time.
    EXPECT_EQ(d.timeCell(0, 1), QStringLiteral("     "));
    EXPECT_EQ(d.sensorCell(0, 2), QStringLiteral("0%"));

    // The level lies 10 columns into its row, so the third row has it at 45 + 10 = 55.
    col::put(modeString(), 25 + 15 * 2, 3, QStringLiteral("047"));
    EXPECT_EQ(d.enterTimeLevel(2), 9); // 47 % shows 45 %, stored 47 stays
    EXPECT_EQ(col::get(modeString(), 55, 3), QStringLiteral("047"));
    d.setTimeLevel(10);
    d.tick(true);
    d.setStart(QStringLiteral("22:00"));
    d.setEnd(QStringLiteral("02:00"));
    // Start, end, level and tick were written by four calls, and all of them must land in the
    // third row, which enterTimeLevel(2) made the edit row.
    EXPECT_EQ(col::get(modeString(), 45, 14), QStringLiteral("22:0002:000501"));
    // The dialog accepts a span over midnight, but the row then never applies.
    EXPECT_FALSE(Led_TimeRowApplies(Led_TimeRow(modeString(), 2), QStringLiteral("23:00")));

    d.enterTimeLevel(4);
    // With true the step is through the time rows, whose last index is 4; the call reports false
    // and stays. The sensor table has ten rows, so the step from 3 further down goes on to 4.
    EXPECT_FALSE(d.enterNext(true)); // the last time row stays
    EXPECT_EQ(d.editRow, 4);

    d.enterSensorLevel(3);
    // Typing stores after each change of the text: five digits with leading zeros in the mode
    // string, the plain number in the cell. Text without digits gives 0, and 70000 is held at
    // 65535.
    const struct {
        const char *typed, *stored, *shown;
    } keys[] = {{"1", "00001", "1"}, {"12", "00012", "12"}, {"120", "00120", "120"},
                {"abc", "00000", "0"}, {"70000", "65535", "65535"}};
    for (const auto &k : keys) {
        d.typeReading(QString::fromLatin1(k.typed));
        // Sensor row 3, counted from 0, starts at column 90 + 10 * 3 = 120, with its level five
        // columns on.
        EXPECT_EQ(col::get(modeString(), 120, 5), QString::fromLatin1(k.stored)) << k.typed;
        EXPECT_EQ(d.sensorCell(3, 1), QString::fromLatin1(k.shown));
    }
    d.setSensorLevel(20);
    EXPECT_EQ(col::get(modeString(), 125, 3), QStringLiteral("100"));
    EXPECT_TRUE(d.enterNext(false));
    EXPECT_EQ(d.editRow, 4);
}

} // namespace
