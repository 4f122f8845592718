// The editor program and the restart watchdog in one program folder on a
// virtual X display, steered from outside through the play-control block
// with the developer tool qm_block, as the network receiver steers them:
// both screens black and play again, a layout plays for five seconds and
// the old one returns, the screens move to new places, and the close-player
// command ends the program for good. The watchdog brings back a program
// that was killed or that hangs (stopped), and leaves it down when it ended
// through its own exit (the close-player command, or File, Exit, Yes under
// real key events from xdotool). What the display shows comes from
// screenshots, what the program's windows do from its test switch
// QM_TEST_STATE (SIGUSR2).

#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);
// Where the new screen table puts them.
const QRect Moved1(QPoint(100, 600), ScreenSize);
const QRect Moved2(QPoint(600, 600), ScreenSize);
const QRect MainPlace(0, 0, 1000, 500);

constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// One page of a minute: one window over the whole screen with a text item
// on a background of colour c.
QByteArray document(ColorRef c)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, hex8(c));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000060"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(12, hex8(0xFFFFFF));
    setColumns(it.FileFont, 36, 8, hex8(Color_None));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral(".");
    return test::documentBytes(l, ScreenSize);
}

using test::share;

// The processes whose program file is `exe`.
QList<qint64> processesOf(const QString &exe)
{
    QList<qint64> out;
    const QString want = QFileInfo(exe).canonicalFilePath();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (!target.isEmpty() && target == want) {
            // A zombie is gone for our purpose.
            const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
            const qsizetype close = stat.lastIndexOf(')');
            if (close > 0 && stat.size() > close + 2 && stat.at(close + 2) == 'Z')
                continue;
            out << pid;
        }
    }
    return out;
}

class QmplayNetOnXvfb : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder, statePath;
    QProcessEnvironment env;
    QProcess qmplay; // the first program; later ones are the watchdog's

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
        const QString watchdog = folder + QStringLiteral("QMPLAY_Run");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/QMPLAY_Run"), watchdog));
        QFile::setPermissions(watchdog, QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("qmdata")));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("copy")));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("red.zpp"), document(Red)));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("copy/green.zpp"), document(Green)));
        statePath = folder + QStringLiteral("state.txt");
        env = test::reportingEnvironment(x, folder);
        env.insert(QStringLiteral("QM_TEST_STATE"), statePath);
        // The watchdog (started by the program with its environment) looks
        // every 1.5 s in place of every minute.
        env.insert(QStringLiteral("QM_WATCHDOG_PASS_MS"), QStringLiteral("1500"));
        env.insert(QStringLiteral("QM_WATCHDOG_TRACE"), folder + QStringLiteral("trace.txt"));
    }

    void TearDown() override
    {
        // Everything of the folder ends with the test, whoever started it.
        for (const QString &name : {QStringLiteral("QMPLAY_Run"), QStringLiteral("qmplay")}) {
            for (qint64 pid : processesOf(folder + name)) {
                ::kill(pid_t(pid), SIGCONT);
                ::kill(pid_t(pid), SIGKILL);
            }
        }
        if (qmplay.state() != QProcess::NotRunning)
            qmplay.waitForFinished(5000);
    }

    void startPlaying(bool autoPlay)
    {
        const QString doc = folder + QStringLiteral("red.zpp");
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    autoPlay ? test::autoPlayConfig({Screen1, Screen2}, MainPlace, doc)
                                             : test::screensConfig({Screen1, Screen2}, MainPlace)));
        qmplay.setStandardOutputFile(QProcess::nullDevice());
        ASSERT_TRUE(test::startProgram(qmplay, folder, env, autoPlay ? QStringList() : QStringList{doc}));
        ASSERT_FALSE(test::waitForReport(test::reportFile(folder), qmplay).isEmpty())
            << "no report from qmplay";
        ASSERT_TRUE(waitFor([&] { return processesOf(folder + QStringLiteral("QMPLAY_Run")).size() == 1; }))
            << "the program did not start its watchdog";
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

    QList<qint64> players() { return processesOf(folder + QStringLiteral("qmplay")); }
    QList<qint64> watchdogs() { return processesOf(folder + QStringLiteral("QMPLAY_Run")); }

    // qm_block with `args`: its exit code and output.
    int block(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QM_BLOCK_TOOL), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitCode();
    }

    QImage shot(const QString &name = QString())
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env,
                                 name.isEmpty() ? folder + QStringLiteral("shot.png")
                                                : QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }

    // Pictures until one satisfies `ok` (within `ms`), that one kept under `name`.
    bool waitForShot(const std::function<bool(const QImage &)> &ok, const QString &name, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QImage img = shot();
            if (!img.isNull() && ok(img)) {
                img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
                return true;
            }
            QThread::msleep(150);
        }
        return false;
    }

    // Both screens at r1 and r2 mostly colour c.
    bool both(const QImage &img, ColorRef c, const QRect &r1 = Screen1, const QRect &r2 = Screen2)
    {
        return share(img, r1, c) > 0.9 && share(img, r2, c) > 0.9;
    }

    // What the program of process pid says of its windows (QM_TEST_STATE).
    test::Lines state(qint64 pid) { return test::programState(pid, statePath); }

    QString watchdogLog()
    {
        return QString::fromLocal8Bit(test::readFile(folder + QStringLiteral("qmdata/QMPLAY_Run.log"))) +
               QStringLiteral("--- trace\n") + QString::fromLocal8Bit(test::readFile(folder + QStringLiteral("trace.txt")));
    }
};

} // namespace

TEST_F(QmplayNetOnXvfb, ObeysTheBlockAndIsBroughtBackUntilItEndsItself)
{
    startPlaying(true);
    ASSERT_TRUE(waitForShot([&](const QImage &i) { return both(i, Red); }, QStringLiteral("net-red.png")))
        << "the screens never played";
    const qint64 first = qint64(qmplay.processId());

    // Black screen for every screen, then play again.
    QString out;
    ASSERT_EQ(block({QStringLiteral("--command"), QStringLiteral("3")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(waitForShot([&](const QImage &i) { return both(i, 0); }, QStringLiteral("net-black.png")))
        << "the screens did not go black";
    ASSERT_EQ(block({QStringLiteral("--command"), QStringLiteral("0")}, &out), 0) << out.toStdString();
    EXPECT_TRUE(waitForShot([&](const QImage &i) { return both(i, Red); }, QStringLiteral("net-play.png")))
        << "the screens did not play again";

    // A layout from the copy folder for five seconds; then the old one again.
    QElapsedTimer limited;
    limited.start();
    ASSERT_EQ(block({QStringLiteral("--file"), QStringLiteral("green.zpp"), QStringLiteral("--mode"),
                     QStringLiteral("1"), QStringLiteral("--duration"), QStringLiteral("00:00:05")},
                    &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("state 41"))) << out.toStdString();
    EXPECT_TRUE(waitForShot([&](const QImage &i) { return both(i, Green); }, QStringLiteral("net-green.png")))
        << "the layout of the block did not play";
    EXPECT_TRUE(waitForShot([&](const QImage &i) { return both(i, Red); }, QStringLiteral("net-back.png")))
        << "the old layout did not come back";
    EXPECT_GE(limited.elapsed(), 4000);
    ASSERT_EQ(block({QStringLiteral("--dump")}, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("state 0"))) << out.toStdString();

    // A new screen table: the play-out windows move to their new places.
    auto rect = [](const QRect &r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    ASSERT_EQ(block({QStringLiteral("--screens"), rect(Moved1) + u';' + rect(Moved2)}, &out), 0)
        << out.toStdString();
    auto placed = [&](const test::Lines &lines, int s, const QRect &r) {
        const auto l = test::find(lines, {QStringLiteral("playout"), QString::number(s), QStringLiteral("1")});
        return l && test::rectAt(*l, 3) == r;
    };
    test::Lines lines;
    EXPECT_TRUE(waitFor([&] {
        lines = state(first);
        return placed(lines, 1, Moved1) && placed(lines, 2, Moved2);
    })) << test::text(lines).toStdString();

    // Killed: a new program within two passes, and one line in the log.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    qmplay.waitForFinished(5000);
    qint64 second = 0;
    ASSERT_TRUE(waitFor([&] {
        const QList<qint64> p = players();
        second = p.size() == 1 && p.first() != first ? p.first() : 0;
        return second != 0;
    })) << "no new program after a kill; log: " << watchdogLog().toStdString();
    // The watchdog writes its line once the new program runs.
    EXPECT_TRUE(waitFor([&] { return watchdogLog().count(QStringLiteral(" RESET qmplay\r\n")) >= 1; }));
    EXPECT_EQ(watchdogLog().count(QStringLiteral(" RESET qmplay\r\n")), 1) << watchdogLog().toStdString();
    ASSERT_TRUE(waitForShot([&](const QImage &i) { return both(i, Red); }, QStringLiteral("net-restarted.png")))
        << "the restarted program does not play";

    // Stopped (a hung program): replaced.
    ASSERT_EQ(::kill(pid_t(second), SIGSTOP), 0);
    qint64 third = 0;
    ASSERT_TRUE(waitFor([&] {
        const QList<qint64> p = players();
        third = p.size() == 1 && p.first() != second ? p.first() : 0;
        return third != 0;
    }, 45000)) << "the stopped program was not replaced; log: " << watchdogLog().toStdString();
    // The watchdog writes its line once the new program runs.
    EXPECT_TRUE(waitFor([&] { return watchdogLog().count(QStringLiteral(" RESET qmplay\r\n")) >= 2; }));
    EXPECT_EQ(watchdogLog().count(QStringLiteral(" RESET qmplay\r\n")), 2) << watchdogLog().toStdString();

    // The close-player command: the program ends and stays down; the
    // watchdog ends after it.
    ASSERT_TRUE(waitForShot([&](const QImage &i) { return both(i, Red); }, QStringLiteral("net-third.png")))
        << "the replacing program does not play";
    block({QStringLiteral("--command"), QStringLiteral("14")}, &out);
    EXPECT_TRUE(waitFor([&] { return players().isEmpty(); })) << "the program did not end";
    EXPECT_TRUE(waitFor([&] { return watchdogs().isEmpty(); })) << "the watchdog did not end";
    EXPECT_TRUE(players().isEmpty()) << "the ended program was started again";
    EXPECT_EQ(watchdogLog().count(QStringLiteral(" RESET qmplay\r\n")), 2) << watchdogLog().toStdString();
}

TEST_F(QmplayNetOnXvfb, FileExitYesLeavesTheProgramDown)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the key events";
    startPlaying(false);
    const qint64 pid = qint64(qmplay.processId());
    // Let a pass of the watchdog see the program alive.
    QThread::msleep(2500);
    auto xdo = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    };
    // The main window: the program's visible window of the largest size.
    const QStringList windows =
        xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")})
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(windows.isEmpty()) << "no window of the program";
    const QString main = windows.first();
    xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
    xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("alt+f"),
         QStringLiteral("x")});
    // The question "exit?": Yes.
    QThread::msleep(1000);
    xdo({QStringLiteral("key"), QStringLiteral("alt+y")});
    EXPECT_TRUE(qmplay.waitForFinished(20000)) << "the program did not end";
    EXPECT_TRUE(waitFor([&] { return watchdogs().isEmpty(); })) << "the watchdog did not end";
    EXPECT_TRUE(players().isEmpty()) << "the program was started again; log: " << watchdogLog().toStdString();
    EXPECT_FALSE(watchdogLog().contains(QStringLiteral("RESET"))) << watchdogLog().toStdString();
}
