/*
 * Turns a path named by a peer into plain names below one root folder, and opens or makes folders
 * and files along those names. Mapping is text work that touches no file; its NetPeerPath carries
 * either root and parts with ok set, or an error text. The opening functions take that result,
 * refuse it when ok is false, and walk down from the root one name at a time with openat, holding
 * just the current folder's descriptor. The descriptor they return belongs to the caller, who
 * closes it.
 */
#include "net/link/netpath.h"

#include "mainwin/startup.h"
#include "platform/ini.h"
#include "services/lang.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::net {

namespace {

// An empty string stays empty: a missing root must not become "/", which would be the whole file
// system.
QString withSlash(QString s)
{
    s.replace(u'\\', u'/');
    if (!s.isEmpty() && !s.endsWith(u'/'))
        s += u'/';
    return s;
}

NetPeerPath refuse(const QString &why)
{
    NetPeerPath p;
    p.error = why;
    return p;
}

// The path below a folder (both with "/"), compared as text; nothing when it is not below.
bool below(const QString &path, const QString &folder, QString &rest)
{
    // The slash ending the folder keeps "/srv/qm2/a" from passing as below "/srv/qm/". A folder of
    // "/" alone is too short, so absolute peer paths are refused under such a root.
    if (folder.size() < 2 || !path.startsWith(folder))
        return false;
    rest = path.mid(folder.size());
    return true;
}

} // namespace

QString Net_RootFolder()
{
    return Net_RootFolderOf(mainwin::startup().Sys_PathCopy);
}

QString Net_RootFolderOf(const QString &pathCopy)
{
    const QString r = ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("NetRoot"), QString()).trimmed();
    return withSlash(r.isEmpty() ? pathCopy : r);
}

namespace {

// Brings each accepted form down to rest, the part below the root, then checks rest name by name.
// With root "/srv/qm", "C:\a\b.txt" gives rest "/a/b.txt", parts a and b.txt, and local()
// "/srv/qm/a/b.txt". With folder set, an empty path is allowed and means the root itself.
NetPeerPath mapPeer(const QString &peer, const QString &rootIn, bool folder)
{
    const QString root = withSlash(rootIn);
    if (root.isEmpty() || !root.startsWith(u'/'))
        return refuse(QM_ProPlay_Lang_Text(30961));
    if (peer.isEmpty() && !folder)
        return refuse(QM_ProPlay_Lang_Text(30962));
    if (peer.contains(QChar(0)))
        return refuse(QM_ProPlay_Lang_Text(30963));
    if (peer.toUtf8().size() > Net_PathMaxBytes)
        return refuse(QM_ProPlay_Lang_Text(30964));
    QString s = peer;
    s.replace(u'\\', u'/');
    QString rest;
    if (s.size() >= 2 && s.at(1) == u':' && s.at(0).isLetter()) {
        rest = s.mid(2);                       // drive path: its folders below the root
    } else if (s.startsWith(QLatin1String("//"))) {
        // For "//host/share/a" the search from 2 finds the slash at 6, so rest is "share/a"; the
        // host name is dropped.
        const int host = s.indexOf(u'/', 2);   // UNC: the share and below
        if (host < 0)
            return refuse(QM_ProPlay_Lang_Text(30962));
        rest = s.mid(host + 1);
    } else if (s.startsWith(u'/')) {
        // A folder may come without its last slash, so "/srv/qm" still matches the root "/srv/qm/"
        // and leaves rest empty. This compares text only; "/srv/qm/../x" passes here and is
        // refused by the ".." test below.
        if (!below(folder ? withSlash(s) : s, root, rest))
            return refuse(QM_ProPlay_Lang_Text(30965).arg(peer));
    } else {
        rest = s;
    }
    NetPeerPath p;
    p.root = root;
    // Empty parts and "." vanish, so "a//b/./c" gives a, b, c. ".." is refused rather than
    // resolved, since it could climb above the root.
    for (const QString &part : rest.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return refuse(QM_ProPlay_Lang_Text(30966).arg(peer));
        if (part.toUtf8().size() > Net_PathNameMaxBytes)
            return refuse(QM_ProPlay_Lang_Text(30964));
        p.parts << part;
    }
    if (!folder) {
        if (p.parts.isEmpty())
            return refuse(QM_ProPlay_Lang_Text(30962));
        // Room for the endings of the temporary file and its side file.
        if (p.parts.last().toUtf8().size() > Net_PathNameMaxBytes - 4)
            return refuse(QM_ProPlay_Lang_Text(30964));
    }
    // Measured again because the root adds to the length; the first test saw the peer's text
    // alone.
    if (p.local().toUtf8().size() > Net_PathMaxBytes)
        return refuse(QM_ProPlay_Lang_Text(30964));
    p.ok = true;
    return p;
}

} // namespace

NetPeerPath Net_MapPeerPath(const QString &peer, const QString &root)
{
    return mapPeer(peer, root, false);
}

NetPeerPath Net_MapPeerFolder(const QString &peer, const QString &root)
{
    return mapPeer(peer, root, true);
}

QString Net_FolderLocal(const NetPeerPath &folder)
{
    return withSlash(folder.local());
}

// Walks all parts but the last: for a, b, file it opens a, then b, and returns b's descriptor. The
// root is opened without O_NOFOLLOW; the rule against links starts with the first name below it.
int Net_OpenParent(const NetPeerPath &p, QString *err)
{
    auto fail = [err](const QString &what) {
        // Building the text can change errno, so it is saved first and put back for the caller.
        const int saved = errno;
        if (err)
            *err = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(saved));
        errno = saved;
        return -1;
    };
    if (!p.ok) {
        if (err)
            *err = p.error;
        errno = EINVAL;
        return -1;
    }
    int fd = ::open(QFile::encodeName(p.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(p.root);
    for (int i = 0; i + 1 < p.parts.size(); ++i) {
        const int next = ::openat(fd, QFile::encodeName(p.parts[i]).constData(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may overwrite the errno of openat, which the error text below still needs.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        if (next < 0)
            return fail(p.root + p.parts.mid(0, i + 1).join(u'/'));
        fd = next;
    }
    return fd;
}

int Net_MakeFolders(const NetPeerPath &p, bool isFile, QString *err)
{
    if (!p.ok) {
        if (err)
            *err = p.error;
        errno = EINVAL;
        return -1;
    }
    // The result of mkpath is not looked at; if the root could not be made, the open below fails
    // and reports it.
    if (!QFileInfo::exists(p.root))
        QDir().mkpath(p.root);
    const auto fail = [err](const QString &what) {
        const int saved = errno;
        if (err)
            *err = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(saved));
        errno = saved;
        return -1;
    };
    int fd = ::open(QFile::encodeName(p.root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(p.root);
    const int folders = int(p.parts.size()) - (isFile ? 1 : 0);
    for (int i = 0; i < folders; ++i) {
        const QByteArray name = QFile::encodeName(p.parts[i]);
        int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Just a missing folder is made; any other error, such as a link in its place, ends the
        // walk. When mkdirat itself fails, next stays negative and its errno is the one reported.
        if (next < 0 && errno == ENOENT) {
            // Made here, then opened again without following a link: another
            // writer may have put anything there meanwhile.
            if (::mkdirat(fd, name.constData(), 0755) == 0 || errno == EEXIST)
                next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        const int saved = errno;
        ::close(fd);
        errno = saved;
        if (next < 0)
            return fail(p.root + p.parts.mid(0, i + 1).join(u'/'));
        fd = next;
    }
    return fd;
}

// Needs a path with at least one part, as Net_MapPeerPath gives; a mapped folder may have none.
// When the parent cannot be opened, err is already filled by Net_OpenParent.
int Net_OpenBeneath(const NetPeerPath &p, int flags, mode_t mode, QString *err)
{
    const int dir = Net_OpenParent(p, err);
    if (dir < 0)
        return -1;
    // Never waits: a pipe in the file's place is opened without blocking
    // (and a writer finds no reader).
    const int fd = ::openat(dir, QFile::encodeName(p.parts.last()).constData(),
                            flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    const int saved = errno;
    ::close(dir);
    if (fd < 0 && err)
        *err = p.local() + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(saved));
    return fd;
}

} // namespace qm::net
