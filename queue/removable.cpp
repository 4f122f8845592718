/*
 * Turns the kernel's mount table into a list of the mounts that sit on removable media.
 * RemovableMedia ties the steps together: Mounts_Read fetches the raw text, Mounts_Parse makes
 * entries of it, and Mount_IsRemovable tests each entry, first against the folder prefixes from
 * the settings and then against the sysfs tree. Nothing is kept between calls, so a call sees the
 * mounts and settings of that moment. Input that cannot be read or understood shortens the list
 * and raises no error.
 */
#include "queue/removable.h"

#include "platform/files.h"
#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qm::queue {

namespace {

constexpr qint64 MaxMountInfoBytes = qint64(4) << 20;

// mountinfo writes a blank, a tab, a line feed and a backslash in a field
// as a backslash and three octal digits.
QString unescape(const QByteArray &field)
{
    // The bytes are collected first and decoded as UTF-8 at the end, because one character may be
    // spread over several escapes.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field.at(i + 1), b = field.at(i + 2), d = field.at(i + 3);
            // A first digit above 3 would not fit in a byte, so such a sequence stays as it is.
            // \040 gives (0 << 6) | (4 << 3) | 0 = 32, a blank.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out += char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0'));
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return QString::fromUtf8(out);
}

bool number(const QByteArray &t, int64_t &v)
{
    // Eighteen digits stay below the int64_t limit of about 9.2e18, so the sum cannot overflow.
    if (t.isEmpty() || t.size() > 18)
        return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

QString readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) // not from outside: an attribute of the system's device tree
        return QString();
    return QString::fromLatin1(f.read(64)).trimmed();
}

// True when one folder of the device's real sysfs path is a USB host or hub
// port ("usb1", "1-1", "1-1.4") below the root.
bool onUsbBus(const QString &realPath, const QString &root)
{
    const QString rel = realPath.startsWith(root + u'/') ? realPath.mid(root.size() + 1) : realPath;
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // Ports such as 1-1 lie below their usbN folder, so the test for usbN finds them too. The
        // digit keeps out names such as usbmisc.
        if (p.size() > 3 && p.startsWith(QLatin1String("usb")) && p.at(3).isDigit())
            return true;
    }
    return false;
}

QString noTrailingSlash(QString p)
{
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

} // namespace

std::vector<MountEntry> Mounts_Parse(const QByteArray &text)
{
    std::vector<MountEntry> out;
    qsizetype pos = 0;
    while (pos < text.size() && int(out.size()) < MaxMounts) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.mid(pos, end - pos);
        pos = end + 1;
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super
        if (f.size() < 10)
            continue;
        qsizetype dash = -1;
        // The number of optional fields varies, so the separator has to be searched for. With none
        // it is field 6 and the line has the minimum of 10 fields; with one, such as shared:1, it
        // is field 7, the type is field 8 and the source field 9.
        for (qsizetype i = 6; i < f.size(); ++i) {
            if (f.at(i) == "-") {
                dash = i;
                break;
            }
        }
        if (dash < 0 || dash + 2 >= f.size())
            continue;
        MountEntry m;
        int64_t maj = 0, min = 0;
        const QList<QByteArray> mm = f.at(2).split(':');
        if (!number(f.at(0), m.id) || !number(f.at(1), m.parent) || mm.size() != 2 ||
            !number(mm.at(0), maj) || !number(mm.at(1), min) || maj > 0xfffff || min > 0xfffff)
            continue;
        m.major = uint32_t(maj);
        m.minor = uint32_t(min);
        m.root = unescape(f.at(3));
        m.mountPoint = unescape(f.at(4));
        if (!m.mountPoint.startsWith(u'/'))
            continue;
        m.fsType = unescape(f.at(dash + 1));
        m.source = unescape(f.at(dash + 2));
        out.push_back(std::move(m));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const MountEntry &a, const MountEntry &b) { return a.id < b.id; });
    return out;
}

QByteArray Mounts_Read()
{
    const QByteArray env = qgetenv("QM_MOUNTINFO");
    QFile f;
    if (!file::openRegular(env.isEmpty() ? QStringLiteral("/proc/self/mountinfo")
                                         : QString::fromLocal8Bit(env),
                           file::Any_Size, f)
             .ok())
        return QByteArray();
    return f.read(MaxMountInfoBytes);
}

QString Sysfs_Root()
{
    const QByteArray env = qgetenv("QM_SYSFS_ROOT");
    return noTrailingSlash(env.isEmpty() ? QStringLiteral("/sys") : QString::fromLocal8Bit(env));
}

QStringList Udisk_MountPrefixes(const QString &iniPlay)
{
    QStringList out;
    const QString v =
        ini::getString(iniPlay, QStringLiteral("Linux"), QStringLiteral("UdiskMounts"), QString(), 4096);
    for (const QString &p : v.split(u';', Qt::SkipEmptyParts)) {
        const QString t = noTrailingSlash(QDir::cleanPath(p.trimmed()));
        if (t.startsWith(u'/') && t != QLatin1String("/"))
            out << t;
    }
    return out;
}

bool Mount_IsRemovable(const MountEntry &m, const QString &sysfsRoot, const QStringList &prefixes)
{
    const QString mp = noTrailingSlash(m.mountPoint);
    // The prefixes come first so that they also cover mounts without a block device. The added "/"
    // keeps the prefix /media/usb from matching /media/usb2.
    for (const QString &p : prefixes) {
        if (mp == p || mp.startsWith(p + u'/'))
            return true;
    }
    if (m.major == 0)
        return false; // no block device (tmpfs, proc, network file systems)
    const QString link = sysfsRoot + QStringLiteral("/dev/block/%1:%2").arg(m.major).arg(m.minor);
    const QString real = QFileInfo(link).canonicalFilePath();
    if (real.isEmpty())
        return false;
    // A partition's removable flag and bus are its disk's.
    const QString disk =
        QFileInfo::exists(real + QStringLiteral("/partition")) ? QFileInfo(real).path() : real;
    if (readSmall(disk + QStringLiteral("/removable")) == QLatin1String("1"))
        return true;
    // real has its links resolved, so the root must be resolved the same way to be recognised as
    // its beginning.
    return onUsbBus(real, QFileInfo(sysfsRoot).canonicalFilePath());
}

std::vector<MountEntry> RemovableMedia(const QString &iniPlay)
{
    const QString root = Sysfs_Root();
    const QStringList prefixes = Udisk_MountPrefixes(iniPlay);
    std::vector<MountEntry> out;
    for (MountEntry &m : Mounts_Parse(Mounts_Read())) {
        if (Mount_IsRemovable(m, root, prefixes))
            out.push_back(std::move(m));
    }
    return out;
}

} // namespace qm::queue
