#pragma once
// The real queue player qmshow on a virtual X display, for the tests that
// run it: a temporary program folder with the program, its language file,
// two screens of 320x180, and trayer as the notification area; one-page
// layouts of one colour and the entries that play them; the waits and
// screenshots of the tests.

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

namespace qm::test::qmshow {

inline const QSize ScreenSize(320, 180);
inline const QRect Screen1(QPoint(1400, 100), ScreenSize);
inline const QRect Screen2(QPoint(1400, 400), ScreenSize);

inline constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

inline QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// One page of `seconds`: a text item over the whole screen on colour c.
inline QByteArray document(ColorRef c, int seconds = 60)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1, seconds);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, hex8(c));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 21, 6, col::digits(seconds, 6));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(12, hex8(0xFFFFFF));
    setColumns(it.FileFont, 36, 8, hex8(Color_None));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral(".");
    return test::documentBytes(l, ScreenSize);
}

// A file entry for a screen: play mode 2 (loop) or 1 with a play time.
inline queue::QueueRecord entry(const QString &path, int screen, const QString &playTime = QString())
{
    QString t = queue::QueueRecord_Blank();
    col::put(t, 15, 8, QStringLiteral("00:00:00"));
    col::put(t, 4, 1, QStringLiteral("0"));
    col::put(t, 23, 10, QStringLiteral("e%1").arg(screen));
    col::put(t, 33, 2, QStringLiteral("00"));
    col::put(t, 35, 3, QStringLiteral("001"));
    col::put(t, 46, 8, playTime.isEmpty() ? QStringLiteral("00:00:00") : playTime);
    col::put(t, 64, 1, playTime.isEmpty() ? QStringLiteral("2") : QStringLiteral("1"));
    col::put(t, 65, 3, col::digits(screen, 3));
    return {t, path};
}

class QmshowFixture : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder; // the program folder, with its trailing slash
    QProcessEnvironment env;
    QProcess tray, show, second;

    // The display, the program folder with the program and its language
    // file, the environment and the notification area. The tests write
    // qmplay.ini, qmconfig.cfg and their files after it.
    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/prog/");
        for (const QString &d : {folder + QStringLiteral("qmnet"), dir.path() + QStringLiteral("/run")})
            ASSERT_TRUE(QDir().mkpath(d));
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmshow"), folder + QStringLiteral("qmshow")));
        QFile::setPermissions(folder + QStringLiteral("qmshow"), QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnet/qmplay.lang"),
                                folder + QStringLiteral("qmnet/qmplay.lang")));

        env = x.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QM_QMSHOW_READY"), dir.path() + QStringLiteral("/ready"));
        // Every message box of the program, for the failure reports.
        env.insert(QStringLiteral("QM_TEST_LOG"), dir.path() + QStringLiteral("/boxes.txt"));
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
        for (QProcess *p : {&second, &show, &tray})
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

    void writeZee(const QString &path, const std::vector<queue::QueueRecord> &entries)
    {
        ASSERT_TRUE(test::writeFile(path, queue::Zee_Write(entries, {})));
    }

    // "qmfile.cfg" naming the queue, the timed queue started at start.
    void writeSettings(const QString &queueFile, bool queueAtStart = true)
    {
        queue::FileCfg c;
        c.optString = QString(queue::OptWidth, u'0');
        col::put(c.optString, 9, 1, queueAtStart ? QStringLiteral("1") : QStringLiteral("0"));
        c.queueFile = queueFile;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmfile.cfg"), queue::FileCfg_Write(c, 2, {})));
    }

    void start(QProcess &p)
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(folder + QStringLiteral("qmshow"), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The program started and through its load.
    void startReady()
    {
        start(show);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + QStringLiteral("/ready")); }, 60000))
            << show.readAllStandardError().toStdString();
    }

    QImage shot(const QString &name = QStringLiteral("qmshow.png"))
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }

    // Both screens mostly colour c, the picture kept under name.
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

    std::string boxes() { return test::readFile(dir.path() + QStringLiteral("/boxes.txt")).toStdString(); }
};

} // namespace qm::test::qmshow
