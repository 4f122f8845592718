#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
    QDir shm(QStringLiteral("/dev/shm"));
    for (const QString &f : shm.entryList({prefix + QLatin1Char('*')}, QDir::Files))
        shm.remove(f);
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
        if (t.elapsed() > ms)
            return ok();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    return true;
}

} // namespace qm::test
