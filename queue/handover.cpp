/*
 * Reads and writes the hand-over mark and queue name in an INI file, and decides whether a
 * handed-over name may be opened. The raw name from HandOver_ReadName is meant to pass through
 * HandOver_Resolve, which compares real paths against a folder list such as the one
 * HandOver_Folders builds. Nothing is cached, so each call sees the current files and settings.
 */
#include "queue/handover.h"

#include "mainwin/startup.h"
#include "platform/ini.h"
#include "services/lang.h"

#include <QDir>
#include <QFileInfo>

namespace qm::queue {

namespace {

const QString kSection = QStringLiteral("Net PlayFile");
const QString kMark = QStringLiteral("PlayFile Mark");
const QString kName = QStringLiteral("PlayFile Name");

// An empty string stays empty, so an unset folder never turns into "/", the file system root.
QString withSlash(QString s)
{
    if (!s.isEmpty() && !s.endsWith(u'/'))
        s += u'/';
    return s;
}

// The folder's real path (links resolved), with a trailing "/"; empty when
// it does not exist.
QString realFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QString() : withSlash(c);
}

} // namespace

int16_t HandOver_ReadMark(const QString &iniPath)
{
    return int16_t(ini::getInt(iniPath, kSection, kMark, 0));
}

bool HandOver_WriteMark(const QString &iniPath, int16_t value)
{
    return ini::writeString(iniPath, kSection, kMark, QString::number(value));
}

QString HandOver_ReadName(const QString &iniPath)
{
    QString s = ini::getString(iniPath, kSection, kName, QString(), 500);
    const qsizetype nul = s.indexOf(QChar(0));
    if (nul >= 0)
        s.truncate(nul);
    return s;
}

QString HandOver_NetRoot()
{
    const QString r =
        ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("NetRoot"), QString())
            .trimmed();
    return withSlash(r.isEmpty() ? mainwin::startup().Sys_PathCopy : r);
}

QStringList HandOver_Folders()
{
    const QString app = mainwin::startup().Sys_AppPath;
    return {app, withSlash(app) + QStringLiteral("qmnet/"), HandOver_NetRoot()};
}

HandOverName HandOver_Resolve(const QString &nameIn, const QString &fallback, const QString &appPath,
                              const QStringList &folders)
{
    HandOverName r;
    QString name = nameIn.isEmpty() ? fallback : nameIn;
    // Must precede the folder test below, or "sub\a.zee" would count as a bare name.
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.contains(QChar(0))) {
        r.reason = QM_ProPlay_Lang_Text(31001);
        return r;
    }
    if (!name.contains(u'/'))
        name.prepend(withSlash(appPath));
    if (!name.startsWith(u'/') || !name.endsWith(QStringLiteral(".zee"), Qt::CaseInsensitive)) {
        r.reason = QM_ProPlay_Lang_Text(31001) + name;
        return r;
    }
    // The file's real place: the file itself when it exists (links
    // resolved), else its folder's real path and its name.
    const QFileInfo fi(QDir::cleanPath(name));
    QString real;
    if (fi.exists()) {
        if (!fi.isFile()) {
            r.reason = QM_ProPlay_Lang_Text(31001) + name;
            return r;
        }
        real = fi.canonicalFilePath();
    } else {
        // A missing file can still be accepted if its folder exists, so ok does not promise that
        // the file is there.
        const QString dir = realFolder(fi.absolutePath());
        if (!dir.isEmpty())
            real = dir + fi.fileName();
    }
    // The ending is tested again because a link named "a.zee" may lead to a file of another type.
    if (!real.isEmpty() && real.endsWith(QStringLiteral(".zee"), Qt::CaseInsensitive)) {
        // A folder that does not fit is skipped, not refused: with "/opt/qm/" and "/opt/qm/qmnet/"
        // listed, "/opt/qm/qmnet/a.zee" fails the first and matches the second. The trailing slash
        // from realFolder keeps "/opt/qm2/a.zee" from matching "/opt/qm/".
        for (const QString &f : folders) {
            const QString root = realFolder(f);
            if (root.isEmpty() || !real.startsWith(root))
                continue;
            // Directly in the folder (the hand-over names no subfolders).
            if (real.mid(root.size()).contains(u'/'))
                continue;
            r.ok = true;
            r.path = real;
            return r;
        }
    }
    r.reason = QM_ProPlay_Lang_Text(31001) + name;
    return r;
}

} // namespace qm::queue
