// The main window's timers on virtual time: the play timers fire when the
// engine needs a step (every millisecond while an effect steps each
// millisecond, a few times a second on a still page), the page timer's
// seconds, the system timer's completion of a stop (kept while an engine
// has not acted yet) and its start actions, the refresh and Flash timers'
// passes over the screens, the idle pointer, the password expiry and the
// play log hand-over.
#include "mainwin/tests/play_fixture.h"

#include "mainwin/variant.h"

using namespace qm;
using namespace qm::mainwin;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class TimersTest : public qm::test::PlayTest {};

TEST_F(TimersTest, PlayTimersStepWhenTheEngineNeedsIt)
{
    screens(2, 1);
    // Screen 1 moves its item in one pixel a millisecond; screen 2 shows a
    // still item for good.
    window(1, 0, 1, {.effect = 101, .interval = 0, .seconds = 30, .pixels = 1}, 1);
    window(1, 0, 1, {.effect = 1, .seconds = 0}, 2);
    timersOn();
    QM_Playing(0, 0);
    run(5);
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 0);
    const uint64_t before = timers().Play_Steps;
    run(10);
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 0);
    EXPECT_GE(timers().Play_Steps - before, 10u); // one step each millisecond for screen 1
    // Once the move is in, both screens are still: a few steps a second.
    ASSERT_GE(runUntilTrue([] { return play::Win_Phase(0, 1, 1) == 1; }, 5000), 0);
    run(100);
    const uint64_t still = timers().Play_Steps;
    run(10000);
    EXPECT_LE(timers().Play_Steps - still, 2u * 10 * 1000 / play::Step_Poll + 100);
    EXPECT_EQ(play::Win_Phase(0, 1, 2), 1);
}

TEST_F(TimersTest, PageTimeInSecondsEndsAtItsTenthTick)
{
    screens(1, 2);
    setPage(
        1,
        {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000010")});
    everywhere({.seconds = 60});
    timersOn();
    run(300); // the page timer's phase: its ticks fall 700 ms after the start
    QM_Playing(0, 0);
    const int64_t turned = runUntilTrue([&] { return curPage(1) == 2; }, 20000);
    // The tenth tick after the start, and the step right after it.
    EXPECT_GE(turned, 10000);
    EXPECT_LE(turned, 10001);
}

TEST_F(TimersTest, StopIsCompletedOnlyOnceTheEnginesHaveCarriedItOut)
{
    screens(2, 1);
    everywhere();
    timersOn();
    QM_Playing(0, 0);
    run(100);
    // The request is there, but no screen has stepped since.
    for (int16_t s = 1; s <= 2; ++s)
        play::Play_Request(s, 2, 2);
    Play_StopMark() = 2;
    TimerSystem_Timer();
    EXPECT_EQ(Play_StopMark(), 2); // kept, not dropped
    EXPECT_EQ(sys().Play_State, 1);
    run(501);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_EQ(Play_StopMark(), 0);
    EXPECT_EQ(sys().Play_State, 0);
}

TEST_F(TimersTest, StartActionsRunAtTheFirstSystemTickAfterEachStartUp)
{
    screens(1, 1);
    everywhere();
    view().Sys_Ready = 0;
    cfg().Opt_AutoPlay[1] = 1;
    timersOn();
    run(499);
    EXPECT_EQ(sys().Play_State, 0);
    run(1);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(view().Sys_Ready, -1);
    EXPECT_EQ(sys().Sys_Started, -1);
    // A console loaded later clears the flag: the next tick acts again.
    QM_ProPlay_Screen_Play_Key(2, 0);
    run(1000);
    ASSERT_EQ(sys().Play_State, 0);
    view().Sys_Ready = 0;
    run(500);
    EXPECT_EQ(sys().Play_State, 1);
    // Without automatic play nothing starts.
    QM_ProPlay_Screen_Play_Key(2, 0);
    run(1000);
    cfg().Opt_AutoPlay[1] = 0;
    view().Sys_Ready = 0;
    run(500);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(view().Sys_Ready, -1);
}

// The start actions yield before they start the play; a system tick that
// falls due meanwhile (a start-up that kept the tick late on a loaded
// machine) leaves them to the tick that runs them: the play starts once, and
// the play-out windows are not built and started a second time under the
// picture the first start already shows.
TEST_F(TimersTest, StartActionsRunOnceWhenTheSystemTimerFiresAgainWhileTheyYield)
{
    screens(1, 1);
    everywhere();
    view().Sys_Ready = 0;
    cfg().Opt_AutoPlay[1] = 1;
    int ticksInside = 0;
    clock::setYieldHook([&] {
        if (ticksInside == 0 && sys().Play_State == 0 && view().Sys_Ready == 0) {
            ++ticksInside;
            TimerSystem_Timer();
        }
    });
    timersOn();
    run(500);
    ASSERT_EQ(ticksInside, 1);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(calls.filter(QStringLiteral("show 1")).size(), 1) << qPrintable(calls.join(u'\n'));
    EXPECT_EQ(view().Sys_Ready, -1);
    // The next start-up's actions run again.
    clock::setYieldHook(nullptr);
    QM_ProPlay_Screen_Play_Key(2, 0);
    run(1000);
    ASSERT_EQ(sys().Play_State, 0);
    calls.clear();
    view().Sys_Ready = 0;
    run(500);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(calls.filter(QStringLiteral("show 1")).size(), 1) << qPrintable(calls.join(u'\n'));
}

TEST_F(TimersTest, MarqueeTurnsOneCharacterATick)
{
    variant().Sys_Marquee = QStringLiteral("ABC");
    QStringList shown;
    timerHooks().Marquee_Show = [&](const QString &t) { shown << t; };
    timersOn();
    run(1500);
    EXPECT_EQ(shown, (QStringList{"BCA", "CAB", "ABC"}));
}

TEST_F(TimersTest, RefreshCountsStaysOfEnabledScreensOnly)
{
    screens(2, 1);
    everywhere({.seconds = 5});
    timersOn();
    QM_Playing(0, 0);
    run(520); // the first tick after the controls were built passes the screens over
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 1);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 10.0f);
    std::vector<int16_t> hosted;
    timerHooks().Hosted_Refresh = [&](int16_t s) { hosted.push_back(s); };
    disable(2);
    run(1000); // two refresh ticks
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 8.0f);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 2), 10.0f);
    EXPECT_EQ(hosted, (std::vector<int16_t>{1, 1}));
    // Tables sized anew under a tick: that tick ends, the next goes on.
    screenTables().Screen_Resized = 1;
    TimerPlay_Timer();
    EXPECT_EQ(screenTables().Screen_Resized, 0);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 8.0f);
}

TEST_F(TimersTest, FlashTimerStepsTheOtherScreensWhileOneIsPaused)
{
    screens(3, 1);
    for (int16_t s = 1; s <= 3; ++s) {
        window(1, 0, 1, {}, s);
        setColumns(layout().Page_Rec(1, s).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("08"));
        setColumns(layout().Page_Rec(1, s).FileInfo(itemSlot(0, 0)), 62, 3, QStringLiteral("002"));
        Win_TimeStart(0, 1, s) = 0;
        play::Win_StayLeft(0, 1, s) = 4;
    }
    startup().Play_ScreenFirst = 1;
    startup().Play_ScreenLast = 3;
    sys().Play_State = 1;
    std::vector<int16_t> stepped;
    timerHooks().Flash_Step = [&](int16_t s, int16_t L, int16_t, int16_t w, int16_t) {
        EXPECT_EQ(L, 1);
        EXPECT_EQ(w, 0);
        stepped.push_back(s);
    };
    play::Screen_PlayRequest(1) = 1;
    play::Screen_PauseDone(1) = 1;
    play::Screen_PageJump(3) = 1;
    TimerMove_Timer();
    EXPECT_EQ(stepped, (std::vector<int16_t>{2}));
    // A window whose hosted item is not running is passed over.
    Win_TimeStart(0, 1, 2) = -1;
    stepped.clear();
    TimerMove_Timer();
    EXPECT_TRUE(stepped.empty());
}

TEST_F(TimersTest, FlashTimerRunsOnlyWithAFlashHandler)
{
    timersOn();
    EXPECT_FALSE(timers().moveOn);
    Timers_Disable();
    timerHooks().Flash_Step = [](int16_t, int16_t, int16_t, int16_t, int16_t) {};
    timersOn();
    EXPECT_TRUE(timers().moveOn);
}

TEST_F(TimersTest, PointerHidesAfterTheIdleSecondsAndAPressShowsIt)
{
    screens(1, 1);
    everywhere();
    cfg().Opt_PageCheck = 2;
    bool pressed = false;
    timerHooks().Mouse_Pressed = [&] { return pressed; };
    std::vector<bool> pointer;
    playControlHooks().Playing_Pointer = [&](int16_t, bool idle) { pointer.push_back(idle); };
    timersOn();
    QM_Playing(0, 0); // hides the pointer at once
    timers().Play_MousePointer = 0;
    startup().Sys_TimeStart = clock::tick64();
    run(2000);
    EXPECT_EQ(timers().Play_MousePointer, 0); // 2 s are not more than 2 s
    run(1000);
    EXPECT_EQ(timers().Play_MousePointer, 99);
    pressed = true;
    run(1000);
    EXPECT_EQ(timers().Play_MousePointer, 0);
    // A press at the tick at which the idle time would run out keeps it shown.
    run(3000);
    EXPECT_EQ(timers().Play_MousePointer, 0);
    EXPECT_EQ(pointer, (std::vector<bool>{false, true, false}));
}

TEST_F(TimersTest, RememberedPasswordsAreForgottenOnceAfterTheClearSeconds)
{
    cfg().Opt_PageCheck2 = 3;
    TimersState &t = timers();
    t.Pass_Remembered[2][4] = -1;
    timersOn();
    run(2000);
    EXPECT_EQ(t.Pass_Remembered[2][4], -1);
    run(1000);
    EXPECT_EQ(t.Pass_Remembered[2][4], 0);
    t.Pass_Remembered[2][4] = -1; // accepted again without a reset of the count
    run(5000);
    EXPECT_EQ(t.Pass_Remembered[2][4], -1);
    // With no clear seconds they are never forgotten.
    cfg().Opt_PageCheck2 = 0;
    t.Pass_ClearCount = 0;
    run(5000);
    EXPECT_EQ(t.Pass_Remembered[2][4], -1);
}

TEST_F(TimersTest, StartRecordIsWrittenOnceByTheFirstStepAfterAStart)
{
    screens(2, 1);
    everywhere();
    timers().Play_LogText = QStringLiteral("entry");
    int records = 0;
    timerHooks().PlayLog_Add = [&](int16_t code, const QString &, const QString &entry) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(entry, QStringLiteral("entry"));
        ++records;
    };
    for (int16_t log : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(log);
        cfg().Opt_Log = log;
        records = 0;
        timers().Play_LogStart = 0;
        timers().Play_LogTextLast.clear();
        QM_Playing(0, 0);
        run(10);
        EXPECT_EQ(records, log);
        EXPECT_EQ(timers().Play_LogStart, t0 + now() - 10 + 1);
        EXPECT_EQ(timers().Play_LogStop, timers().Play_LogStart);
        EXPECT_EQ(timers().Play_LogTextLast, col::fixed(QStringLiteral("entry"), 150));
        QM_ProPlay_Screen_Play_Key(2, 0);
        run(10);
        QM_Playing(1, 0);
    }
}

} // namespace
