// The play bar's window with the real main window, play control and play-out
// windows (offscreen, virtual clock): its shape and keys, and the play-out
// windows' keys and presses carried out by the bar on its screen choice (the
// pressed screen, or all screens when "All" is chosen); Shift, Ctrl and F9
// or a press leave the play-out display.
#include "consoles/install.h"
#include "consoles/playbar.h"
#include "consoles/playbar_ui.h"
#include "consoles/res/playbar_art.h"
#include "mainwin/tests/play_window_fixture.h"
#include "mainwin/variant.h"
#include "queue/queuestate.h"
#include "screens/transform.h"

#include <QComboBox>
#include <QTimer>

using namespace qm;
using namespace qm::mainwin;
using namespace qm::consoles;

namespace {

// Builds the play bar on top of the fixture's main window, then drives it and the play-out windows
// with hand-made Qt events. Events go through sendEvent, so a handler has run by the time the
// helper returns, while anything timed moves on only when run() advances the virtual clock. Most
// tests therefore start play-out with QM_Playing, run the clock, send a key or press, run it
// again, and read the result from the shared state behind sys(), cfg() and the play functions.
class PlayBarWindowTest : public qm::test::PlayWindowTest {
protected:
    void SetUp() override
    {
        PlayWindowTest::SetUp();
        // The base SetUp has to come first because w is dereferenced here. A failed assertion in
        // SetUp makes googletest skip the test body, so the tests use bar() without a null check.
        PlayBar_Install(*w);
        laterHooks().Play_Bar_Load();
        ASSERT_NE(bar(), nullptr);
    }
    static QM__Play *bar() { return playBarUi().window.data(); }
    void shiftPress(int16_t s, Qt::KeyboardModifiers mods = Qt::ShiftModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(playing(s)->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(playing(s), &e);
    }
    void f9(int16_t s, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The event goes straight to that screen's window, so neither keyboard focus nor an active
        // window matters.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F9, mods);
        QApplication::sendEvent(playing(s), &e);
    }
};

TEST_F(PlayBarWindowTest, TheBarIsAShapedToolWindowThatCloseOnlyHides)
{
    QM__Play *b = bar();
    EXPECT_EQ(b->size(), QSize(250, 40));
    EXPECT_TRUE(b->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(b->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt::Tool shares bits with Window, Dialog and Popup, so a plain bit test would also pass for
    // those; masking out the type and comparing it whole does not.
    EXPECT_EQ(b->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_FALSE(b->isVisible()) << "loaded hidden";
    // Entry 0 is "All" and entries 1 and 2 are the screens, so an index above 0 equals its screen
    // number.
    EXPECT_EQ(b->ComboScreen()->count(), 3);
    EXPECT_EQ(b->ComboScreen()->currentIndex(), 1);

    QM_Playing(0, 0);
    run(100);
    ASSERT_TRUE(b->isVisible()) << "shown with the play-out windows";
    EXPECT_TRUE(b->TimerTime()->isActive());
    EXPECT_EQ(b->mask(), screens::ShapeMe_Region(b->grab().toImage(), PlayBar_KeyColor));
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0))) << "a key-colour corner is cut out";
    EXPECT_TRUE(b->mask().contains(QPoint(125, 36)));
    EXPECT_EQ(b->windowTitle(), variant().Sys_ShortName);
    EXPECT_EQ(b->ImageKey(2)->toolTip(), QM_ProPlay_Lang_Text(2794));

    b->move(321, 654);
    b->close();
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(cfg().Opt_PlayShow[0], 0);
    EXPECT_FALSE(b->TimerTime()->isActive());
    EXPECT_EQ(QPoint(cfg().Opt_PlayLeft[0], cfg().Opt_PlayTop[0]), QPoint(321, 654));
    EXPECT_EQ(sys().Play_State, 1) << "closing the bar alone plays on";
}

TEST_F(PlayBarWindowTest, InTheQueuePlayerTheBarShowsOnlyOnceTheQueueManagerHandedItControl)
{
    sys().Sys_WorkMode = 3;
    for (const char *handed : {"0", "1"}) {
        // Column 10 of the option string decides: with "0" the same Screen_Playing call leaves the
        // bar hidden, with "1" it shows it. "0" runs first, while the bar is still hidden from
        // loading.
        col::put(queue::queueState().Queue_OptString, 10, 1, QString::fromLatin1(handed));
        Screen_Playing();
        EXPECT_EQ(bar()->isVisible(), *handed == '1') << handed;
        EXPECT_EQ(cfg().Opt_PlayShow[0], *handed == '1' ? 1 : 0) << handed;
    }
}

TEST_F(PlayBarWindowTest, AKeyClickRunsItsCodeOnTheChosenScreen)
{
    QM_Playing(0, 0);
    run(100);
    bar()->ComboScreen()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it to make the bar take the new screen.
    emit bar()->ComboScreen()->activated(2);
    EXPECT_EQ(startup().Play_BarScreen, 2);
    QWidget *pause = bar()->ImageKey(1);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On a release, Qt's set of held buttons no longer contains the one let go, hence NoButton
        // there.
        QMouseEvent e(t, QPointF(8, 8), QPointF(pause->mapToGlobal(QPoint(8, 8))), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pause, &e);
    }
    run(10);
    EXPECT_EQ(play::Screen_PlayRequest(1), 0);
    EXPECT_EQ(play::Screen_PlayRequest(2), 1);
}

TEST_F(PlayBarWindowTest, ShiftCtrlF9OnAPlayOutWindowBringsTheEditorBack)
{
    QM_Playing(0, 0);
    run(100);
    // F9 alone toggles the play bar's target; Shift, Ctrl and F9 leave the play-out windows.
    f9(2, Qt::ShiftModifier | Qt::ControlModifier);
    // The keys went to screen 2's window while the bar's choice was screen 1, yet both play-out
    // windows must go.
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(playing(1)->isVisible());
    EXPECT_FALSE(playing(2)->isVisible());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_TRUE(w->ToolbarMenu_Button(1)->isEnabled());
}

TEST_F(PlayBarWindowTest, ShiftCtrlPressOnAPlayOutWindowBringsTheEditorBack)
{
    QM_Playing(0, 0);
    run(100);
    // Without this check, finding the editor visible at the end would prove nothing.
    ASSERT_FALSE(w->isVisible());
    shiftPress(1, Qt::ShiftModifier | Qt::ControlModifier);
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(playing(1)->isVisible());
    EXPECT_FALSE(playing(2)->isVisible());
    EXPECT_TRUE(w->ToolbarMenu_Button(1)->isEnabled());
}

TEST_F(PlayBarWindowTest, ShiftPressOnAPlayOutWindowStopsAndStartsItsScreen)
{
    QM_Playing(0, 0);
    run(100);
    shiftPress(2);
    EXPECT_EQ(bar()->ComboScreen()->currentIndex(), 2) << "the pressed screen is the bar's choice";
    run(600);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_EQ(play::Screen_Playing(1), 1) << "the other screen plays on";
    // Play_State stays 1 while at least one screen plays; it drops to 0 once both have stopped.
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_TRUE(playing(2)->isVisible()) << "still the play-out display";
    shiftPress(2);
    run(100);
    EXPECT_EQ(play::Screen_Playing(2), 1);
}

TEST_F(PlayBarWindowTest, F9OnAPlayOutWindowStopsAndStartsTheChosenScreensOrAll)
{
    QM_Playing(0, 0); // the bar comes up on the current screen, 1
    run(100);
    // The key lands on screen 2's window but acts on the bar's choice, so screen 1 stops and
    // screen 2 plays on. A Shift press differs: it first moves the choice to the pressed screen.
    f9(2);
    run(600);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 1);
    f9(2);
    run(100);
    EXPECT_EQ(play::Screen_Playing(1), 1);

    // "All" chosen: every screen stops, and plays again.
    bar()->ComboScreen()->setCurrentIndex(0);
    emit bar()->ComboScreen()->activated(0);
    f9(1);
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    f9(1);
    run(100);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(play::Screen_Playing(2), 1);
}

} // namespace
