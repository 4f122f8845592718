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

#include "hosted/flash/flashview.h"
#include "hosted/web/webview.h"
#include "mainwin/endsignals.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "programs/qmplay/testhooks.h"
#include "programs/qmplay/wiring.h"
#include "queue/install.h"
#include "queue/life.h"
#include "queue/playfile_ui.h"
#include "queue/scheduler.h"
#include "queue/zeefile.h"
#include "screens/screens.h"
#include "services/globals.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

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

// What the life steps show, on the queue manager window, for a window that
// does not fill the life's interface itself.
void Life_Window_Fill(qm::queue::QM__PlayFile *window)
{
    using namespace qm::queue;
    QPointer<QM__PlayFile> w(window);
    LifeWindow &lw = life().window;
    lw.Toolbar_Enable = [w](int16_t b, bool on) {
        if (w)
            if (QAction *a = w->toolButton(b))
                a->setEnabled(on);
    };
    lw.Menu_Visible = [w](const QString &menu, int16_t entry, bool visible) {
        if (w)
            if (QAction *a = w->menuAction(menu, entry))
                a->setVisible(visible);
    };
    lw.Screen_Add = [w](int16_t mode) {
        if (w)
            w->Screen_Add(mode);
    };
    lw.StatusBarList_Info = [w] {
        if (w)
            w->StatusBarList_Info();
    };
    lw.Option_Marks = [w] {
        if (w)
            w->QM__PlayFile_Option_Marks();
    };
    lw.Name_List_Fill = [w] {
        if (w)
            w->QM__PlayFile_Name_List_Fill();
    };
    lw.Queue_Open = [w](const QString &path) {
        QM__PlayFile_Queue_Open(path);
        if (w)
            w->Queue_Grid_Fill();
    };
    lw.FileLists_Show = [w](const QString &folder) {
        if (w)
            w->Folders_Set(folder, folder);
    };
    lw.LIST_UpDn = [w] {
        if (w)
            w->LIST_UpDn();
    };
    lw.Window_Place = [w](const QRect &r) {
        if (w) {
            w->setWindowState(Qt::WindowNoState);
            w->setGeometry(r);
        }
    };
    lw.Window_State = [w]() -> int16_t {
        if (!w)
            return 0;
        if (w->isMinimized())
            return 1;
        return w->isMaximized() ? 2 : 0;
    };
    lw.Window_NormalRect = [w]() {
        return w ? (w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry()) : QRect();
    };
    lw.Window_Hide = [w] {
        if (w)
            w->hide();
    };
    lw.Window_ShowNormal = [w] {
        if (w)
            w->showNormal();
    };
    lw.Tray_Add = [w](const QString &tip) {
        if (w)
            w->Tray_Set(true, tip);
    };
    lw.Tray_Remove = [w] {
        if (w)
            w->Tray_Set(false);
    };
    // TimerFile: the scheduler's 500 ms tick, owned by the window.
    auto *timer = new QTimer(window);
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, [] { TimerFile_Timer(); });
    lw.TimerFile_Enable = [timer = QPointer<QTimer>(timer)](bool on) {
        if (timer)
            on ? timer->start() : timer->stop();
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qm::hosted::web::WebEngine_Startup();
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
    auto *mdi = new QM__MDI;
    mdi->Hooks_Install();
    qmplay::Wire(*mdi);
    qmplay::Modules_Install(*mdi);
    qm::hosted::web::Web_View_Install();
    qm::hosted::flash::Flash_View_Install();
    qmplay::TestHooks_Install(*mdi);
    // The main window stays hidden: it is the engine of the queue player.
    qm::mainwin::startupHooks().Window_Show = [] {};
    qm::mainwin::startupHooks().Window_Minimise = [] {};
    qm::queue::Queue_Install();

    auto *window = new qm::queue::QM__PlayFile;
    if (!qm::queue::life().window.Window_Hide)
        Life_Window_Fill(window);
    qm::queue::PlayFileHooks &ph = qm::queue::playFileHooks();
    ph.IDD_EXIT_Click = [] {
        qm::mainwin::exitState().Sys_ExitAction = 0;
        qm::queue::IDD_EXIT_Click();
    };
    ph.Close_Request = [](int16_t mode) { return qm::queue::Form_QueryUnload(mode); };
    ph.QM_Playing_PlayFile = [] { qm::queue::QM_Playing_PlayFile(); };
    qm::queue::life().hooks.MainWindow_Load = [] {
        return qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started;
    };
    if (qm::queue::Form_Load()) {
        const QString ready = qEnvironmentVariable("QM_QMSHOW_READY");
        if (!ready.isEmpty()) {
            QSaveFile f(ready);
            if (f.open(QIODevice::WriteOnly)) {
                f.write("ready\n");
                f.commit();
            }
        }
        rc = app.exec();
    }
    delete window;
    delete mdi;
    qm::ctx().reset();
    return rc;
}
