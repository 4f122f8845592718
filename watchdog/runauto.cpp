// The watchdog's pass: reads the blocks, asks /proc, carries out what the
// decision says (signals, starts, log lines) and waits with the event loop
// running.
#include "watchdog/runauto.h"

#include "platform/codepage.h"
#include "platform/process.h"
#include "services/msgbox.h"
#include "services/restart.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <csignal>
#include <exception>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm::watchdog {

namespace {

// What /proc says of a process id.
RunProc procOf(int64_t pid)
{
    RunProc p;
    if (pid <= 0)
        return p;
    p.startTime = process::startTimeOf(pid);
    if (p.startTime == 0)
        return p;
    char buf[PATH_MAX + 1];
    const QByteArray link = "/proc/" + QByteArray::number(qint64(pid)) + "/exe";
    const ssize_t n = ::readlink(link.constData(), buf, PATH_MAX);
    if (n > 0) {
        p.exeKnown = true;
        p.exe = QFile::decodeName(QByteArray(buf, qsizetype(n)));
    }
    return p;
}

// Sends sig to the process only while it is still the one identified: the
// process is pinned by a pidfd first, then its start time and program file
// are checked again, so that an id reused meanwhile is never signalled.
bool signalIdentified(int64_t pid, uint64_t startTime, const QString &exe, int sig)
{
    if (pid <= 0 || startTime == 0)
        return false;
    int fd = -1;
#ifdef SYS_pidfd_open
    fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0 && errno != ENOSYS)
        return false; // gone
#endif
    const RunProc now = procOf(pid);
    bool ok = now.startTime == startTime && now.exeKnown && now.exe == exe;
    if (ok) {
#ifdef SYS_pidfd_send_signal
        if (fd >= 0)
            ok = ::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0) == 0;
        else
#endif
            ok = ::kill(pid_t(pid), sig) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Waits ms with the event loop running.
void waitEvents(int64_t ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void trace(const QString &line)
{
    const RunAutoState &st = runAuto();
    if (st.Run_Trace.isEmpty())
        return;
    QFile f(st.Run_Trace);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QStringLiteral("pass %1 %2\n").arg(st.Run_Passes).arg(line).toUtf8());
}

// Carries out one step on block n.
void apply(int n, RunStep &st)
{
    RunAutoState &s = runAuto();
    const QString name = QString::fromLatin1(st.name);
    switch (st.what) {
    case RunDo::Term:
        // A stopped process gets the TERM once it runs again.
        signalIdentified(st.pid, st.startTime, st.exe, SIGTERM);
        signalIdentified(st.pid, st.startTime, st.exe, SIGCONT);
        trace(QStringLiteral("block %1 term %2").arg(n).arg(st.pid));
        break;
    case RunDo::Kill:
        signalIdentified(st.pid, st.startTime, st.exe, SIGKILL);
        trace(QStringLiteral("block %1 kill %2").arg(n).arg(st.pid));
        break;
    case RunDo::Start: {
        int64_t pid = 0;
        restart().Program_Process = 0;
        if (QM_ProPlay_Program_Run(s.Run_Path + name))
            pid = restart().Program_Process;
        RunAuto_Started(st.seen, pid, pid > 0 ? process::startTimeOf(pid) : 0);
        QM_RunAuto_Log_Add(RunAuto_LogLine(QDateTime::currentDateTime(), QStringLiteral("RESET"), name));
        trace(QStringLiteral("block %1 start %2 %3").arg(n).arg(name).arg(pid));
        break;
    }
    case RunDo::GiveUp:
        QM_RunAuto_Log_Add(RunAuto_LogLine(QDateTime::currentDateTime(), QStringLiteral("STOP"), name));
        trace(QStringLiteral("block %1 stop %2").arg(n).arg(name));
        break;
    case RunDo::Alive:
        trace(QStringLiteral("block %1 alive %2").arg(n).arg(st.pid));
        break;
    case RunDo::Starting:
        trace(QStringLiteral("block %1 starting %2").arg(n).arg(st.seen.startedPid));
        break;
    case RunDo::Skip:
    case RunDo::Wait:
        break;
    }
}

// One look at block n: decisions until one ends the look (the waits of a
// stale beat and of a process being ended poll, with the event loop
// running). True when the block is active.
bool look(int n)
{
    RunAutoState &s = runAuto();
    RunSeen seen = s.Seen[size_t(n)];
    const int64_t deadline = int64_t(RestartBeatNow()) + kLookMs;
    bool first = true;
    RunStep st;
    for (;;) {
        QByteArray bytes;
        const bool have = QM_ProPlay_ShareRun_Do(5, n);
        if (have)
            bytes = restart().Run_Block;
        const QByteArray *block = have ? &bytes : nullptr;
        const std::array<int64_t, 3> ids = RunAuto_Pids(block, seen);
        const RunFacts facts{procOf(ids[0]), procOf(ids[1]), procOf(ids[2])};
        const int64_t now = int64_t(RestartBeatNow());
        st = RunAuto_Decide(block, facts, seen, now, s.Run_Path, first);
        first = false;
        apply(n, st);
        seen = st.seen;
        s.Seen[size_t(n)] = seen;
        const bool again = st.what == RunDo::Wait || st.what == RunDo::Term || st.what == RunDo::Kill;
        if (!again || int64_t(RestartBeatNow()) >= deadline)
            break;
        waitEvents(kPollMs);
    }
    return st.active;
}

} // namespace

} // namespace qm::watchdog

using namespace qm::watchdog;

void QM_RunAuto_Load()
{
    RunAutoState &s = runAuto();
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    s.Run_Path = dir;
    s.Run_Miss = 0;
    s.Run_Trace = qEnvironmentVariable("QM_WATCHDOG_TRACE");
}

bool QM_RunAuto_Watch()
{
    RunAutoState &s = runAuto();
    ++s.Run_Passes;
    bool found = false;
    try {
        for (int n = kRunBlockFirst; n <= kRunBlockLast; ++n) {
            if (look(n)) {
                found = true;
                s.Run_Miss = 0;
            }
        }
    } catch (const std::exception &e) {
        // The pass ends here; Run_Miss keeps what it had reached.
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
        trace(QStringLiteral("failed"));
        return found;
    }
    if (!found)
        ++s.Run_Miss;
    trace(QStringLiteral("found %1 miss %2").arg(found ? 1 : 0).arg(s.Run_Miss));
    return found;
}

bool QM_RunAuto_Ended()
{
    return runAuto().Run_Miss > 1;
}

void QM_RunAuto_Log_Add(const QString &text)
{
    const QString folder = runAuto().Run_Path + QStringLiteral("qmdata");
    if (!QFileInfo(folder).isDir())
        return;
    QFile f(folder + QStringLiteral("/QMPLAY_Run.log"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(qm::cp::toAnsi(text));
}

void QM_RunAuto_MsgBox(const QString &, int32_t, const QString &) {}
