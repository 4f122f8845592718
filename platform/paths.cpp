/*
 * Works on paths as text, with the disk consulted only to find files. Separators are converted
 * first, so that later steps can join folder and name with "/". resolve builds on the small
 * helpers to try candidates in order, while setAppPath and appPath share one override kept in the
 * context.
 */
#include "platform/paths.h"

#include "platform/context.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace qm::path {

namespace {

// Module state of the paths.
struct PathState {
    QString
        appPathOverride; // folder set by setAppPath (native, trailing "/"); empty: the executable's folder
};

bool isSep(QChar c)
{
    return c == u'\\' || c == u'/';
}

QString withTrailingSlash(QString folder)
{
    // An empty folder stays empty; a slash here would turn it into the root.
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

bool existsAsFile(const QString &p)
{
    if (p.isEmpty())
        return false;
    QFileInfo fi(p);
    return fi.exists() && !fi.isDir();
}

} // namespace

QString appPath()
{
    const PathState &s = ctx().get<PathState>();
    if (!s.appPathOverride.isEmpty())
        return s.appPathOverride;
    QString dir;
    // Qt knows the program's folder only once an application object exists; before that the /proc
    // link is followed and its last part, the file name, cut off.
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    if (dir.isEmpty())
        dir = QStringLiteral(".");
    return withTrailingSlash(dir);
}

void setAppPath(const QString &folder)
{
    // Converted before the slash is added: withTrailingSlash looks for "/" alone, so "C:\app\"
    // would otherwise end in "\/". An empty folder removes the override.
    ctx().get<PathState>().appPathOverride = withTrailingSlash(toNative(folder));
}

qsizetype lastSeparator(const QString &p)
{
    for (qsizetype i = p.size() - 1; i >= 0; --i) {
        if (isSep(p.at(i)))
            return i;
    }
    return -1;
}

QString fileName(const QString &p)
{
    const qsizetype i = lastSeparator(p);
    return i < 0 ? p : p.mid(i + 1);
}

QString toNative(const QString &stored)
{
    QString out = stored;
    out.replace(u'\\', u'/');
    return out;
}

bool isAbsolute(const QString &p)
{
    if (p.isEmpty())
        return false;
    if (isSep(p.at(0)))
        return true; // "/x", "\x", "\\server\x"
    // Drive letter: "C:" followed by a separator, or the bare drive "C:".
    if (p.size() >= 2 && p.at(0).isLetter() && p.at(0).unicode() < 0x80 && p.at(1) == u':')
        return p.size() == 2 || isSep(p.at(2));
    // "C:x" ends here too: it is relative to the drive's current folder.
    return false;
}

QString resolve(const QString &stored, const QStringList &searchFolders)
{
    const QString native = toNative(stored);
    if (native.isEmpty())
        return native;
    const bool hasDrive = native.size() >= 2 && native.at(1) == u':' && native.at(0).isLetter();
    const bool bare = lastSeparator(native) < 0 && !hasDrive;

    // A path with folders that exists here as it stands.
    if (!bare && !hasDrive && isAbsolute(native) && existsAsFile(native))
        return native;

    // For "C:\docs\a.txt" only "a.txt" is looked for in the search folders.
    const QString name = fileName(native);
    for (const QString &f : searchFolders) {
        if (f.isEmpty())
            continue;
        const QString folder = withTrailingSlash(toNative(f));
        // A relative path with folders: first below the search folder as it stands.
        if (!bare && !hasDrive && !isAbsolute(native) && existsAsFile(folder + native))
            return folder + native;
        // Both forms are tried in one folder before the next: "img/a.png" with folders x and y
        // tries x/img/a.png, x/a.png, y/img/a.png, y/a.png.
        if (!name.isEmpty() && existsAsFile(folder + name))
            return folder + name;
    }
    // Nothing was found, so a returned path is no proof that the file exists.
    return native;
}

QString dropWindowsSuffix(const QString &name)
{
    // Only one suffix goes: "a.exe.dll" becomes "a.exe".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

} // namespace qm::path
