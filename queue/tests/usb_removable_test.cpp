// Removable volumes from a mountinfo text and a sysfs tree made by the test.
#include "queue/removable.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::queue;

namespace {

// A sysfs tree: sdb1 a partition of a USB disk, sda1 of a SATA disk,
// mmcblk0p1 of a card with removable 1, loop0 virtual.
struct Sysfs {
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    // The removable flag goes where sysfs keeps it, on the whole disk: for a partition such as
    // sdb1 it is written to the parent directory sdb. The dev/block link then leads from a device
    // number like 8:17 to the directory.
    void device(const QString &majMin, const QString &devPath, const QString &removable, bool partition)
    {
        const QString real = root() + QStringLiteral("/devices/") + devPath;
        QDir().mkpath(real);
        if (partition) {
            test::writeFile(real + QStringLiteral("/partition"), "1\n");
            test::writeFile(QFileInfo(real).path() + QStringLiteral("/removable"),
                            removable.toLatin1() + '\n');
        } else {
            test::writeFile(real + QStringLiteral("/removable"), removable.toLatin1() + '\n');
        }
        QDir().mkpath(root() + QStringLiteral("/dev/block"));
        QFile::link(real, root() + QStringLiteral("/dev/block/") + majMin);
    }
    Sysfs()
    {
        // The flag is "0" here, so the true expected for this volume has to come from the device
        // path, which runs through usb1, and not from the flag.
        device(QStringLiteral("8:17"),
               QStringLiteral(
                   "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1"),
               QStringLiteral("0"), true);
        device(QStringLiteral("8:1"),
               QStringLiteral("pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/block/sda/sda1"),
               QStringLiteral("0"), true);
        device(QStringLiteral("179:1"), QStringLiteral("platform/mmc0/block/mmcblk0/mmcblk0p1"),
               QStringLiteral("1"), true);
        device(QStringLiteral("7:0"), QStringLiteral("virtual/block/loop0"), QStringLiteral("0"), false);
    }
};

// One mountinfo line: mount id, parent id, device, root, mount point, options, then the optional
// shared:1 field. The lone "-" ends the optional fields, and the file system type, source and
// super options follow it.
QByteArray line(int id, const char *majMin, const char *mountPoint, const char *type = "vfat")
{
    return QByteArray::number(id) + " 1 " + majMin + " / " + mountPoint + " rw,relatime shared:1 - " + type +
           " /dev/x rw\n";
}

} // namespace

TEST(UsbRemovable, KindsOfVolume)
{
    Sysfs sys;
    // The loop and tmpfs cases come out removable through a prefix alone. Device 8:33 has no link
    // in the tree and is expected to be refused without an error.
    struct Case {
        const char *name;
        QByteArray mount;
        QStringList prefixes;
        bool removable;
    } cases[] = {
        {"usb disk partition", line(40, "8:17", "/media/u/STICK"), {}, true},
        {"sata disk", line(41, "8:1", "/"), {}, false},
        {"card with removable flag", line(42, "179:1", "/media/u/CARD"), {}, true},
        {"loop image outside the prefixes",
         line(43, "7:0", "/mnt/img", "ext4"),
         {QStringLiteral("/srv/usb")},
         false},
        {"loop image under a prefix",
         line(44, "7:0", "/srv/usb/img", "ext4"),
         {QStringLiteral("/srv/usb")},
         true},
        {"the prefix itself", line(45, "7:0", "/srv/usb", "ext4"), {QStringLiteral("/srv/usb")}, true},
        {"a name that only begins like the prefix",
         line(46, "7:0", "/srv/usbx", "ext4"),
         {QStringLiteral("/srv/usb")},
         false},
        {"tmpfs", line(47, "0:45", "/run/user/1000", "tmpfs"), {}, false},
        {"tmpfs under a prefix", line(48, "0:45", "/srv/usb/t", "tmpfs"), {QStringLiteral("/srv/usb")}, true},
        {"unknown device", line(49, "8:33", "/media/u/GONE"), {}, false},
    };
    for (const Case &c : cases) {
        const std::vector<MountEntry> m = Mounts_Parse(c.mount);
        // An ASSERT, because m[0] is read on the next line.
        ASSERT_EQ(m.size(), 1u) << c.name;
        EXPECT_EQ(Mount_IsRemovable(m[0], sys.root(), c.prefixes), c.removable) << c.name;
    }
}

TEST(UsbRemovable, ParseOrdersByMountIdAndDecodesEscapes)
{
    // Two lines survive. The others fail in turn on too few fields, nothing after the dash, an id
    // that is no number, and a mount point that is not absolute. Id 90 stands first in the text
    // but must come out second, and \040 is the octal escape for a blank.
    const QByteArray text = line(90, "8:17", "/media/u/B") + "garbage line\n" +
                            line(30, "8:17", "/media/u/My\\040Stick") + "12 1 8:1 / /x rw - \n" +
                            "x 1 8:1 / /y rw - ext4 /dev/sda1 rw\n" + line(31, "8:1", "relative");
    const std::vector<MountEntry> m = Mounts_Parse(text);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].id, 30);
    EXPECT_EQ(m[0].mountPoint, QStringLiteral("/media/u/My Stick"));
    EXPECT_EQ(m[1].id, 90);
    EXPECT_EQ(m[1].major, 8u);
    EXPECT_EQ(m[1].minor, 17u);
    EXPECT_EQ(m[1].fsType, QStringLiteral("vfat"));
}

TEST(UsbRemovable, ThroughTestVariablesAndSettings)
{
    Sysfs sys;
    QTemporaryDir dir;
    const QString info = dir.path() + QStringLiteral("/mountinfo");
    // The ids stand out of order, so the expected 61, 77, 80 shows the sorting. Id 50 drops out as
    // a SATA disk, and id 80 is a loop device that gets in through its prefix.
    test::writeFile(info, line(50, "8:1", "/") + line(77, "8:17", "/media/u/S2") +
                              line(61, "8:17", "/media/u/S1") + line(80, "7:0", "/srv/q/img", "ext4"));
    const QString ini = dir.path() + QStringLiteral("/qmplay.ini");
    // Of the three entries one is kept, without its blank and trailing slash: "relative" is no
    // absolute path, and "/" would cover every mount.
    test::writeFile(ini, "[Linux]\nUdiskMounts=/srv/q/ ; relative ;/\n");
    qputenv("QM_MOUNTINFO", info.toLocal8Bit());
    qputenv("QM_SYSFS_ROOT", sys.root().toLocal8Bit());
    EXPECT_EQ(Udisk_MountPrefixes(ini), QStringList{QStringLiteral("/srv/q")});
    const std::vector<MountEntry> m = RemovableMedia(ini);
    // The variables belong to the whole process, so they are unset before a later test could read
    // this tree.
    qunsetenv("QM_MOUNTINFO");
    qunsetenv("QM_SYSFS_ROOT");
    QStringList points;
    for (const MountEntry &e : m)
        points << e.mountPoint;
    EXPECT_EQ(points, (QStringList{QStringLiteral("/media/u/S1"), QStringLiteral("/media/u/S2"),
                                   QStringLiteral("/srv/q/img")}));
}
