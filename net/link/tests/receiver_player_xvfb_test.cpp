// The real player and the real receiver from one temporary program folder,
// the player on a virtual X display, both on a private play-control block
// (QM_SHM_PREFIX of the test): a controller written here from the link's
// byte tables verifies over the loopback and sends 'P' 3 (black) and 'P' 0
// (play); the screenshots show the play-out windows black and then the
// layout's colour again.
#include "net/link/groups.h"
#include "net/link/tests/rawframe.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/ports.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace qm;
using namespace qm::net;

using namespace qm::net::rawframe;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect Screen2(QPoint(1400, 400), ScreenSize);
const QRect MainPlace(0, 0, 1000, 500);
constexpr ColorRef Red = 0x0000FF;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// One page of a minute: one window over the whole screen, a text item on a
// red background.
QByteArray document()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, hex8(Red));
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

uint16_t freePort()
{
    return qm::test::reservePort();
}

bool waitFor(const std::function<bool()> &ok, int ms)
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

// A command to every screen.
QByteArray command(uint8_t code)
{
    QByteArray p("P");
    p.append(char(code)).append(4, '\0');
    return p;
}

class PlayerAndReceiverOnXvfb : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder;
    uint16_t port = 0;
    QProcessEnvironment env;
    QProcess player, receiver;

    void SetUp() override
    {
        // A white root window: black on the screens' places is the play-out
        // windows' own, not the display showing through.
        ASSERT_TRUE(x.start(QStringLiteral("1920x1080x24"), {QStringLiteral("-wr")}))
            << "Xvfb (Debian package xvfb) did not start";
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/prog/");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR)));
        ASSERT_TRUE(test::prepareProgramFolder(folder, 1));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnetnet"), folder + QStringLiteral("qmnetnet")));
        // The queue player the receiver starts beside it: a stand-in.
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmshow"), "#!/bin/sh\nexit 0\n"));
        QFile::setPermissions(folder + QStringLiteral("qmshow"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("red.zpp"), document()));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::autoPlayConfig({Screen1, Screen2}, MainPlace,
                                                         folder + QStringLiteral("red.zpp"))));
        port = freePort();
        ASSERT_NE(port, 0);
        writeList();
        // The block's names carry the test's own prefix (QM_SHM_PREFIX of
        // the test process), which both programs inherit.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("QM_SHM_PREFIX"));
        env = test::reportingEnvironment(x, folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    // The receiver's list: one entry on `port` for a controller on
    // 127.0.0.1, user "op", password "pw".
    void writeList()
    {
        GroupState gs;
        gs.Net_GroupCount = 1;
        gs.Net_Group.resize(2);
        NetGroup &g = gs.Net_Group[1];
        g.GroupInfo = Net_Fixed(QStringLiteral("hall"), GroupInfo_Width);
        g.Count = 1;
        QString info = Net_Fixed(QString(), StationInfo_Width);
        Net_SetField(info, station_col::Name, QStringLiteral("Control"));
        Net_SetField(info, station_col::Address, QStringLiteral("127.0.0.1"));
        Net_SetField(info, station_col::Port, QString::number(port));
        Net_SetField(info, station_col::User, QStringLiteral("op"));
        Net_SetField(info, station_col::Password, QStringLiteral("pw"));
        g.StationInfo[0] = info;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmnetnet.zf1"), Net_ListWrite(gs)));
    }

    void TearDown() override
    {
        test::endProgram(receiver);
        test::endProgram(player);
    }

    QImage shot()
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, folder + QStringLiteral("shot.png"));
    }

    // Pictures until one satisfies `ok` (within ms), that one kept under `name`.
    bool waitForShot(const std::function<bool(const QImage &)> &ok, const QString &name, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QImage img = shot();
            if (!img.isNull() && ok(img))
                return img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
            QThread::msleep(150);
        }
        const QImage last = shot();
        if (!last.isNull())
            last.save(QStringLiteral(QM_XVFB_SHOT_DIR "/failed-") + name);
        return false;
    }

    static bool both(const QImage &img, ColorRef c)
    {
        return test::share(img, Screen1, c) > 0.9 && test::share(img, Screen2, c) > 0.9;
    }
};

} // namespace

TEST_F(PlayerAndReceiverOnXvfb, RemoteBlackAndPlayReachThePlayOutWindows)
{
    player.setStandardOutputFile(QProcess::nullDevice());
    ASSERT_TRUE(test::startProgram(player, folder, env));
    ASSERT_FALSE(test::waitForReport(test::reportFile(folder), player).isEmpty()) << "no report from qmplay";
    ASSERT_TRUE(waitForShot([](const QImage &i) { return both(i, Red); }, QStringLiteral("netnet-red.png")))
        << "the screens never played";
    ASSERT_GT(test::share(shot(), QRect(QPoint(1800, 1000), QSize(50, 50)), 0xFFFFFF), 0.9)
        << "the display's root is not white";

    // The receiver beside it, offscreen: its window stays off the display.
    QProcessEnvironment renv = env;
    renv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    renv.insert(QStringLiteral("QM_NETNET_READY"), dir.path() + QStringLiteral("/ready"));
    renv.remove(QStringLiteral("QM_STARTUP_REPORT"));
    receiver.setProcessEnvironment(renv);
    receiver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qm::test::endWithTest(receiver);
    receiver.setStandardOutputFile(QProcess::nullDevice());
    receiver.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(receiver.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + QStringLiteral("/ready")); }, 60000))
        << "the receiver did not start";

    QTcpSocket ctl;
    ctl.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(ctl.waitForConnected(10000));
    ctl.write(frame(verifyRequest("op", "pw")));
    const QByteArray answer = readFrame(ctl, 10000);
    ASSERT_GE(answer.size(), 4) << "no answer to the verification: " << answer.toHex().toStdString();
    ASSERT_EQ(answer.left(3), QByteArray("Q\0\1", 3));
    ASSERT_EQ(int(answer[3]), 1);

    // Black: answered (about a second later), then the screens go black.
    ctl.write(frame(command(3)));
    EXPECT_EQ(readFrame(ctl, 15000), QByteArray("Q\1\1", 3));
    ASSERT_TRUE(waitForShot([](const QImage &i) { return both(i, 0); }, QStringLiteral("netnet-black.png")))
        << "the screens did not go black";
    ASSERT_EQ(player.state(), QProcess::Running);

    // Play: the player has taken the black command, so this one is written
    // (while the block still held it the receiver would answer 2: retried).
    QByteArray reply;
    ASSERT_TRUE(waitFor([&] {
        ctl.write(frame(command(0)));
        reply = readFrame(ctl, 15000);
        return reply == QByteArray("Q\1\1", 3);
    }, 40000)) << "play was not taken: " << reply.toHex().toStdString();
    EXPECT_TRUE(waitForShot([](const QImage &i) { return both(i, Red); }, QStringLiteral("netnet-play.png")))
        << "the screens did not play again";
    EXPECT_EQ(player.state(), QProcess::Running);
    EXPECT_EQ(receiver.state(), QProcess::Running);
}
