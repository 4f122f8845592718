#include "programs/qmplay/signals.h"

#include "mainwin/shutdown.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qmplay {

namespace {

// The write end of the self-pipe. A signal handler can reach nothing but
// plain data, so this one value lives outside the module states.
int signalWriteFd = -1;

void onSignal(int)
{
    const char c = 1;
    if (signalWriteFd >= 0) {
        const ssize_t r = ::write(signalWriteFd, &c, 1);
        (void)r; // a full pipe already holds a pending request
    }
}

} // namespace

void Signals_Install()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalWriteFd = fds[1];
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [fd = fds[0]] {
        char buf[16];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        qm::mainwin::IDD_EXIT_Quiet();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);

    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
#ifndef QT_NO_SESSIONMANAGER
    // The desktop session ends: nobody is there to answer questions.
    QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                     [](QSessionManager &) { qm::mainwin::IDD_EXIT_Quiet(); });
#endif
    // Any other way out of the event loop still leaves the configuration,
    // the run-log line and a cleared restart block (nothing when the exit
    // command ended the program).
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { qm::mainwin::IDD_EXIT_Quiet(); });
}

} // namespace qmplay
