// qmnetnet, the network receiver of a player PC: work mode 5, the main
// window loaded hidden as the engine, the receiver window QM_ZNetNet in the
// notification area (or shown when there is none). One instance per user
// session: a second start ends at once.
//
// Test switches: QM_NETNET_READY, a file into which the program writes
// "ready" once the receiver has started (its sockets open); QM_NETNET_REPORT,
// a file the program rewrites every 300 ms with the open dialog's title and
// its controls' places (net/link/dialogplaces.h), empty while none is open.

#include "admin/userswin.h"
#include "consoles/install.h"
#include "consoles/playbar.h"
#include "mainwin/endsignals.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "net/link/dialogplaces.h"
#include "net/link/grouplist_ui.h"
#include "net/link/netnet_ui.h"
#include "net/link/receiver.h"
#include "net/link/receiver_install.h"
#include "platform/context.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// SIGTERM, SIGINT, SIGHUP and the session's end: the receiver's exit
// without questions (cause 2), which still asks the queue player to close.
void Signals_Install()
{
    qm::mainwin::EndSignals_Install([] {
        qm::mainwin::exitState().Sys_ExitAction = 2;
        qm::net::Receiver_Exit();
    });
}

// The operators: the users file read at the engine's start, the password
// prompt behind the protected menu items (groups, network configuration);
// the start and the exit ask only where a password of the level is set.
// While the prompt is open the tray icon is ignored.
void Operators_Install(qm::net::QM_ZNetNet &window)
{
    qm::users::Users_Controller_Install(window);
    qm::msgBox().PassUser_Ask = [ask = qm::msgBox().PassUser_Ask](int16_t level, int16_t action) -> int16_t {
        const bool open = qm::net::receiver().PassUser_Open;
        qm::net::receiver().PassUser_Open = true;
        const int16_t answer = ask(level, action);
        qm::net::receiver().PassUser_Open = open;
        return answer;
    };
}

QString lockPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the lock goes to the shared temporary folder,
    // named by the user so that another user's receiver never keeps this one out.
    if (runtime.isEmpty())
        return QDir::tempPath() + QStringLiteral("/qmnetnet-%1.lock").arg(::getuid());
    return runtime + QStringLiteral("/qmnetnet.lock");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qm::mainwin::StartFailure_Install();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // One instance: the lock of a receiver that died is taken over (its
    // process is gone), that of a running one is not.
    QLockFile lock(lockPath());
    if (!lock.tryLock(0)) {
        std::fprintf(stderr, "qmnetnet: another receiver is running (%s)\n", qPrintable(lockPath()));
        return 0;
    }

    qm::sys().Sys_WorkMode = 5;
    Signals_Install();
    qm::screens::workWindow();

    int rc = 0;
    auto *mdi = new QM__MDI;
    mdi->Hooks_Install();
    // The main window stays hidden: it is the engine of the receiver.
    qm::mainwin::startupHooks().Window_Show = [] {};
    qm::mainwin::startupHooks().Window_Minimise = [] {};
    auto *window = new qm::net::QM_ZNetNet;
    qm::net::NetNet_Ui_Install(*window);
    qm::net::Receiver_Install(*mdi);
    // The play bar's exit key is the receiver's exit (an operator's: cause 0).
    qm::consoles::PlayBar_Install(*mdi);
    qm::consoles::playBar().hooks.Receiver_Exit = [] {
        qm::mainwin::exitState().Sys_ExitAction = 0;
        qm::net::Receiver_Exit();
    };
    qm::net::GroupList_Ui_Install(window);
    Operators_Install(*window);
    if (qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started) {
        qm::net::Receiver_Start();
        window->Form_Start();
        QTimer report;
        if (const QString path = qEnvironmentVariable("QM_NETNET_REPORT"); !path.isEmpty()) {
            QObject::connect(&report, &QTimer::timeout, [path] {
                QSaveFile f(path); // not from outside: a test switch's report
                if (f.open(QIODevice::WriteOnly)) {
                    f.write((qm::net::Net_ModalPlaces().join(u'\n') + u'\n').toUtf8());
                    f.commit();
                }
            });
            report.start(300);
        }
        const QString ready = qEnvironmentVariable("QM_NETNET_READY");
        if (!ready.isEmpty()) {
            QSaveFile f(ready); // not from outside: a test switch's report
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
