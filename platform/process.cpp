#include "platform/process.h"

#include "platform/context.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>

namespace qm::process {

namespace {

// Module state: the processes this run started.
struct ProcessState {
    // pid -> its start time in clock ticks since boot (/proc/<pid>/stat field 22),
    // so that a pid the system has reused for another process is not ended;
    // 0 when the process had already gone when it was noted.
    QHash<qint64, quint64> started;
};

ProcessState &state()
{
    return ctx().get<ProcessState>();
}

} // namespace

uint64_t startTimeOf(int64_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) // not from outside: the system's process table
        return 0;
    const QByteArray stat = f.read(4096);
    // "pid (comm) state ppid ...": comm may hold blanks and ")"; fields after the last ")".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is field 3 (state); field 22 (starttime) is fields[19].
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X")
        return 0;
    bool ok = false;
    const quint64 t = fields.at(19).toULongLong(&ok);
    return ok ? t : 0;
}

int64_t start(const QString &program, const QStringList &arguments)
{
    QString exe = path::toNative(program);
    if (exe.isEmpty())
        return 0;
    // "x.exe" that exists here as "x" (programs drop ".exe").
    if (!QFileInfo::exists(exe)) {
        const QString bare = path::dropWindowsSuffix(exe);
        if (bare != exe && QFileInfo::exists(bare))
            exe = bare;
    }
    // A bare name is looked up on PATH; the working folder is the program's own.
    QString located = exe;
    if (path::lastSeparator(exe) < 0) {
        located = QStandardPaths::findExecutable(exe);
        if (located.isEmpty())
            return 0;
    }
    const QFileInfo info(located);
    if (!info.exists() || info.isDir())
        return 0;

    qint64 pid = 0;
    if (!QProcess::startDetached(located, arguments, info.absolutePath(), &pid) || pid <= 0)
        return 0;
    state().started.insert(pid, startTimeOf(pid));
    return pid;
}

bool terminateStarted(int64_t pid)
{
    ProcessState &s = state();
    const auto it = s.started.constFind(pid);
    if (pid <= 0 || it == s.started.constEnd())
        return false; // not started by this run
    const quint64 noted = it.value();
    const quint64 now = startTimeOf(pid);
    s.started.erase(it);
    if (noted == 0 || now != noted)
        return false; // ended already (and perhaps its id reused)
    return ::kill(pid_t(pid), SIGTERM) == 0;
}

} // namespace qm::process
