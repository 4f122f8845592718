// The timers' share: which layers the media timer serves, a pause held per
// screen, the end of a timed turn marking each side by its own windows, and
// the page timer's seconds and hold; the previews' end; the real effect
// frame paused in the middle of a move.
#include "engine/tests/engine_fixture.h"

#include "engine/ticks.h"
#include "engine/turns.h"

using namespace qm;
using namespace qm::play;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class TicksTest : public qm::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        sys().Play_State = 1;
    }
};

TEST_F(TicksTest, BottomAreaIsServedByThePageNeverByTheEditorsPage)
{
    screens(1, 2);
    const int16_t bottom = 4; // PageCount + 2
    window(bottom, 0, 1);
    setColumns(layout().Page_Rec(bottom, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("10"));
    Win_Kind(0, 0, 1) = QStringLiteral("10");
    QM_Program_Screen_Controls(1, 0);
    Screen_TimerHold(1) = 0;
    play::Screen_Playing(1) = 1;
    Win_Phase(0, 0, 1) = 1;
    Win_StayLeft(0, 0, 1) = 10;
    int redraws = 0;
    itemDraw().steps.text = [&](ItemDrawCall &c) { redraws += c.drawMode() == 2; };
    // The current page does not show the bottom area; the editor shows that page.
    layout().Cur_Page = 1;
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(Win_StayLeft(0, 0, 1), 10);
    EXPECT_EQ(redraws, 0);
    // A page that shows it.
    setPage(1, {.bottom = true});
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(Win_StayLeft(0, 0, 1), 9);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(TicksTest, PauseHoldsOnlyItsScreen)
{
    screens(2, 1);
    for (int16_t s = 1; s <= 2; ++s) {
        window(1, 0, 1, {}, s);
        play::Screen_Playing(s) = 1;
        Win_Phase(0, 1, s) = 1;
        Win_StayLeft(0, 1, s) = 10;
    }
    Play_Request(1, 1);
    QM_ZPlaying_Timer_Half(1); // the pause is carried out
    QM_ZPlaying_Timer_Half(2);
    EXPECT_EQ(Screen_PauseDone(1), 1);
    for (int i = 0; i < 3; ++i) {
        QM_ZPlaying_Timer_Half(1);
        QM_ZPlaying_Timer_Half(2);
    }
    EXPECT_EQ(Win_StayLeft(0, 1, 1), 9);
    EXPECT_EQ(Win_StayLeft(0, 1, 2), 6);
    // The page seconds of a paused screen run on, like the wall clock.
    setPage(1, {.mode = QStringLiteral("1"), .seconds = QStringLiteral("00000002")}, 1);
    QM_ZPlaying_Page_Reset(1, 1);
    QM_ZPlaying_Timer_Second(1);
    QM_ZPlaying_Timer_Second(1);
    EXPECT_EQ(Layer_TimeUp(1, 1), 1);
}

TEST_F(TicksTest, StaysCountOnlyInTheStayPhase)
{
    screens(1, 1);
    window(1, 0, 1);
    play::Screen_Playing(1) = 1;
    Win_Phase(0, 1, 1) = 0;
    Win_StayLeft(0, 1, 1) = 4;
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(Win_StayLeft(0, 1, 1), 4);
    Win_Phase(0, 1, 1) = 1;
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(Win_StayLeft(0, 1, 1), 3);
    // Built controls pass the screen over once.
    Screen_TimerHold(1) = 1;
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(Win_StayLeft(0, 1, 1), 3);
    EXPECT_EQ(Screen_TimerHold(1), 0);
}

TEST_F(TicksTest, TimedTurnEndMarksEachSideByItsOwnWindows)
{
    screens(1, 1);
    window(1, 0, 1);
    for (int16_t w = 0; w < 3; ++w)
        window(4, w, 1); // the insert page has more windows than the play page
    Screen_InsertTurn(1) = 2;
    Screen_TurnLeft(1) = -1;
    Screen_TurnEnd(1) = double(clock::tick64()) / 1000.0 + 1;
    EXPECT_FALSE(Turn_TimeCheck(1));
    clock::advance(1000);
    EXPECT_TRUE(Turn_TimeCheck(1));
    EXPECT_EQ(Screen_TurnLeft(1), 0);
    for (int16_t w = 0; w < 3; ++w)
        EXPECT_EQ(Win_Suspend(w, 2, 1), 1) << w;
    EXPECT_EQ(Win_Suspend(0, 1, 1), 0);
}

TEST_F(TicksTest, PageTimerCountsTheSideThatHasTheTurn)
{
    screens(1, 1);
    window(1, 0, 1);
    window(4, 0, 1);
    setPage(1, {.mode = QStringLiteral("1"), .seconds = QStringLiteral("00000005")});
    setPage(4, {.hold = QStringLiteral("03")});
    QM_ZPlaying_Page_Reset(1, 1);
    Layer_HideLeft(2, 1) = 3;
    Screen_InsertTurn(1) = 2;
    QM_ZPlaying_Timer_Second(1);
    EXPECT_EQ(Layer_PageLeft(1, 1), 5);
    EXPECT_EQ(Layer_HideLeft(2, 1), 2);
    Screen_InsertTurn(1) = 1;
    QM_ZPlaying_Timer_Second(1);
    EXPECT_EQ(Layer_PageLeft(1, 1), 4);
    EXPECT_EQ(Layer_HideLeft(2, 1), 2);
}

TEST_F(TicksTest, PreviewsStopOnceTheyHavePlayed)
{
    int stops = 0;
    playState().hooks.SSCmdPlay_Stop = [&] { ++stops; };
    // Page preview: the current page once.
    screens(1, 2);
    window(1, 0, 1);
    window(2, 0, 1);
    play(2);
    const int64_t t = runUntilTrue([&] { return play::Screen_Playing(1) == 0; }, 5000);
    EXPECT_GE(t, 1500);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(curPage(), 1);

    // Item preview: the editor's item of the editor's window only.
    screens(1, 1);
    window(1, 0, 2);
    window(1, 1, 2);
    layout().Cur_Win = 1;
    layout().Cur_File = 1;
    starts.clear();
    play(3);
    runUntilTrue([&] { return play::Screen_Playing(1) == 0; }, 5000);
    EXPECT_EQ(stops, 2);
    ASSERT_GE(starts.size(), 1u);
    bool selectedItem = false;
    for (const auto &st : starts) {
        if (st.w == 1)
            selectedItem = selectedItem || st.item == 1;
    }
    EXPECT_TRUE(selectedItem);
}

// The real effect frame: a move up of a text item, paused in the middle.
TEST_F(TicksTest, RealMoveEffectFreezesWhilePaused)
{
    playState().effectStep = nullptr;
    screens(1, 1);
    window(1, 0, 1, {.effect = 100, .interval = 10, .seconds = 1, .pixels = 1});
    play();
    run(60);
    ASSERT_EQ(Win_Phase(0, 1, 1), 0);
    ASSERT_EQ(Win_Step(0, 1, 1), 1);
    const double pos = Win_EffectPos(0, 1, 1);
    EXPECT_GT(pos, 0);
    EXPECT_LT(pos, Win_EffectEnd(0, 1, 1));
    const QImage frozen = Win_Controls(0, 1, 1).WinBox->image().copy();
    Play_Request(1, 1);
    run(2000);
    EXPECT_EQ(Win_EffectPos(0, 1, 1), pos);
    EXPECT_EQ(Win_Controls(0, 1, 1).WinBox->image(), frozen);
    Play_Request(1, 0);
    run(15);
    EXPECT_GT(Win_EffectPos(0, 1, 1), pos);
    runUntilTrue([&] { return Win_Phase(0, 1, 1) == 1; }, 2000);
    EXPECT_EQ(Win_Phase(0, 1, 1), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
