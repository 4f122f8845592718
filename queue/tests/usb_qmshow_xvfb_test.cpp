// The real queue player qmshow and a USB-stick package: qmshow runs from a
// temporary program folder on a virtual X display (trayer as the
// notification area) with USB play on; the sticks are mount points under a
// "UdiskMounts" prefix listed in a mountinfo file the test rewrites (the
// same code reads /proc/self/mountinfo). A package on a stick that comes in
// plays once, on every screen; the stick staying in plays nothing more,
// even with a new package on it; taken out and put in again, it plays.

#include "queue/tests/qmshow_fixture.h"

using namespace qm;
using namespace qm::test::qmshow;

namespace {

class UsbPackageOnQmshow : public test::qmshow::QmshowFixture {
protected:
    QString media, info;
    int64_t nextId = 100;

    void SetUp() override
    {
        QmshowFixture::SetUp();
        if (HasFatalFailure())
            return;
        media = dir.path() + QStringLiteral("/media");
        info = dir.path() + QStringLiteral("/mountinfo");
        ASSERT_TRUE(QDir().mkpath(media));
        ASSERT_TRUE(
            test::writeFile(folder + QStringLiteral("qmplay.ini"),
                            "[About]\r\nAbout Show=1\r\n[Linux]\r\nUdiskMounts=" + media.toUtf8() + "\r\n"));
        // USB play on (column 126 of the options).
        QList<QByteArray> cfg = test::screensConfig({Screen1, Screen2}).split('\n');
        cfg[2][126] = '1';
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), cfg.join('\n')));
        // The queue: red on both screens without end.
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("red.zpp"), document(Red)));
        const QString zee = folder + QStringLiteral("red.zee");
        writeZee(zee, {entry(folder + QStringLiteral("red.zpp"), 1), entry(folder + QStringLiteral("red.zpp"), 2)});
        writeSettings(zee);
        mounted(false);
        env.insert(QStringLiteral("QM_MOUNTINFO"), info);
        env.insert(QStringLiteral("QM_SYSFS_ROOT"), dir.path() + QStringLiteral("/nosys"));
        env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
    }

    QString stick() const { return media + QStringLiteral("/STICK"); }
    QString package() const { return stick() + QStringLiteral("/QMPLAY_Udisk/"); }

    // The stick in (under a new mount ID each time) or out.
    void mounted(bool in)
    {
        QByteArray text = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
        if (in) {
            const int64_t id = nextId++;
            text += QByteArray::number(id) + " 22 0:" + QByteArray::number(40 + id) + " / " +
                    stick().toUtf8() + " rw - vfat /dev/sdb1 rw\n";
        }
        ASSERT_TRUE(test::writeFile(info, text));
    }

    // A package as the export writes it: the layout and the INI, copy play.
    void writePackage(const QString &name, ColorRef c)
    {
        ASSERT_TRUE(QDir().mkpath(package()));
        ASSERT_TRUE(test::writeFile(package() + name, document(c)));
        ASSERT_TRUE(test::writeFile(
            package() + QStringLiteral("qm_udisk.ini"),
            "[Usb File]\r\nFile Total=0\r\n[Usb Play]\r\nPlay Mark=20\r\nPlay Name=" + name.toUtf8() +
                "\r\nPlay Screen=0\r\nPlay Mode=2\r\nPlay Copy=0\r\n"));
    }

    // Watches for `ms`: true when colour c showed on a screen meanwhile.
    bool shows(ColorRef c, const QString &name, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QImage img = shot(name);
            if (!img.isNull() && (test::share(img, Screen1, c) > 0.5 || test::share(img, Screen2, c) > 0.5))
                return true;
            QThread::msleep(250);
        }
        return false;
    }

};

TEST_F(UsbPackageOnQmshow, APackagePlaysOnceEachTimeItsStickComesIn)
{
    startReady();
    ASSERT_TRUE(screensShow(Red, QStringLiteral("qmshow_usb_queue.png"))) << "the queue does not play";
    // Some checks run without a stick, so the one that comes is new.
    QThread::msleep(3000);

    writePackage(QStringLiteral("green.zpp"), Green);
    mounted(true);
    ASSERT_TRUE(screensShow(Green, QStringLiteral("qmshow_usb_played.png")))
        << "the package did not play; boxes:\n"
        << boxes();
    EXPECT_EQ(test::readFile(folder + QStringLiteral("copy/green.zpp")),
              test::readFile(package() + QStringLiteral("green.zpp")))
        << "copy play takes the layout into copy/";

    // The stick stays in with another package: nothing more plays.
    writePackage(QStringLiteral("blue.zpp"), Blue);
    EXPECT_FALSE(shows(Blue, QStringLiteral("qmshow_usb_stays.png"), 6000)) << "played again while in";

    // Out, a few checks, in again: the new package plays.
    mounted(false);
    QThread::msleep(3000);
    EXPECT_FALSE(shows(Blue, QStringLiteral("qmshow_usb_out.png"), 1000));
    mounted(true);
    EXPECT_TRUE(screensShow(Blue, QStringLiteral("qmshow_usb_again.png")))
        << "the package did not play after the stick came again; boxes:\n"
        << boxes();
    EXPECT_EQ(show.state(), QProcess::Running);
}

} // namespace
