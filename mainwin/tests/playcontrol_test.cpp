// The play control on virtual time: every enabled screen prepared before
// the first starts, disabled screens left alone, the play-out windows at
// their places (background play), the editor's play of one screen and its
// previews, the editor coming back, the play options and the black screen;
// and the play command's codes carried out by the real engine and timers.
#include "mainwin/tests/play_fixture.h"

#include "mainwin/shutdown.h"
#include "render/layers.h"
#include "services/lang.h"
#include "services/playlog.h"

#include <stdexcept>

using namespace qm;
using namespace qm::mainwin;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class PlayControlTest : public qm::test::PlayTest {};

TEST_F(PlayControlTest, PlayAllPreparesEveryEnabledScreenBeforeTheFirstStarts)
{
    screens(3, 1);
    disable(2);
    everywhere();
    // The order of the preparations and the starts.
    QStringList order;
    view().QM_Program_Screen_Show = [&](int16_t s) {
        order << QStringLiteral("show %1").arg(s);
        QM_Program_Screen_Show(s);
    };
    auto timer = play::playState().hooks.PlayTimer_Enable;
    play::playState().hooks.PlayTimer_Enable = [&, timer](int16_t s, bool on) {
        order << QStringLiteral("timer %1 %2").arg(s).arg(on);
        timer(s, on);
    };
    QM_Playing(0, 0);
    EXPECT_EQ(order, (QStringList{"show 1", "show 3", "timer 1 1", "timer 3 1"}));
    EXPECT_EQ(calls, (QStringList{"controls off", "show 1 100,0 160x40", "hide 2", "show 3 300,0 160x40",
                                  "main hide"}));
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(sys().Play_Showing, 1);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_EQ(play::Screen_Playing(3), 1);
    EXPECT_FALSE(timerOn(2));
    EXPECT_EQ(startup().Play_ScreenFirst, 1);
    EXPECT_EQ(startup().Play_ScreenLast, 3);
    EXPECT_EQ(playLog().Play_LogPending, 1);
    run(50);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(3));
    EXPECT_EQ(playLog().Play_LogPending, 0);
}

TEST_F(PlayControlTest, EveryScreenStartsOnItsOwnFirstPlayPage)
{
    // The editor shows a function page of screen 1 and screen 2 was left on
    // its top fixed area: both play their page 1, whatever the editor shows.
    screens(2, 3);
    everywhere();
    layout().Screen_CurPage[1] = 5;
    layout().Cur_Page = 5;
    layout().Screen_CurPage[2] = 4;
    int redraws = 0;
    playControlHooks().SpinWordPage_Do = [&](int16_t s) {
        EXPECT_EQ(s, 1);
        ++redraws;
    };
    QM_Playing(0, 0);
    EXPECT_EQ(curPage(1), 1);
    EXPECT_EQ(curPage(2), 1);
    EXPECT_EQ(layout().Cur_Page, 1);
    EXPECT_EQ(redraws, 1);
    run(20);
    EXPECT_TRUE(shown(1));
    EXPECT_TRUE(shown(2));
}

TEST_F(PlayControlTest, BackgroundPlayShiftsTheWindowsAndTheStopMovesThemBack)
{
    screens(2, 1);
    everywhere();
    cfg().Opt_BackPlay = 1;
    cfg().Opt_TopMost = 1;
    QM_Playing(0, 0);
    EXPECT_TRUE(calls.contains(QStringLiteral("show 1 2020,0 160x40 top")));
    EXPECT_TRUE(calls.contains(QStringLiteral("show 2 2120,0 160x40 top")));
    calls.clear();
    QM_Playing(1, 0);
    EXPECT_EQ(calls.mid(0, 2), (QStringList{"move 1 100,0", "move 2 200,0"}));
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(view().Play_AllScreens, 0);
    EXPECT_EQ(startup().Play_ScreenFirst, layout().Cur_Screen);
}

TEST_F(PlayControlTest, LaterPlacementsKeepWhereTheOperatorMovedTheWindows)
{
    screens(1, 1);
    everywhere();
    playControlHooks().Playing_Place = [](int16_t) { return QRect(7, 8, 90, 30); };
    Screen_Playing();
    EXPECT_EQ(calls.value(0), QStringLiteral("show 1 100,0 160x40"));
    Screen_Playing();
    EXPECT_EQ(calls.value(2), QStringLiteral("show 1 7,8 90x30"));
}

TEST_F(PlayControlTest, ToggleStartsWhileStoppedAndStopsWhilePlaying)
{
    screens(1, 1);
    everywhere();
    QM_Playing(2, 0);
    EXPECT_EQ(sys().Play_State, 1);
    QM_Playing(2, 0);
    EXPECT_EQ(sys().Play_State, 0);
}

TEST_F(PlayControlTest, AnErrorOfTheNetworkReceiverGoesToItsStatusTextOnly)
{
    screens(1, 1);
    everywhere();
    cfg().Opt_Log = 1;
    playControlHooks().PlayLog_End = [] { throw std::runtime_error("log gone"); };
    for (int32_t mode : {5, 1}) {
        SCOPED_TRACE(mode);
        boxes.clear();
        sys().Sys_WorkMode = mode;
        QM_Playing(0, 0);
        QM_Playing(1, 0);
        EXPECT_EQ(sys().Net_Message, QStringLiteral("log gone"));
        EXPECT_EQ(boxes.size(), mode == 5 ? 0 : 1);
    }
}

TEST_F(PlayControlTest, EditorPlaysItsCurrentScreenAndASecondPressStops)
{
    screens(2, 2);
    everywhere();
    layout().Cur_Screen = 2;
    SSCmdPlay_Click(2); // preview the page
    EXPECT_EQ(sys().Play_State, 2);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_EQ(play::Screen_Playing(2), 2);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_TRUE(timerOn(2));
    EXPECT_EQ(calls, (QStringList{"controls off"}));
    SSCmdPlay_Click(0); // acts as stop
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_FALSE(timerOn(2));
    EXPECT_EQ(calls.last(), QStringLiteral("controls on"));
}

TEST_F(PlayControlTest, APreviewStopsByItselfWhenThePageHasPlayedOut)
{
    screens(1, 2);
    everywhere({.seconds = 1});
    timersOn();
    SSCmdPlay_Click(2);
    const int64_t ended = runUntilTrue([] { return sys().Play_State == 0; }, 10000);
    ASSERT_GT(ended, 0);
    EXPECT_LE(ended, 2600);
    EXPECT_EQ(curPage(1), 1); // a preview never changes the page
    EXPECT_EQ(calls.last(), QStringLiteral("controls on"));
    EXPECT_FALSE(timerOn(1));
}

TEST_F(PlayControlTest, AStopOfEveryScreenWithTheStopPendingBringsTheEditorBackAtTheNextSystemTick)
{
    screens(2, 1);
    everywhere();
    timersOn();
    layout().Cur_Screen = 2;
    sys().Play_Zoom = 0.5f;
    QM_Playing(0, 0);
    EXPECT_EQ(sys().Play_Zoom, 1.0f);
    layout().Cur_Screen = 1; // the play bar's screen choice moved it
    run(100);
    calls.clear();
    // What the play bar's close leaves: every screen asked to stop, the stop pending.
    QM_ProPlay_Screen_Play_Key(2, 0);
    for (int16_t s = 1; s <= 2; ++s)
        play::Play_Request(s, 2, 2);
    Play_StopMark() = 1;
    EXPECT_EQ(Play_StopMark(), 1);
    run(500);
    EXPECT_EQ(Play_StopMark(), 0);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_EQ(layout().Cur_Screen, 2);
    EXPECT_EQ(sys().Play_Zoom, 0.5f);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    for (const char *c : {"hide 1", "hide 2", "main show", "controls on"})
        EXPECT_TRUE(calls.contains(QString::fromLatin1(c))) << c;
}

// ---- the play options -------------------------------------------------------------------

TEST_F(PlayControlTest, PlayOptionSwitchesTurnTheirColumn)
{
    std::vector<std::pair<int16_t, bool>> marks;
    playControlHooks().PlayOption_Check = [&](int16_t e, bool on) { marks.push_back({e, on}); };
    struct Case {
        int16_t entry;
        int col;
        int16_t ConfigState::*value;
    };
    for (const Case &c : {Case{0, 2, &ConfigState::Opt_TopMost}, Case{1, 3, &ConfigState::Opt_NoInsert},
                          Case{2, 6, &ConfigState::Opt_HidePlayer}, Case{3, 17, &ConfigState::Opt_BackPlay},
                          Case{6, 64, &ConfigState::Opt_Power}}) {
        SCOPED_TRACE(c.entry);
        marks.clear();
        // A blank column becomes 1; the second click gives the column back.
        col::put(cfg().OptionString, c.col, 1, QStringLiteral(" "));
        I_SYS_Play_Click(c.entry);
        EXPECT_EQ(col::get(cfg().OptionString, c.col, 1), QStringLiteral("1"));
        EXPECT_EQ(cfg().*c.value, 1);
        I_SYS_Play_Click(c.entry);
        EXPECT_EQ(col::get(cfg().OptionString, c.col, 1), QStringLiteral("0"));
        EXPECT_EQ(cfg().*c.value, 0);
        EXPECT_EQ(marks, (std::vector<std::pair<int16_t, bool>>{{c.entry, true}, {c.entry, false}}));
    }
    // Automatic play at the next start: the switch of the work mode only.
    const QString before = cfg().OptionString;
    I_SYS_Play_Click(5);
    EXPECT_EQ(cfg().Opt_AutoPlay[1], 1);
    EXPECT_EQ(cfg().OptionString, before);
}

TEST_F(PlayControlTest, BlackScreenOfThePlayOptionsShowsEveryWindowBlackWhileNothingPlays)
{
    screens(2, 1);
    everywhere();
    I_SYS_Play_Click(8);
    EXPECT_EQ(calls,
              (QStringList{"show 1 100,0 160x40", "show 2 200,0 160x40", "main hide", "black 1", "black 2"}));
    EXPECT_EQ(play::Screen_PlayRequest(1), 2);
    EXPECT_EQ(play::Screen_PlayRequest(2), 2);
}

// ---- the play command carried out -------------------------------------------------------------

class PlayCommandTest : public qm::test::PlayTest {
protected:
    // Two screens of three pages; a slow move on page 1 of each.
    void twoScreens()
    {
        screens(2, 3);
        everywhere({.seconds = 30});
        for (int16_t s = 1; s <= 2; ++s)
            window(1, 0, 1, {.effect = 101, .interval = 50, .seconds = 30, .pixels = 1}, s);
        timersOn();
        QM_Playing(0, 0);
    }
};

TEST_F(PlayCommandTest, PauseFreezesOneScreenAndPlayResumesItWhereItStood)
{
    twoScreens();
    run(300);
    ASSERT_EQ(play::Win_Phase(0, 1, 1), 0);
    QM_ProPlay_Screen_Play_Key(1, 1);
    const double pos1 = play::Win_EffectPos(0, 1, 1);
    const double pos2 = play::Win_EffectPos(0, 1, 2);
    run(1000);
    EXPECT_EQ(play::Win_EffectPos(0, 1, 1), pos1);
    EXPECT_GT(play::Win_EffectPos(0, 1, 2), pos2 + 10);
    EXPECT_TRUE(timerOn(1)); // a paused screen keeps its play timer
    QM_ProPlay_Screen_Play_Key(0, 1);
    run(200);
    EXPECT_GT(play::Win_EffectPos(0, 1, 1), pos1);
    EXPECT_LE(play::Win_EffectPos(0, 1, 1), pos1 + 5); // it went on, not from the start
    EXPECT_EQ(sys().Play_State, 1);
}

TEST_F(PlayCommandTest, StopOfOneScreenLeavesTheSystemPlaying)
{
    twoScreens();
    run(100);
    QM_ProPlay_Screen_Play_Key(2, 1);
    EXPECT_EQ(Play_StopMark(), 2);
    run(600);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_FALSE(timerOn(1));
    EXPECT_EQ(play::Screen_Playing(2), 1);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(Play_StopMark(), 0);
    // Toggle on the stopped screen starts it again.
    QM_ProPlay_Screen_Play_Key(99, 1);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    run(20);
    EXPECT_TRUE(shown(1));
}

TEST_F(PlayCommandTest, BlackScreenOfAllStopsEveryScreenAndEndsThePlay)
{
    twoScreens();
    run(100);
    QM_ProPlay_Screen_Play_Key(3, 0);
    run(10);
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(play::Screen_Playing(s), 0);
        EXPECT_FALSE(shown(s)) << s; // the play-out window shows its black back colour
    }
    run(500);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(Play_StopMark(), 0);
    EXPECT_EQ(sys().Play_Showing, 1); // the play-out windows stay
    // Black again while nothing plays: covered at once.
    calls.clear();
    QM_ProPlay_Screen_Play_Key(3, 2);
    EXPECT_EQ(calls, (QStringList{"black 2"}));
}

TEST_F(PlayCommandTest, PageBackAndForwardMoveThePlayingScreenAtOnce)
{
    twoScreens();
    run(100);
    QM_ProPlay_Screen_Play_Key(5, 2);
    run(5);
    EXPECT_EQ(curPage(2), 2);
    EXPECT_EQ(curPage(1), 1);
    EXPECT_TRUE(shown(2));
    QM_ProPlay_Screen_Play_Key(4, 0);
    run(5);
    EXPECT_EQ(curPage(1), 3); // before page 1 the last page
    EXPECT_EQ(curPage(2), 1);
    EXPECT_EQ(layout().Cur_Screen, 1);
}

TEST_F(PlayCommandTest, PlayWhileNothingPlaysStartsEveryScreen)
{
    screens(2, 1);
    disable(2);
    everywhere();
    sys().Play_Showing = 1;
    QM_ProPlay_Screen_Play_Key(0, 2); // addressed to the disabled screen
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    EXPECT_EQ(play::Screen_Playing(2), 0);
}

} // namespace
