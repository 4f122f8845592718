// The play control with the real main window and play-out windows
// (offscreen): play from the menu and the tool bar, the windows on their
// rectangles showing the pages, the editing controls locked and unlocked
// (user level 0 keeps "play all" disabled), F9 on a play-out window, and
// the black screen.
#include "engine/playstate.h"
#include "engine/tests/engine_fixture.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "mainwin/playcontrol_ui.h"
#include "mainwin/power.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "tests/support/testsupport.h"
#include "mainwin/playcmd.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::mainwin;
using qm::test::cols;
using qm::test::moveText;
using qm::test::pageText;

namespace {

class PlayWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<QM__MDI> w;
    QStringList boxes;

    void SetUp() override
    {
        clock::useVirtualClock(1000000);
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        layoutHooks().Screen_Size = [](int16_t s) {
            const ScreenRecord &r = cfg().Screen_Rec.at(s);
            return QSize(r.Width, r.Height);
        };
        QM_Render_Install();
        LayoutState &lay = layout();
        lay.Screen_Count = 2;
        lay.Cur_Screen = 1;
        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
        PlayControl_Window_Install(*w);
        QM_Global_Screen_Redim();
        for (int16_t s = 1; s <= 2; ++s) {
            ScreenRecord &r = cfg().Screen_Rec[s];
            r.Left = 200 * s;
            r.Top = 10;
            r.Width = 120;
            r.Height = 60;
            lay.Screen_PageCount(s) = 2;
            lay.Screen_CurPage[size_t(s)] = 1;
            for (int16_t p = 1; p <= 6; ++p)
                lay.Page_Rec(p, s).PageInfo = pageText(qm::test::PageSetup());
            // Page 1: one window filling the screen, white text on red.
            PageRecord &rec = lay.Page_Rec(1, s);
            rec.WinInfo(0) = QString(15, u' ') + QStringLiteral("000000FF");
            rec.WinLeft(0) = 0;
            rec.WinTop(0) = 0;
            rec.WinWidth(0) = 120;
            rec.WinHeight(0) = 60;
            lay.Page_WinCount(1, s) = 1;
            lay.Win_FileCount(0, 1, s) = 1;
            ItemTexts &it = rec.item(itemSlot(0, 0));
            it.FileInfo = cols(200, {{1, QStringLiteral("01")}, {4, QStringLiteral("000000FF")}});
            it.FileMove = moveText({.effect = 1, .seconds = 30});
            it.FileText = QStringLiteral("PLAY");
        }
        w->show();
        TimerPlayPage_Enable();
        Timers_Enable();
    }
    void TearDown() override { w.reset(); }

    screens::Form_Playing *playing(int16_t s) { return screens::Screen_FormPlaying_Find(s); }
    static void run(uint64_t ms)
    {
        Timers_Run(ms);
        QApplication::processEvents();
    }
    // Share of the window's pixels in the colour.
    static double share(QWidget *win, QRgb colour)
    {
        const QImage img = win->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return img.isNull() ? 0 : double(n) / (img.width() * img.height());
    }
};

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

TEST_F(PlayWindowTest, ShiftCtrlF9OnAPlayOutWindowBringsTheEditorBack)
{
    QM_Playing(0, 0);
    run(100);
    // F9 alone toggles the play bar's target; Shift, Ctrl and F9 leave the play-out windows.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(playing(2), &press);
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(playing(1)->isVisible());
    EXPECT_FALSE(playing(2)->isVisible());
    EXPECT_TRUE(w->ToolbarMenu_Button(1)->isEnabled());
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

TEST_F(PlayWindowTest, ShiftCtrlPressOnAPlayOutWindowBringsTheEditorBack)
{
    QM_Playing(0, 0);
    run(100);
    ASSERT_FALSE(w->isVisible());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(playing(1)->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(playing(1), &press);
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(sys().Play_Showing, 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(playing(1)->isVisible());
    EXPECT_FALSE(playing(2)->isVisible());
    EXPECT_TRUE(w->ToolbarMenu_Button(1)->isEnabled());
}

TEST_F(PlayWindowTest, ShiftPressOnAPlayOutWindowStopsAndStartsThePlay)
{
    QM_Playing(0, 0);
    run(100);
    auto shiftPress = [&] {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(playing(2)->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(playing(2), &e);
    };
    shiftPress();
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    EXPECT_TRUE(playing(2)->isVisible()) << "still the play-out display";
    shiftPress();
    run(100);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(play::Screen_Playing(2), 1);
}

TEST_F(PlayWindowTest, F9OnAPlayOutWindowStopsAndStartsThePlay)
{
    QM_Playing(0, 0); // the play bar comes up with "all screens" chosen
    run(100);
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(playing(1), &f9);
    run(600);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_EQ(play::Screen_Playing(2), 0);
    QApplication::sendEvent(playing(1), &f9);
    run(100);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_EQ(play::Screen_Playing(2), 1);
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
