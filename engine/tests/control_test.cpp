// Pause and resume, stop and black screen, page moves by hand, the text
// notice area, the timed power-off and the error trap of the play step.
#include "engine/tests/engine_fixture.h"

#include "engine/ticks.h"
#include "mainwin/config.h"
#include "mainwin/pagelist.h"
#include "mainwin/power.h"
#include "mainwin/shutdown.h"
#include "services/lang.h"
#include "mainwin/playcmd.h"

#include <stdexcept>

using namespace qm;
using namespace qm::play;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class ControlTest : public qm::test::EngineTest {};

TEST_F(ControlTest, PauseFreezesOneScreenOnlyAndResumesWhereItStood)
{
    screens(2, 1);
    effectSteps = 10;
    for (int16_t s = 1; s <= 2; ++s)
        window(1, 0, 1, {.effect = 200, .interval = 100, .seconds = 1}, s);
    play();
    run(350);
    ASSERT_EQ(Win_Phase(0, 1, 1), 0);
    const double pos = Win_EffectPos(0, 1, 1);
    Play_Request(1, 1);
    run(3000);
    // Screen 1 stands still in the middle of its effect; screen 2 went on.
    EXPECT_EQ(Win_Phase(0, 1, 1), 0);
    EXPECT_EQ(Win_EffectPos(0, 1, 1), pos);
    EXPECT_GE(effectStarts(1, 0, 2), 2);
    EXPECT_EQ(effectStarts(1, 0, 1), 1);
    Play_Request(1, 0);
    run(1);
    EXPECT_EQ(Win_EffectPos(0, 1, 1), pos + 1);
    runUntilTrue([&] { return Win_Phase(0, 1, 1) == 1; });
    EXPECT_EQ(effectStarts(1, 0, 1), 1);
}

TEST_F(ControlTest, PausedStayIsNotCountedDown)
{
    screens(1, 1);
    window(1, 0, 1, {.seconds = 3});
    play();
    run(1200);
    ASSERT_EQ(Win_Phase(0, 1, 1), 1);
    Play_Request(1, 1);
    run(600); // the first media tick carries the pause out
    const float left = Win_StayLeft(0, 1, 1);
    run(5000);
    EXPECT_EQ(Win_StayLeft(0, 1, 1), left);
    EXPECT_EQ(Screen_PauseDone(1), 1);
    Play_Request(1, 0);
    run(600);
    EXPECT_LT(Win_StayLeft(0, 1, 1), left);
}

struct StopCase {
    const char *name;
    int32_t mark;
    int shows;
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

const StopCase stopCases[] = {{"stop_shows_the_screen_again", 2, 1}, {"black_screen_stays_black", 3, 0}};

class StopRequest : public ControlTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopRequest, CarriedOutAtTheNextStep)
{
    const StopCase &c = GetParam();
    screens(2, 1);
    for (int16_t s = 1; s <= 2; ++s) {
        window(1, 0, 1, {}, s);
        window(1, 1, 1, {}, s);
    }
    int shows = 0;
    std::vector<std::pair<int16_t, bool>> timers;
    playState().hooks.Screen_Show = [&](int16_t) { ++shows; };
    playState().hooks.PlayTimer_Enable = [&](int16_t s, bool on) { timers.push_back({s, on}); };
    play();
    run(100);
    ASSERT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());
    timers.clear();
    Play_Request(1, 2, c.mark);
    EXPECT_TRUE(Play_StopPending());
    run(1);
    EXPECT_FALSE(Play_StopPending());
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(Screen_PlayRequest(1), 0);
    EXPECT_EQ(screenValues(1).Screen_TimerOn, 0);
    EXPECT_EQ(timers, (std::vector<std::pair<int16_t, bool>>{{1, false}}));
    EXPECT_FALSE(Win_Controls(0, 1, 1).WinBox->visible());
    EXPECT_FALSE(Win_Controls(1, 1, 1).WinBox->visible());
    EXPECT_EQ(Win_Run(0, 1, 1), 0);
    EXPECT_EQ(shows, c.shows);
    // Screen 2 plays on.
    EXPECT_EQ(play::Screen_Playing(2), 1);
    EXPECT_TRUE(Win_Controls(0, 1, 2).WinBox->visible());
}

INSTANTIATE_TEST_SUITE_P(Cases, StopRequest, ::testing::ValuesIn(stopCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ControlTest, BlackOfOneScreenIsKeptWhenAnotherStopsBeforeItsStep)
{
    // Black screen for screen 1, then a plain stop of screen 2, both through
    // the play command before either screen steps: the system's pending mark
    // is now 2, but screen 1 carries out its own black screen.
    screens(2, 1);
    for (int16_t s = 1; s <= 2; ++s)
        window(1, 0, 1, {}, s);
    QStringList events;
    playState().hooks.Screen_Show = [&](int16_t s) { events << QStringLiteral("show %1").arg(s); };
    renderState().hooks.Form_Update = [&](ControlForm &f) {
        for (int16_t s = 1; s <= 2; ++s) {
            for (const auto &form : screenRender(s).forms) {
                if (form.get() == &f)
                    events << QStringLiteral("repaint %1").arg(s);
            }
        }
    };
    play();
    run(100);
    ASSERT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());
    QM_ProPlay_Screen_Play_Key(3, 1);
    QM_ProPlay_Screen_Play_Key(2, 2);
    ASSERT_EQ(Play_StopMark(), 2);
    ASSERT_EQ(play::Screen_Playing(1), 1);
    ASSERT_EQ(play::Screen_Playing(2), 1);
    events.clear();
    run(1);
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(play::Screen_Playing(s), 0) << s;
        EXPECT_EQ(screenValues(s).Screen_StopMark, 0) << s;
    }
    // Screen 1 ends black: its windows hidden and nothing shown again on it.
    EXPECT_FALSE(events.contains(QStringLiteral("show 1"))) << events.join(u", ").toStdString();
    EXPECT_FALSE(Win_Controls(0, 1, 1).WinBox->visible());
    // Screen 2 is shown again; each screen's forms repaint at the end of its stop.
    ASSERT_TRUE(events.contains(QStringLiteral("show 2"))) << events.join(u", ").toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("repaint 1"))) << events.join(u", ").toStdString();
    EXPECT_GT(events.lastIndexOf(QStringLiteral("repaint 2")), events.indexOf(QStringLiteral("show 2")))
        << events.join(u", ").toStdString();
}

TEST_F(ControlTest, PendingStopIsNotReplacedByAPauseOrARelease)
{
    screens(1, 1);
    window(1, 0, 1);
    play();
    run(10);
    Play_Request(1, 2, 3);
    Play_Request(1, 1);
    EXPECT_EQ(Screen_PlayRequest(1), 2);
    Play_Request(1, 0);
    EXPECT_EQ(Screen_PlayRequest(1), 2);
    EXPECT_EQ(screenValues(1).Screen_StopMark, 3);
    run(1);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    // A stopped screen takes any request again.
    Play_Request(1, 1);
    EXPECT_EQ(Screen_PlayRequest(1), 1);
}

TEST_F(ControlTest, FailingCloseOfOneWindowLeavesNoOtherOpen)
{
    screens(1, 1);
    for (int16_t w = 0; w < 3; ++w) {
        window(1, w, 1);
        setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, w)), 1, 2, QStringLiteral("07"));
    }
    std::vector<int16_t> closed;
    itemDraw().kinds[ItemHook::Media] = [&](int16_t, int16_t, int16_t, int16_t w, int16_t, int16_t &flag) {
        if (flag != -1)
            return;
        if (w == 1)
            throw std::runtime_error("device gone");
        closed.push_back(w);
    };
    play();
    run(10);
    QM_ZPlaying_Play_Stop(1, 0);
    EXPECT_EQ(closed, (std::vector<int16_t>{0, 2}));
    for (int16_t w = 0; w < 3; ++w) {
        EXPECT_FALSE(Win_Controls(w, 1, 1).WinBox->visible());
        EXPECT_EQ(Win_TimeStart(w, 1, 1), -1);
    }
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QM_ProPlay_Lang_Text(1))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("|device gone"))) << boxes[0].toStdString();
}

TEST_F(ControlTest, PageMovesByHandPlayTheChosenPage)
{
    screens(2, 3);
    for (int16_t s = 1; s <= 2; ++s)
        for (int16_t p = 1; p <= 3; ++p)
            window(p, 0, 1, {.seconds = 30}, s);
    play();
    run(500);
    // Forward on screen 1.
    ASSERT_TRUE(mainwin::PageList_TurnUp(1));
    mainwin::PageList_Select(1);
    run(2);
    EXPECT_EQ(curPage(1), 2);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().s, 1);
    EXPECT_EQ(starts.back().p, 2);
    EXPECT_EQ(Screen_PageJump(1), 0);
    // Back twice: page 1, then the last page.
    for (int16_t expected : {int16_t(1), int16_t(3)}) {
        ASSERT_TRUE(mainwin::PageList_TurnDown(1));
        mainwin::PageList_Select(1);
        run(2);
        EXPECT_EQ(curPage(1), expected);
        EXPECT_EQ(starts.back().p, expected);
        EXPECT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());
    }
    // Screen 2 played its first page all along.
    EXPECT_EQ(curPage(2), 1);
    EXPECT_EQ(effectStarts(1, 0, 2), 1);
}

// A paused screen turned by hand shows its new page, paused: the page plays
// until its windows stand after their entries, then the pause holds again.
// Forward and back, with an effect and without.
TEST_F(ControlTest, PausedScreenTurnedByHandShowsTheNewPagePaused)
{
    struct Case {
        const char *name;
        bool forward;
        int32_t effect;
        int16_t page; // the page shown after the turn
    };
    const Case cases[] = {
        {"ForwardAtOnce", true, 1, 2},
        {"BackAtOnce", false, 1, 3},
        {"ForwardWithAnEntry", true, 200, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        screens(2, 3);
        effectSteps = 5;
        for (int16_t s = 1; s <= 2; ++s)
            for (int16_t p = 1; p <= 3; ++p)
                window(p, 0, 1, {.effect = c.effect, .interval = 100, .seconds = 30}, s);
        play();
        run(2000);
        Play_Request(1, 1);
        run(600);
        ASSERT_EQ(Screen_PauseDone(1), 1);
        ASSERT_TRUE(c.forward ? mainwin::PageList_TurnUp(1) : mainwin::PageList_TurnDown(1));
        mainwin::PageList_Select(1);
        runUntilTrue([] { return Screen_PlayRequest(1) == 1 && Screen_PageJump(1) == 0; });
        EXPECT_EQ(curPage(1), c.page);
        ASSERT_FALSE(starts.empty());
        EXPECT_EQ(starts.back().s, 1);
        EXPECT_EQ(starts.back().p, c.page);
        // Its window shows, past its entry, and stands.
        EXPECT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());
        EXPECT_EQ(Win_Phase(0, 1, 1), 1);
        run(600);
        const float left = Win_StayLeft(0, 1, 1);
        run(5000);
        EXPECT_EQ(Screen_PlayRequest(1), 1);
        EXPECT_EQ(Win_StayLeft(0, 1, 1), left);
        EXPECT_EQ(curPage(1), c.page);
        // Play goes on from there.
        Play_Request(1, 0);
        run(1200);
        EXPECT_LT(Win_StayLeft(0, 1, 1), left);
        EXPECT_EQ(Screen_PlayRequest(2), 0);
    }
}

TEST_F(ControlTest, ShownNoticeFreezesTheOtherLayersUntilItHasPlayed)
{
    screens(1, 1);
    effectSteps = 5;
    window(1, 0, 1, {.effect = 200, .interval = 100, .seconds = 1});
    const int16_t notice = int16_t(layout().Screen_PageCount(1) + 4);
    play();
    window(notice, 0, 1); // the controls of the notice page exist (three windows)
    run(150);
    const double pos = Win_EffectPos(0, 1, 1);
    Screen_NoticeShown(1, 1) = -1; // windows 1 and 2 have no request
    Screen_NoticeShown(2, 1) = -1;
    Screen_NoticeState(1) = 1;
    Screen_NoticeWin(0, 1) = 2;
    Screen_NoticeShown(0, 1) = 0;
    run(1);
    EXPECT_TRUE(Win_Controls(0, 4, 1).WinBox->visible());
    EXPECT_EQ(Screen_NoticeOnly(1), 1);
    EXPECT_EQ(Screen_NoticeWin(0, 1), 1);
    run(500);
    EXPECT_EQ(Win_EffectPos(0, 1, 1), pos);
    // The notice plays once, is hidden, and the play page goes on.
    runUntilTrue([&] { return Screen_NoticeOnly(1) == 0; });
    run(2);
    EXPECT_FALSE(Win_Controls(0, 4, 1).WinBox->visible());
    EXPECT_EQ(Screen_NoticeState(1), 0);
    run(200);
    EXPECT_GT(Win_EffectPos(0, 1, 1), pos);
}

TEST_F(ControlTest, StartAndStopOfPlayDropTheOlderNoticeRequests)
{
    screens(1, 1);
    window(1, 0, 1, {.seconds = 100});
    const int16_t notice = int16_t(layout().Screen_PageCount(1) + 4);
    for (int16_t w = 1; w <= 2; ++w)
        window(notice, w, 1, {.seconds = 100});
    // A text notice was inserted while the screen did not play.
    Screen_NoticeState(1) = 2;
    Screen_NoticeWin(2, 1) = 2;
    Screen_NoticeShown(2, 1) = 0;
    play();
    EXPECT_EQ(Screen_NoticeState(1), 0);
    for (int16_t w = 0; w < 3; ++w)
        EXPECT_EQ(Screen_NoticeWin(w, 1), 0) << w;
    run(100);
    // A video notice now: only its window starts, not the stale text line.
    Screen_NoticeState(1) = 2;
    Screen_NoticeWin(1, 1) = 2;
    Screen_NoticeShown(1, 1) = 0;
    run(50);
    EXPECT_EQ(Screen_NoticeWin(1, 1), 1);
    EXPECT_TRUE(Win_Controls(1, 4, 1).WinBox->visible());
    EXPECT_EQ(Screen_NoticeWin(2, 1), 0);
    EXPECT_FALSE(Win_Controls(2, 4, 1).WinBox->visible());
    EXPECT_EQ(effectStarts(4, 2), 0);
    // The stop drops what the notice windows asked for.
    Screen_NoticeWin(2, 1) = 2;
    Screen_NoticeShown(2, 1) = 0;
    QM_ZPlaying_Play_Stop(1, 0);
    for (int16_t w = 0; w < 3; ++w) {
        EXPECT_EQ(Screen_NoticeWin(w, 1), 0) << w;
        EXPECT_EQ(Screen_NoticeShown(w, 1), 0) << w;
    }
    EXPECT_EQ(Screen_NoticeState(1), 0);
}

TEST_F(ControlTest, TimedPowerOffBlacksTheScreenAndEndsTheProgram)
{
    screens(1, 1);
    window(1, 0, 1);
    std::vector<QString> calls;
    PlayHooks &h = playState().hooks;
    h.Screen_Black_Win = [&](int16_t s) { calls.push_back(QStringLiteral("black %1").arg(s)); };
    h.Monitor_LowPower = [&](int16_t s) { calls.push_back(QStringLiteral("monitor %1").arg(s)); };
    h.Exit_Program = [&] { calls.push_back(QStringLiteral("exit")); };
    mainwin::cfg().Opt_Power = 1;
    setColumns(mainwin::cfg().OptionString, 65, 1, QStringLiteral("1"));
    play();
    run(10);
    EXPECT_TRUE(calls.empty());
    // The countdown is over (power state 1); the exit cause is another value.
    mainwin::exitState().Sys_ExitAction = 3;
    mainwin::powerState().Power_State = 1;
    Play_Request(1, 2);
    run(1);
    EXPECT_EQ(calls, (std::vector<QString>{"black 1", "monitor 1", "exit"}));
    EXPECT_EQ(mainwin::exitState().Sys_ExitAction, 10);
    EXPECT_EQ(play::Screen_Playing(1), 0);
}

TEST_F(ControlTest, ErrorIsReportedAndTheNextTickGoesOn)
{
    screens(1, 1);
    window(1, 0, 1);
    window(1, 1, 1);
    auto standIn = playState().effectStep;
    int failures = 1;
    playState().effectStep = [&](int16_t s, int16_t L, int16_t p, int16_t w, int16_t i) {
        if (w == 1 && failures-- > 0)
            throw std::runtime_error("no picture");
        standIn(s, L, p, w, i);
    };
    play();
    run(3);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QM_ProPlay_Lang_Text(1005) + QStringLiteral("2 (1)|no picture"));
    EXPECT_EQ(playState().Play_ErrorFlag, 1);
    EXPECT_EQ(playState().Play_ErrorText, QStringLiteral("no picture"));
    EXPECT_EQ(sys().Net_Message, QStringLiteral("no picture"));
    EXPECT_EQ(effectStarts(1, 1), 1);
    EXPECT_EQ(play::Screen_Playing(1), 1);
}

} // namespace
