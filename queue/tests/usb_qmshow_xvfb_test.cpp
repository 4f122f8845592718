// The real queue player qmshow and a USB-stick package: qmshow runs from a
// temporary program folder on a virtual X display (trayer as the
// notification area) with USB play on; the sticks are mount points under a
// "UdiskMounts" prefix listed in a mountinfo file the test rewrites (the
// same code reads /proc/self/mountinfo). A package on a stick that comes in
// plays once, on every screen; the stick staying in plays nothing more,
// even with a new package on it; taken out and put in again, it plays.

#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "queue/filecfg.h"
#include "queue/record.h"
#include "queue/zeefile.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 100), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);

constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// One page of a minute: a text item over the whole screen on colour c.
QByteArray document(ColorRef c)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1, 60);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, hex8(c));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 21, 6, col::digits(60, 6));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(12, hex8(0xFFFFFF));
    setColumns(it.FileFont, 36, 8, hex8(Color_None));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral(".");
    return test::documentBytes(l, ScreenSize);
}

// A loop entry of the queue for a screen.
queue::QueueRecord loopEntry(const QString &path, int screen)
{
    QString t = queue::QueueRecord_Blank();
    col::put(t, 15, 8, QStringLiteral("00:00:00"));
    col::put(t, 4, 1, QStringLiteral("0"));
    col::put(t, 23, 10, QStringLiteral("e%1").arg(screen));
    col::put(t, 33, 2, QStringLiteral("00"));
    col::put(t, 35, 3, QStringLiteral("001"));
    col::put(t, 46, 8, QStringLiteral("00:00:00"));
    col::put(t, 64, 1, QStringLiteral("2"));
    col::put(t, 65, 3, col::digits(screen, 3));
    return {t, path};
}

class UsbPackageOnQmshow : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder, media, info;
    QProcessEnvironment env;
    QProcess tray, show;
    int64_t nextId = 100;

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/prog/");
        media = dir.path() + QStringLiteral("/media");
        info = dir.path() + QStringLiteral("/mountinfo");
        for (const QString &d :
             {folder + QStringLiteral("qmnet"), media, dir.path() + QStringLiteral("/run")})
            ASSERT_TRUE(QDir().mkpath(d));
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmshow"), folder + QStringLiteral("qmshow")));
        QFile::setPermissions(folder + QStringLiteral("qmshow"), QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnet/qmplay.lang"),
                                folder + QStringLiteral("qmnet/qmplay.lang")));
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
        ASSERT_TRUE(test::writeFile(zee, queue::Zee_Write({loopEntry(folder + QStringLiteral("red.zpp"), 1),
                                                           loopEntry(folder + QStringLiteral("red.zpp"), 2)},
                                                          {})));
        queue::FileCfg c;
        c.optString = QString(queue::OptWidth, u'0');
        col::put(c.optString, 9, 1, QStringLiteral("1"));
        c.queueFile = zee;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmfile.cfg"), queue::FileCfg_Write(c, 2, {})));
        mounted(false);

        env = x.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QM_QMSHOW_READY"), dir.path() + QStringLiteral("/ready"));
        env.insert(QStringLiteral("QM_TEST_LOG"), dir.path() + QStringLiteral("/boxes.txt"));
        env.insert(QStringLiteral("QM_MOUNTINFO"), info);
        env.insert(QStringLiteral("QM_SYSFS_ROOT"), dir.path() + QStringLiteral("/nosys"));
        env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        ASSERT_FALSE(trayer.isEmpty()) << "trayer (Debian package trayer) is the tray host of this test";
        tray.setProcessEnvironment(env);
        tray.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                            QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                            QStringLiteral("--width"), QStringLiteral("200")});
        ASSERT_TRUE(tray.waitForStarted(10000));
    }

    void TearDown() override
    {
        for (QProcess *p : {&show, &tray})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    static bool waitFor(const std::function<bool()> &ok, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (ok())
                return true;
            QThread::msleep(100);
        }
        return ok();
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

    QImage shot(const QString &name)
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }

    bool screensShow(ColorRef c, const QString &name, int ms = 30000)
    {
        return waitFor(
            [&] {
                const QImage img = shot(name);
                return !img.isNull() && test::share(img, Screen1, c) > 0.9 &&
                       test::share(img, Screen2, c) > 0.9;
            },
            ms);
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

    std::string boxes() { return test::readFile(dir.path() + QStringLiteral("/boxes.txt")).toStdString(); }
};

TEST_F(UsbPackageOnQmshow, APackagePlaysOnceEachTimeItsStickComesIn)
{
    show.setProcessEnvironment(env);
    show.setWorkingDirectory(dir.path());
    show.start(folder + QStringLiteral("qmshow"), {});
    ASSERT_TRUE(show.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + QStringLiteral("/ready")); }, 60000))
        << show.readAllStandardError().toStdString();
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
