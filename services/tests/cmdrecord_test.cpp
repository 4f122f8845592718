// The command records on fakes of the screens: each code for one screen and
// for all (000, 999 and negative numbers address all), disabled screens
// never touched, the monitor messages, the exit causes by work mode, one log
// call per record; file records tested before anything stops, loaded while
// nothing plays or restarted while the system plays.
#include "services/cmdrecord.h"

#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/playlog.h"
#include "services/tests/printers.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <array>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A record: column 33 the kind of record, 34 the file kind, 62-63 the code,
// 65-67 the screen.
QString record(bool command, const QString &code, const QString &screen, QChar kind = u'0')
{
    // Offsets count from 0, so column 33 is r[32] and the code in columns 62-63 starts at 61.
    // Columns that are not set stay blank.
    QString r(150, u' ');
    r[32] = command ? u'1' : u'0';
    r[33] = kind;
    // Padding and then cutting makes each part exactly as wide as its columns, so the replacement
    // never changes the record's length: the screen "x" is stored as x and two blanks.
    r.replace(61, 2, code.leftJustified(2, u' ').left(2));
    r.replace(64, 3, screen.leftJustified(3, u' ').left(3));
    return r;
}

// Replaces the screen actions by fakes that append a line to calls, so a test can compare the
// actions and their order. The fakes capture this and read the members at call time, so a test may
// change off or playing after SetUp.
class CommandRecordTest : public ::testing::Test {
protected:
    QStringList calls;
    QStringList boxes;
    QStringList logs; // mode and the record's screen and code columns
    std::array<int32_t, 4> playing{};
    std::array<bool, 4> off{false, false, true, false}; // screen 2 disabled
    QTemporaryDir dir;
    QString layoutFile;

    void SetUp() override
    {
        sys().Sys_WorkMode = 1;
        msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            // The title goes before the text here, the reverse of the hook's arguments, so
            // expected entries read title|text|style.
            boxes << QStringLiteral("%1|%2|%3").arg(title, text).arg(style);
        };
        CommandHooks &h = commandHooks();
        h.Screen_Count = [] { return int16_t(3); };
        h.Screen_Disabled = [this](int16_t s) { return off.at(size_t(s)); };
        h.Screen_Playing = [this](int16_t s) { return playing.at(size_t(s)); };
        h.Play_Request = [this](int16_t s, int32_t r, int32_t m) {
            calls << QStringLiteral("request %1 %2 %3").arg(s).arg(r).arg(m);
        };
        h.Playing_Front = [this](int16_t s) { calls << QStringLiteral("front %1").arg(s); };
        h.Cover_Hide = [this](int16_t s) { calls << QStringLiteral("cover %1").arg(s); };
        h.Screen_Start = [this](int16_t s) {
            calls << QStringLiteral("start %1").arg(s);
            // Start and stop also update playing, so Screen_Playing answers with the new state for
            // the rest of the same command.
            playing.at(size_t(s)) = 1;
        };
        h.Screen_Stop = [this](int16_t s) {
            calls << QStringLiteral("stop %1").arg(s);
            playing.at(size_t(s)) = 0;
        };
        h.Screen_Black = [this](int16_t s) { calls << QStringLiteral("black %1").arg(s); };
        h.Page_Back = [this](int16_t s) { calls << QStringLiteral("back %1").arg(s); };
        h.Page_Forward = [this](int16_t s) { calls << QStringLiteral("forward %1").arg(s); };
        h.Layout_Read = [this](int16_t s, const QString &p) {
            // Only the file name is recorded, since the temporary folder differs from run to run.
            // The file is not opened, so its content doesn't matter.
            calls << QStringLiteral("read %1 %2").arg(s).arg(QFileInfo(p).fileName());
            return true;
        };
        h.QM_Playing = [this](int16_t m, int16_t s) {
            calls << QStringLiteral("QM_Playing %1 %2").arg(m).arg(s);
        };
        h.Monitor_On = [this](int16_t s) { calls << QStringLiteral("on %1").arg(s); };
        h.Monitor_LowPower = [this](int16_t s) { calls << QStringLiteral("low %1").arg(s); };
        h.Exit_Cause = [this](int16_t c) { calls << QStringLiteral("cause %1").arg(c); };
        h.Main_Exit = [this] { calls << QStringLiteral("exit"); };
        h.Opt_Log = [] { return true; };
        h.PlayLog_Add = [this](int16_t mode, const QString &e) {
            // The columns are cut from the event exactly as passed: a pause of screen 3 gives "0
            // 003 01".
            logs << QStringLiteral("%1 %2 %3").arg(mode).arg(e.mid(64, 3), e.mid(61, 2));
        };
        ASSERT_TRUE(dir.isValid());
        layoutFile = dir.filePath(QStringLiteral("a.zpp"));
        QFile f(layoutFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void plays(std::initializer_list<int16_t> list)
    {
        // Sets the state directly and not through the hooks, so calls is still empty when the
        // command under test runs.
        sys().Play_State = 1;
        for (int16_t s : list)
            playing.at(size_t(s)) = 1;
    }
};

struct Case {
    const char *name;
    const char *code, *screen;
    int32_t workMode;
    bool plays;        // the system and screens 1 and 3 play
    QStringList calls; // in order
    int32_t mark;      // Play_StopMark afterwards
    int logs;          // log calls (one per record)
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture disables screen 2, so a command for all screens is expected on 1 and 3 only. Names
// become part of the test names and so must be unique and hold only letters, digits and
// underscores. Monitor off shows an order that matters: both screens go black before the one
// low-power call, which gets the last of them, screen 3. Closing codes end with "exit" in work
// mode 1 but not in modes 4 and 5.
const Case cases[] = {
    {"play_all_while_nothing_plays_starts_the_engines",
     "00",
     "000",
     1,
     false,
     {"front 1", "request 1 0 0", "cover 1", "start 1", "front 3", "request 3 0 0", "cover 3", "start 3"},
     0,
     1},
    {"play_of_playing_screens_only_releases_them",
     "00",
     "999",
     1,
     true,
     {"front 1", "request 1 0 0", "cover 1", "front 3", "request 3 0 0", "cover 3"},
     0,
     1},
    {"pause_one", "01", "003", 1, true, {"request 3 1 0"}, 0, 1},
    {"stop_all_by_999", "02", "999", 1, true, {"request 1 2 2", "request 3 2 2"}, 2, 1},
    {"stop_all_by_a_negative_screen", "02", "-01", 1, true, {"request 1 2 2", "request 3 2 2"}, 2, 1},
    {"black_all", "03", "000", 1, true, {"black 1", "black 3"}, 0, 1},
    {"page_back_one", "04", "001", 1, false, {"back 1"}, 0, 1},
    {"page_forward_all", "05", "000", 1, true, {"forward 1", "forward 3"}, 0, 1},
    {"time_visits_the_first_screen_only", "10", "000", 1, true, {}, 0, 1},
    {"monitor_on_through_the_first_screen", "11", "000", 1, true, {"on 1"}, 0, 1},
    {"monitor_off_blacks_every_screen_then_once_low_power",
     "12",
     "000",
     1,
     true,
     {"black 1", "black 3", "low 3"},
     0,
     1},
    {"open_player_does_nothing", "13", "000", 1, true, {}, 0, 1},
    {"close_player_ends_the_program", "14", "000", 1, true, {"black 1", "black 3", "cause 2", "exit"}, 0, 1},
    {"shut_down_in_the_controller_goes_on", "15", "000", 4, true, {"black 1", "black 3", "cause 10"}, 0, 1},
    {"restart_in_the_receiver_goes_on", "16", "000", 5, true, {"black 1", "black 3", "cause 12"}, 0, 1},
    {"restart_one_screen_in_the_editor", "16", "003", 1, true, {"black 3", "cause 12", "exit"}, 0, 1},
    {"unknown_code_only_logs", "42", "000", 1, true, {}, 0, 1},
    {"code_that_is_no_number_only_logs", "a1", "000", 1, true, {}, 0, 1},
    {"disabled_screen_is_never_touched_nor_logged", "03", "002", 1, true, {}, 0, 0},
};

class CommandRecordCase : public CommandRecordTest, public ::testing::WithParamInterface<Case> {};

TEST_P(CommandRecordCase, CarriesOutTheCode)
{
    const Case &c = GetParam();
    // Overrides the work mode 1 from SetUp; it decides whether an exit cause is followed by the
    // program's exit.
    sys().Sys_WorkMode = c.workMode;
    if (c.plays)
        plays({1, 3});
    EXPECT_TRUE(QM_ProPlay_Play_Command_Do(
        1, QString(), record(true, QString::fromLatin1(c.code), QString::fromLatin1(c.screen))));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(sys().Play_StopMode, c.mark);
    ASSERT_EQ(logs.size(), c.logs);
    if (c.logs == 1) {
        // The log keeps the screen columns as written and not the screens they address: "-01" with
        // code 02 gives "0 -01 02".
        EXPECT_EQ(logs.at(0),
                  QStringLiteral("0 %1 %2").arg(QString::fromLatin1(c.screen), QString::fromLatin1(c.code)));
    }
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Codes, CommandRecordCase, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CommandRecordTest, PlaySetsThePlayStateWithoutTheMainWindowsShowSequence)
{
    ASSERT_TRUE(QM_ProPlay_Play_Command_Do(1, QString(), record(true, "00", "000")));
    EXPECT_EQ(sys().Play_State, 1);
    // A play command starts the screens one by one through Screen_Start, while a file loaded when
    // nothing plays starts them with one QM_Playing 0 0.
    EXPECT_FALSE(calls.contains(QStringLiteral("QM_Playing 0 0")));
}

TEST_F(CommandRecordTest, MonitorOnGoesToTheFirstEnabledScreen)
{
    off = {false, true, true, false};
    ASSERT_TRUE(QM_ProPlay_Play_Command_Do(1, QString(), record(true, "11", "000")));
    EXPECT_EQ(calls, QStringList{"on 3"});
}

TEST_F(CommandRecordTest, QueuePlayerEndsThroughTheQueueManagersExit)
{
    sys().Sys_WorkMode = 3;
    // SetUp leaves this hook unset. Main_Exit would add "exit", so the expected list also shows
    // that the main exit is not taken in work mode 3.
    commandHooks().Queue_Exit = [this] { calls << QStringLiteral("queue exit"); };
    ASSERT_TRUE(QM_ProPlay_Play_Command_Do(1, QString(), record(true, "14", "001")));
    EXPECT_EQ(calls, (QStringList{"black 1", "cause 2", "queue exit"}));
}

TEST_F(CommandRecordTest, NoLogRowsWhileTheRunLogIsOff)
{
    commandHooks().Opt_Log = [] { return false; };
    ASSERT_TRUE(QM_ProPlay_Play_Command_Do(1, QString(), record(true, "01", "000")));
    EXPECT_TRUE(logs.isEmpty());
}

// ---- file records -------------------------------------------------------------------------

TEST_F(CommandRecordTest, MissingFileIsReportedBeforeAnythingStops)
{
    plays({1, 3});
    const QString missing = dir.filePath(QStringLiteral("gone.zpp"));
    EXPECT_FALSE(QM_ProPlay_Play_Command_Do(1, missing, record(false, "00", "000")));
    EXPECT_TRUE(calls.isEmpty()) << qPrintable(calls.join(u'\n'));
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(playing, (std::array<int32_t, 4>{0, 1, 0, 1}));
    EXPECT_EQ(boxes, QStringList{QM_ProPlay_Lang_Text(1) + u'|' + QM_ProPlay_Lang_Text(2813) + missing +
                                 QStringLiteral("|48")});
}

TEST_F(CommandRecordTest, FolderOrEmptyPathIsNoFileToPlay)
{
    plays({1, 3});
    for (const QString &p : {dir.path(), QString()}) {
        // Each path must give one box of its own. calls is not cleared, so it has to stay empty
        // over both rounds.
        boxes.clear();
        EXPECT_FALSE(QM_ProPlay_Play_Command_Do(1, p, record(false, "00", "000"))) << qPrintable(p);
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(boxes.size(), 1);
    }
}

TEST_F(CommandRecordTest, MissingFileOfABlockEntryGoesToTheNetworkStatusOnly)
{
    // With this source value the message goes to Net_Message and no box opens, unlike the missing
    // file in the tests above.
    sys().Play_CmdSource = 1;
    const QString missing = dir.filePath(QStringLiteral("gone.zpp"));
    EXPECT_FALSE(QM_ProPlay_Play_Command_Do(1, missing, record(false, "00", "001")));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(2813) + missing);
}

TEST_F(CommandRecordTest, FileWhileNothingPlaysIsReadIntoEachScreenThenEveryScreenStarts)
{
    EXPECT_TRUE(QM_ProPlay_Play_Command_Do(1, layoutFile, record(false, "  ", "000")));
    // The screens are all loaded before the single start call, and a file record writes no log row
    // at this point.
    EXPECT_EQ(calls, (QStringList{"read 1 a.zpp", "read 3 a.zpp", "QM_Playing 0 0"}));
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(CommandRecordTest, FileWhileThePlayGoesOnEndsItLoadsAndRestartsTheScreens)
{
    plays({1, 3});
    // With blank code columns the log row expected below ends in three blanks: one from the
    // pattern and two from the record.
    playLog().Play_LogTextLast = record(false, "  ", "000");
    EXPECT_TRUE(QM_ProPlay_Play_Command_Do(1, layoutFile, record(false, "  ", "000")));
    // Each screen is stopped and loaded in turn, and the restarts follow only when both are
    // loaded.
    EXPECT_EQ(calls,
              (QStringList{"stop 1", "read 1 a.zpp", "stop 3", "read 3 a.zpp", "front 1", "request 1 0 0",
                           "cover 1", "start 1", "front 3", "request 3 0 0", "cover 3", "start 3"}));
    // One end of the previous play; the start is logged by the next play step.
    EXPECT_EQ(logs, QStringList{"2 000   "});
    EXPECT_EQ(playLog().Play_LogPending, 1);
}

TEST_F(CommandRecordTest, FileOfAnotherKindLoadsNothingAndRestartsWithTheOldLayouts)
{
    plays({1, 3});
    EXPECT_TRUE(QM_ProPlay_Play_Command_Do(1, layoutFile, record(false, "  ", "000", u'3')));
    // File kind 3 in column 34 suppresses the load only; the stop and the restart still run, and
    // the call still returns true.
    EXPECT_EQ(calls.filter(QStringLiteral("read")).size(), 0);
    EXPECT_EQ(calls.filter(QStringLiteral("stop")), (QStringList{"stop 1", "stop 3"}));
    EXPECT_EQ(calls.filter(QStringLiteral("start")), (QStringList{"start 1", "start 3"}));
}

TEST_F(CommandRecordTest, FileForOneScreen)
{
    plays({1, 3});
    EXPECT_TRUE(QM_ProPlay_Play_Command_Do(1, layoutFile, record(false, "  ", "003")));
    EXPECT_EQ(calls,
              (QStringList{"stop 3", "read 3 a.zpp", "front 3", "request 3 0 0", "cover 3", "start 3"}));
    EXPECT_EQ(playing[1], 1);
}

TEST_F(CommandRecordTest, ErrorIsTrappedAndReported)
{
    // The exception thrown inside the hook must not leave the command: it turns into a false
    // result and one box with the exception's text.
    commandHooks().Screen_Black = [](int16_t) { throw std::runtime_error("no window"); };
    EXPECT_FALSE(QM_ProPlay_Play_Command_Do(1, QString(), record(true, "03", "000")));
    EXPECT_EQ(boxes, QStringList{QM_ProPlay_Lang_Text(1) + QStringLiteral("|no window|48")});
}

TEST_F(CommandRecordTest, ReadsTheRecordsColumns)
{
    // The second argument is the screen count. A number above it, such as 004 of 3, and text that
    // is no number both give 0, which addresses all screens; blanks around the digit are accepted.
    EXPECT_EQ(CommandRecord_Screen(record(true, "00", "002"), 3), 2);
    EXPECT_EQ(CommandRecord_Screen(record(true, "00", "004"), 3), 0);
    EXPECT_EQ(CommandRecord_Screen(record(true, "00", " 3 "), 3), 3);
    EXPECT_EQ(CommandRecord_Screen(record(true, "00", "x"), 3), 0);
    EXPECT_EQ(CommandRecord_Code(record(true, "16", "000")), 16);
    // The code is read more strictly than the screen: a leading blank gives -1, as does a record
    // too short to hold the code columns.
    EXPECT_EQ(CommandRecord_Code(record(true, " 1", "000")), -1);
    EXPECT_EQ(CommandRecord_Code(QStringLiteral("short")), -1);
}

} // namespace
