// Monitoring and a clock command over TCP against the receiver stand-in of
// tests/standin (written from the link's byte tables alone): two original
// players of known colours; their frames land in their cells, grey at
// colour 2; the stand-in checks every request and lists no fault.
#include "net/controller/ctlstate.h"
#include "net/controller/lookgrid.h"
#include "net/controller/remote.h"

#include "mainwin/startup.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;
using namespace qm::netctl;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Compares channel by channel and leaves alpha out. A difference of 2 passes and 3 does not, so a
// red of 198 counts as 200 while 197 fails.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// A test calls start() once, drives the controller through its hooks, and calls report() last,
// because report() ends the process that answers the requests. SetUp and TearDown both reset the
// context, so no settings pass from one test to the next.
struct RemoteStandIn : ::testing::Test {
    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it: the process object is gone by the time
    // the folder with its config and report is removed.
    QProcess py;
    QList<int> ports;
    std::vector<std::pair<int16_t, QString>> log;

    void SetUp() override
    {
        // The reset has to come first, since the lines below fill in the settings one by one. The
        // paths and the ini file all point into the temporary folder, so a run reads nothing of
        // the user's own setup.
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
        sys().Sys_WorkMode = 4;
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        lang().Sys_IniPlay = dir.filePath(s("qmplay.ini"));
        sys().Net_Setting = Net_SettingFixed(QString());
        Handshake_Install();
        NetRemote_Install();
        Net_SetTimeOutSec(2);
        // Code and size are set together as a pair: 256 shifted left by 4 is 4096, just as the run
        // tests pair code 0 with 256.
        netSettings().Net_ChunkCode = 4;
        netSettings().Net_ChunkSize = 4096;
        netRemote().hooks.Log = [this](int16_t kind, const QString &line) { log.emplace_back(kind, line); };
    }
    void TearDown() override
    {
        // Monitoring ends before the process is killed and before the context goes. This also
        // covers a test that left early on a failed assertion while its rounds were still going
        // on.
        NetLook_CloseDo(0);
        if (py.state() != QProcess::NotRunning) {
            py.kill();
            py.waitForFinished(5000);
        }
        ctx().reset();
    }

    // Writes the config, starts the process, reads the ports it listens on and enters one station
    // for each port. A failed ASSERT leaves just this method, so the caller has to ask
    // HasFatalFailure() before it goes on.
    void start(const QJsonArray &players)
    {
        const QString cfg = dir.filePath(s("standin.json"));
        QFile f(cfg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{s("players"), players}}).toJson());
        f.close();
        const QString python = s(QM_STANDIN_PYTHON);
        ASSERT_FALSE(python.isEmpty()) << "python3 is missing: the stand-in cannot run";
        py.setProgram(python);
        py.setArguments({s(QM_STANDIN_SCRIPT), cfg, dir.filePath(s("report.json"))});
        // Error output goes straight to the console, while standard output stays readable here,
        // because the ports arrive on it.
        py.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(py);
        py.start();
        ASSERT_TRUE(py.waitForStarted(10000)) << "python3 does not start";
        // An exit of the process ends the wait too. The line read next is then empty or something
        // else, and the PORTS check fails at once with that text instead of after 20 seconds.
        ASSERT_TRUE(test::waitFor([this] { return py.canReadLine() || py.state() == QProcess::NotRunning; }, 20000));
        const QString line = QString::fromLatin1(py.readLine()).trimmed();
        ASSERT_TRUE(line.startsWith(s("PORTS "))) << qPrintable(line);
        for (const QString &p : line.mid(6).split(u' '))
            ports << p.toInt();
        GroupState &g = groups();
        g.Net_GroupCount = 1;
        // Groups count from 1, so two entries are made for one group and entry 0 stays blank.
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].GroupInfo = Net_Fixed(s("Hall"), GroupInfo_Width);
        // The selection is a three-digit count followed by four digits per player, two for the
        // group and two for the station index from 0. Two players give 002, 0100 and 0101, joined
        // to 00201000101.
        QString sel = QString::asprintf("%03d", int(ports.size()));
        for (int i = 0; i < ports.size(); ++i) {
            QString e = Net_Fixed(QStringLiteral("Screen%1").arg(i + 1), StationInfo_Width);
            Net_SetField(e, station_col::Address, s("127.0.0.1"));
            Net_SetField(e, station_col::Port, QString::number(ports[i]));
            Net_SetField(e, station_col::User, s("op"));
            Net_SetField(e, station_col::Password, s("pw"));
            NetGroup &hall = g.Net_Group[1];
            hall.StationInfo[size_t(hall.Count++)] = e;
            sel += QString::asprintf("01%02d", i);
        }
        netCtl().Net_TreeSel[1] = sel;
        netCtl().Net_ListMask[1] = QString(int(ports.size()), u'1');
    }
    // Closes the process's input and waits for its exit before opening the report, so the file is
    // read complete. It uses EXPECT because ASSERT cannot return from a method that yields a
    // value.
    QJsonObject report()
    {
        py.closeWriteChannel();
        EXPECT_TRUE(py.waitForFinished(20000));
        QFile f(dir.filePath(s("report.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    static QJsonObject player(const char *name, const QString &root, int r, int g, int b)
    {
        return QJsonObject{{s("name"), s(name)},   {s("root"), root},
                           {s("user"), s("op")},   {s("password"), s("pw")},
                           {s("colour"), QJsonArray{r, g, b}}};
    }
};

} // namespace

TEST_F(RemoteStandIn, FramesOfTwoOriginalPlayersLandInTheirCellsGreyAtColourTwo)
{
    start({player("one", dir.filePath(s("p1")), 200, 40, 40), player("two", dir.filePath(s("p2")), 40, 40, 200)});
    if (HasFatalFailure())
        return;
    NetCtlState &c = netCtl();
    c.Net_LookCells = 1; // 4 cells of 100 x 50
    c.PicLook = QImage(200, 100, QImage::Format_RGB32);
    // White is none of the colours tested below, neither the players' nor the grey nor the black
    // of an empty cell, so a cell that was not painted cannot pass.
    c.PicLook.fill(Qt::white);
    // The two points are the centres of the upper cells: cell 1 spans x 0 to 99 and cell 2 spans x
    // 100 to 199, both y 0 to 49.
    auto cellsAre = [&c](QRgb one, QRgb two) {
        return near(c.PicLook.pixel(50, 25), one) && near(c.PicLook.pixel(150, 25), two);
    };
    // The wait below asks for 5 paints: 1 for the layout and 2 frames from each of 2 players.
    int paints = 0;
    netRemote().hooks.Painted = [&](const QImage &) { ++paints; };
    NetLook_PlayChoose(1);
    // Two rounds: each player answers a full request and then a short one
    // (the grid's layout paints once, each frame once).
    ASSERT_TRUE(test::waitFor([&] { return cellsAre(qRgb(200, 40, 40), qRgb(40, 40, 200)) && paints >= 5; }, 60000));
    NetLook_CloseDo(0);

    c.Net_LookColor = 2;
    NetLook_PlayChoose(1);
    // The grey is the plain mean of the channels: (200 + 40 + 40) / 3 and (40 + 40 + 200) / 3 are
    // both 93. A weighted grey would make the two cells differ.
    ASSERT_TRUE(test::waitFor([&] { return cellsAre(qRgb(93, 93, 93), qRgb(93, 93, 93)); }, 60000));
    NetLook_CloseDo(0);
    EXPECT_EQ(c.PicLook.pixel(150, 75), qRgb(0, 0, 0)) << "the empty cell";

    // The clock command: 13 bytes with this PC's date and time.
    const QDateTime before = QDateTime::currentDateTime();
    int ended = 0;
    // Installed after both monitoring rounds were closed, so the count covers the command run
    // alone and must stop at 1.
    netRemote().hooks.Run_End = [&](bool) { ++ended; };
    NetLook_PlayChoose(20);
    ASSERT_TRUE(test::waitFor([&] { return ended == 1; }, 60000));

    const QJsonObject rep = report();
    for (const QJsonValue &pv : rep.value(s("players")).toArray()) {
        const QJsonObject p = pv.toObject();
        SCOPED_TRACE(p.value(s("name")).toString().toStdString());
        EXPECT_TRUE(p.value(s("faults")).toArray().isEmpty())
            << QJsonDocument(p.value(s("faults")).toArray()).toJson().toStdString();
        const int cell = p.value(s("name")).toString() == s("one") ? 1 : 2;
        const QJsonArray looks = p.value(s("looks")).toArray();
        // Three is the least that the steps above produce: a full and a short request in the first
        // round, then a full one with the new colour. The ASSERT also guards the indexes 0 and 1
        // used below.
        ASSERT_GE(looks.size(), 3);
        const QJsonObject first = looks[0].toObject();
        EXPECT_EQ(first.value(s("sub")).toInt(), 1);
        EXPECT_EQ(first.value(s("cell")).toInt(), cell);
        EXPECT_EQ(first.value(s("cells")).toInt(), 1);
        EXPECT_EQ(first.value(s("width")).toInt(), 100);
        EXPECT_EQ(first.value(s("height")).toInt(), 50);
        EXPECT_EQ(looks[1].toObject().value(s("sub")).toInt(), 2);
        int fullAtGrey = 0;
        for (const QJsonValue &lv : looks) {
            const QJsonObject l = lv.toObject();
            EXPECT_EQ(l.value(s("cell")).toInt(), cell) << "every request names the player's own cell";
            if (l.value(s("sub")).toInt() == 1 && l.value(s("colour")).toInt() == 2)
                ++fullAtGrey;
        }
        EXPECT_GE(fullAtGrey, 1) << "the new colour travels in a full request";
        EXPECT_GE(p.value(s("frames")).toInt(), 2);
        const QJsonArray cmds = p.value(s("commands")).toArray();
        ASSERT_EQ(cmds.size(), 1);
        const QJsonObject cmd = cmds[0].toObject();
        // Choice 20 of NetLook_PlayChoose reaches the player as command code 10.
        EXPECT_EQ(cmd.value(s("code")).toInt(), 10);
        const QJsonArray t = cmd.value(s("clock")).toArray();
        ASSERT_EQ(t.size(), 6);
        const QDateTime sent(QDate(t[0].toInt(), t[1].toInt(), t[2].toInt()),
                             QTime(t[3].toInt(), t[4].toInt(), t[5].toInt()));
        // The clock travels in whole seconds and is taken a little after the local reading, so up
        // to 2 seconds either way are accepted.
        EXPECT_LE(std::abs(before.secsTo(sent)), 2);
    }
}
