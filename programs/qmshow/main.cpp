// qmshow, the queue player: work mode 3. The queue manager QM__PlayFile is
// the start window; its load makes the program a queue player and loads the
// main window hidden as the engine (the one start-up sequence, with the
// restart watchdog and the autostart entry "QmShow"), then the window waits
// in the notification area. One instance per user session: a second start
// ends at once. The network receiver starts it from its own folder.
//
// Test switches:
// - QM_QMSHOW_READY: a file into which the program writes "ready" once the
//   queue manager's load has run (the main window started, the queue open).
// - QM_TEST_PLAYKEY, QM_TEST_KEYS, QM_TEST_STATE, QM_TEST_LOG: those of the
//   editor program (programs/qmplay/testhooks.h), on the hidden main window.
// - QM_QMSHOW_SHOW: a file; once loaded, the queue manager window is shown
//   as the operator's panel (as the play bar's queue manager button does),
//   and once it is laid out the program writes into the file the global
//   places of the controls a test drives, one a line: "<name> x y w h"
//   (the edit panel's name and count boxes, the tool bar's open and save-as
//   buttons).

#include "admin/help.h"
#include "admin/updatewin.h"
#include "hosted/flash/flashview.h"
#include "hosted/web/webview.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/endsignals.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playclock.h"
#include "mainwin/playcontrol.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "programs/qmplay/programstart.h"
#include "programs/qmplay/testhooks.h"
#include "programs/qmplay/wiring.h"
#include "queue/install.h"
#include "queue/life.h"
#include "queue/playfile_ui.h"
#include "queue/queuestate.h"
#include "queue/scheduler.h"
#include "queue/zeefile.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

// SIGTERM, SIGINT, SIGHUP and the session's end: the queue player's exit
// without questions (cause 2), which still saves the queue and "qmfile.cfg".
void Signals_Install()
{
    qm::mainwin::EndSignals_Install([] {
        qm::mainwin::exitState().Sys_ExitAction = 2;
        qm::queue::IDD_EXIT_Click();
    });
}

// The queue manager window's calls into the main window behind it (the
// hidden engine) and into the other rooms' windows.
void PlayFile_Hooks_Fill(QM__MDI *mdi)
{
    namespace mw = qm::mainwin;
    QPointer<QM__MDI> m(mdi);
    qm::queue::PlayFileHooks &ph = qm::queue::playFileHooks();
    ph.Main_Tools_Click = [m](int16_t i) {
        if (m)
            m->I_TOOLS_Click(i);
    };
    ph.Main_Sys_Click = [m](int16_t i) {
        if (m)
            m->I_SYS_Click(i);
    };
    ph.IDD_QM_Sys = [m] {
        if (m)
            m->IDD_QM_Sys();
    };
    ph.IDD_QM_About = [m] {
        if (m)
            m->IDD_QM_About();
    };
    ph.IDD_QM_Update = [m] {
        if (m)
            m->IDD_QM_Update();
    };
    ph.IDD_QM_SysLog = [m] {
        if (m)
            m->IDD_QM_SysLog();
    };
    ph.Main_Play_Click = [](int16_t i) { mw::I_PLAY_Click(i); };
    ph.Main_Play_Menu = [m](const QPoint &at) {
        if (m)
            if (QMenu *menu = m->menus().menu(QStringLiteral("I_PLAY")))
                menu->popup(at);
    };
    ph.Screen_Black = [](int16_t s) { mw::Screen_Black(s); };
    ph.Page_Spin = [m](int16_t s, bool down) {
        if (!m)
            return;
        if (down)
            m->SpinWordPage_SpinDown(s);
        else
            m->SpinWordPage_SpinUp(s);
    };
    ph.Page_Counter = [m]() -> QString { return m && m->SSpPageNo() ? m->SSpPageNo()->text() : QString(); };
    ph.Screen_Window_Show = [m](int16_t s) {
        if (!m || s < 1 || s > qm::Max_Screen)
            return;
        QWidget *w = m->Form_Playing(s);
        w->show();
        w->raise();
    };
    ph.Screen_Windows_Set = [m](bool visible) {
        if (!m)
            return;
        for (int16_t s = 1; s <= qm::layout().Screen_Count && s <= qm::Max_Screen; ++s)
            m->Form_Playing(s)->setVisible(visible);
    };
    ph.Screen_Window_Visible = [m] {
        const int16_t s = qm::layout().Cur_Screen;
        return m && s >= 1 && s <= qm::Max_Screen && m->Form_Playing(s)->isVisible();
    };
    // The play bar's play-or-stop and its other codes, on all screens.
    ph.Screen_Play_Key = [](int16_t, int16_t code) { mw::PlayBar_Key(code); };
    ph.Read_File = [](int16_t s, const QString &path) {
        const QString before = qm::layout().Sys_FileName;
        return mw::QM__MDI_Document_Read(s, path, before);
    };
    ph.Play_Bar_Show = [] {
        if (const auto &show = mw::playControlHooks().PlayBar_Show)
            show();
    };
    ph.Udisk_Show = [] {
        if (const auto &show = mw::laterHooks().Udisk_Show)
            show();
    };
    ph.Help_Info = [](int32_t text) { qm::admin::Help_Info(text); };
    ph.UpdateDemo_Show = [] { qm::admin::QM_UpdateDemo_Show(); };
    ph.IDD_EXIT_Click = [] {
        mw::exitState().Sys_ExitAction = 0;
        qm::queue::IDD_EXIT_Click();
    };
    ph.Close_Request = [](int16_t mode) { return qm::queue::Form_QueryUnload(mode); };
    ph.QM_Playing_PlayFile = [] { qm::queue::QM_Playing_PlayFile(); };
    // Without a notification area for its icon the play bar, with its key
    // to the queue manager, stays in sight after the start.
    mw::timerHooks().Queue_BarKept = [] { return !QSystemTrayIcon::isSystemTrayAvailable(); };
}

// A play-out window that shows or that an entry brings to the front stays
// under the queue manager while the operator works in it and the play-out
// windows are not top-most (column 4 of qmfile.cfg off).
class ManagerOnTop : public QObject {
public:
    explicit ManagerOnTop(QWidget *manager) : QObject(manager), manager_(manager)
    {
        const QPointer<ManagerOnTop> self(this);
        auto after = [self] {
            if (self)
                self->later();
        };
        auto &raise = qm::mainwin::playClockHooks().Playing_Raise;
        raise = [before = raise, after](int16_t s) {
            if (before)
                before(s);
            after();
        };
        qm::mainwin::PlayControlHooks &pc = qm::mainwin::playControlHooks();
        pc.Playing_Show = [before = pc.Playing_Show, after](int16_t s, const QRect &place, bool topMost) {
            if (before)
                before(s, place, topMost);
            after();
        };
        pc.Cover_Black = [before = pc.Cover_Black, after](int16_t s) {
            if (before)
                before(s);
            after();
        };
        qApp->installEventFilter(this);
    }

    // Once the step that brought a play-out window up has ended.
    void later() { QTimer::singleShot(0, this, [this] { keepOnTop(); }); }

    void keepOnTop()
    {
        if (manager_ && manager_->isVisible() && !manager_->isMinimized() && qm::mainwin::cfg().Opt_TopMost == 0)
            manager_->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<qm::screens::Form_Playing *>(watched))
            later();
        return false;
    }

private:
    QPointer<QWidget> manager_;
};

// QM_QMSHOW_SHOW: the window shown, the places of its controls written.
void Test_Show(qm::queue::QM__PlayFile *window, const QString &placesFile)
{
    using namespace qm::queue;
    qm::col::put(queueState().Queue_OptString, 10, 1, QStringLiteral("0"));
    if (const auto &show = life().window.Window_ShowNormal)
        show();
    QTimer::singleShot(1500, window, [window, placesFile] {
        QByteArray out;
        auto put = [&out](const QString &name, const QWidget *w) {
            if (!w || !w->isVisible())
                return;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            out += QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(name)
                       .arg(at.x())
                       .arg(at.y())
                       .arg(w->width())
                       .arg(w->height())
                       .toUtf8();
        };
        for (int i : {1, 6})
            put(QStringLiteral("ComboNet%1").arg(i), window->ComboNet(i));
        for (int16_t b : {19, 20})
            if (QAction *a = window->toolButton(b))
                for (QObject *o : a->associatedObjects())
                    if (auto *button = qobject_cast<QToolButton *>(o))
                        put(QStringLiteral("ToolbarMenu%1").arg(b), button);
        QSaveFile f(placesFile); // not from outside: a test switch's report
        if (f.open(QIODevice::WriteOnly)) {
            f.write(out);
            f.commit();
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    qmplay::Program_Environment();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // One instance: a dead instance's lock is taken over, a running one's not.
    if (!qm::queue::Form_Initialize()) {
        std::fprintf(stderr, "qmshow: another queue player is running (%s)\n",
                     qPrintable(qm::queue::Instance_LockPath()));
        return 0;
    }
    Signals_Install();
    qm::screens::workWindow();

    int rc = 0;
    QM__MDI *mdi = qmplay::Program_MainWindow();
    // The main window stays hidden: it is the engine of the queue player.
    qm::mainwin::startupHooks().Window_Show = [] {};
    qm::mainwin::startupHooks().Window_Minimise = [] {};
    qm::queue::Queue_Install();

    // The window fills the life's interface (queue/life.h) itself.
    auto *window = new qm::queue::QM__PlayFile;
    PlayFile_Hooks_Fill(mdi);
    new ManagerOnTop(window);
    qm::queue::life().hooks.MainWindow_Load = [] {
        return qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started;
    };
    if (qm::queue::Form_Load()) {
        const QString ready = qEnvironmentVariable("QM_QMSHOW_READY");
        if (!ready.isEmpty()) {
            QSaveFile f(ready); // not from outside: a test switch's report
            if (f.open(QIODevice::WriteOnly)) {
                f.write("ready\n");
                f.commit();
            }
        }
        const QString places = qEnvironmentVariable("QM_QMSHOW_SHOW");
        if (!places.isEmpty())
            Test_Show(window, places);
        rc = app.exec();
    }
    delete window;
    delete mdi;
    qm::ctx().reset();
    return rc;
}
