// The live-broadcast console over the real main window of work mode 8 (the
// program's modules installed as the program installs them) on a virtual X
// display of the test's own: the first start without qmview.cfg, the
// console level hiding and showing the main window's editing menus and tool
// bars, the play-all command switching the live state, the tool bar coming
// back from its live look when the main window leaves play-out after the
// play bar's close, and the exit storing the console's place.
#include "consoles/viewconsole.h"
#include "consoles/viewconsole_ui.h"

#include "editor/tree/opttools.h"
#include "mainwin/config.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "programs/qmplay/tests/inprocess.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Waits (yielding) until cond holds or 20 s passed.
template <class F> bool waitFor(F &&cond)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < 20000)
        QTest::qWait(20);
    return cond();
}

class ViewOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::editorProgramFolder(folder));
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        mdi = test::editorWindow(folder);
        sys().Sys_WorkMode = 8;
        mainwin::fileHooks().Ask = [](const mainwin::Question &) { return mainwin::Answer::No; };
        mainwin::fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        ViewConsole_Frame().hooks.Plain_Box = [this](const QString &text, const QString &title, int32_t) {
            plain << title + u'|' + text;
        };
        ASSERT_TRUE(test::editorStarted(*mdi));
        test::settle();
    }
    void TearDown() override
    {
        if (QM__PlayView *w = ViewConsole_Window())
            delete w;
        mdi.reset();
        test::settle();
    }

    bool menuShown(int i) const { return mdi->menus().isVisible(QStringLiteral("CM_MENU"), i); }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__MDI> mdi;
    QStringList boxes, plain;
};

TEST_F(ViewOnScreen, ConsoleDrivesTheMainWindowAndFollowsItsStop)
{
    QM__PlayView *w = ViewConsole_Open(*mdi);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // First start: one box naming the file, then the defaults.
    const QStringList start = boxes.filter(QM_ProPlay_Lang_Text(223) + u'|');
    ASSERT_EQ(start.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(start[0].endsWith(folder + QStringLiteral("qmview.cfg")));
    EXPECT_TRUE(plain.isEmpty()) << plain.join(u'\n').toStdString();
    EXPECT_EQ(w->size(), QSize(320, 287));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QSize display = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_EQ(w->pos(),
              QPoint(qRound((display.width() - 604) / 2.0), qRound((display.height() - 316) / 2.0)));
    EXPECT_FALSE(w->CheckSet()->isChecked());
    EXPECT_TRUE(w->OptSet(0)->isChecked());
    EXPECT_FALSE(w->FrameMode(0)->isVisible());
    EXPECT_FALSE(w->FrameMode(1)->isVisible());
    EXPECT_EQ(sys().Sys_Started, 0);
    EXPECT_FALSE(w->SSpPageNo()->text().isEmpty());
    EXPECT_EQ(w->SSpPageNo()->text(), mdi->SSpPageNo()->text());
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    w->grab().save(QStringLiteral(QM_XVFB_SHOT_DIR "/view_console_start.png"));

    // The console levels on the main window's editing tools.
    struct Level {
        int option;
        bool menus, mainButtons, fullKinds, bands;
    };
    const Level levels[] = {
        {0, false, false, false, false},
        {2, true, true, true, true},
        {1, false, true, false, true},
    };
    QTest::mouseClick(w->ToolbarMenu()->widgetForAction(w->ToolbarMenu_Button(10)), Qt::LeftButton);
    ASSERT_TRUE(w->FrameMode(0)->isVisible());
    for (const Level &l : levels) {
        SCOPED_TRACE(l.option);
        if (l.option != 0)
            QTest::mouseClick(w->OptSet(l.option), Qt::LeftButton, {},
                              QPoint(4, w->OptSet(l.option)->height() / 2));
        test::settle();
        EXPECT_EQ(sys().Sys_EditLevel[0], l.option);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(menuShown(i), l.menus) << i;
        EXPECT_EQ(mdi->ToolbarMenu_Button(18)->isVisible(), l.mainButtons);
        EXPECT_EQ(mdi->ToolbarMenu_Button(5)->isVisible(), l.mainButtons);
        EXPECT_EQ(mdi->ToolbarTools_Button(1)->isVisible(), l.mainButtons);
        EXPECT_EQ(mdi->ToolbarTools_Button(17)->isVisible(), l.fullKinds);
        EXPECT_EQ(mdi->ToolbarTools()->isVisibleTo(mdi.get()), l.bands);
        EXPECT_EQ(mdi->ToolbarList()->isVisibleTo(mdi.get()), l.bands);
        editor::QM_Opt_Tools *tree = editor::Opt_Tools_Window();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->ToolbarOpt()->isHidden(), !l.bands);
    }
    // The lock stays off: leaving the live state asks nothing.
    ASSERT_FALSE(w->CheckSet()->isChecked());

    // The main window's play-all (its play button) goes live and plays.
    QWidget *play = mdi->ToolbarMenu()->widgetForAction(mdi->ToolbarMenu_Button(18));
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(consolePlay().Play_Console, 1);
    EXPECT_EQ(sys().Play_State, 1);
    EXPECT_FALSE(w->ToolbarMenu_Button(10)->isVisible());
    EXPECT_FALSE(w->FrameMode(0)->isVisible());
    EXPECT_EQ(w->ToolbarMenu_PlayImage(), ViewConsole_ImageLive);
    ASSERT_TRUE(waitFor([] { return sys().Play_Showing == 1; }));
    w->grab().save(QStringLiteral(QM_XVFB_SHOT_DIR "/view_console_live.png"));

    // The play bar's close: the main window leaves play-out at its next
    // tick and clears the live state; the tool bar follows.
    mainwin::PlayBar_Key(5);
    ASSERT_TRUE(waitFor([] { return sys().Play_Showing == 0; }));
    test::settle();
    EXPECT_EQ(consolePlay().Play_Console, 0);
    EXPECT_TRUE(w->ToolbarMenu_Button(10)->isVisible());
    EXPECT_EQ(w->ToolbarMenu_PlayImage(), ViewConsole_ImagePlay);
    // The next play-all goes live again; with the hide-player option the
    // console steps aside while the screens play out.
    mainwin::cfg().Opt_HidePlayer = 1;
    mdi->I_SYS_Click(0);
    test::settle();
    EXPECT_EQ(consolePlay().Play_Console, 1);
    EXPECT_EQ(w->ToolbarMenu_PlayImage(), ViewConsole_ImageLive);
    EXPECT_TRUE(w->windowState().testFlag(Qt::WindowMinimized));
    mainwin::cfg().Opt_HidePlayer = 0;

    // The exit stores the place where the operator left the console.
    mainwin::PlayBar_Key(5);
    ASSERT_TRUE(waitFor([] { return sys().Play_Showing == 0; }));
    // The play menu's entry 5 restores the console.
    mdi->I_PLAY_Click(5);
    test::settle();
    EXPECT_FALSE(w->windowState().testFlag(Qt::WindowMinimized));
    w->move(40, 50);
    ASSERT_TRUE(waitFor([w] { return w->pos() == QPoint(40, 50); }));
    mainwin::laterHooks().Console_Exit();
    const ConsoleCfgRead r = Console_Cfg_Parse(test::readFile(folder + QStringLiteral("qmview.cfg")));
    EXPECT_TRUE(r.ok);
    // Size and place as the window stood; the lock as read, level 1.
    EXPECT_EQ(r.cfg.settings.left(22).toStdString(), "00320002870004000050 1");
    EXPECT_TRUE(plain.isEmpty());
}

} // namespace
