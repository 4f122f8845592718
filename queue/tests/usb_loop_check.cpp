// The USB-stick path on a real mount: an ext4 image on a loop device,
// mounted under a "UdiskMounts" prefix, found through the machine's own
// /proc/self/mountinfo and /sys. Needs root; run by usb_loop_check.sh
// (QM_USB_LOOP_DEV the loop device, QM_USB_LOOP_MEDIA the prefix folder),
// which also unmounts whatever a failed case left mounted.
#include "queue/tests/usb_fixture.h"

#include "tests/support/layoutfixture.h"

#include <QFileInfo>
#include <QProcess>

using namespace qm;
using namespace qm::queue;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct UsbLoop : test::UsbFixture {
    QString dev, stickDir;
    QStringList others; // further mounts of a case, unmounted after it
    void SetUp() override
    {
        test::UsbFixture::SetUp();
        dev = qEnvironmentVariable("QM_USB_LOOP_DEV");
        media = qEnvironmentVariable("QM_USB_LOOP_MEDIA");
        ASSERT_FALSE(dev.isEmpty()) << "QM_USB_LOOP_DEV names no loop device";
        ASSERT_FALSE(media.isEmpty()) << "QM_USB_LOOP_MEDIA names no folder";
        qunsetenv("QM_MOUNTINFO");
        qunsetenv("QM_SYSFS_ROOT");
        writeFile(mainwin::startup().Sys_IniPlay, "[Linux]\nUdiskMounts=" + media.toUtf8() + "\n");
        stickDir = stick(QStringLiteral("S"));
        QDir().mkpath(stickDir);
    }
    void TearDown() override
    {
        for (const QString &m : others)
            run(QStringLiteral("umount"), {m});
        run(QStringLiteral("umount"), {stickDir});
    }
    void in() { ASSERT_TRUE(run(QStringLiteral("mount"), {dev, stickDir})); }
    void out() { ASSERT_TRUE(run(QStringLiteral("umount"), {stickDir})); }
};

} // namespace

TEST_F(UsbLoop, ExportThenPlayOnceMounted)
{
    const QString a = dir.path() + QStringLiteral("/A/"), b = dir.path() + QStringLiteral("/B/");
    writeFile(a + QStringLiteral("bg.jpg"), QByteArray(4096, 'g'));
    writeFile(b + QStringLiteral("v2.mp4"), QByteArray(65536, '2'));
    writeFile(a + QStringLiteral("v1.mp4"), QByteArray(32768, '1'));
    LayoutState &lay = test::oneScreenPage();
    lay.Page_WinCount(1, 1) = 1;
    lay.Win_FileCount(0, 1, 1) = 1;
    PageRecord &rec = lay.Page_Rec(1, 1);
    blankWindow(rec, 0, lay);
    blankItem(rec, itemSlot(0, 0), lay);
    rec.WinPic(0) = QStringLiteral("001") + a + QStringLiteral("bg.jpg");
    setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("05"));
    rec.FilePath(itemSlot(0, 0)) =
        QStringLiteral("002") + a + QStringLiteral("v1.mp4") + QChar(1) + b + QStringLiteral("v2.mp4");
    udiskHooks().Save_Dialog = [](const QString &start, const QString &, const QString &) { return start; };
    mainwin::cfg().Opt_ScreenText[10] = u'0';

    in();
    QM_ProPlay_Udisk_Play_Do(0, 1);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QString pkg = package(QStringLiteral("S"));
    EXPECT_TRUE(readFile(pkg + QStringLiteral("qm_udisk.ini")).contains("File Total=3"));
    EXPECT_EQ(readFile(pkg + QStringLiteral("v2.mp4")), QByteArray(65536, '2'));

    EXPECT_FALSE(check()) << "mounted at the first check: only noted";
    out();
    EXPECT_FALSE(check());
    in();
    ASSERT_TRUE(check()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(blockPath(), QStringLiteral("qmudisk.zpp"));
    EXPECT_EQ(readFile(app + QStringLiteral("copy/v1.mp4")), QByteArray(32768, '1'));
    EXPECT_FALSE(check()) << "stays in: plays no more";

    // A hostile package on the same stick: refused, copy/ as it was.
    writeFile(
        pkg + QStringLiteral("qm_udisk.ini"),
        "[Usb File]\nFile Name1=..\\x\nFile Total=1\n[Usb Play]\nPlay Mark=20\nPlay Name=qmudisk.zpp\n");
    QFile::link(app + QStringLiteral("qmplay.ini"), pkg + QStringLiteral("link.jpg"));
    out();
    check();
    in();
    EXPECT_FALSE(check());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("x")));
    EXPECT_EQ(readFile(app + QStringLiteral("copy/v1.mp4")), QByteArray(32768, '1'));
}

TEST_F(UsbLoop, NoRoomInCopyFolderKeepsTheOldFiles)
{
    const QString copy = app + QStringLiteral("copy");
    QDir().mkpath(copy);
    ASSERT_TRUE(
        run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=2m"), QStringLiteral("tmpfs"), copy}));
    others << copy;
    writeFile(copy + QStringLiteral("/big.mp4"), "old");
    in();
    const QString pkg = package(QStringLiteral("S"));
    QDir().mkpath(pkg);
    writeFile(pkg + QStringLiteral("big.mp4"), QByteArray(4 << 20, 'b'));
    writeFile(pkg + QStringLiteral("show.zpp"), "document");
    writeFile(pkg + QStringLiteral("qm_udisk.ini"),
              "[Usb File]\nFile Name1=big.mp4\nFile Total=1\n[Usb Play]\n"
              "Play Mark=20\nPlay Name=show.zpp\n");
    out();
    check();
    in();
    EXPECT_FALSE(check());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(copy)) << messages[0].toStdString();
    EXPECT_EQ(readFile(copy + QStringLiteral("/big.mp4")), "old");
    EXPECT_EQ(QDir(copy).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
