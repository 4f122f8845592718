#include "queue/life.h"

#include "platform/context.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace qm::queue {

LifeState &life()
{
    return ctx().get<LifeState>();
}

QString Instance_LockPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QDir::tempPath() + QStringLiteral("/qmshow-%1.lock").arg(::getuid());
    return runtime + QStringLiteral("/qmshow.lock");
}

bool Form_Initialize(const QString &lockPath)
{
    const QString path = lockPath.isEmpty() ? Instance_LockPath() : lockPath;
    auto lock = std::make_shared<QLockFile>(path);
    if (!lock->tryLock(0))
        return false;
    life().Instance_Lock = std::move(lock);
    return true;
}

QString FileCfg_Path() { return {}; }
void Form_Load() {}
bool Form_QueryUnload(int16_t unloadMode) { return unloadMode == 0; }
LifeExit IDD_EXIT_Click() { return LifeExit::Refused; }
bool FileCfg_Save() { return false; }
void OptString_Window(QString &, int16_t, const QRect &) {}

} // namespace qm::queue
