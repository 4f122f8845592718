#include "mainwin/endsignals.h"

#include "mainwin/shutdown.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qm::mainwin {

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

void EndSignals_Install(std::function<void()> onEnd)
{
    QCoreApplication *core = QCoreApplication::instance();
    if (!core || signalWriteFd >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    signalWriteFd = fds[1];
    auto *notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, core);
    QObject::connect(notifier, &QSocketNotifier::activated, core, [fd = fds[0], onEnd] {
        char buf[16];
        while (::read(fd, buf, sizeof buf) > 0) {
        }
        // Nobody asked for this end: what it would show goes into the run log.
        UnattendedExit nobodyAsked;
        if (onEnd)
            onEnd();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);

#ifndef QT_NO_SESSIONMANAGER
    // The desktop session ends: nobody is there to answer questions.
    if (auto *app = qobject_cast<QGuiApplication *>(core))
        QObject::connect(app, &QGuiApplication::commitDataRequest, app, [onEnd](QSessionManager &) {
            UnattendedExit nobodyAsked;
            if (onEnd)
                onEnd();
        });
#endif
    QObject::connect(core, &QCoreApplication::aboutToQuit, core, [] { IDD_EXIT_Quiet(); });
}

} // namespace qm::mainwin
