#pragma once
// Removable volumes for the USB-stick packages: the mounts of this process
// (/proc/self/mountinfo, in the order of their mount IDs, the latest mounted
// last) and which of them count as removable: the disk's sysfs "removable"
// is 1, the disk sits on the USB bus, or the mount point lies under one of
// the prefixes of key "UdiskMounts" of section "Linux" of qmplay.ini (card
// readers that say they are fixed, test mounts). An automounter does the
// mounting; nothing here needs D-Bus.
//
// The environment variables QM_MOUNTINFO (a mountinfo file) and
// QM_SYSFS_ROOT (a folder in place of /sys) let tests stand in for the
// machine's own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qm::queue {

// One line of mountinfo.
struct MountEntry {
    int64_t id = 0;     // mount ID (unique while mounted; a new mount gets a new one)
    int64_t parent = 0; // parent mount ID
    uint32_t major = 0, minor = 0;
    QString root;       // root of the mount inside its file system
    QString mountPoint; // where it is mounted (escapes decoded)
    QString fsType;
    QString source;
};

// Parses mountinfo text: lines that do not parse are passed over. The
// result is ordered by mount ID; at most MaxMounts entries are kept.
inline constexpr int MaxMounts = 4096;
std::vector<MountEntry> Mounts_Parse(const QByteArray &text);

// The mountinfo of this process (QM_MOUNTINFO or /proc/self/mountinfo),
// read up to 4 MB; empty when it cannot be read.
QByteArray Mounts_Read();

// The sysfs root (QM_SYSFS_ROOT or /sys), without a trailing "/".
QString Sysfs_Root();

// The prefixes of "UdiskMounts" (";"-separated absolute folders, trailing
// "/" dropped) of the given settings INI.
QStringList Udisk_MountPrefixes(const QString &iniPlay);

// True when the mount counts as removable (see above).
bool Mount_IsRemovable(const MountEntry &m, const QString &sysfsRoot, const QStringList &prefixes);

// The removable volumes now, in mount-ID order (the latest mounted last).
std::vector<MountEntry> RemovableMedia(const QString &iniPlay);

} // namespace qm::queue
