// The play control with the real main window and play-out windows
// (offscreen): play from the menu and the tool bar, the windows on their
// rectangles showing the pages, the editing controls locked and unlocked
// (user level 0 keeps "play all" disabled), the play-out windows' menus and
// the black screen.
#include "mainwin/tests/play_window_fixture.h"

using namespace qm;
using namespace qm::mainwin;
using qm::test::cols;
using qm::test::moveText;
using qm::test::pageText;

namespace {

using qm::test::PlayWindowTest;

TEST_F(PlayWindowTest, PlayAllFromTheSystemMenuShowsEveryScreenInItsWindow)
{
    w->menus().click(QStringLiteral("I_SYS"), 0);
    run(100);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_FALSE(w->isVisible());
    for (int16_t s = 1; s <= 2; ++s) {
        screens::Form_Playing *p = playing(s);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->geometry(), QRect(200 * s, 10, 120, 60));
        EXPECT_FALSE(p->WinBoxPlaying()->isVisible());
        EXPECT_GT(share(p, qRgb(255, 0, 0)), 0.5) << "screen " << s << " shows its page";
    }
    // The editing controls are locked meanwhile.
    EXPECT_FALSE(w->ToolbarMenu_Button(1)->isEnabled());
    EXPECT_FALSE(w->ComboScreen()->isEnabled());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(PlayWindowTest, BlackScreenCoversThePlayOutWindows)
{
    QM_Playing(0, 0);
    run(100);
    QM_ProPlay_Screen_Play_Key(3, 0);
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_TRUE(playing(s)->isVisible());
        EXPECT_GT(share(playing(s), qRgb(0, 0, 0)), 0.99) << "screen " << s;
    }
    // Black while nothing plays: the cover panel, black, in front.
    QM_ProPlay_Screen_Play_Key(3, 1);
    EXPECT_TRUE(playing(1)->WinBoxPlaying()->isVisible());
    EXPECT_EQ(playing(1)->WinBoxPlaying()->backColor(), QColor(Qt::black));
    // Playing again hides it.
    QM_Playing(0, 0);
    EXPECT_FALSE(playing(1)->WinBoxPlaying()->isVisible());
}

// The timed power-off on the play-out windows: each message panel counts
// down at the window's top right corner, then the screens go black; without
// monitor power (offscreen: no X display) the run log says so.
TEST_F(PlayWindowTest, TimedPowerOffCountsDownInEveryPanelThenBlacks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path());
    cfg().Opt_Power = 1;
    col::put(cfg().OptionString, 70, 10, QStringLiteral("08:0022:00"));
    clock::setVirtualWallTime(QDateTime(QDate(2026, 3, 2), QTime(21, 59, 59)));
    QM_Playing(0, 0);
    run(1500);
    ASSERT_EQ(powerState().Power_State, 11);
    run(3000);
    const QString left = QStringLiteral(" 7 ") + QM_ProPlay_Lang_Text(1587);
    for (int16_t s = 1; s <= 2; ++s) {
        QLabel *panel = playing(s)->SspShow();
        EXPECT_TRUE(panel->isVisible()) << "screen " << s;
        EXPECT_EQ(panel->geometry(), QRect(120 - 261, 0, 261, 45));
        EXPECT_EQ(panel->text(), left);
    }
    run(8000);
    EXPECT_EQ(powerState().Power_State, 1);
    EXPECT_EQ(sys().Play_State, 0);
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_FALSE(playing(s)->SspShow()->isVisible());
        EXPECT_TRUE(playing(s)->isVisible());
        EXPECT_GT(share(playing(s), qRgb(0, 0, 0)), 0.99) << "screen " << s;
    }
    const QString log = QString::fromLocal8Bit(qm::test::readFile(QM_RunLog_Path(QDate::currentDate().year())));
    EXPECT_EQ(log.count(QStringLiteral("Monitor power not available (no X display)")), 1) << log.toStdString();
}

TEST_F(PlayWindowTest, RightPressOnAPlayOutWindowPopsUpThePlayMenu)
{
    QM_Playing(0, 0);
    run(100);
    screens::Form_Playing *out = playing(2);
    const QPoint at = out->mapToGlobal(QPoint(20, 15));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(20, 15), QPointF(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(out, &right);
    QMenu *play = w->menus().menu(QStringLiteral("I_PLAY"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), play);
    EXPECT_TRUE(play->isVisible());
    EXPECT_EQ(startup().Play_BarScreen, 2) << "the pressed screen is the play bar's";
    EXPECT_EQ(layout().Cur_Screen, 2);
    play->hide();
    // A double click in the editor: the play options.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 15), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(out, &twice);
    QMenu *options = w->menus().menu(QStringLiteral("I_SYS_Play"));
    EXPECT_EQ(QApplication::activePopupWidget(), options);
    options->hide();
    EXPECT_EQ(sys().Play_State, 1) << "nothing but the menus";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(PlayWindowTest, TheEditorPlaysItsScreenFromButton16AndUserLevel0KeepsPlayAllDisabled)
{
    cfg().Opt_UserLevel = 0;
    w->ToolbarMenu_ButtonClick(16);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->ToolbarMenu_Button(16)->isEnabled());
    EXPECT_TRUE(w->ToolbarMenu_Button(12)->isEnabled());
    EXPECT_FALSE(w->ToolbarMenu_Button(1)->isEnabled());
    run(100);
    EXPECT_EQ(play::Screen_Playing(1), 1);
    w->ToolbarMenu_ButtonClick(16); // a second press stops
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_TRUE(w->ToolbarMenu_Button(1)->isEnabled());
    EXPECT_FALSE(w->ToolbarMenu_Button(17)->isEnabled());
    EXPECT_FALSE(w->menus().isEnabled(QStringLiteral("I_SYS"), 0));
}

TEST_F(PlayWindowTest, PlayOptionsCarryTheirCheckMarks)
{
    w->menus().click(QStringLiteral("I_SYS_Play"), 0);
    EXPECT_TRUE(w->menus().isChecked(QStringLiteral("I_SYS_Play"), 0));
    EXPECT_EQ(cfg().Opt_TopMost, 1);
    w->menus().click(QStringLiteral("I_SYS_Play"), 0);
    EXPECT_FALSE(w->menus().isChecked(QStringLiteral("I_SYS_Play"), 0));
}

} // namespace
