/*
 * Connects the play bar's model to its window, the main window's menus, the queue manager and the
 * screens by filling callback slots. PlayBar_Install only stores callbacks; the window itself is
 * made later, when the start-up runs Play_Bar_Load. From then on the model's hooks reach the
 * window through bar(), which is looked up anew at each call and may give null.
 */
#include "consoles/install.h"

#include "consoles/playbar.h"
#include "consoles/playbar_ui.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "queue/life.h"
#include "queue/queuestate.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace qm::consoles {

namespace {

// Null until Play_Bar_Load has run and again once the window is deleted, because the slot is a
// QPointer. Callers test it each time.
QM__Play *bar()
{
    return playBarUi().window.data();
}

// The queue manager's window among the program's windows.
QWidget *queueManager()
{
    // Searched at each call and not cached, so a window created or deleted later is still handled
    // correctly.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("QM__PlayFile"))
            return w;
    return nullptr;
}

void windowHooks()
{
    // None of these callbacks holds the window; each asks bar() when it runs. They can therefore
    // be set before the window exists and then do nothing.
    PlayBarHooks &h = playBar().hooks;
    h.Window_Show = [] {
        if (QM__Play *w = bar()) {
            w->show();
            w->raise();
        }
    };
    h.Window_Hide = [] {
        if (QM__Play *w = bar())
            w->hide();
    };
    h.Window_Minimise = [] {
        if (QM__Play *w = bar())
            w->showMinimized();
    };
    h.Window_Pos = [] {
        QM__Play *w = bar();
        // Without a window the configured place of slot 0 stands in for the real one.
        return w ? w->pos() : QPoint(mainwin::cfg().Opt_PlayLeft[0], mainwin::cfg().Opt_PlayTop[0]);
    };
    h.Window_Move = [](QPoint p) {
        if (QM__Play *w = bar())
            w->move(p);
    };
    h.Window_Raise = [] {
        QM__Play *w = bar();
        // A hidden bar is not raised, and on the offscreen platform the call is skipped.
        if (w && w->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->raise();
    };
    h.Choice_Refresh = [] {
        if (QM__Play *w = bar())
            w->Choice_Show();
    };
    h.Picture_Refresh = [] {
        if (QM__Play *w = bar())
            w->Picture_Show();
    };
    h.Timer_Enable = [](bool on) {
        if (QM__Play *w = bar()) {
            if (on)
                w->TimerTime()->start();
            else
                w->TimerTime()->stop();
        }
    };
    h.Display_Size = [] {
        // With no primary screen the result is an invalid QSize, which the caller has to expect.
        const QScreen *p = QGuiApplication::primaryScreen();
        return p ? p->geometry().size() : QSize();
    };
    h.Queue_Visible = [] {
        const QWidget *w = queueManager();
        return w && w->isVisible();
    };
    h.Queue_ShowNormal = [] {
        // The queue's own callback goes first; the window is shown directly only where that
        // callback is not set.
        if (const auto &show = queue::life().window.Window_ShowNormal)
            show();
        else if (QWidget *w = queueManager())
            w->showNormal();
    };
    h.Queue_Exit = [] {
        // The exit action is reset before the click handler runs, so the handler starts with 0 and
        // not with an earlier choice.
        mainwin::exitState().Sys_ExitAction = 0;
        queue::IDD_EXIT_Click();
    };
    h.Main_Exit = [] {
        if (const auto &exit = mainwin::playControlHooks().IDD_EXIT_Click)
            exit();
        else if (const auto &e = mainwin::view().IDD_EXIT_Click)
            e();
    };
}

} // namespace

// Wires the floating play bar and its command codes into the program.
void PlayBar_Install(QM__MDI &mdi)
{
    // The callbacks below outlive this call and may outlive the main window; the QPointer then
    // reads null and they return.
    QPointer<QM__MDI> m(&mdi);
    windowHooks();
    playBar().hooks.Tools_Popup = [m] {
        if (!m)
            return;
        QMenu *tools = m->menus().menu(QStringLiteral("I_PLAY_Show"));
        if (!tools)
            return;
        // exec() blocks until the menu is closed, so the entry is set visible after the operator's
        // choice.
        tools->exec(QCursor::pos());
        // The submenu's entry stays shown in the play menu afterwards.
        m->menus().setVisible(QStringLiteral("I_PLAY"), 7, true);
    };
    playBarUi().PlayMenu_Popup = [m](QPoint global) {
        if (!m)
            return;
        // popup() returns at once, unlike the exec() of the tools menu.
        if (QMenu *play = m->menus().menu(QStringLiteral("I_PLAY")))
            play->popup(global);
    };

    mainwin::PlayControlHooks &pc = mainwin::playControlHooks();
    pc.PlayBar_Key = [](int16_t code) { ImageKey_Click(code); };
    pc.PlayBar_Show = [] { LIST_UpDn_ShowForm(); };
    pc.PlayBar_QueueHanded = [] { return col::get(queue::queueState().Queue_OptString, 10, 1) == QLatin1String("1"); };
    pc.PlayBar_Hide = [] {
        PlayBar_Hide();
        // Hidden with the shown flag cleared (the editor came back): the
        // timer goes with it.
        if (mainwin::cfg().Opt_PlayShow[0] == 0) {
            playBar().Timer_On = false;
            if (const auto &t = playBar().hooks.Timer_Enable)
                t(false);
        }
    };
    pc.PlayBar_ShowHide = [] {
        QM__Play *w = bar();
        if (!w)
            return;
        // Only modes 1 and 3 act; in others the bar stays as it is.
        const int32_t mode = sys().Sys_WorkMode;
        if (mode == 1) {
            // Tested before isVisible(), since Qt counts a minimised window as visible too; the
            // other order would never restore it. A hidden bar stays hidden in this mode.
            if (w->isMinimized())
                w->showNormal();
            else if (w->isVisible())
                w->showMinimized();
        } else if (mode == 3) {
            w->setVisible(!w->isVisible());
        }
    };

    mainwin::laterHooks().Play_Bar_Load = [] {
        // A second load keeps the existing window, so its registration and connections are not
        // doubled.
        if (!bar()) {
            auto *w = new QM__Play;
            playBarUi().window = w;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, &QObject::deleteLater);
            // The language switch captions it again (a bar gone is passed over).
            QPointer<QM__Play> p(w);
            QM_ProPlay_Window_Register(
                w, QStringLiteral("QM__Play"),
                [p] {
                    if (p)
                        p->StatusBarList_Info();
                },
                [] { sys().Sys_Loading = -1; });
        }
        // Runs after the window is in its slot, so that hooks called by the load find it.
        PlayBar_Load();
    };

    mainwin::ViewState &v = mainwin::view();
    // The earlier handler is kept and called first. A later plain assignment to this slot would
    // drop both steps.
    auto before = v.Screen_Add_Others;
    v.Screen_Add_Others = [before](int16_t mode) {
        if (before)
            before(mode);
        Screen_Add(mode);
    };
    screens::ScreensState &sc = screens::screens();
    sc.PlayBar_ScreenSelect = [](int16_t s) { PlayBar_ScreenSelect(s); };
    sc.PlayBar_Visible = [] { return bar() && bar()->isVisible(); };
    sc.PlayBar_ToFront = [] {
        if (const auto &raise = playBar().hooks.Window_Raise)
            raise();
    };
}

} // namespace qm::consoles
