// QMPLAY_Run, the restart watchdog: no window and no message; one instance
// per user (a second one ends at once). Every pass period (60 s, or
// QM_WATCHDOG_PASS_MS from the environment) one pass over the restart
// blocks (watchdog/runauto.h), the first one period after the start; the
// pass that finds no active block for the second time in a row ends it.
// QM_WATCHDOG_TRACE names a file that gets a line per action and pass (tests).

#include "services/cpsetting.h"
#include "services/msgbox.h"
#include "watchdog/runauto.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QTimer>

#include <unistd.h>

namespace {

// The watchdog's message routine is the one of every failure report: shows nothing.
void installMessageSink()
{
    qm::MsgBoxState &m = qm::msgBox();
    m.show = [](const QString &text, const QString &title, int32_t style) {
        QM_RunAuto_MsgBox(text, style, title);
    };
    m.close = [](const QString &) {};
    m.armTimer = [](int32_t) {};
}

// The lock of the one instance: in the user's runtime folder (the temporary
// folder where there is none), named with the test prefix and the user id.
QString lockPath()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + qEnvironmentVariable("QM_SHM_PREFIX") + QStringLiteral("QMPLAY_Run.") +
           QString::number(qulonglong(geteuid())) + QStringLiteral(".lock");
}

int passPeriod()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QM_WATCHDOG_PASS_MS", &ok);
    return ok && ms > 0 ? ms : qm::watchdog::kPassMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installMessageSink();

    QLockFile lock(lockPath());
    lock.setStaleLockTime(0); // held for the whole run; stale only when its holder has gone
    if (!lock.tryLock(0))
        return 0;

    QM_ProPlay_Load_CodePage(); // the log's code page, as the display programs of the folder
    QM_RunAuto_Load();
    QTimer timer;
    timer.setInterval(passPeriod());
    // Passes never overlap: the timer waits while a pass runs.
    QObject::connect(&timer, &QTimer::timeout, &app, [&timer] {
        timer.stop();
        QM_RunAuto_Watch();
        if (QM_RunAuto_Ended()) {
            QCoreApplication::exit(0);
            return;
        }
        timer.start();
    });
    timer.start();
    return app.exec();
}
