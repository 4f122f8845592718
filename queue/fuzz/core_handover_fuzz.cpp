// Fuzz target of the hand-over INI: the bytes are qmnet/qm_net.ini of a
// program folder of its own. Reading the mark and the name never crashes,
// and a name is only ever taken as a ".zee" file directly in the program
// folder or its qmnet/ folder, or beneath the network root.
#include "mainwin/startup.h"
#include "platform/context.h"
#include "queue/handover.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace qm;
using namespace qm::queue;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir; // one program folder for the whole run
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir &dir = folder();
    const QString app = QFileInfo(dir.path()).canonicalFilePath() + u'/';
    QDir(app).mkpath(QStringLiteral("qmnet"));
    QDir(app).mkpath(QStringLiteral("copy"));
    QDir(app).mkpath(QStringLiteral("sub"));
    mainwin::startup().Sys_AppPath = app;
    mainwin::startup().Sys_PathCopy = app + QStringLiteral("copy/");
    const QString ini = app + QStringLiteral("qmnet/qm_net.ini");
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    (void)HandOver_ReadMark(ini);
    const QString name = HandOver_ReadName(ini);
    if (name.size() > 499 || name.contains(QChar(0)))
        std::abort();
    const QStringList folders{app, app + QStringLiteral("qmnet/"), app + QStringLiteral("copy/")};
    const QString tree = app + QStringLiteral("copy/");
    const HandOverName r = HandOver_Resolve(name, QStringLiteral("cur.zee"), app, folders, QStringList{tree});
    if (r.ok) {
        if (!r.path.endsWith(QStringLiteral(".zee"), Qt::CaseInsensitive))
            std::abort();
        const QString folderOf = r.path.left(r.path.lastIndexOf(u'/') + 1);
        if (!folders.contains(folderOf) && !r.path.startsWith(tree))
            std::abort();
    }
    return 0;
}
