/*
 * Gives test programs names and folders of their own through environment variables, plus small
 * helpers for files, waiting and child processes. The two isolate functions choose a value only
 * where the variable they look at is empty, so a program started later inherits the choice and
 * makes none. Their results tell the caller whether there is something to remove at the end.
 */
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qm::test {

bool isolateProcess()
{
    if (!qEnvironmentVariableIsEmpty("QM_SHM_PREFIX"))
        return false;
    qputenv("QM_SHM_PREFIX", "qmtest" + QByteArray::number(qint64(getpid())) + "_");
    return true;
}

void removeIsolatedBlocks()
{
    const QString prefix = qEnvironmentVariable("QM_SHM_PREFIX");
    if (!prefix.startsWith(QLatin1String("qmtest")))
        return;
    // This process's names and those its fixtures derive from its id
    // (programs that a test killed leave theirs behind).
    const QString pid = QString::number(qint64(getpid()));
    // The prefix made here ends in an underscore, so the pattern for process 12 (qmtest12_*) does
    // not match the blocks of process 123.
    QStringList patterns{prefix + QLatin1Char('*')};
    for (const char *tag : {"qme2e", "qmwin", "qmpw"})
        patterns << QLatin1String(tag) + pid + QStringLiteral("_*");
    QDir shm(QStringLiteral("/dev/shm"));
    for (const QString &f : shm.entryList(patterns, QDir::Files))
        shm.remove(f);
}

QString isolateTemporaryFolder()
{
    if (!qEnvironmentVariableIsEmpty("QM_TEST_TMPROOT"))
        return QString(); // a child of a test program: its parent's folder
    QByteArray root = qgetenv("TMPDIR");
    if (root.isEmpty())
        root = "/tmp";
    QByteArray pattern = root + "/qmtest-" + QByteArray::number(qint64(getpid())) + "-XXXXXX";
    // mkdtemp replaces the X's in this buffer, so pattern holds the real folder name from here on.
    if (!::mkdtemp(pattern.data()))
        return QString();
    // The parent folder is passed on, not the new one: reservePort keeps its lock files there,
    // where every test program must find the same ones.
    qputenv("QM_TEST_TMPROOT", root);
    qputenv("TMPDIR", pattern);
    return QString::fromLocal8Bit(pattern);
}

void removeTemporaryFolder(const QString &folder)
{
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray hex(const char *pairs)
{
    QByteArray compact = QByteArray(pairs).replace(' ', "");
    return QByteArray::fromHex(compact);
}

bool waitFor(const std::function<bool()> &ok, int ms, int pauseMs)
{
    QElapsedTimer t;
    t.start();
    while (!ok()) {
        // One more look after the deadline, since the condition may have come true during the last
        // sleep.
        if (t.elapsed() > ms)
            return ok();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    return true;
}

void endWithTest(QProcess &p)
{
    const pid_t parent = getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that ends after prctl; if it ended between the
        // fork and that call, the parent id has already changed and the child ends itself.
        if (getppid() != parent)
            ::raise(SIGTERM);
    });
}

} // namespace qm::test
