// The scheduler on virtual monotonic and wall clocks with a fake executor.
#include "core_test.h"

#include "engine/playstate.h"
#include "queue/scheduler.h"

namespace qm::queue::test {
namespace {

// Plays small queues on clocks that move by hand and checks which entry starts on which screen,
// and when. A test builds the queue with setQueue, presses play with start() and lets run() step
// the time and call the queue's timer; the fake executor notes the starts with their monotonic
// time. The wall clock begins at 10:00:00 and follows the monotonic one unless a test shifts it,
// so a time of day of 10:00:10 falls 10 s after the start. No engine plays here, so a test that
// needs the end of a pass reports it itself through Queue_Run_PassEnd.
class Scheduler : public QueueFixture {
protected:
    // Runs the 500 ms tick for ms milliseconds of monotonic time.
    void run(uint64_t ms)
    {
        // Time moves before the timer is called, so run(500) is one tick that sees 500 ms. A
        // length that is no multiple of 500 is rounded up to the next tick.
        for (uint64_t t = 0; t < ms; t += 500) {
            mono += 500;
            TimerFile_Timer();
        }
    }
    void start()
    {
        // QM_Playing_PlayFile is a toggle: called while the queue plays, it would stop it.
        ASSERT_EQ(Queue_Playing(), 0);
        QM_Playing_PlayFile();
        ASSERT_EQ(Queue_Playing(), 1);
    }
    // Monotonic ms since the fixture's start of each start on a screen.
    std::vector<int64_t> startTimes(int16_t s, const QString &path) const
    {
        // 1'000'000 is the fixture's first value of mono, so an entry started by start() itself
        // gives 0 and one started by the first tick gives 500.
        std::vector<int64_t> out;
        for (const Call &c : calls)
            if (c.screen == s && c.path == path)
                out.push_back(c.at - 1'000'000);
        return out;
    }
    // Entries count from 1, as Queue_Rec[0] is a blank filler. Column 2 of a timed entry reads 0
    // while it is not armed, 1 when armed and 2 once it has started.
    QChar marker(int32_t e) const { return QueueRecord_At(queueState().Queue_Rec[size_t(e)].text, 2); }
};

// Screen 1's only entry goes missing while it plays and its count runs out:
// it finds nothing at every tick, yet screen 2 moves on and its timed entry fires.
TEST_F(Scheduler, DeadScreenHoldsNeitherOtherScreensNorTimedEntries)
{
    setQueue({
        E{.path = "/q/x.zp", .screen = 1},
        E{.path = "/q/a.zp", .screen = 2, .mode = '1', .playTime = "00:00:02"},
        E{.path = "/q/b.zp", .screen = 2, .mode = '1', .playTime = "00:00:02"},
        E{.state = '2',
          .path = "/q/t.zp",
          .screen = 2,
          .mode = '1',
          .playTime = "00:00:03",
          .timeOfDay = "10:00:10"},
    });
    start();
    // The file goes away after the start, so the screen has nothing to go on to when its single
    // pass ends.
    existing.remove("/q/x.zp");
    ASSERT_TRUE(Queue_Run_PassEnd(1));
    run(20'000);
    EXPECT_EQ(started(1), QStringList{"/q/x.zp"});
    // Still 1 after 20 s: the screen keeps looking for an entry and has not given up.
    EXPECT_EQ(queueState().Queue_Switching[1], 1);
    const QStringList s2 = started(2);
    ASSERT_GE(s2.size(), 6);
    // The turns start at 0, 2, 4 and 6 s. The comparison stops there because at 10 s an ordinary
    // move-on and the timed entry fall into the same tick.
    EXPECT_EQ(s2.mid(0, 4), (QStringList{"/q/a.zp", "/q/b.zp", "/q/a.zp", "/q/b.zp"}));
    const auto t = startTimes(2, "/q/t.zp");
    ASSERT_EQ(t.size(), 1u);
    // The window is one tick wide: the entry may not start early and may be late by 500 ms at
    // most.
    EXPECT_GE(t[0], 10'000);
    EXPECT_LE(t[0], 10'500);
    EXPECT_EQ(marker(4), u'2');
}

// Durations run on the monotonic clock: a +1 h wall jump cuts no play time;
// an armed timed entry whose time the jump passed starts at once, and
// setting the clock back again does not play it a second time.
TEST_F(Scheduler, WallClockJumpForwardAndBack)
{
    setQueue({
        E{.path = "/q/a.zp", .screen = 1, .mode = '1', .playTime = "00:05:00"},
        E{.path = "/q/b.zp", .screen = 1, .mode = '2'},
        E{.path = "/q/c.zp", .screen = 2, .mode = '2'},
        E{.state = '2',
          .path = "/q/t.zp",
          .screen = 2,
          .mode = '1',
          .playTime = "00:01:00",
          .timeOfDay = "10:30:00"},
    });
    start();
    // At 10:02 the 10:30 entry is 28 minutes away, which is within the hour in which entries are
    // armed.
    run(120'000);
    EXPECT_EQ(marker(4), u'1');
    wallShift += 3600; // 10:02 becomes 11:02
    run(1'000);
    EXPECT_EQ(startTimes(2, "/q/t.zp").size(), 1u) << "started at once after the jump";
    run(170'000); // 4:51 of a's five minutes on the monotonic clock
    EXPECT_TRUE(startTimes(1, "/q/b.zp").empty());
    run(10'000);
    const auto b = startTimes(1, "/q/b.zp");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_GE(b[0], 300'000);
    EXPECT_LE(b[0], 300'500);
    wallShift -= 3600; // back to 10:07: the 10:30 occurrence has played
    // Half an hour takes the clock past 10:30 again, now with the entry already played.
    run(30 * 60'000);
    EXPECT_EQ(startTimes(2, "/q/t.zp").size(), 1u);
}

// The wall time at the start, a timed entry's date and time of day, and the marker and cell text
// expected one tick later. A blank date makes the entry a daily one.
struct ArmCase {
    const char *name;
    QDateTime now;
    QString date, time;
    QChar marker;
    QString cell;
};

class Arming : public Scheduler, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(Arming, OneTick)
{
    const ArmCase &c = GetParam();
    // The clock is set before the start, and the tick comes 500 ms after it. A start at 23:00:30.5
    // is thus judged at 23:00:31, when 00:00:30 is 59:59 away and the entry is armed; a start at
    // 23:00:29.5 is judged at 23:00:30, exactly one hour away, which is still too far.
    wallAt(c.now);
    setQueue({
        E{.path = "/q/a.zp", .screen = 1, .mode = '2'},
        E{.state = '2', .path = "/q/t.zp", .screen = 1, .timeOfDay = c.time, .date = c.date},
    });
    start();
    run(500);
    EXPECT_EQ(marker(2), c.marker);
    EXPECT_EQ(queueState().Queue_RunText[2], c.cell);
}

// The same day as the fixture's wallBase. The date texts in the cases below are written out
// against it and have to change with it.
const QDate kToday(2026, 3, 10);

INSTANTIATE_TEST_SUITE_P(
    Timed, Arming,
    ::testing::Values(
        ArmCase{"DailyJustAfterMidnightArmedAt2300", QDateTime(kToday, QTime(23, 0, 30, 500)), "", "00:00:30",
                u'1', ">59:59"},
        ArmCase{"DailyMoreThanAnHourAway", QDateTime(kToday, QTime(23, 0, 29, 500)), "", "00:00:30", u'0',
                ""},
        ArmCase{"DatedTomorrowArmed", QDateTime(kToday, QTime(23, 10, 0, 500)), "2026-03-11", "00:10:00",
                u'1', ">59:59"},
        ArmCase{"DatedDayAfterTomorrowNotLooked", QDateTime(kToday, QTime(23, 10, 0)), "2026-03-12",
                "00:10:00", u'0', ""},
        ArmCase{"DatedToday", QDateTime(kToday, QTime(9, 59, 0)), "2026-03-10", "10:00:00", u'1', ">01:00"},
        ArmCase{"PassedBeforeStart", QDateTime(kToday, QTime(10, 30, 0)), "", "10:00:00", u'0', ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A daily entry at 00:00:30 is armed at 23:00:31 and starts at 00:00:30.
TEST_F(Scheduler, DailyEntryAcrossMidnight)
{
    wallAt(QDateTime(kToday, QTime(22, 59, 0)));
    setQueue({
        E{.path = "/q/a.zp", .screen = 1, .mode = '2'},
        E{.state = '2', .path = "/q/t.zp", .screen = 1, .mode = '2', .timeOfDay = "00:00:30"},
    });
    start();
    run(90'000); // 23:00:30: an hour away
    EXPECT_EQ(marker(2), u'0');
    run(1'000); // 23:00:31
    EXPECT_EQ(marker(2), u'1');
    EXPECT_EQ(queueState().Queue_RunText[2], QStringLiteral(">59:59"));
    // From 23:00:31 there are 3599 s left, so this stops one tick short of 00:00:30 and the next
    // run(500) lands on it.
    run(3599'000 - 500);
    EXPECT_TRUE(startTimes(1, "/q/t.zp").empty());
    run(500);
    const auto t = startTimes(1, "/q/t.zp");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(marker(2), u'2');
}

TEST_F(Scheduler, TimedEntryInterruptsAndTheScreenGoesOnAfterTheInterruptedEntry)
{
    // a plays from 0 to 10 s and b from 10 s until t cuts in at 15 s. t ends at 20 s and c
    // follows: the rest of b is not made up.
    setQueue({
        E{.path = "/q/a.zp", .screen = 1, .mode = '1', .playTime = "00:00:10"},
        E{.path = "/q/b.zp", .screen = 1, .mode = '1', .playTime = "00:00:10"},
        E{.path = "/q/c.zp", .screen = 1, .mode = '2'},
        E{.state = '2',
          .path = "/q/t.zp",
          .screen = 1,
          .mode = '1',
          .playTime = "00:00:05",
          .timeOfDay = "10:00:15"},
    });
    start();
    run(30'000);
    EXPECT_EQ(started(1), (QStringList{"/q/a.zp", "/q/b.zp", "/q/t.zp", "/q/c.zp"}));
}

TEST_F(Scheduler, TwoTimedEntriesOfOneScreenInOneTick)
{
    // Both fall due at 5 s. They start in queue order within that tick, t2 takes the screen from
    // t1, and b follows when the 5 s of t2 are over.
    setQueue({
        E{.path = "/q/a.zp", .screen = 1, .mode = '2'},
        E{.state = '2',
          .path = "/q/t1.zp",
          .screen = 1,
          .mode = '1',
          .playTime = "00:00:05",
          .timeOfDay = "10:00:05"},
        E{.state = '2',
          .path = "/q/t2.zp",
          .screen = 1,
          .mode = '1',
          .playTime = "00:00:05",
          .timeOfDay = "10:00:05"},
        E{.path = "/q/b.zp", .screen = 1, .mode = '2'},
    });
    start();
    run(15'000);
    EXPECT_EQ(started(1), (QStringList{"/q/a.zp", "/q/t1.zp", "/q/t2.zp", "/q/b.zp"}));
    const auto t1 = startTimes(1, "/q/t1.zp"), t2 = startTimes(1, "/q/t2.zp");
    ASSERT_EQ(t1.size(), 1u);
    ASSERT_EQ(t2.size(), 1u);
    EXPECT_EQ(t1[0], t2[0]);
}

// Two screens whose entries end in the same tick both move on in it.
TEST_F(Scheduler, EveryScreenMovesOnInTheSameTick)
{
    setQueue({
        E{.path = "/q/a.zp", .screen = 1, .mode = '1', .playTime = "00:00:05"},
        E{.path = "/q/b.zp", .screen = 1, .mode = '2'},
        E{.path = "/q/c.zp", .screen = 2, .mode = '1', .playTime = "00:00:05"},
        E{.path = "/q/d.zp", .screen = 2, .mode = '2'},
    });
    start();
    run(6'000);
    const auto b = startTimes(1, "/q/b.zp"), d = startTimes(2, "/q/d.zp");
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(b[0], d[0]);
}

struct PassCase {
    const char *name;
    E entry;
    int passesToEnd; // pass ends until the screen stops; 0: never within 10
};

class Passes : public Scheduler, public ::testing::WithParamInterface<PassCase> {};

TEST_P(Passes, CountDown)
{
    setQueue({GetParam().entry, E{.path = "/q/next.zp", .screen = 1, .mode = '2'}});
    start();
    int ended = 0;
    // Stops at the first pass end that returns true, so ended holds the number of passes used, or
    // 0 when ten were not enough.
    for (int i = 1; i <= 10 && ended == 0; ++i)
        if (Queue_Run_PassEnd(1))
            ended = i;
    EXPECT_EQ(ended, GetParam().passesToEnd);
    // The next entry has to be started once by this tick, and not at all if the first entry never
    // ended.
    run(500);
    EXPECT_EQ(startTimes(1, "/q/next.zp").size(), ended > 0 ? 1u : 0u);
}

// A count of 0 plays once, and time mode without a usable time falls back to a count of one. A
// command entry with a count of 1 is not ended by passes at all.
INSTANTIATE_TEST_SUITE_P(
    Modes, Passes,
    ::testing::Values(PassCase{"CountThree", E{.path = "/q/a.zp", .count = 3}, 3},
                      PassCase{"CountZeroCountsAsOne", E{.path = "/q/a.zp", .count = 0}, 1},
                      PassCase{"TimeZeroIsCountOne",
                               E{.path = "/q/a.zp", .mode = '1', .playTime = "00:00:00"}, 1},
                      PassCase{"BlankTimeIsCountOne", E{.path = "/q/a.zp", .mode = '1'}, 1},
                      PassCase{"LoopNeverEnds", E{.path = "/q/a.zp", .mode = '2'}, 0},
                      PassCase{"CommandCountOneStays", E{.cmd = 3}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Scheduler, CommandEntryStaysInCountModeAndMovesOnInTimeMode)
{
    // Screen 1 has a command in count mode and stays on it for the whole ten minutes; screen 2 has
    // the same command with five minutes of play time and goes on to d at 300 s.
    setQueue({E{.screen = 1, .cmd = 3}, E{.path = "/q/b.zp", .screen = 1, .mode = '2'},
              E{.screen = 2, .mode = '1', .playTime = "00:05:00", .cmd = 3},
              E{.path = "/q/d.zp", .screen = 2, .mode = '2'}});
    start();
    run(10 * 60'000);
    EXPECT_TRUE(startTimes(1, "/q/b.zp").empty());
    const auto d = startTimes(2, "/q/d.zp");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_GE(d[0], 300'000);
    EXPECT_LE(d[0], 300'500);
}

TEST_F(Scheduler, SingleEntryPlaysAgain)
{
    setQueue({E{.path = "/q/a.zp", .screen = 1, .mode = '1', .playTime = "00:00:02"}});
    start();
    // Starts at 0, 2, 4 and 6 s make four; at 7 s the last one is halfway through its two seconds.
    run(7'000);
    EXPECT_EQ(startTimes(1, "/q/a.zp").size(), 4u);
    EXPECT_EQ(queueState().Queue_RunText[1], QStringLiteral("(1)>(00:00:01) "));
}

// The engine's failure report names its screen: that screen's entry is marked.
TEST_F(Scheduler, FailureMarksTheFailingScreensEntry)
{
    setQueue(
        {E{.path = "/q/a.zp", .screen = 1, .mode = '2'}, E{.path = "/q/c.zp", .screen = 2, .mode = '2'}});
    start();
    // Stands in for the engine, which reports through these two fields. The queue's timer picks
    // the report up and clears the flag.
    play::playState().Play_ErrorFlag = 1;
    play::playState().Play_ErrorScreen = 2;
    run(2'000);
    EXPECT_EQ(queueState().Queue_RunText[2], QStringLiteral("XXX"));
    EXPECT_NE(queueState().Queue_RunText[1], QStringLiteral("XXX"));
    EXPECT_EQ(play::playState().Play_ErrorFlag, 0);
}

// A screen whose start fails leaves the others starting; the failing entry is marked.
TEST_F(Scheduler, FailedStartStartsTheOthers)
{
    setQueue(
        {E{.path = "/q/a.zp", .screen = 1, .mode = '2'}, E{.path = "/q/c.zp", .screen = 2, .mode = '2'}});
    // The fake executor throws for this path, so the start has to catch the exception for screen 2
    // to get its turn.
    failing.insert("/q/a.zp");
    start();
    EXPECT_EQ(started(2), QStringList{"/q/c.zp"});
    EXPECT_EQ(queueState().Queue_RunText[1], QStringLiteral("XXX"));
    EXPECT_EQ(sys().Play_CmdSource, 0);
    EXPECT_FALSE(messages.isEmpty());
}

TEST_F(Scheduler, PreparingMarksStoppedAndMissingEntries)
{
    // Names that begin with "missing" are kept out of existing by setQueue, which makes the second
    // entry the missing one.
    setQueue({E{.state = '1', .path = "/q/a.zp"}, E{.path = "missing.zp"},
              E{.state = '2', .path = "/q/t.zp", .timeOfDay = "12:00:00"}, E{.cmd = 3}});
    QM__PlayFile_Queue_Grid_Clear();
    const QueueState &q = queueState();
    const QString runFlags = QString(q.Queue_Rec[1].text.at(0)) + q.Queue_Rec[2].text.at(0) +
                             q.Queue_Rec[3].text.at(0) + q.Queue_Rec[4].text.at(0);
    // Column 1 of the four entries in order: stopped and missing give 1, the timed entry 2. The
    // command gives 0, as it has no file that could be missing.
    EXPECT_EQ(runFlags, QStringLiteral("1120"));
    EXPECT_EQ(q.Queue_RunText[1], QStringLiteral("X "));
    EXPECT_TRUE(q.Queue_RunText[2].startsWith(QStringLiteral("X ")));
    EXPECT_GT(q.Queue_RunText[2].size(), 2);
}

TEST_F(Scheduler, StopStopsEveryScreenAndKeepsTheEntries)
{
    std::vector<std::pair<int16_t, int16_t>> keys;
    // The hook holds a reference to the local vector, so it must not be called once this test has
    // ended; the fixture's next SetUp replaces it.
    queueState().hooks.Screen_Play_Key = [&](int16_t code, int16_t s) { keys.push_back({code, s}); };
    setQueue({E{.path = "/q/a.zp", .screen = 1, .mode = '2'}});
    start();
    QM_Playing_PlayFile();
    EXPECT_EQ(Queue_Playing(), 0);
    // One key with screen 0 is expected, not one for each of the fixture's two screens.
    EXPECT_EQ(keys, (std::vector<std::pair<int16_t, int16_t>>{{2, 0}}));
    run(5'000);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
} // namespace qm::queue::test
