// The real controller's remote control against real receivers: play,
// stop, dark and close player to three receivers of which one is down
// (each player's block of lines, the command in each live receiver's
// play-control block); and monitoring of two receivers, each on a virtual
// X display whose root has a known colour: the colours land in their cells
// of the controller's monitoring picture, grey at colour 2.
#include "net/controller/tests/e2e_fixture.h"

#include "net/controller/netcfg.h"
#include "net/link/commands.h"
#include "net/link/tests/privatebus.h"
#include "tests/support/virtualdisplay.h"

#include <QImage>
#include <QStandardPaths>

using namespace qm;
using namespace qm::test::e2e;

namespace {

[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

bool near(QRgb a, QRgb b, int by)
{
    return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by &&
           std::abs(qBlue(a) - qBlue(b)) <= by;
}

struct RemotePrograms : RealPrograms {
    // The controller's settings with the remote-control selection of the
    // given players and the monitoring settings (columns 4-8).
    void writeRemote(const QString &selection, const QString &look)
    {
        writeController(0, s("pw"));
        writeTasks({documentTask(s("show.zpp"), s("000"))});
        netctl::NetCfg cfg;
        cfg.Net_Setting = QString(400, u' ');
        cfg.Net_Setting.replace(3, look.size(), look);
        cfg.Net_TaskFile = s("show.zff");
        cfg.Net_TreeSel[1] = selection;
        cfg.Net_ListMask[1] = QString(int((selection.size() - 3) / 4), u'1');
        ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(cfg, s("[QMPLAY] multimedia display system"),
                                                                s("NOVK QMPLAY 0008.70"))));
    }
    // A receiver that captures the display d (X11).
    void startOn(Receiver &r, const test::VirtualDisplay &d)
    {
        QFile::remove(r.root + s("/ready"));
        QProcessEnvironment env = programEnv(r.root);
        env.insert(s("QM_NETNET_READY"), r.root + s("/ready"));
        env.insert(s("DISPLAY"), d.display());
        env.insert(s("QT_QPA_PLATFORM"), s("xcb"));
        r.proc.setProcessEnvironment(env);
        r.proc.setWorkingDirectory(r.root);
        r.proc.setProcessChannelMode(QProcess::MergedChannels);
        r.proc.start(r.folder + s("qmnetnet"), {});
        ASSERT_TRUE(r.proc.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&r] { return QFile::exists(r.root + s("/ready")); }, 60000))
            << r.proc.readAll().toStdString();
    }
    QString lookPath() const { return dir.path() + s("/ctl/look.png"); }
};

} // namespace

TEST_F(RemotePrograms, CommandsReachTheLiveReceiversAndTheDownOneFailsInItsBlock)
{
    rx[0]->start();
    rx[2]->start(); // the second receiver is down
    ASSERT_FALSE(HasFatalFailure());
    writeRemote(s("003010001010102"), s("00000"));
    ASSERT_FALSE(HasFatalFailure());
    // Close player asks first: the test answers Yes.
    qputenv("QM_TEST_NETYES", "1");
    startController(s("look:11,look:12,look:13,look:24"));
    qunsetenv("QM_TEST_NETYES");
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        uint8_t code;
    };
    const Case cases[] = {{0}, {2}, {3}, {14}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        ++n;
        choose();
        ASSERT_TRUE(waitLines(t(1083), n, 60000)) << logText().toStdString();
        const QString caption = u'[' + net::NetCmd_Label(c.code) + u']';
        EXPECT_EQ(count(caption + u' ' + t(1078)), 2) << logText().toStdString();
        EXPECT_EQ(count(caption + s(" X ") + t(1077)), 1);
        EXPECT_EQ(count(t(1084) + s("3, ") + t(1083) + s("2, ") + t(1082) + s("1")), n);
        // The down player's lines stand together: its failure right after its reason.
        const QStringList lines = logLines();
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(caption + s(" X "))) {
                EXPECT_TRUE(i > 0 && lines[i - 1].contains(s("02.01-02 "))) << lines.join(u'\n').toStdString();
            }
        }
        for (int r : {0, 2}) {
            const QByteArray block = rx[size_t(r)]->takeBlock();
            ASSERT_GT(block.size(), netblock::Count) << r;
            EXPECT_EQ(uint8_t(block[netblock::State]), 21) << r;
            EXPECT_EQ(uint8_t(block[netblock::Kind]), 1) << r;
            EXPECT_EQ(uint8_t(block[netblock::Code]), c.code) << r;
            EXPECT_EQ(uint8_t(block[netblock::Screen]), 1) << r;
        }
    }
    endController();
    for (int r : {0, 2})
        rx[size_t(r)]->stop();
}

// The clock command: each live receiver asks the system's time service to
// set the controller's time. The receivers' system bus is a private one of
// the test, with a fake timedated on it, so the machine's clock stays as it
// is; a missing dbus-daemon fails the test (the set-up installs it).
TEST_F(RemotePrograms, TheClockCommandSetsTheLiveReceiversClocksAndTheDownOneFails)
{
    net::test::PrivateBus bus;
    ASSERT_TRUE(bus.start()) << "dbus-daemon is needed for this test";
    QDBusConnection service = bus.connect(s("fake-timedated"));
    ASSERT_TRUE(service.isConnected());
    net::test::FakeTimedate fake;
    ASSERT_TRUE(service.registerVirtualObject(QString::fromLatin1(net::TimeSet_Path), &fake));
    ASSERT_TRUE(service.registerService(QString::fromLatin1(net::TimeSet_Service)));
    for (int r : {0, 2}) {
        rx[size_t(r)]->envExtra << s("DBUS_SYSTEM_BUS_ADDRESS=") + bus.address();
        rx[size_t(r)]->start();
    }
    ASSERT_FALSE(HasFatalFailure());
    writeRemote(s("003010001010102"), s("00000"));
    ASSERT_FALSE(HasFatalFailure());
    startController(s("look:20"));
    ASSERT_FALSE(HasFatalFailure());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    choose();
    ASSERT_TRUE(waitLines(t(1083), 1, 60000)) << logText().toStdString();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QString caption = u'[' + net::NetCmd_Label(10) + u']';
    EXPECT_EQ(count(caption + u' ' + t(1078)), 2) << logText().toStdString();
    EXPECT_EQ(count(caption + s(" X ") + t(1077)), 1);
    EXPECT_EQ(count(t(1084) + s("3, ") + t(1083) + s("2, ") + t(1082) + s("1")), 1);
    // Both live receivers asked, each for the controller's time (to the
    // second, as the command carries it).
    EXPECT_EQ(fake.calls, 2);
    ASSERT_TRUE(fake.got.has_value());
    const qint64 asked = fake.got->arguments().value(0).toLongLong() / 1000;
    EXPECT_GE(asked, before - 60000);
    EXPECT_LE(asked, after + 2000);
    for (int r : {0, 2}) {
        const QByteArray block = rx[size_t(r)]->takeBlock();
        ASSERT_GT(block.size(), netblock::Count) << r;
        EXPECT_EQ(uint8_t(block[netblock::Kind]), 1) << r;
        EXPECT_EQ(uint8_t(block[netblock::Code]), 10) << r;
    }
    endController();
    for (int r : {0, 2})
        rx[size_t(r)]->stop();
}

TEST_F(RemotePrograms, MonitoringOfTwoDisplaysPutsTheirColoursInTheirCells)
{
    const QString xsetroot = QStandardPaths::findExecutable(s("xsetroot"));
    ASSERT_FALSE(xsetroot.isEmpty()) << "xsetroot (x11-xserver-utils) is missing";
    test::VirtualDisplay d1, d2;
    ASSERT_TRUE(d1.start(s("640x480x24"))) << "Xvfb is missing";
    ASSERT_TRUE(d2.start(s("640x480x24"))) << "Xvfb is missing";
    startOn(*rx[0], d1);
    startOn(*rx[1], d2);
    ASSERT_FALSE(HasFatalFailure());
    // Painted while the receivers hold their displays: a display whose last
    // client leaves resets its root.
    const QColor c1(200, 40, 40), c2(40, 160, 220);
    for (const auto &[d, c] : {std::pair{&d1, c1}, std::pair{&d2, c2}}) {
        QProcess p;
        p.setProcessEnvironment(d->environment());
        p.start(xsetroot, {s("-solid"), c.name()});
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitCode(), 0);
    }
    ASSERT_FALSE(HasFatalFailure());

    // 4 cells of 320 x 240 in the 640 x 480 picture; quality 100 %.
    for (const char *look : {"00100", "00120"}) {
        SCOPED_TRACE(look);
        const bool grey = QByteArray(look)[3] == '2';
        QFile::remove(lookPath());
        QFile::remove(logPath());
        QFile::remove(dir.path() + s("/ctl/ready")); // the last controller's
        writeRemote(s("00201000101"), s(look));
        ASSERT_FALSE(HasFatalFailure());
        qputenv("QM_TEST_NETLOOK", lookPath().toUtf8());
        startController(s("look:1,look:3"));
        qunsetenv("QM_TEST_NETLOOK");
        ASSERT_FALSE(HasFatalFailure());
        choose();
        auto want = [grey](const QColor &c) {
            const int v = (c.red() + c.green() + c.blue()) / 3;
            return grey ? qRgb(v, v, v) : c.rgb();
        };
        QImage pic;
        const bool drawn = waitFor(
            [&] {
                pic = QImage(lookPath());
                // Near each cell's top-left corner: the receiver's own window
                // may stand in the middle of its display.
                return !pic.isNull() && near(pic.pixel(6, 6), want(c1), 8) && near(pic.pixel(326, 6), want(c2), 8);
            },
            90000);
        ASSERT_TRUE(drawn) << logText().toStdString() << ctlProc.readAll().toStdString()
                           << (pic.isNull() ? std::string("no picture")
                                            : QColor(pic.pixel(6, 6)).name().toStdString() + " " +
                                                  QColor(pic.pixel(326, 6)).name().toStdString());
        EXPECT_EQ(pic.size(), QSize(640, 480));
        EXPECT_EQ(pic.pixel(160, 360), qRgb(0, 0, 0)) << "nobody in the third cell";
        EXPECT_EQ(pic.pixel(320, 360), qRgb(255, 0, 0)) << "the grid's line";
        choose(); // stop
        endController();
    }
    rx[0]->stop();
    rx[1]->stop();
}
