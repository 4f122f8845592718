// The timed distribution on virtual time: what is armed, what starts, in
// which order, and that a due task waits for the run instead of stopping it.
#include "net/controller/ctlstate.h"
#include "net/controller/schedule.h"
#include "net/controller/tasks.h"

#include "layout/layoutmodel.h"
#include "platform/clock.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qm::netctl;

namespace {

QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// A timed task (state "2") with players and a command function, so that
// nothing in it depends on files.
NetTask timed(const char *date, const char *time, const char *screen = "001")
{
    NetTask t;
    // Trigger "0" means not armed yet; the tests below watch it go to "1" within the last hour and
    // to "2" once the task is due. An empty date makes the task a daily one.
    Task_SetCol(t, task_col::RunMark, u("2"));
    Task_SetCol(t, task_col::Trigger, u("0"));
    Task_SetCol(t, task_col::Status, u("2"));
    Task_SetCol(t, task_col::Date, u(date));
    Task_SetCol(t, task_col::Time, u(time));
    Task_SetCol(t, task_col::Function, u("1"));
    Task_SetCol(t, task_col::Screen, u(screen));
    // Count 001, then one entry: group 01, player 00.
    t.TaskPlayers = u("0010100");
    return t;
}

QDateTime at(const char *when)
{
    return QDateTime::fromString(u(when), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Timed distribution on virtual wall time with a stand-in run: Run_Start
// records the task and the run stays active until finish().
class Timed : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::clock::useVirtualClock(1000);
        // Both run hooks share the active flag: a start sets it, and the scheduler then sees a run
        // in progress until finish() clears it.
        scheduleHooks().Run_Active = [this] { return active; };
        scheduleHooks().Run_Start = [this](int32_t task) {
            started.push_back(task);
            active = true;
        };
        // The tests expect this count to stay 0: a due task must wait and not close the run in
        // progress.
        netCtlHooks().NetSend_CloseDo = [this](int16_t) { ++stops; };
    }
    void TearDown() override
    {
        qm::clock::setVirtualWallTime(QDateTime());
        qm::clock::useRealClock();
    }
    void table(const std::vector<NetTask> &tasks)
    {
        NetCtlState &s = netCtl();
        // Row 0 is a filler, so tasks[0] lands in row 1 and the task numbers in started are
        // 1-based.
        s.Net_Task.assign(1, NetTask{});
        s.Net_Task.insert(s.Net_Task.end(), tasks.begin(), tasks.end());
        s.Net_TaskCount = int32_t(tasks.size());
        s.Net_TaskCur = 1;
        s.Net_TimedOn = 1;
    }
    void startAt(const char *when) { qm::clock::setVirtualWallTime(at(when)); }
    // Moves the clock on by whole seconds, one tick each half second.
    void run(int seconds)
    {
        for (int i = 0; i < seconds * 2; ++i) {
            // The clock moves before the tick, so the last tick of run(1) from 23:09:59 sees
            // exactly 23:10:00.
            qm::clock::advance(Net_TickMs);
            TimerTime_Timer();
        }
    }
    void finish()
    {
        // Nothing is reported to the scheduler here: it finds the end at its next tick, unless the
        // test calls Net_Schedule_RunEnded() itself.
        active = false;
    }
    QString cell(int row) const { return netCtl().Net_Grid[size_t(row)][1]; }
    QString trigger(int row) const { return Task_Col(netCtl().Net_Task[size_t(row)], task_col::Trigger); }

    bool active = false;
    std::vector<int32_t> started;
    int stops = 0;
};

} // namespace

TEST(NetSchedule, CountdownSeconds)
{
    struct Case {
        const char *name;
        const char *date;
        const char *time;
        const char *now;
        bool counts;
        int32_t seconds;
    };
    // Expected values are the due moment minus now, in seconds. At 23:10:01 the daily 00:10 is
    // 59:59 away across midnight, so 3599. At 22:10:01 tomorrow's moment is still more than an
    // hour off and today's is taken: 600 - 79801 = -79201. A date two days ahead or already past
    // gives no countdown.
    const Case cases[] = {
        {"daily 00:10 from 23:10:01 counts as tomorrow", "", "00:10:00", "2026-03-01 23:10:01", true, 3599},
        {"daily 00:10 at 22:10:01 is long past today", "", "00:10:00", "2026-03-01 22:10:01", true, 600 - 79801},
        {"daily five minutes and seven seconds ahead", "", "12:00:00", "2026-03-01 11:54:53", true, 307},
        {"year 0000 is every day", "0000-00-00", "12:00:00", "2026-03-01 11:00:00", true, 3600},
        {"dated today", "2026-03-01", "12:00:00", "2026-03-01 11:30:00", true, 1800},
        {"dated tomorrow at 00:10 from 23:10:01", "2026-03-02", "00:10:00", "2026-03-01 23:10:01", true, 3599},
        {"dated two days ahead is not examined", "2026-03-03", "00:10:00", "2026-03-01 23:10:01", false, 0},
        {"dated yesterday is not examined", "2026-02-28", "23:59:00", "2026-03-01 00:00:30", false, 0},
        {"due in this very second", "", "12:00:00", "2026-03-01 12:00:00", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DueMoment m = Net_DueMoment(timed(c.date, c.time).TaskInfo);
        ASSERT_TRUE(m.ok) << m.reason.toStdString();
        // Lies below every expected value (the lowest is -79201), so a result that was not written
        // cannot pass for a countdown.
        int32_t v = -99999;
        EXPECT_EQ(Net_DueIn(m, at(c.now), &v), c.counts);
        if (c.counts) {
            EXPECT_EQ(v, c.seconds);
        }
    }
}

TEST(NetSchedule, UnreadableMomentsHaveTheirReason)
{
    struct Case {
        const char *name;
        const char *date;
        const char *time;
        int reason;
    };
    const Case cases[] = {
        {"February 30", "2026-02-30", "12:00:00", 32150},
        {"letters in the date", "2026-0x-01", "12:00:00", 32150},
        {"hour 24", "", "24:00:00", 32151},
        {"blank time", "", "", 32151},
        {"minute 60", "2026-03-01", "12:60:00", 32151},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DueMoment m = Net_DueMoment(timed(c.date, c.time).TaskInfo);
        EXPECT_FALSE(m.ok);
        // Both sides go through the language table, so the test does not depend on the wording. A
        // bad date gives text 32150, a bad time 32151.
        EXPECT_EQ(m.reason, QM_ProPlay_Lang_Text(c.reason));
    }
}

TEST_F(Timed, DailyMidnightTaskArmsAtTenPastElevenAndStartsOnTheMoment)
{
    table({timed("", "00:10:00", "002")});
    qm::layout().Screen_Count = 2;
    // Arming needs less than a full hour to go: at 23:10:00 the rest is 3600 s and nothing
    // happens, at 23:10:01 it is 3599 s and the row shows 59:59.
    startAt("2026-03-01 23:09:59");
    run(1); // 23:10:00: exactly an hour ahead, not yet
    EXPECT_EQ(trigger(1), u("0"));
    EXPECT_EQ(cell(1), QString());
    run(1); // 23:10:01
    EXPECT_EQ(trigger(1), u("1"));
    EXPECT_EQ(cell(1), u(">59:59"));
    run(3598); // 00:09:59 the next day
    EXPECT_EQ(cell(1), u(">00:01"));
    EXPECT_TRUE(started.empty());
    run(1); // 00:10:00
    ASSERT_EQ(started, std::vector<int32_t>{1});
    EXPECT_EQ(trigger(1), u("2"));
    EXPECT_EQ(cell(1), u(">>>"));
    EXPECT_EQ(netCtl().Net_QueueBusy, 1);
    EXPECT_EQ(netCtl().Net_QueuePos, 1);
    EXPECT_EQ(qm::layout().Cur_Screen, 2);
    // The status panel counts up from the start of the task, so 65 s later it reads 00:01:05.
    run(65);
    EXPECT_TRUE(schedule().Net_StatusPanel[1].startsWith(u(" 1 (00:01:05) "))) << schedule().Net_StatusPanel[1].toStdString();
    finish();
    run(1);
    EXPECT_EQ(netCtl().Net_QueueBusy, 0);
    // Goes on to 01:11:06 on the same day, well past the moment, to show that the idle scheduler
    // does not pick the row again.
    run(3600);
    EXPECT_EQ(started.size(), 1u) << "a started daily task does not start again the same day";
}

TEST_F(Timed, BadDateIsMarkedAndTheRowsBelowStillRun)
{
    table({timed("2026-02-30", "12:00:00"), timed("", "12:00:00"), timed("", "25:00:00")});
    startAt("2026-03-01 11:58:19");
    // Row 2 has 100 s left, shown as 01:40. The unreadable rows above and below it get their mark
    // and do not end the walk through the table.
    run(1); // 11:58:20
    EXPECT_EQ(cell(1), u("X ") + QM_ProPlay_Lang_Text(32150));
    EXPECT_EQ(cell(2), u(">01:40"));
    EXPECT_EQ(cell(3), u("X ") + QM_ProPlay_Lang_Text(32151));
    EXPECT_EQ(trigger(1), u("0"));
    run(100);
    EXPECT_EQ(started, std::vector<int32_t>{2});
    // Mended in the panel: the mark goes and the row counts down.
    finish();
    // Date and time are read again while the clock runs, so a mended row needs no reload: at
    // 12:00:01 the new moment is 1799 s away, shown as 29:59.
    Task_SetCol(netCtl().Net_Task[1], task_col::Date, u("2026-03-01"));
    Task_SetCol(netCtl().Net_Task[1], task_col::Time, u("12:30:00"));
    run(1);
    EXPECT_EQ(cell(1), u(">29:59")); // 12:00:01
}

TEST_F(Timed, TwoDueInOneSecondRunOneAfterTheOther)
{
    table({timed("", "12:00:00"), timed("2026-03-01", "12:00:00"), timed("", "13:00:00")});
    startAt("2026-03-01 11:59:58");
    run(2); // 12:00:00: both come due, row 1 starts, row 2 waits
    EXPECT_EQ(started, std::vector<int32_t>{1});
    // Trigger "2" is set when the task comes due and not when it starts, so row 2 has it while it
    // still waits.
    EXPECT_EQ(trigger(2), u("2"));
    run(30);
    EXPECT_EQ(started, std::vector<int32_t>{1}) << "the second never starts inside the first run";
    EXPECT_EQ(stops, 0);
    finish();
    // Row 2 starts half a minute after its moment: having been queued is enough, the second need
    // not match any more.
    run(1);
    EXPECT_EQ(started, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(netCtl().Net_QueuePos, 2);
    EXPECT_EQ(cell(2), u(">>>"));
    EXPECT_EQ(stops, 0);
}

TEST_F(Timed, DueDuringARunWaitsForItsEnd)
{
    struct Case {
        const char *name;
        bool relayWait;    // the stand-in run, or the relay wait of the real state
        bool reportsEnd;   // the run tells its end, else the next tick finds it
    };
    const Case cases[] = {
        {"hand-started run, end found by the tick", false, false},
        {"hand-started run, end reported", false, true},
        {"relay wait, end found by the tick", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        active = !c.relayWait;
        netCtl().Net_RelayWait = c.relayWait ? 1 : 0;
        // Without the hook the scheduler has only its own state to go by, so this case shows that
        // Net_RelayWait alone holds the task back.
        if (c.relayWait)
            scheduleHooks().Run_Active = {};
        table({timed("", "12:00:00")});
        startAt("2026-03-01 11:59:00");
        // Two minutes from 11:59:00 end at 12:01:00, so the task has been due for a minute and is
        // still waiting.
        run(120);
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(trigger(1), u("2"));
        EXPECT_EQ(stops, 0);
        active = false;
        netCtl().Net_RelayWait = 0;
        if (c.reportsEnd) {
            Net_Schedule_RunEnded();
            EXPECT_EQ(started, std::vector<int32_t>{1}) << "at once, without waiting for a tick";
        } else {
            // A single tick of half a second is enough to find that the run has ended.
            qm::clock::advance(Net_TickMs);
            TimerTime_Timer();
            EXPECT_EQ(started, std::vector<int32_t>{1});
        }
        // Ends the task that was just started before the next case begins. SetUp() then puts back
        // the Run_Active hook that the relay case emptied.
        finish();
        Net_Schedule_RunEnded();
        SetUp();
    }
}

TEST_F(Timed, SwitchingOffDropsWhatWaits)
{
    table({timed("", "12:00:00"), timed("", "12:00:00")});
    startAt("2026-03-01 11:59:58");
    run(2);
    EXPECT_EQ(started, std::vector<int32_t>{1});
    netCtl().Net_TimedOn = 0;
    // Ticks with the switch off while the first run is still active. After that both ways of
    // finding its end, the report and the ticks, must start nothing, because the queue is dropped
    // and not kept for later.
    run(1);
    finish();
    Net_Schedule_RunEnded();
    run(5);
    EXPECT_EQ(started, std::vector<int32_t>{1});
    EXPECT_TRUE(schedule().Net_DueQueue.empty());
}

TEST_F(Timed, ArmedTaskMovedLaterWaitsForItsNewMoment)
{
    table({timed("", "12:00:00"), timed("", "12:00:00")});
    startAt("2026-03-01 11:50:00");
    run(1);
    EXPECT_EQ(trigger(1), u("1"));
    // Both rows were armed 9:59 before noon. Row 1 now lies more than an hour ahead, so it loses
    // its arming and its countdown text; row 2 is armed and its moment has passed, so it starts.
    Task_SetCol(netCtl().Net_Task[1], task_col::Time, u("14:00:00")); // later
    Task_SetCol(netCtl().Net_Task[2], task_col::Time, u("11:00:00")); // already passed
    run(1);
    EXPECT_EQ(trigger(1), u("0"));
    EXPECT_EQ(cell(1), QString());
    EXPECT_EQ(started, std::vector<int32_t>{2}) << "a moment moved into the past starts at once";
    finish();
    run(2 * 3600); // 13:50:01: armed, not yet started
    EXPECT_EQ(started, std::vector<int32_t>{2});
    EXPECT_EQ(trigger(1), u("1"));
    // Ten minutes more take the clock past 14:00. Row 2, daily at 11:00, must not appear a second
    // time.
    run(600);
    EXPECT_EQ(started, (std::vector<int32_t>{2, 1}));
}

TEST_F(Timed, OnlyTimedRowsCountDown)
{
    NetTask stopped = timed("", "12:00:00");
    Task_SetCol(stopped, task_col::Status, u("1"));
    NetTask inTurn = timed("", "12:00:00");
    Task_SetCol(inTurn, task_col::Status, u("0"));
    // Row 1 has status "1", row 2 status "0", and row 3 is timed but dated the day before. The
    // hour from 11:30 passes 12:00 without a start or a countdown text in the three rows.
    table({stopped, inTurn, timed("2026-02-28", "12:00:00")});
    startAt("2026-03-01 11:30:00");
    run(3600);
    EXPECT_TRUE(started.empty());
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(cell(row), QString()) << row;
}

TEST(NetSchedule, ClockTextEndsWithTheWeekday)
{
    const QDateTime sunday = at("2026-03-01 08:00:00");
    // 1033 and 2052 are the Windows language numbers of US English and Simplified Chinese. The
    // first text ends with Qt's short day name, the second with text 2173 and the first character
    // of text 2181; 2026-03-01 is a Sunday.
    const QString en = Net_ClockText(sunday, 1033);
    EXPECT_TRUE(en.endsWith(QLocale().toString(sunday.date(), u("ddd")))) << en.toStdString();
    const QString zh = Net_ClockText(sunday, 2052);
    EXPECT_TRUE(zh.endsWith(QM_ProPlay_Lang_Text(2173) + QM_ProPlay_Lang_Text(2181).left(1))) << zh.toStdString();
}
