#include "mainwin/endsignals.h"

#include "mainwin/shutdown.h"
#include "platform/context.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// The process ends while its application object still exists: not through
// the end of main (which releases the module states and then the
// application), but by a library that ends the program from inside the event
// loop, as Qt does when its X11 connection breaks (exit(1)). The static
// destruction that would follow runs after part of Qt's own statics have gone,
// and the module states' windows, players and threads torn down then crash
// the program on its way out (a core, no status for a watchdog). It ends at
// once with its status instead: the system closes what it holds, and the
// restart block stays set, so the watchdog brings the program back.
void onProcessExit(int status, void *)
{
    if (!QCoreApplication::instance())
        return; // the end of main: everything was released in order
    std::fflush(nullptr);
    ::_exit(status);
}

// Qt's message routine from before StartFailure_Install (plain data, as the
// write end of the self-pipe above).
QtMessageHandler qtMessages = nullptr;

void onStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qtMessages)
        qtMessages(type, context, message);
    if (type == QtFatalMsg) {
        std::fflush(nullptr);
        ::_exit(1);
    }
}

} // namespace

void StartFailure_Install()
{
    if (!qtMessages)
        qtMessages = qInstallMessageHandler(&onStartMessage);
}

void EndSignals_Install(std::function<void()> onEnd)
{
    QCoreApplication *core = QCoreApplication::instance();
    if (qtMessages) {
        qInstallMessageHandler(qtMessages);
        qtMessages = nullptr;
    }
    if (!core || signalWriteFd >= 0)
        return;
    // Registered after the module context exists, so that it runs before
    // the context's destruction.
    qm::ctx();
    ::on_exit(&onProcessExit, nullptr);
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
