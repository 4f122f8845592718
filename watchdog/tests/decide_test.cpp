// The watchdog's decision on one restart block, without processes: block
// bytes, /proc facts, what earlier passes saw and the time give the action.
#include "watchdog/runauto.h"

#include "services/restart.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace qm::watchdog;

const QString kRun = QStringLiteral("/opt/qm/");
constexpr int64_t kNow = 5000000;
constexpr int64_t kPid = 4321;
constexpr uint64_t kStart = 777;

QByteArray blockOf(char flag, const QByteArray &pid, const QByteArray &name, uint64_t beat, uint64_t start)
{
    QByteArray b(100, '\0');
    b[20] = flag;
    const QByteArray p = pid.leftJustified(10, ' ', true);
    const QByteArray n = name.leftJustified(20, ' ', true);
    b.replace(21, 10, p);
    b.replace(31, 20, n);
    qm::RestartBlockSetNumber(b, 56, beat);
    qm::RestartBlockSetNumber(b, 64, start);
    return b;
}

QByteArray healthy(uint64_t beat = kNow - 200)
{
    return blockOf(1, "4321", "qmplay", beat, kStart);
}

RunProc proc(uint64_t start = kStart, const QString &exe = kRun + QStringLiteral("qmplay"))
{
    RunProc p;
    p.startTime = start;
    p.exeKnown = !exe.isNull();
    p.exe = exe;
    return p;
}

RunSeen seenAlive()
{
    RunSeen s;
    s.aliveSeen = true;
    s.alivePid = kPid;
    s.aliveStart = kStart;
    return s;
}

RunStep decide(const std::optional<QByteArray> &block, const RunFacts &facts, const RunSeen &seen,
               int64_t now = kNow, bool lookStart = true)
{
    return RunAuto_Decide(block ? &*block : nullptr, facts, seen, now, kRun, lookStart);
}

struct Case {
    const char *name;
    std::optional<QByteArray> block;
    RunProc blockProc;
    RunSeen seen;
    bool lookStart;
    RunDo what;
    bool active;
};

class Decision : public ::testing::TestWithParam<Case> {};

TEST_P(Decision, OneBlock)
{
    const Case &c = GetParam();
    RunFacts f;
    f.block = c.blockProc;
    const RunStep st = decide(c.block, f, c.seen, kNow, c.lookStart);
    EXPECT_EQ(int(st.what), int(c.what));
    EXPECT_EQ(st.active, c.active);
    // Only the block's own identified process is ever signalled.
    if (st.what == RunDo::Term || st.what == RunDo::Kill) {
        EXPECT_EQ(st.pid, kPid);
        EXPECT_EQ(st.startTime, kStart);
        EXPECT_EQ(st.exe, kRun + QStringLiteral("qmplay"));
    }
    if (st.what == RunDo::Start || st.what == RunDo::GiveUp) {
        EXPECT_EQ(st.name, QByteArray("qmplay"));
    }
}

RunSeen stale(bool aliveSeen, int64_t since, uint64_t beat, int restarts = 0)
{
    RunSeen s = aliveSeen ? seenAlive() : RunSeen{};
    s.staleSince = since;
    s.staleBeat = beat;
    s.restarts = restarts;
    return s;
}

RunSeen givenUp()
{
    RunSeen s = seenAlive();
    s.restarts = 3;
    s.givenUp = true;
    s.oldPid = kPid;
    s.oldStart = kStart;
    return s;
}

const QString kSleep = QStringLiteral("/usr/bin/sleep");
constexpr uint64_t kOld = kNow - 3000;

INSTANTIATE_TEST_SUITE_P(
    Table, Decision,
    ::testing::Values(
        // Alive: its process, with a beat at most a second old.
        Case{"healthy", healthy(), proc(), {}, true, RunDo::Alive, true},
        Case{"healthy_seen", healthy(), proc(), seenAlive(), true, RunDo::Alive, true},
        Case{"beat_one_second_old", healthy(kNow - 1000), proc(), {}, true, RunDo::Alive, true},
        Case{"any_flag_but_0",
             blockOf(2, "4321", "qmplay", kNow, kStart),
             proc(),
             {},
             true,
             RunDo::Alive,
             true},
        Case{"name_up_to_its_nul",
             blockOf(1, "4321", QByteArray("qmplay\0\0", 8), kNow, kStart),
             proc(),
             {},
             true,
             RunDo::Alive,
             true},
        // Stale: looked at again for a second, then hung.
        Case{"stale_beat_waits", healthy(kOld), proc(), seenAlive(), true, RunDo::Wait, true},
        Case{"beat_from_the_future_is_stale", healthy(kNow + 5000), proc(), seenAlive(), true, RunDo::Wait,
             true},
        Case{"stale_beat_renewed", healthy(kOld + 1), proc(), stale(true, kNow - 500, kOld), false,
             RunDo::Alive, true},
        Case{"stale_for_a_second_is_hung", healthy(kOld), proc(), stale(true, kNow - 1000, kOld), false,
             RunDo::Term, true},
        Case{"stale_from_an_earlier_pass_waits_again", healthy(kOld), proc(), stale(true, kNow - 60000, kOld),
             true, RunDo::Wait, true},
        Case{"hung_never_seen_alive_left", healthy(kOld), proc(), stale(false, kNow - 1000, kOld), false,
             RunDo::Skip, false},
        Case{"hung_after_three_restarts_given_up", healthy(kOld), proc(), stale(true, kNow - 1000, kOld, 3),
             false, RunDo::GiveUp, false},
        // Dead: never signalled; started again only when seen alive before.
        Case{"pid_gone", healthy(), RunProc{}, seenAlive(), true, RunDo::Start, true},
        Case{"pid_gone_never_seen", healthy(), RunProc{}, {}, true, RunDo::Skip, false},
        Case{"pid_reused_other_start_time", healthy(kOld), proc(kStart + 1), seenAlive(), true, RunDo::Start,
             true},
        Case{"foreign_exe", healthy(kOld), proc(kStart, kSleep), seenAlive(), true, RunDo::Start, true},
        Case{"foreign_exe_fresh_beat", healthy(), proc(kStart, kSleep), seenAlive(), true, RunDo::Start,
             true},
        Case{"same_name_other_folder", healthy(kOld), proc(kStart, QStringLiteral("/tmp/qmplay")),
             seenAlive(), true, RunDo::Start, true},
        Case{"deleted_program_file", healthy(kOld), proc(kStart, kRun + QStringLiteral("qmplay (deleted)")),
             seenAlive(), true, RunDo::Start, true},
        Case{"exe_unreadable_cannot_tell", healthy(kOld), proc(kStart, QString()), seenAlive(), true,
             RunDo::Skip, false},
        Case{"dead_after_three_restarts_given_up", healthy(), RunProc{},
             [] {
                 RunSeen s = seenAlive();
                 s.restarts = 3;
                 return s;
             }(),
             true, RunDo::GiveUp, false},
        // Given up: left alone, until another process of it is alive.
        Case{"given_up_stays", healthy(), proc(), givenUp(), true, RunDo::Skip, false},
        Case{"given_up_new_process_alive", blockOf(1, "5000", "qmplay", kNow, 999), proc(999), givenUp(),
             true, RunDo::Alive, true},
        // Names: the five display programs only.
        Case{"foreign_name", blockOf(1, "4321", "qmfoo", kOld, kStart), proc(kStart, kRun + "qmfoo"),
             seenAlive(), true, RunDo::Skip, false},
        Case{"name_in_other_case", blockOf(1, "4321", "QMPLAY", kOld, kStart), proc(kStart, kRun + "QMPLAY"),
             seenAlive(), true, RunDo::Skip, false},
        Case{"name_with_path", blockOf(1, "4321", "../qmplay", kOld, kStart),
             proc(kStart, kRun + "../qmplay"), seenAlive(), true, RunDo::Skip, false},
        Case{"empty_name", blockOf(1, "4321", "", kOld, kStart), RunProc{}, seenAlive(), true, RunDo::Skip,
             false},
        Case{"the_watchdog_itself", blockOf(1, "4321", "QMPLAY_Run", kOld, kStart),
             proc(kStart, kRun + "QMPLAY_Run"), seenAlive(), true, RunDo::Skip, false},
        // Flag 0: ended by itself, forgotten.
        Case{"flag_0", blockOf(0, "4321", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true, RunDo::Skip,
             false},
        // Malformed: skipped, also when its program was seen alive.
        Case{"digits_with_a_letter", blockOf(1, "43a1", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"leading_blank", blockOf(1, " 4321", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"leading_zero", blockOf(1, "04321", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"two_numbers", blockOf(1, "43 21", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"negative", blockOf(1, "-4321", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"zero", blockOf(1, "0", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true, RunDo::Skip,
             false},
        Case{"beyond_a_pid", blockOf(1, "9999999999", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"no_digits", blockOf(1, "", "qmplay", kOld, kStart), RunProc{}, seenAlive(), true, RunDo::Skip,
             false},
        Case{"no_start_time", blockOf(1, "4321", "qmplay", kOld, 0), RunProc{}, seenAlive(), true,
             RunDo::Skip, false},
        Case{"short_block", healthy().left(99), RunProc{}, seenAlive(), true, RunDo::Skip, false},
        Case{"no_block", std::nullopt, RunProc{}, seenAlive(), true, RunDo::Skip, false}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// A hung program from its last beat to its successor: one second's wait,
// SIGTERM, five seconds, SIGKILL, gone, started once, the new one's start-up
// waited for, and seen alive.
TEST(DecisionFlow, HungProgramIsEndedThenStartedOnce)
{
    RunFacts f;
    f.block = proc();
    RunSeen s = decide(healthy(), f, {}).seen;
    ASSERT_TRUE(s.aliveSeen);

    int64_t t = kNow + 60000;
    const QByteArray hung = healthy(kNow - 200);
    RunStep st = decide(hung, f, s, t);
    EXPECT_EQ(st.what, RunDo::Wait);
    st = decide(hung, f, st.seen, t + 999, false);
    EXPECT_EQ(st.what, RunDo::Wait);
    st = decide(hung, f, st.seen, t + 1000, false);
    ASSERT_EQ(st.what, RunDo::Term);
    EXPECT_EQ(st.pid, kPid);

    f.ending = proc();
    t += 1000;
    st = decide(hung, f, st.seen, t + 4999, false);
    EXPECT_EQ(st.what, RunDo::Wait);
    st = decide(hung, f, st.seen, t + 5000, false);
    ASSERT_EQ(st.what, RunDo::Kill);
    EXPECT_EQ(st.pid, kPid);
    EXPECT_EQ(st.startTime, kStart);
    st = decide(hung, f, st.seen, t + 6000, false);
    EXPECT_EQ(st.what, RunDo::Wait); // killed once, waited for

    f.ending = RunProc{};
    f.block = RunProc{};
    st = decide(hung, f, st.seen, t + 6100, false);
    ASSERT_EQ(st.what, RunDo::Start);
    EXPECT_EQ(st.name, QByteArray("qmplay"));
    EXPECT_TRUE(st.active);
    RunAuto_Started(st.seen, 5000, 999);

    // Next pass: the old block still, the new process starting.
    f.started = proc(999);
    st = decide(hung, f, st.seen, t + 66000);
    EXPECT_EQ(st.what, RunDo::Starting);
    EXPECT_TRUE(st.active);
    // It has written its block: alive, restarts forgotten.
    f.block = proc(999);
    st = decide(blockOf(1, "5000", "qmplay", t + 70000, 999), f, st.seen, t + 70100);
    EXPECT_EQ(st.what, RunDo::Alive);
    EXPECT_EQ(st.seen.restarts, 0);
    EXPECT_EQ(st.seen.startedAt, -1);
}

// A stopped program gets SIGTERM and SIGCONT, ends through its own exit and
// clears its flag: it is still started again, since the watchdog ended it.
TEST(DecisionFlow, EndedByTheWatchdogIsStartedAgainThoughItClearedItsFlag)
{
    RunFacts f;
    f.block = proc();
    RunSeen s = decide(healthy(), f, {}).seen;
    RunStep st = decide(healthy(kOld), f, s, kNow);
    st = decide(healthy(kOld), f, st.seen, kNow + 1000, false);
    ASSERT_EQ(st.what, RunDo::Term);
    f = RunFacts{};
    st = decide(blockOf(0, "4321", "qmplay", kOld, kStart), f, st.seen, kNow + 1100, false);
    EXPECT_EQ(st.what, RunDo::Start);
}

// The program started in place of an ended one writes its block and ends
// itself through its own exit before the next pass: it is left ended,
// nothing is started again.
TEST(DecisionFlow, StartedProgramThatEndedItselfBetweenPassesIsLeftEnded)
{
    RunFacts f;
    f.block = proc();
    RunSeen s = decide(healthy(), f, {}).seen;
    RunStep st = decide(healthy(kOld), f, s, kNow);
    st = decide(healthy(kOld), f, st.seen, kNow + 1000, false);
    ASSERT_EQ(st.what, RunDo::Term);
    f = RunFacts{};
    st = decide(blockOf(0, "4321", "qmplay", kOld, kStart), f, st.seen, kNow + 1100, false);
    ASSERT_EQ(st.what, RunDo::Start);
    RunAuto_Started(st.seen, 5000, 999);
    // Next pass: the new process is gone, its own exit cleared the block it wrote.
    st = decide(blockOf(0, "5000", "qmplay", kNow + 2000, 999), f, st.seen, kNow + 3000);
    EXPECT_EQ(st.what, RunDo::Skip);
    EXPECT_FALSE(st.active);
    st = decide(blockOf(0, "5000", "qmplay", kNow + 2000, 999), f, st.seen, kNow + 4500);
    EXPECT_EQ(st.what, RunDo::Skip);
    EXPECT_EQ(st.seen.restarts, 0);
}

// Someone started the program again while the hung one was being ended:
// nothing more is started.
TEST(DecisionFlow, BroughtBackMeanwhileIsNotStartedTwice)
{
    RunFacts f;
    f.block = proc();
    RunSeen s = seenAlive();
    s.endPid = kPid;
    s.endStart = kStart;
    s.termAt = kNow - 100;
    s.name = "qmplay";
    f.block = proc(999);
    const RunStep st = decide(blockOf(1, "5000", "qmplay", kNow, 999), f, s, kNow, false);
    EXPECT_EQ(st.what, RunDo::Alive);
    EXPECT_EQ(st.seen.endPid, 0);
}

// The process being ended runs another program now (same id and start
// time, another program file): it is neither killed nor waited for.
TEST(DecisionFlow, AProcessThatRunsAnotherProgramIsNotKilled)
{
    RunSeen s = seenAlive();
    s.endPid = kPid;
    s.endStart = kStart;
    s.termAt = kNow - 10000;
    s.name = "qmplay";
    RunFacts f;
    f.ending = proc(kStart, kSleep);
    f.block = proc(kStart, kSleep);
    const RunStep st = decide(healthy(kOld), f, s, kNow, false);
    EXPECT_NE(st.what, RunDo::Kill);
    EXPECT_EQ(st.what, RunDo::Start);
}

// Restarts that bring no new process: three, then one " STOP " and the block
// is no longer active, and nothing more is logged for it.
TEST(DecisionFlow, GivenUpAfterThreeRestartsWithoutANewProcess)
{
    RunFacts f;
    f.block = proc();
    RunSeen s = decide(healthy(), f, {}).seen;
    f.block = RunProc{};
    int64_t t = kNow;
    for (int i = 1; i <= 3; ++i) {
        t += 60000;
        const RunStep st = decide(healthy(), f, s, t);
        ASSERT_EQ(st.what, RunDo::Start) << i;
        EXPECT_EQ(st.seen.restarts, i);
        s = st.seen;
        RunAuto_Started(s, 6000 + i, 100 + uint64_t(i)); // it ends at once: no facts of it
    }
    t += 60000;
    RunStep st = decide(healthy(), f, s, t);
    EXPECT_EQ(st.what, RunDo::GiveUp);
    EXPECT_FALSE(st.active);
    for (int i = 0; i < 3; ++i) {
        t += 60000;
        st = decide(healthy(), f, st.seen, t);
        EXPECT_EQ(st.what, RunDo::Skip);
        EXPECT_FALSE(st.active);
    }
}

// A new process that writes its block but never beats again counts as a
// restart without a new process: hung, ended, started, and given up in turn.
TEST(DecisionFlow, NewProcessWithoutANewBeatCountsAsNoNewProcess)
{
    RunFacts f;
    f.block = proc();
    RunSeen s = decide(healthy(), f, {}).seen;
    s.restarts = 2;
    const QByteArray silent = blockOf(1, "5000", "qmplay", kNow - 5000, 999);
    f.block = proc(999);
    RunStep st = decide(silent, f, s, kNow);
    st = decide(silent, f, st.seen, kNow + 1000, false);
    ASSERT_EQ(st.what, RunDo::Term);
    f.ending = RunProc{};
    f.block = RunProc{};
    st = decide(silent, f, st.seen, kNow + 1100, false);
    ASSERT_EQ(st.what, RunDo::Start);
    EXPECT_EQ(st.seen.restarts, 3);
    RunAuto_Started(st.seen, 0, 0);
    st = decide(silent, f, st.seen, kNow + 61100);
    EXPECT_EQ(st.what, RunDo::GiveUp);
}

// A started program that does not write its block within its start-up time
// is ours (started by us, our folder's program): it is ended and started anew.
TEST(DecisionFlow, StartedProgramHungInItsStartUpIsEnded)
{
    RunFacts f;
    RunSeen s = seenAlive();
    s.restarts = 1;
    s.name = "qmplay";
    s.oldPid = kPid;
    s.oldStart = kStart;
    s.startedAt = kNow;
    RunAuto_Started(s, 5000, 999);
    f.started = proc(999);
    RunStep st = decide(healthy(kOld), f, s, kNow + kStartGraceMs - 1);
    EXPECT_EQ(st.what, RunDo::Starting);
    st = decide(healthy(kOld), f, s, kNow + kStartGraceMs);
    ASSERT_EQ(st.what, RunDo::Term);
    EXPECT_EQ(st.pid, 5000);
    EXPECT_EQ(st.startTime, 999u);
    // Its start-up ran another program: not signalled, started again.
    f.started = proc(999, kSleep);
    st = decide(healthy(kOld), f, s, kNow + kStartGraceMs);
    EXPECT_EQ(st.what, RunDo::Start);
}

TEST(DecisionIds, TheProcessesAskedAbout)
{
    RunSeen s;
    s.endPid = 11;
    s.startedPid = 12;
    const QByteArray b = healthy();
    EXPECT_EQ(RunAuto_Pids(&b, s), (std::array<int64_t, 3>{kPid, 11, 12}));
    const QByteArray bad = blockOf(1, "12x", "qmplay", 0, 1);
    EXPECT_EQ(RunAuto_Pids(&bad, s), (std::array<int64_t, 3>{0, 11, 12}));
    EXPECT_EQ(RunAuto_Pids(nullptr, RunSeen{}), (std::array<int64_t, 3>{0, 0, 0}));
}

TEST(RunAutoLog, LineInTheSystemsDateAndTimeForms)
{
    const QDateTime at(QDate(2024, 3, 9), QTime(7, 5, 3));
    const QLocale loc = QLocale::system();
    EXPECT_EQ(RunAuto_LogLine(at, QStringLiteral("RESET"), QStringLiteral("qmplay")),
              loc.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                  loc.toString(at.time(), QLocale::LongFormat) + QStringLiteral(" RESET qmplay\r\n"));
    EXPECT_TRUE(
        RunAuto_LogLine(at, QStringLiteral("STOP"), QStringLiteral("qmshow")).endsWith(" STOP qmshow\r\n"));
}

} // namespace
