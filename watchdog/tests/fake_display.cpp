// A display program for the watchdog's tests. A copy of it named after a
// display program (qmplay, qmshow, qmnet, qmnetnet, qmtext) writes the
// restart block of that program's work mode (1, 3, 4, 5, 9) as the display
// programs do and beats from its event loop.
//
// - At its start it appends "<name> <pid> <start time>" to started.txt in
//   its own folder (the tests count and clean up every process by it).
//   A witness (below) does not.
// - SIGTERM: as the display programs, from its event loop: clears its
//   block's flag and ends.
// - SIGUSR1, or the argument --hang-after MS: its event loop hangs from then
//   on (no beat; SIGTERM does nothing; only SIGKILL ends it).
// - --witness FILE: a process of another program: writes no block, and
//   appends a letter to FILE for every SIGTERM (T), SIGCONT (C), SIGUSR1 (U)
//   and SIGHUP (H) it gets, and goes on.
// - It ends by itself after QM_FAKE_LIFETIME_S seconds (default 180), hung
//   or not, so that nothing outlives a test that was stopped.
#include "platform/process.h"
#include "services/restart.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The signal handlers reach nothing but these plain values.
int pipeWrite = -1; // self-pipe to the event loop
int witnessFd = -1; // --witness FILE

void toLoop(int sig)
{
    const char c = sig == SIGTERM ? 'T' : 'U';
    const ssize_t r = ::write(pipeWrite, &c, 1);
    (void)r;
}

void toWitness(int sig)
{
    const char c = sig == SIGTERM ? 'T' : sig == SIGCONT ? 'C' : sig == SIGUSR1 ? 'U' : 'H';
    const ssize_t r = ::write(witnessFd, &c, 1);
    (void)r;
}

void handle(int sig, void (*handler)(int))
{
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

[[noreturn]] void hang()
{
    for (;;)
        ::pause();
}

int workModeOf(const QString &name)
{
    if (name == u"qmplay")
        return 1;
    if (name == u"qmshow")
        return 3;
    if (name == u"qmnet")
        return 4;
    if (name == u"qmnetnet")
        return 5;
    if (name == u"qmtext")
        return 9;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const int lifetime = qEnvironmentVariableIntValue("QM_FAKE_LIFETIME_S", &ok);
    ::alarm(ok && lifetime > 0 ? unsigned(lifetime) : 180u);

    const QStringList args = app.arguments();
    const qsizetype w = args.indexOf(QStringLiteral("--witness"));
    if (w >= 0 && w + 1 < args.size()) {
        witnessFd = ::open(QFile::encodeName(args.at(w + 1)).constData(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        for (int sig : {SIGTERM, SIGCONT, SIGUSR1, SIGHUP})
            handle(sig, toWitness);
        return app.exec();
    }

    const QString name = QM_ProPlay_Program_Name();
    const qint64 pid = qint64(getpid());
    QFile started(QCoreApplication::applicationDirPath() + QStringLiteral("/started.txt"));
    if (started.open(QIODevice::WriteOnly | QIODevice::Append))
        started.write(
            QStringLiteral("%1 %2 %3\n").arg(name).arg(pid).arg(qm::process::startTimeOf(pid)).toUtf8());
    started.close();

    const int mode = workModeOf(name);
    if (mode == 0)
        return 2;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return 2;
    pipeWrite = fds[1];
    QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [fd = fds[0], mode] {
        char buf[16];
        ssize_t n = 0;
        bool term = false;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == 'U')
                    hang();
                term = term || buf[i] == 'T';
            }
        }
        if (term) {
            QM_ProPlay_ShareRun_Do(1, mode);
            QCoreApplication::exit(0);
        }
    });
    handle(SIGTERM, toLoop);
    handle(SIGUSR1, toLoop);

    const qsizetype h = args.indexOf(QStringLiteral("--hang-after"));
    if (h >= 0 && h + 1 < args.size())
        QTimer::singleShot(args.at(h + 1).toInt(), &app, [] { hang(); });

    if (!QM_ProPlay_ShareRun_Do(0, mode))
        return 1;
    return app.exec();
}
