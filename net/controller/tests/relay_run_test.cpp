// The controller's distribution run over the FTP relay, live: the real
// receiver (qmnetnet in link mode 2) polls pyftpdlib on 127.0.0.1, both
// started by the link's relay fixture script from a temporary program folder.
// The run goes through the relay server one player after the other; its end
// comes from the relay poll timer once every player answered.
#include "mainwin/startup.h"
#include "net/controller/ctlstate.h"
#include "net/controller/relayrun.h"
#include "net/controller/run.h"
#include "net/controller/status.h"
#include "net/link/frame.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/netlog.h"
#include "net/link/relayctl.h"
#include "net/link/relayfmt.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;
using namespace qm::netctl;

namespace {

struct Rx {
    QProcess proc;
    QJsonObject info;

    QJsonObject readLine(int ms = 120000)
    {
        QElapsedTimer t;
        t.start();
        while (!proc.canReadLine() && proc.state() == QProcess::Running && t.elapsed() < ms)
            proc.waitForReadyRead(500);
        if (!proc.canReadLine())
            return QJsonObject{{QStringLiteral("error"),
                                QStringLiteral("no answer from the receiver fixture: ") +
                                    QString::fromLocal8Bit(proc.readAllStandardError().right(3000))}};
        return QJsonDocument::fromJson(proc.readLine()).object();
    }
    QJsonObject ask(const char *cmd)
    {
        proc.write(QByteArray(cmd) + '\n');
        proc.waitForBytesWritten(5000);
        return readLine(30000);
    }
    QString str(const char *key) const { return info.value(QLatin1String(key)).toString(); }
};

Rx *rx = nullptr;

class RelayRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        rx = new Rx;
        rx->proc.setProgram(QStringLiteral("/usr/bin/python3"));
        rx->proc.setArguments({QStringLiteral(QM_RELAY_RX_SCRIPT), QStringLiteral(QM_RELAY_PROGRAM_DIR)});
        rx->proc.start();
        if (rx->proc.waitForStarted(10000))
            rx->info = rx->readLine();
    }
    static void TearDownTestSuite()
    {
        rx->proc.closeWriteChannel();
        if (!rx->proc.waitForFinished(60000)) {
            rx->proc.kill();
            rx->proc.waitForFinished(5000);
        }
        delete rx;
        rx = nullptr;
    }

    QTemporaryDir iniDir, program, media;
    std::vector<std::pair<int16_t, QString>> lines;
    std::vector<QString> cells;
    std::vector<NetFileEntry> files; // what the lister gives, the layout last
    int ended = 0;

    void SetUp() override
    {
        ASSERT_TRUE(rx->info.contains(QStringLiteral("port")))
            << QJsonDocument(rx->info).toJson().toStdString();
        ctx().reset();
        qputenv("QM_SECRETS_FILE_ONLY", "1");
        Net_SetSecretStore(makeMemorySecretStore());
        ASSERT_TRUE(Net_PairSecret_Store(rx->str("pairId"), QByteArray::fromBase64(rx->str("pairSecret").toLatin1())));
        lang().Sys_IniPlay = iniDir.filePath(QStringLiteral("qmplay.ini"));
        mainwin::startup().Sys_NetFolder = program.path() + u'/';
        sys().Sys_WorkMode = 4;
        Net_Link_Dim();
        Net_SetTimeOutSec(2);
        netLink().Net_LinkMode = 2;
        netSettings().Net_LinkMode = 2;
        netLink().Net_Slot = 1;
        netLink().Net_RelayTimerOn = 1;
        NetLog_Install();
        NetStatus_Install();
        TimerFTP_SetInterval(250);

        QString &s = sys().Net_Setting;
        s = Net_SettingFixed(QString());
        Net_SetField(s, setting_col::FtpServer, QStringLiteral("127.0.0.1"));
        Net_SetField(s, setting_col::FtpPort, QString::number(rx->info.value(QStringLiteral("port")).toInt()));
        Net_SetField(s, setting_col::FtpUser, rx->str("user"));
        Net_SetField(s, setting_col::FtpPassword, rx->str("password"));

        // Entry 0: the receiver's password entry (adapter checked); entry 1: its paired one.
        GroupState &g = groups();
        g.Net_Group.assign(2, NetGroup{});
        g.Net_GroupCount = 1;
        NetGroup &grp = g.Net_Group[1];
        grp.GroupInfo = Net_Fixed(QStringLiteral("Hall"), GroupInfo_Width);
        grp.Count = 2;
        const QJsonArray ids = rx->info.value(QStringLiteral("relayIds")).toArray();
        for (int i = 0; i < 2; ++i) {
            QString st = Net_Fixed(QString(), StationInfo_Width);
            Net_SetField(st, station_col::Name, QStringLiteral("Screen%1").arg(i + 1));
            Net_SetField(st, station_col::User, i == 0 ? QStringLiteral("op") : QStringLiteral("pair"));
            Net_SetField(st, station_col::Password, i == 0 ? QStringLiteral("pw") : QString());
            if (i == 0)
                Net_SetField(st, station_col::Mac, rx->str("mac"));
            else
                Net_SetField(st, station_col::PairId, rx->str("pairId"));
            Net_SetField(st, station_col::RelayId, ids.at(i).toString());
            grp.StationInfo[size_t(i)] = st;
        }
        // The paired entry's jobs need the receiver's nonce, which its first poll publishes.
        QElapsedTimer t;
        t.start();
        const QString nonce = server(Relay_NonceName(ids.at(1).toString()));
        while (!QFileInfo::exists(nonce) && t.elapsed() < 60000)
            QThread::msleep(100);
        ASSERT_TRUE(QFileInfo::exists(nonce)) << "the receiver published no nonce";

        // The run's lines and the poll's go through the link's log writer.
        netLog().hooks.Controller_Line = [this](int16_t, const QColor &c, const QString &line, const QString &) {
            int16_t kind = 0;
            for (int16_t k = 1; k <= 3; ++k)
                if (Net_InfoColour(k) == c)
                    kind = k;
            lines.emplace_back(kind, line);
        };
        RunHooks &h = netRun().hooks;
        h.Grid_Cell = [this](int32_t, const QString &cell) { cells.push_back(cell); };
        h.Files_List = [this](int16_t, const QString &, int16_t, std::vector<NetFileEntry> &out) {
            out = files;
            return 0;
        };
        h.Run_End = [this](bool) { ++ended; };
    }
    void TearDown() override
    {
        TimerFTP_Enable(false);
        rx->ask("take");
        ctx().reset();
    }

    QString server(const QString &name) const { return rx->str("server") + u'/' + name; }
    QString copy(const QString &name) const { return rx->str("copy") + u'/' + name; }
    QByteArray block() const
    {
        return QByteArray::fromHex(rx->ask("block").value(QStringLiteral("block")).toString().toLatin1());
    }

    void mediaFiles(const std::vector<std::pair<QString, QByteArray>> &list)
    {
        files.clear();
        for (const auto &[name, body] : list) {
            NetFileEntry e;
            e.Path = media.filePath(name);
            ASSERT_TRUE(test::writeFile(e.Path, body));
            e.Size = body.size();
            e.FileDate = QStringLiteral("2026-07-15 12:34:56");
            e.Mark = QString(20, u' ');
            files.push_back(e);
        }
        files.back().Mark[0] = u'2';
    }

    static RunTask task(bool command, const QString &path, const QString &players)
    {
        RunTask t;
        t.index = 1;
        QString info(100, u' ');
        info.replace(22, 10, QStringLiteral("Relay     "));
        info[32] = command ? u'1' : u'0';
        info.replace(34, 3, QStringLiteral("001"));
        info.replace(61, 2, QStringLiteral("03"));
        info.replace(64, 3, QStringLiteral("001"));
        t.TaskInfo = info;
        t.TaskPath = path;
        t.TaskPlayers = players;
        return t;
    }

    // Runs the task and waits (bounded) for the end the relay poll reports.
    void runToEnd(int16_t mode, const RunTask &t)
    {
        lines.clear();
        cells.clear();
        ended = 0;
        ASSERT_TRUE(QM_ZNet_NetSend_Run(mode, t)) << joined().toStdString();
        QElapsedTimer clock;
        clock.start();
        bool waited = false;
        while (ended == 0 && clock.elapsed() < 150000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (netCtl().Net_RelayWait == 1) {
                waited = true;
                // While the answers are out the run goes on: no end yet, the timer polls.
                EXPECT_EQ(ended, 0);
                EXPECT_EQ(netCtl().Net_Running, 1);
                EXPECT_TRUE(netStatus().TimerFTP_Enabled);
            }
        }
        EXPECT_TRUE(waited);
        ASSERT_EQ(ended, 1) << "no end; log:\n" << joined().toStdString()
                            << QJsonDocument(rx->ask("list")).toJson().toStdString();
    }

    QString joined() const
    {
        QString out;
        for (const auto &[kind, line] : lines)
            out += QString::number(kind) + u' ' + line;
        return out;
    }
    int count(const QString &part, int16_t kind = -1) const
    {
        int n = 0;
        for (const auto &[k, line] : lines)
            n += line.contains(part) && (kind < 0 || k == kind);
        return n;
    }
    QByteArray blockWhen(int byte10)
    {
        QElapsedTimer t;
        t.start();
        QByteArray b;
        while (t.elapsed() < 30000 && ((b = block()).size() < 15 || uchar(b[10]) != byte10))
            QThread::msleep(100);
        return b;
    }
};

TEST_F(RelayRun, SendRunToTwoPlayersIsClosedByThePollAndASecondSendsOnlyTheLayout)
{
    mediaFiles({{QStringLiteral("clip.mp4"), QByteArray(70000, 'v')},
                {QStringLiteral("logo.png"), "picture bytes"},
                {QStringLiteral("show.lay"), "layout bytes"}});
    const RunTask t = task(false, files.back().Path, QStringLiteral("00201000101"));
    const QString waiting = QM_ProPlay_Lang_Text(2823) + QM_ProPlay_Lang_Text(32220);
    const QString okTotals = QM_ProPlay_Lang_Text(1083) + QStringLiteral("2, ") + QM_ProPlay_Lang_Text(1082) + u'0';

    struct Pass {
        const char *name;
        int checked; // files the check found the server lacking
    };
    for (const Pass &p : {Pass{"first send", 3}, Pass{"the same again", 1}}) {
        runToEnd(1, t);
        for (const NetFileEntry &f : files)
            EXPECT_EQ(test::readFile(copy(QFileInfo(f.Path).fileName())), test::readFile(f.Path))
                << p.name << " " << f.Path.toStdString();
        // One check and one copy for the run, by the first player.
        EXPECT_EQ(count(QM_ProPlay_Lang_Text(2820) + u'('), 1) << p.name << joined().toStdString();
        EXPECT_EQ(count(QStringLiteral(") %1").arg(p.checked) + QM_ProPlay_Lang_Text(2818)), 1)
            << p.name << joined().toStdString();
        EXPECT_EQ(count(QM_ProPlay_Lang_Text(1078), 1), 2 + 2) << p.name << joined().toStdString();
        EXPECT_EQ(count(waiting, 2), 1) << p.name;
        // The poll's totals close the run: both answered done.
        EXPECT_EQ(count(okTotals, 3), 1) << p.name << joined().toStdString();
        EXPECT_EQ(netCtl().Net_RelayCounts, (std::array<int32_t, 3>{2, 0, 2})) << p.name;
        // The status bar's panel 2 shows the poll's tally, panel 1 its last answer.
        EXPECT_TRUE(Bar_PanelText(2).startsWith(QStringLiteral("2/0/2 ("))) << Bar_PanelText(2).toStdString();
        EXPECT_TRUE(Bar_PanelText(1).contains(QM_ProPlay_Lang_Text(1078))) << Bar_PanelText(1).toStdString();
        EXPECT_EQ(netCtl().Net_Running, 0) << p.name;
        EXPECT_EQ(netCtl().Net_RelayWait, 0) << p.name;
        EXPECT_FALSE(netStatus().TimerFTP_Enabled) << p.name;
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.back(), QM_ProPlay_Lang_Text(2889)) << p.name;
        const QByteArray b = blockWhen(20);
        const QByteArray want = Net_TextToBytes(copy(QStringLiteral("show.lay")));
        EXPECT_EQ(b.mid(100, want.size() + 1), want + '\0') << p.name;
        rx->ask("take");
    }
}

TEST_F(RelayRun, CommandRunReachesTheBlockAndAFailedVerificationCountsAsFailed)
{
    // Entry 5 does not exist: its verification fails in the run and it
    // counts as failed without being waited for.
    const RunTask t = task(true, QString(), QStringLiteral("00201000105"));
    runToEnd(1, t);
    EXPECT_EQ(netCtl().Net_RelayCounts, (std::array<int32_t, 3>{1, 1, 2})) << joined().toStdString();
    EXPECT_EQ(count(QStringLiteral("X ") + QM_ProPlay_Lang_Text(1077), 2), 1) << joined().toStdString();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), QStringLiteral("1/1/2"));
    const QByteArray b = blockWhen(20);
    ASSERT_EQ(b.size(), 1001);
    // The completion reached the player's block (screen 1, one play).
    EXPECT_EQ(int(uchar(b[11])), 1);
    EXPECT_EQ(int(uchar(b[17])), 1);
}

TEST_F(RelayRun, TestRunCountsTheReceiversRefusal)
{
    // The password entry's password is wrong: the receiver refuses it, the paired one answers done.
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Password, QStringLiteral("nope"));
    mediaFiles({{QStringLiteral("only.lay"), "layout"}});
    runToEnd(0, task(false, files.back().Path, QStringLiteral("00201000101")));
    EXPECT_EQ(netCtl().Net_RelayCounts, (std::array<int32_t, 3>{1, 1, 2})) << joined().toStdString();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.back(), QStringLiteral("1/1/2"));
    EXPECT_EQ(count(QM_ProPlay_Lang_Text(2882), 2), 1) << joined().toStdString();
    // A test run copies nothing and completes nothing.
    EXPECT_EQ(count(QM_ProPlay_Lang_Text(2822)), 0);
}

// A stop while the first player's files go up (the copy waits on the relay
// server with the events running): the run ends once, by its own tail, and
// no wait for answers begins.
TEST_F(RelayRun, AStopDuringTheCopyEndsTheRunOnceWithoutAWait)
{
    mediaFiles({{QStringLiteral("big.mp4"), QByteArray(4 << 20, 'b')}, {QStringLiteral("stop.lay"), "layout"}});
    auto log = netLog().hooks.Controller_Line;
    netLog().hooks.Controller_Line = [log](int16_t f, const QColor &c, const QString &line, const QString &x) {
        log(f, c, line, x);
        if (line.startsWith(QM_ProPlay_Lang_Text(2820)))
            NetSend_CloseDo(0); // the check is done: the copy comes next
    };
    lines.clear();
    ended = 0;
    ASSERT_TRUE(QM_ZNet_NetSend_Run(1, task(false, files.back().Path, QStringLiteral("00201000101"))));
    QElapsedTimer t;
    t.start();
    while (ended == 0 && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A second end would come from the events queued by the stop.
    t.restart();
    while (t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(count(QString(68, u'=')), 1) << joined().toStdString();
    EXPECT_EQ(count(QM_ProPlay_Lang_Text(1083) + u'0'), 1) << joined().toStdString();
    EXPECT_EQ(netCtl().Net_Running, 0);
    EXPECT_EQ(netCtl().Net_RelayWait, 0);
    EXPECT_FALSE(netStatus().TimerFTP_Enabled);
    EXPECT_EQ(count(QM_ProPlay_Lang_Text(32220)), 0);
    // The relay branch itself ended the run: nothing of it is left running.
    EXPECT_FALSE(relayRun().running);
    EXPECT_EQ(relayRun().Net_RelayStage, 0);
}

// The first player's copy fails: the run's work is not taken as done, the
// next player carries the check and the copy again, and only that player is
// awaited.
TEST_F(RelayRun, AFailedCopyLetsTheNextPlayerCarryTheRun)
{
    mediaFiles({{QStringLiteral("again.png"), "picture again"}, {QStringLiteral("again.lay"), "layout again"}});
    const QString picture = files.front().Path;
    const QString aside = picture + QStringLiteral(".aside");
    auto log = netLog().hooks.Controller_Line;
    int checks = 0;
    netLog().hooks.Controller_Line = [&, log](int16_t f, const QColor &c, const QString &line, const QString &x) {
        log(f, c, line, x);
        // The first check is done: the picture is gone while the first copy runs.
        if (line.startsWith(QM_ProPlay_Lang_Text(2820)) && ++checks == 1)
            QFile::rename(picture, aside);
        if (line.contains(QM_ProPlay_Lang_Text(2821)))
            QFile::rename(aside, picture);
    };
    runToEnd(1, task(false, files.back().Path, QStringLiteral("00201000101")));
    EXPECT_EQ(checks, 2) << joined().toStdString();
    EXPECT_EQ(count(QM_ProPlay_Lang_Text(2821), 2), 1) << joined().toStdString();
    EXPECT_EQ(test::readFile(copy(QStringLiteral("again.png"))), "picture again");
    EXPECT_EQ(test::readFile(copy(QStringLiteral("again.lay"))), "layout again");
    EXPECT_EQ(netCtl().Net_RelayCounts, (std::array<int32_t, 3>{1, 1, 2})) << joined().toStdString();
}

} // namespace
