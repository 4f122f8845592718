// The controller's relay poll against a real FTP server (pyftpdlib, started
// here on 127.0.0.1 at a free port). The test plays the receivers: it writes
// their answers straight into the server's folder. The controller window is
// a table of recording hooks.
#include "mainwin/startup.h"
#include "net/link/files.h"
#include "net/link/frame.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/relayctl.h"
#include "net/link/relayfmt.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/tests/ftp_servers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

const QString kUser = QStringLiteral("relay");
const QString kPass = QStringLiteral("s3cret");
const QString kLiteral = QStringLiteral("对方信息校验有误！");

// One line as the log hook received it. The hook's fourth argument is dropped, so the tests judge
// a line by its colour and text.
struct Line {
    int16_t kind;
    QColor colour;
    QString text;
};

// Each test gets its own server folder, server process and group of four players. The hooks write
// into the vectors and lists below, and the tests compare these with the files in the server
// folder.
class RelayCtl : public ::testing::Test {
protected:
    QTemporaryDir serverDir, iniDir;
    // Ends in a slash, so a file name can be appended directly.
    QString server;
    QProcess proc;
    int port = 0;
    std::vector<Line> lines;
    // The controller window, as the hooks saw it.
    QStringList grid, panel1, panel2, labNet, calls;
    // What the two selection hooks return: a three-digit count, then four digits per player, two
    // for the group and two for the entry counted from 0.
    QString players, treeSel;

    void SetUp() override
    {
        // Must come before the settings below, which start from a fresh context.
        ctx().reset();
        qputenv("QM_SECRETS_FILE_ONLY", "1");
        Net_SetSecretStore(makeMemorySecretStore());
        ASSERT_TRUE(serverDir.isValid() && iniDir.isValid());
        server = serverDir.path() + u'/';
        lang().Sys_IniPlay = iniDir.filePath(QStringLiteral("qmplay.ini"));
        sys().Sys_WorkMode = 4;
        Net_Link_Dim();
        Net_SetTimeOutSec(2);
        netLink().Net_LinkMode = 2;
        netSettings().Net_LinkMode = 2;
        netLink().Net_Slot = 1;
        netLink().Net_RelayTimerOn = 1; // as a run of the window sets it
        // The hooks capture the fixture, so they may not run once it is gone. TearDown resets the
        // context while the members still exist.
        netLog().hooks.Controller_Line = [this](int16_t kind, const QColor &c, const QString &line,
                                                const QString &) {
            lines.push_back({kind, c, line});
        };
        RelayCtlHooks &h = relayCtl().hooks;
        h.Task_Players = [this] { return players; };
        h.Tree_Selection = [this] { return treeSel; };
        h.Grid_Tally = [this](const QString &t) { grid << t; };
        // Panel 1 gets the message lines; every other panel number lands in panel2, which the
        // tests read for the tally.
        h.Status_Panel = [this](int panel, const QString &t) { (panel == 1 ? panel1 : panel2) << t; };
        h.LabNet_Caption = [this](int element, const QString &t) {
            EXPECT_EQ(element, 1);
            labNet << t;
        };
        h.TimerFTP_Enable = [this](bool on) { calls << QStringLiteral("TimerFTP %1").arg(on); };
        h.Test_Display_Stop = [this] { calls << QStringLiteral("TestDisplayStop"); };
        h.NetSend_CloseDo = [this](int f) { calls << QStringLiteral("NetSend_CloseDo %1").arg(f); };
        h.NetLook_CloseDo = [this](int f) { calls << QStringLiteral("NetLook_CloseDo %1").arg(f); };
        NetLog_Install();
        RelayCtl_Install();
        // The order counts at the end: setAccount writes the port that startServer finds, so it
        // has to run last.
        makeGroup(4);
        startServer();
        setAccount(kPass);
    }

    void TearDown() override
    {
        // The context is reset while the server still runs. Some tests have already killed the
        // server themselves, hence the state check before the kill.
        ctx().reset();
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }

    void startServer()
    {
        // The server is part of the set-up: without pyftpdlib this fails.
        QString why;
        // A port of 0 or less means that the server did not start, and `why` then carries the
        // reason into the failure message.
        port = ftptest::startPyftpdlib(proc, QStringLiteral(QM_FTP_SERVER_SCRIPT), serverDir.path(), kUser, kPass,
                                       QString(), why);
        ASSERT_GT(port, 0) << why.toStdString();
    }

    void setAccount(const QString &password)
    {
        QString &s = sys().Net_Setting;
        // Builds the whole record anew from blank, so a second call with another password, as in
        // the failed login test, keeps nothing of the first.
        s = Net_SettingFixed(QString());
        Net_SetField(s, setting_col::FtpServer, QStringLiteral("127.0.0.1"));
        Net_SetField(s, setting_col::FtpPort, QString::number(port));
        Net_SetField(s, setting_col::FtpUser, kUser);
        Net_SetField(s, setting_col::FtpPassword, password);
    }

    // Group 1 with players P1..Pn, relay IDs ID1..IDn.
    void makeGroup(int n)
    {
        GroupState &g = groups();
        // Groups are numbered from 1, so two elements are needed for one group and element 0 stays
        // blank.
        g.Net_Group.assign(2, NetGroup{});
        g.Net_GroupCount = 1;
        NetGroup &grp = g.Net_Group[1];
        grp.GroupInfo = Net_Fixed(QStringLiteral("Hall"), GroupInfo_Width);
        grp.Count = int16_t(n);
        // Entries count from 0 but names and IDs from 1: entry 2 is player P3 with relay ID ID3.
        // The tests' player numbers follow the IDs.
        for (int i = 0; i < n; ++i) {
            QString s = Net_Fixed(QString(), StationInfo_Width);
            Net_SetField(s, station_col::Name, QStringLiteral("P%1").arg(i + 1));
            Net_SetField(s, station_col::User, QStringLiteral("user"));
            Net_SetField(s, station_col::Password, QStringLiteral("pw"));
            Net_SetField(s, station_col::RelayId, QStringLiteral("ID%1").arg(i + 1));
            grp.StationInfo[size_t(i)] = s;
        }
        // For n = 4 this gives "004" and then "0100", "0101", "0102", "0103": four players, all in
        // group 1, entries 0 to 3.
        players = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        for (int i = 0; i < n; ++i)
            players += QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0'));
    }

    // The file through which controller and receiver talk: the poll stores a 20-byte head here and
    // the receiver replaces it with its answer. `player` counts from 1.
    QString stateFile(int player) const { return server + QStringLiteral("0qmftp_ID%1.bin").arg(player); }

    // The receiver's answer: -1 none (file removed), else that many zero bytes.
    void answer(int player, int size)
    {
        // Only the size matters as an answer: 0 is done, 20 looks like a head that still waits,
        // and sizes such as 21, 23, 25 and 26 are errors with their own messages.
        if (size < 0)
            QFile::remove(stateFile(player));
        else
            ASSERT_TRUE(test::writeFile(stateFile(player), QByteArray(size, '\0')));
    }

    // Picks lines by colour number: 1 is the green of a finished player, 2 the red of an error, 3
    // the blue of the closing line.
    QStringList linesOf(int colour) const
    {
        QStringList out;
        for (const Line &l : lines)
            if (l.colour == Net_InfoColour(int16_t(colour)))
                out << l.text;
        return out;
    }

    // Files under a .part name in the server folder. The tests expect none once the stores are
    // over.
    QStringList leftovers() const { return QDir(server).entryList({QStringLiteral("*.part")}, QDir::Files); }
};

TEST_F(RelayCtl, FirstPollOnlyStoresHeadsOverOldAnswers)
{
    answer(1, 23); // left by an earlier run: overwritten, never read
    answer(2, 0);
    Relay_RunBegin(1, 4, 1);
    // The run was begun with kind 1 and the poll is called with the same number. It returns true
    // only when the run is complete, so false is right here.
    EXPECT_FALSE(QM_NetZTimeClock_NetPoll(1));
    for (int p = 1; p <= 4; ++p) {
        const QByteArray head = test::readFile(stateFile(p));
        // Twenty bytes prove that the old answers of 23 and 0 bytes were replaced. Byte 0 is the
        // run's kind, as the remote control test shows with 103.
        ASSERT_EQ(head.size(), 20) << p;
        EXPECT_EQ(head.at(0), 1);
        EXPECT_EQ(head.at(1), 1);
        EXPECT_EQ(head.mid(2), QByteArray(18, '\0'));
        // State 2 is a player whose head is stored and who has not answered. The index is the
        // player's place in the run, from 1.
        EXPECT_EQ(relayCtl().Net_FtpState[size_t(p)], 2);
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    EXPECT_TRUE(linesOf(1).isEmpty());
    EXPECT_TRUE(linesOf(2).isEmpty());
    EXPECT_EQ(relayCtl().Net_RelayResult, 0);
    // The tally reads done/failed/total.
    EXPECT_EQ(grid.last(), QStringLiteral("0/0/4"));
    EXPECT_TRUE(calls.isEmpty());

    // Heads still waiting on the second poll: nobody counts.
    EXPECT_FALSE(QM_NetZTimeClock_NetPoll(1));
    EXPECT_EQ(grid.last(), QStringLiteral("0/0/4"));
    // Elements 1 and 2 are the OK and ERROR counts of the closing line; both stay 0 while all four
    // players wait.
    EXPECT_EQ(relayCtl().Net_FtpCount, (std::array<int32_t, 3>{4, 0, 0}));
}

// One row of the table below: four answers, and what the poll that reads them must show. The tally
// is "V" when all are done, "X Send error" when all failed, and done/failed/total otherwise.
struct Outcome {
    const char *name;
    std::array<int, 4> sizes; // the state files' sizes on the second poll (-1 missing)
    QString tally;            // column 1 of the task's row at the end
    bool complete;
    // Stays 0 while a player still waits. A complete run gives 1 if players were done, and 5 in
    // the row where all four fail.
    int16_t result;           // Net_RelayResult
    std::vector<QString> red; // the red lines' messages, in order
};

class RelayCtlOutcome : public RelayCtl, public ::testing::WithParamInterface<Outcome> {};

TEST_P(RelayCtlOutcome, TallyMessagesAndClose)
{
    const Outcome &o = GetParam();
    Relay_RunBegin(1, 4);
    // The first poll overwrites the state files with heads, so the answers can only be written
    // after it.
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    for (int p = 1; p <= 4; ++p)
        answer(p, o.sizes[size_t(p - 1)]);
    // Drops what the first poll wrote, so the counts below belong to the second poll alone.
    lines.clear();
    grid.clear();
    EXPECT_EQ(QM_NetZTimeClock_NetPoll(1), o.complete);
    ASSERT_FALSE(grid.isEmpty());
    // The tally is written after each player and again at the end of a pass, so only the last
    // entry is the final one.
    EXPECT_EQ(grid.last(), o.tally);
    EXPECT_EQ(relayCtl().Net_RelayResult, o.result);

    const QStringList red = linesOf(2);
    ASSERT_EQ(red.size(), int(o.red.size())) << red.join(u'|').toStdString();
    for (size_t i = 0; i < o.red.size(); ++i) {
        // The message is followed directly by the time of day in brackets and then by the seconds
        // since the run's start, which is why the checks look for "(" and for the ending "s )".
        EXPECT_TRUE(red[int(i)].contains(o.red[i] + u'(')) << red[int(i)].toStdString();
        EXPECT_TRUE(red[int(i)].endsWith(QStringLiteral("s )\r\n"))) << red[int(i)].toStdString();
    }
    // Each answer of size 0 must give one green line; failed and waiting players give none.
    int done = 0;
    for (int s : o.sizes)
        done += s == 0;
    const QStringList green = linesOf(1);
    ASSERT_EQ(green.size(), done);
    for (const QString &g : green) {
        EXPECT_TRUE(g.startsWith(QStringLiteral("0"))) << g.toStdString(); // the label "0p.01-0e Pe (...) "
        EXPECT_TRUE(g.contains(QStringLiteral(" Send OK!("))) << g.toStdString();
    }
    // A complete run is closed through the send window whether or not players failed, and its blue
    // line also becomes the caption. With sizes 0, 0, 23, 0 it ends in "OK:3, ERROR: 1, Total:4".
    if (o.complete) {
        EXPECT_EQ(calls, QStringList{QStringLiteral("NetSend_CloseDo 1")});
        const QStringList blue = linesOf(3);
        ASSERT_EQ(blue.size(), 1);
        EXPECT_TRUE(blue[0].startsWith(QStringLiteral("[Send OK] ("))) << blue[0].toStdString();
        EXPECT_TRUE(blue[0].endsWith(QStringLiteral("OK:%1, ERROR: %2, Total:4\r\n")
                                         .arg(relayCtl().Net_FtpCount[1])
                                         .arg(relayCtl().Net_FtpCount[2])))
            << blue[0].toStdString();
        EXPECT_EQ(labNet, QStringList{blue[0]});
    } else {
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_TRUE(labNet.isEmpty());
        // The status bar adds the time since the run's start.
        ASSERT_FALSE(panel2.isEmpty());
        EXPECT_TRUE(panel2.last().startsWith(o.tally + QStringLiteral(" (00:00:")))
            << panel2.last().toStdString();
    }
}

const QString kPassword = QStringLiteral("The User or Password error!");

// A run is complete when done and failed add up to the total: 3 + 1 = 4 ends it, while 2 + 1
// leaves one player waiting. A missing state file counts as waiting, not as an error.
INSTANTIATE_TEST_SUITE_P(
    Answers, RelayCtlOutcome,
    ::testing::Values(
        Outcome{"AllDone", {0, 0, 0, 0}, QStringLiteral("V"), true, 1, {}},
        Outcome{"AllFailed",
                {23, 21, 25, 26},
                QStringLiteral("X Send error"),
                true,
                5,
                {kPassword, kLiteral, QStringLiteral("other PC name(IP) error!"),
                 QStringLiteral("netcard ID error!")}},
        Outcome{"ThreeDoneOneFailed", {0, 0, 23, 0}, QStringLiteral("3/1/4"), true, 1, {kPassword}},
        Outcome{"OneHeadStillWaits", {0, 0, 21, 20}, QStringLiteral("2/1/4"), false, 0, {kLiteral}},
        Outcome{"MissingStateFileWaits", {0, 23, -1, 0}, QStringLiteral("2/1/4"), false, 0, {kPassword}}),
    [](const ::testing::TestParamInfo<Outcome> &i) { return std::string(i.param.name); });

TEST_F(RelayCtl, AnsweredPlayersAreNotVisitedAgain)
{
    Relay_RunBegin(1, 4);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    answer(1, 0);
    answer(2, 23);
    // Player 1 is done and player 2 has failed by now; players 3 and 4 still hold their heads.
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    // A later head in the same file is not read as another answer.
    answer(1, 21);
    answer(3, 0);
    answer(4, 0);
    lines.clear();
    // Had the poll read player 1's file again, its 21 bytes would have changed the tally to 2/2/4
    // and added a red line. The two green lines are those of players 3 and 4.
    EXPECT_TRUE(QM_NetZTimeClock_NetPoll(1));
    EXPECT_EQ(grid.last(), QStringLiteral("3/1/4"));
    EXPECT_EQ(linesOf(1).size(), 2);
    EXPECT_TRUE(linesOf(2).isEmpty());
}

TEST_F(RelayCtl, LinesTellTheTimesByTheRunsClocks)
{
    clock::useVirtualClock(5000);
    clock::setVirtualWallTime(QDateTime(QDate(2026, 12, 27), QTime(10, 0, 0)));
    // The virtual clock is shared by the process, so it must be undone even when an ASSERT leaves
    // the test early; later tests would otherwise run on a standing clock.
    const auto back = qScopeGuard([] {
        clock::setVirtualWallTime(QDateTime());
        clock::useRealClock();
    });
    Relay_RunBegin(1, 4);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    // Moves both clocks: 10:00:00 becomes 10:00:02.5, printed as 10:00:02 with the fraction cut,
    // while the span keeps it as 2.5s.
    clock::advance(2500);
    answer(1, 0);
    answer(2, 23);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    ASSERT_EQ(linesOf(1).size(), 1);
    EXPECT_TRUE(linesOf(1)[0].endsWith(QStringLiteral(" Send OK!(10:00:02) ( 2.5s )\r\n")))
        << linesOf(1)[0].toStdString();
    EXPECT_TRUE(linesOf(2)[0].endsWith(kPassword + QStringLiteral("(10:00:02) ( 2.5s )\r\n")));
    // The panel shows the latest message, here that of player 2, who is visited after player 1.
    EXPECT_EQ(panel1.last(), linesOf(2)[0]);
    EXPECT_EQ(panel2.last(), QStringLiteral("1/1/4 (00:00:02) "));
    // 2.5 s and 61 s make 63.5 s since the start, so the wall clock stands at 10:01:03.5 and
    // prints as 10:01:03.
    clock::advance(61000);
    answer(3, 0);
    answer(4, 0);
    lines.clear();
    ASSERT_TRUE(QM_NetZTimeClock_NetPoll(1));
    ASSERT_EQ(linesOf(3).size(), 1);
    EXPECT_EQ(linesOf(3)[0], QStringLiteral("[Send OK] (10:01:03) ( 63.5s ) OK:3, ERROR: 1, Total:4\r\n"));
}

TEST_F(RelayCtl, ServerGoneMidRunKeepsEveryoneWaiting)
{
    Relay_RunBegin(1, 4);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    answer(1, 0);
    proc.kill();
    // Waits for the process to end, so that the next poll surely finds no server.
    proc.waitForFinished(5000);
    EXPECT_FALSE(QM_NetZTimeClock_NetPoll(1));
    // A server that cannot be reached is not an answer: player 1's empty file lies in the folder,
    // but its state stays 2 like the others. Element 0 belongs to no player.
    EXPECT_EQ(relayCtl().Net_FtpState, (std::vector<int16_t>{0, 2, 2, 2, 2}));
    EXPECT_EQ(relayCtl().Net_FtpCount, (std::array<int32_t, 3>{4, 0, 0}));
    EXPECT_TRUE(linesOf(1).isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RelayCtl, APollIsNotEnteredAgainFromTheWindowsEvents)
{
    Relay_RunBegin(0, 4);
    int inner = 0;
    // Stands in for a window whose events start the poll again while one is running. The inner
    // call has to return false at once, without a pass of its own.
    relayCtl().hooks.Grid_Tally = [&](const QString &t) {
        grid << t;
        inner += QM_NetZTimeClock_NetPoll(0) ? 1 : 0;
    };
    answer(1, 0);
    EXPECT_FALSE(QM_NetZTimeClock_NetPoll(0));
    EXPECT_EQ(inner, 0);
    // This is the telling check: an inner pass would have written tallies too and made the list
    // longer than five.
    EXPECT_EQ(grid.size(), 5); // one pass: four players and the end
    EXPECT_EQ(relayCtl().Net_FtpCount, (std::array<int32_t, 3>{4, 0, 0}));
}

TEST_F(RelayCtl, RemoteControlRunClosesThroughItsOwnClose)
{
    // Two players of group 1, entries 1 and 3, which are ID2 and ID4. The task list still names
    // all four, so a missing file for ID1 shows that this run takes its players from the tree.
    treeSel = QStringLiteral("002") + QStringLiteral("0101") + QStringLiteral("0103");
    Relay_RunBegin(103, 2);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(103));
    // The head's first byte carries the run's kind, here 103.
    EXPECT_EQ(test::readFile(stateFile(2)).left(1), QByteArray(1, char(103)));
    EXPECT_EQ(test::readFile(stateFile(4)).size(), 20);
    EXPECT_FALSE(QFile::exists(stateFile(1)));
    answer(2, 0);
    answer(4, 0);
    EXPECT_TRUE(QM_NetZTimeClock_NetPoll(103));
    EXPECT_TRUE(grid.isEmpty()); // only task runs write the task grid
    EXPECT_EQ(panel2.last(), QStringLiteral("V"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("NetLook_CloseDo 1")});
}

TEST_F(RelayCtl, FailedLoginLeavesTheRunAlone)
{
    setAccount(QStringLiteral("wrong"));
    Relay_RunBegin(1, 4);
    EXPECT_FALSE(QM_NetZTimeClock_NetPoll(1));
    // Four players and the spare element 0, all still 0: without a login no head is stored, so
    // nobody reaches state 2 and the tally is not written either.
    EXPECT_EQ(relayCtl().Net_FtpState, std::vector<int16_t>(5, 0));
    EXPECT_FALSE(QFile::exists(stateFile(1)));
    EXPECT_TRUE(grid.isEmpty());
}

TEST_F(RelayCtl, PacketsBecomeTheirRelayFiles)
{
    netLink().Net_CurGroup = 1;
    // Entry 2 is the third player, so its own files carry ID3.
    netLink().Net_CurEntry = 2;
    struct Case {
        const char *name;
        QByteArray payload;
        QString file;
    };
    // The lengths are given because the payloads hold zero bytes, at which a plain C string would
    // end. The commit goes to one file without a player's ID, the command to a file of the current
    // player.
    const std::vector<Case> cases{
        {"commit", QByteArray("FP\0\0", 4) + QByteArray(1001, 'c'), QStringLiteral("qmftpok.bin")},
        {"command", QByteArray("P\x03\x01\0\0", 5), QStringLiteral("2qmftp_ID3.bin")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Net_SendPacketWait(1, Net_ModeCommand, c.payload), 1) << c.name;
        EXPECT_EQ(netLink().Net_Failed, 0) << c.name;
        // The file holds the packet in its frame, so it is parsed before it is compared with the
        // payload.
        const auto back = Net_FrameParse(test::readFile(server + c.file));
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(*back, c.payload) << c.name;
    }
    // A reply is never stored in relay mode.
    EXPECT_EQ(Net_SendPacketWait(1, Net_ModeReply, QByteArray("Q\x01\x01", 3)), Net_LinkAt(1).Reply);
    EXPECT_TRUE(leftovers().isEmpty());
    // The server gone: nothing stored, code 0.
    proc.kill();
    proc.waitForFinished(5000);
    // The same command that returned 1 above; the failure shows both in the return value and in
    // Net_Failed.
    EXPECT_EQ(Net_SendPacketWait(1, Net_ModeCommand, cases[1].payload), 0);
    EXPECT_EQ(netLink().Net_Failed, 1);
}

TEST_F(RelayCtl, HandshakeStoresTheVerification)
{
    netLink().Net_CurGroup = 1;
    netLink().Net_CurEntry = 0;
    bool result = false, finished = false;
    QM_Net_Handshake(1, [&](bool ok) {
        result = ok;
        finished = true;
    });
    // The callback has already run when the call returns, so no event loop is needed here, unlike
    // in the connection test.
    ASSERT_TRUE(finished); // no wait outside a connection test
    EXPECT_TRUE(result);
    const auto p = Net_FrameParse(test::readFile(server + QStringLiteral("1qmftp_ID1.bin")));
    ASSERT_TRUE(p.has_value());
    ASSERT_GE(p->size(), 9);
    EXPECT_EQ(p->left(3), QByteArray("Q\0\0", 3));
    // The text fields start at byte 9, after the packet's fixed part; the size check above makes
    // sure that this part is there.
    const QList<QByteArray> f = Net_SplitFields(*p, 9);
    ASSERT_GE(f.size(), 5);
    EXPECT_EQ(f[0], "user");
    EXPECT_EQ(f[1], "pw");
    EXPECT_EQ(relayCtl().Net_FtpNames[5], QStringLiteral("5qmftp_ID1.bin"));

    // No relay ID, or one that would name a file in another folder: refused
    // in red, nothing stored.
    for (const QString &bad : {QString(), QStringLiteral("/../x"), QStringLiteral("a\\b")}) {
        // Entry 1 gets the bad ID, so the good file of entry 0 stays in the folder for the final
        // check.
        Net_SetField(groups().Net_Group[1].StationInfo[1], station_col::RelayId, bad);
        netLink().Net_CurEntry = 1;
        lines.clear();
        finished = false;
        QM_Net_Handshake(1, [&](bool ok) {
            result = ok;
            finished = true;
        });
        ASSERT_TRUE(finished);
        EXPECT_FALSE(result);
        ASSERT_EQ(linesOf(2).size(), 1) << bad.toStdString();
        EXPECT_TRUE(linesOf(2)[0].endsWith(QStringLiteral("FTP用户ID有误！\r\n")));
    }
    // The listing takes in folders too. Only the file of the accepted handshake may be there, so
    // the three refused ones created nothing.
    EXPECT_EQ(QDir(server).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("1qmftp_ID1.bin")});
}

// hex HMAC-SHA256(secret, nonce + head + SHA-256 of the request up to its
// fifth field, of the job's packet file and of the manifest).
QByteArray expectedProof(const QByteArray &secret, const QByteArray &nonce, const QByteArray &head,
                         const QByteArray &base, const QByteArray &packet, const QByteArray &manifest)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(nonce);
    mac.addData(head);
    // Each part goes in as its own 32-byte hash. An empty manifest is hashed as well, so a proof
    // without files covers the same number of bytes as one with files.
    for (const QByteArray &b : {base, packet, manifest})
        mac.addData(QCryptographicHash::hash(b, QCryptographicHash::Sha256));
    return mac.result().toHex();
}

TEST_F(RelayCtl, PairedSendRunProvesNonceJobAndManifest)
{
    const QByteArray secret(32, 'k');
    const QString pairId = QStringLiteral("00112233445566aa");
    ASSERT_TRUE(Net_PairSecret_Store(pairId, secret));
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::PairId, pairId);
    const QByteArray nonce(16, '\x5a');
    // On the server the nonce is 32 hex digits and a line end, but the proof is computed over the
    // 16 raw bytes.
    ASSERT_TRUE(test::writeFile(server + QStringLiteral("3qmftp_ID1.bin"), nonce.toHex() + "\r\n"));
    QTemporaryDir program, media;
    mainwin::startup().Sys_NetFolder = program.path() + u'/';
    std::vector<NetFileEntry> list(2);
    for (int i = 0; i < 2; ++i) {
        list[size_t(i)].Path = media.filePath(QStringLiteral("f%1.jpg").arg(i));
        ASSERT_TRUE(test::writeFile(list[size_t(i)].Path, QByteArray(100 + i, char('a' + i))));
        list[size_t(i)].Size = 100 + i;
        list[size_t(i)].FileDate = QStringLiteral("2026-03-29 02:30:00");
    }
    ASSERT_TRUE(Relay_ManifestUpload(list, 2, 201, true));
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("qmftpfile.ini")))); // the local copy goes
    // Kept exactly as stored, since the proof covers the manifest's bytes and not its parsed
    // entries.
    const QByteArray manifest = test::readFile(server + QStringLiteral("qmftpfile.ini"));
    const auto m = Relay_ManifestRead(manifest);
    ASSERT_TRUE(m.has_value());
    ASSERT_EQ(m->files.size(), 2u);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m->files[size_t(i)].sha256,
                  QCryptographicHash::hash(test::readFile(list[size_t(i)].Path), QCryptographicHash::Sha256));

    netLink().Net_CurGroup = 1;
    netLink().Net_CurEntry = 0;
    const QByteArray commit = QByteArray("FP\0\0", 4) + QByteArray(1001, 'c');
    // The job's packet has to be on the server before the poll, because the proof includes the
    // hash of this file.
    ASSERT_EQ(Net_SendPacketWait(1, Net_ModeCommand, commit), 1);
    // One player: group 1, entry 0, the entry that was paired above.
    players = QStringLiteral("0010100");
    Relay_RunBegin(1, 1);
    // For this player the poll stores the head and also the request file that is read next.
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    const auto p = Net_FrameParse(test::readFile(server + QStringLiteral("1qmftp_ID1.bin")));
    ASSERT_TRUE(p.has_value());
    const QList<QByteArray> f = Net_SplitFields(*p, 9);
    ASSERT_GE(f.size(), 6);
    EXPECT_TRUE(f[1].isEmpty()); // no password goes out for a paired entry
    // Cuts off the proof and one byte more. A proof of 64 hex digits thus takes 65 bytes from the
    // end, and the rest is what the proof covers.
    const QByteArray base = p->left(p->size() - f[5].size() - 1);
    EXPECT_EQ(f[5], expectedProof(secret, nonce, test::readFile(stateFile(1)), base,
                                  test::readFile(server + QStringLiteral("qmftpok.bin")), manifest));

    // The receiver finds the same base and proof through the shared format.
    EXPECT_EQ(Relay_VerifyProofField(*p), f[5]);
    EXPECT_EQ(Relay_Proof(secret, nonce, Relay_HeadRead(test::readFile(stateFile(1))), Relay_VerifyBase(*p),
                          test::readFile(server + QStringLiteral("qmftpok.bin")), manifest),
              f[5]);

    // Kind 1 without files (a command task): no manifest in the proof.
    QFile::remove(stateFile(1));
    // The manifest of the first run still lies on the server. That the proof matches with an empty
    // one shows that the run's third argument decides, not the presence of the file.
    Relay_RunBegin(1, 1, 1);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    const auto q = Net_FrameParse(test::readFile(server + QStringLiteral("1qmftp_ID1.bin")));
    ASSERT_TRUE(q.has_value());
    const QList<QByteArray> g = Net_SplitFields(*q, 9);
    ASSERT_GE(g.size(), 6);
    EXPECT_EQ(g[5], expectedProof(secret, nonce, test::readFile(stateFile(1)), q->left(q->size() - g[5].size() - 1),
                                  test::readFile(server + QStringLiteral("qmftpok.bin")), QByteArray()));

    // No nonce on the server: the request goes without proof.
    QFile::remove(server + QStringLiteral("3qmftp_ID1.bin"));
    QFile::remove(stateFile(1));
    Relay_RunBegin(1, 1);
    ASSERT_FALSE(QM_NetZTimeClock_NetPoll(1));
    const auto r = Net_FrameParse(test::readFile(server + QStringLiteral("1qmftp_ID1.bin")));
    ASSERT_TRUE(r.has_value());
    // Five fields instead of six: the proof is left out and the run goes on.
    EXPECT_EQ(Net_SplitFields(*r, 9).size(), 5);
}

TEST_F(RelayCtl, ConnectionTestWaitsForThePlayersAnswer)
{
    struct Case {
        const char *name;
        int answerSize; // -1: the player never answers
        bool ok;
        int16_t result;
    };
    // Shortens the wait for an answer, so that the silent case ends soon.
    relayCtl().Net_TestSpanMs = 2500;
    relayCtl().Net_TestStepMs = 200;
    for (const Case c :
         {Case{"done", 0, true, 1}, Case{"refused", 23, false, 2}, Case{"silent", -1, false, 0}}) {
        calls.clear();
        // A head left by the case before would make the player's timer answer too early.
        QFile::remove(stateFile(2));
        netLink().Net_CurGroup = 1;
        netLink().Net_CurEntry = 1;
        netLink().Net_TestMode = 1;
        // The player answers once its head waits.
        QTimer player;
        // Twenty bytes mean that the head has arrived in full. Answering earlier would let the
        // head overwrite the answer.
        QObject::connect(&player, &QTimer::timeout, [&] {
            if (c.answerSize >= 0 && test::readFile(stateFile(2)).size() == 20)
                answer(2, c.answerSize);
        });
        player.start(50);
        // Starts as the opposite of the expected value, so the check passes only if the callback
        // has set it.
        bool finished = false, ok = !c.ok;
        QM_Net_Handshake(3, [&](bool r) {
            finished = true;
            ok = r;
        });
        // In a connection test the result comes through the event loop, which also drives the
        // player's timer. The limit of 30 s turns a callback that never comes into a failure
        // instead of a hang.
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(finished) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(relayCtl().Net_RelayResult, c.result) << c.name;
        // An answered head has been replaced by the answer; for the silent player it stays on the
        // server.
        EXPECT_EQ(test::readFile(stateFile(2)).size() == 20, c.answerSize < 0) << c.name;
        // An answer ends the test in this fixed order, whether it is good or bad. Silence calls
        // none of these hooks.
        if (c.answerSize >= 0)
            EXPECT_EQ(calls, (QStringList{QStringLiteral("NetSend_CloseDo 1"), QStringLiteral("TimerFTP 0"),
                                          QStringLiteral("TestDisplayStop")}))
                << c.name;
        else
            EXPECT_TRUE(calls.isEmpty()) << c.name;
    }
}

TEST_F(RelayCtl, SendFileUploadsUnderTheBareName)
{
    QTemporaryDir src;
    const QString path = src.filePath(QStringLiteral("clip one.mp4"));
    ASSERT_TRUE(test::writeFile(path, QByteArray(3000, 'v')));
    auto &fs = netFiles();
    fs.Net_SendList.assign(1, NetFileEntry{});
    fs.Net_SendList[0].Path = path;
    fs.Net_SendIndex = 0;
    EXPECT_TRUE(QM_Net_SendFile(QStringLiteral("FG"), path));
    // The server name is the file name without its folder, with the space kept.
    EXPECT_EQ(test::readFile(server + QStringLiteral("clip one.mp4")), QByteArray(3000, 'v'));
    // A local file that cannot be found gives false.
    EXPECT_FALSE(QM_Net_SendFile(QStringLiteral("FG"), src.filePath(QStringLiteral("missing.mp4"))));
}

} // namespace
