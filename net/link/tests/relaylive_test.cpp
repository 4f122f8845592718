// Our relay controller live against the real receiver: qmnetnet in link mode
// 2 polls an FTP server (pyftpdlib on 127.0.0.1), both started by
// tests/e2e/netrelay_rx.py from a temporary program folder. This program is
// the controller: it verifies, uploads and polls through the controller's own
// functions and reads what the receiver did from its copy folder and block.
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
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::net;

namespace {

// The receiving side, one for each case's program.
struct Rx {
    QProcess proc;
    // The first line the script prints, parsed: port, login, folders, ids and the pair secret are
    // taken from here. It stays empty when the program does not start and holds "error" when no
    // line came, so SetUp tells both from a good start by looking for "port".
    QJsonObject info;

    // Waits in slices of at most 500 ms, so a script that dies ends the wait early instead of
    // using up all of ms. A line already buffered is still read after the script has ended.
    // Without a line the result is an object with "error" and the last 3000 bytes of the script's
    // error output; a line that is not a JSON object gives an empty one.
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
    // Commands and answers go in step, one line each, and an answer does not say which command it
    // belongs to. So the answer is read even where the caller drops it, as after "take"; otherwise
    // the next ask would get it.
    QJsonObject ask(const char *cmd)
    {
        proc.write(QByteArray(cmd) + '\n');
        proc.waitForBytesWritten(5000);
        return readLine(30000);
    }
    QString str(const char *key) const { return info.value(QLatin1String(key)).toString(); }
};

// Shared by all tests of the suite, since starting the receiver is slow compared with a run. Files
// on the server and in the copy folder therefore carry over from one test to the next, while SetUp
// builds the controller's state anew.
Rx *rx = nullptr;

struct Line {
    QColor colour;
    QString text;
};

// A test plays the controller's part by hand: select() picks the station, verify() does the
// handshake, upload() or a single packet puts the job on the server, and run() polls for the
// answer. Each run is preceded by its own verify(). What the receiver did is then read from the
// copy folder and from block().
class RelayLive : public ::testing::Test {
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
        // Closing the channel gives the script end of file on its input, which is its chance to
        // stop what it started. Only after 60 seconds is it killed, and the second wait collects
        // the process before its QProcess is deleted.
        rx->proc.closeWriteChannel();
        if (!rx->proc.waitForFinished(60000)) {
            rx->proc.kill();
            rx->proc.waitForFinished(5000);
        }
        delete rx;
        rx = nullptr;
    }

    QTemporaryDir iniDir, program, media;
    std::vector<Line> lines;
    // The player list that both hooks below hand to the controller: a three-digit count, then two
    // digits for the group and two for the entry of each player. It has to name the stations the
    // run is for, so it changes together with the selection.
    QString players;

    void SetUp() override
    {
        // The fixture is part of the set-up: a missing program or module fails here.
        ASSERT_TRUE(rx->info.contains(QStringLiteral("port")))
            << QJsonDocument(rx->info).toJson().toStdString();
        ctx().reset();
        qputenv("QM_SECRETS_FILE_ONLY", "1");
        Net_SetSecretStore(makeMemorySecretStore());
        // Stored under the same pair id that entry 1 carries below, which is how the controller
        // finds the secret for that entry's jobs. The script sends it as base64 because it is raw
        // bytes.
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
        netLog().hooks.Controller_Line = [this](int16_t, const QColor &c, const QString &line, const QString &) {
            lines.push_back({c, line});
        };
        RelayCtlHooks &h = relayCtl().hooks;
        h.Task_Players = [this] { return players; };
        h.Tree_Selection = [this] { return players; };
        NetLog_Install();
        RelayCtl_Install();

        QString &s = sys().Net_Setting;
        s = Net_SettingFixed(QString());
        Net_SetField(s, setting_col::FtpServer, QStringLiteral("127.0.0.1"));
        Net_SetField(s, setting_col::FtpPort, QString::number(rx->info.value(QStringLiteral("port")).toInt()));
        Net_SetField(s, setting_col::FtpUser, rx->str("user"));
        Net_SetField(s, setting_col::FtpPassword, rx->str("password"));

        // Entry 0: the receiver's password entry (adapter checked); entry 1: its paired one.
        GroupState &g = groups();
        // Two elements for one group: groups are numbered from 1, so element 0 stays blank. The
        // stations inside a group are numbered from 0, which is why entry 0 sits in
        // StationInfo[0].
        g.Net_Group.assign(2, NetGroup{});
        g.Net_GroupCount = 1;
        NetGroup &grp = g.Net_Group[1];
        grp.GroupInfo = Net_Fixed(QStringLiteral("Hall"), GroupInfo_Width);
        grp.Count = 2;
        const QStringList ids = {rx->info.value(QStringLiteral("relayIds")).toArray().at(0).toString(),
                                 rx->info.value(QStringLiteral("relayIds")).toArray().at(1).toString()};
        for (int i = 0; i < 2; ++i) {
            QString st = Net_Fixed(QString(), StationInfo_Width);
            Net_SetField(st, station_col::Name, QStringLiteral("Screen%1").arg(i + 1));
            Net_SetField(st, station_col::User, i == 0 ? QStringLiteral("op") : QStringLiteral("pair"));
            Net_SetField(st, station_col::Password, i == 0 ? QStringLiteral("pw") : QString());
            if (i == 0)
                Net_SetField(st, station_col::Mac, rx->str("mac"));
            else
                Net_SetField(st, station_col::PairId, rx->str("pairId"));
            Net_SetField(st, station_col::RelayId, ids[i]);
            grp.StationInfo[size_t(i)] = st;
        }
        // The paired entry's first job needs the receiver's nonce, which its
        // first poll publishes: on a loaded machine that poll can come after
        // a test's first job, which would then be refused for want of it.
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(server(Relay_NonceName(ids[1]))) && t.elapsed() < 60000)
            QThread::msleep(100);
        ASSERT_TRUE(QFileInfo::exists(server(Relay_NonceName(ids[1])))) << "the receiver published no nonce";
    }

    // The FTP server's folder read straight from the disk, so a check on it does not depend on the
    // FTP code under test.
    QString server(const QString &name) const { return rx->str("server") + u'/' + name; }
    QString copy(const QString &name) const { return rx->str("copy") + u'/' + name; }
    QByteArray block() const { return QByteArray::fromHex(rx->ask("block").value(QStringLiteral("block")).toString().toLatin1()); }

    // Points the controller at one station of group 1 and names the same station in the player
    // list. For entry 1 the list is "0010101": one player, group 01, entry 01.
    void select(int entry)
    {
        netLink().Net_CurGroup = 1;
        netLink().Net_CurEntry = int16_t(entry);
        players = QStringLiteral("00101%1").arg(entry, 2, 10, QLatin1Char('0'));
    }

    bool verify()
    {
        // The event loop is not run here, so the handshake has to call back before it returns; a
        // callback that has not come counts as a failure. With Net_TestMode set the answer comes
        // later, and that test waits for it itself.
        bool ok = false, finished = false;
        QM_Net_Handshake(1, [&](bool r) {
            ok = r;
            finished = true;
        });
        return finished && ok;
    }

    // The run's polls until it completes (bounded): the receiver's answer code (1 done).
    int16_t run(int kind, int byte1 = 0)
    {
        Relay_RunBegin(kind, 1, byte1);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 40000) {
            // Stands in for the controller's timer: each call is one poll, and true means the run
            // is over. The result is 1 for done and 2 for refused. With at least 250 ms between
            // polls there are at most 160 of them before the run is given up with -1, which no
            // test expects.
            if (QM_NetZTimeClock_NetPoll(int16_t(kind)))
                return relayCtl().Net_RelayResult;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(250);
        }
        ADD_FAILURE() << "no answer; folders: "
                      << QJsonDocument(rx->ask("list")).toJson().toStdString();
        return -1;
    }

    std::vector<NetFileEntry> mediaFiles(const std::vector<std::pair<QString, QByteArray>> &files)
    {
        std::vector<NetFileEntry> list;
        for (const auto &[name, body] : files) {
            NetFileEntry e;
            e.Path = media.filePath(name);
            // EXPECT and not ASSERT, because googletest allows ASSERT only in functions that
            // return void.
            EXPECT_TRUE(test::writeFile(e.Path, body));
            e.Size = body.size();
            e.FileDate = QStringLiteral("2026-07-15 12:34:56");
            list.push_back(e);
        }
        return list;
    }

    // A send run's uploads in the window's order: manifest, files, commit.
    void upload(const std::vector<NetFileEntry> &list, bool hashes, const QString &layout)
    {
        qint64 bytes = 0;
        for (const NetFileEntry &e : list)
            bytes += e.Size;
        ASSERT_TRUE(Relay_ManifestUpload(list, int32_t(list.size()), bytes, hashes));
        auto &fs = netFiles();
        fs.Net_SendList = list;
        for (size_t i = 0; i < list.size(); ++i) {
            fs.Net_SendIndex = int32_t(i);
            ASSERT_TRUE(QM_Net_SendFile(QStringLiteral("FG"), list[i].Path)) << list[i].Path.toStdString();
        }
        // The commit's image is all zeros but for byte 10 and the layout path from byte 100; the
        // zero fill also ends the path. The tests look for the same two places in the receiver's
        // block. The length 4 for the head is spelled out because "FP\0\0" would otherwise stop at
        // its first zero.
        QByteArray image(1001, '\0');
        image[10] = 20;
        const QByteArray path = Net_TextToBytes(layout);
        image.replace(100, path.size(), path);
        ASSERT_EQ(Net_SendPacketWait(1, Net_ModeCommand, QByteArray("FP\0\0", 4) + image), 1);
    }

    QStringList red() const
    {
        QStringList out;
        for (const Line &l : lines)
            if (l.colour == Net_InfoColour(2))
                out << l.text;
        return out;
    }
};

TEST_F(RelayLive, TestRunsAnsweredDoneAndRefused)
{
    struct Case {
        const char *name;
        QString password;
        int16_t result;
    };
    for (const Case &c : {Case{"right password", QStringLiteral("pw"), 1},
                          Case{"wrong password", QStringLiteral("nope"), 2},
                          Case{"right again", QStringLiteral("pw"), 1}}) {
        select(0);
        // The handshake succeeds with the wrong password too: it is the receiver that judges it,
        // so the refusal shows only in the run's result. The third case shows that a refused job
        // does not spoil the next one.
        Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Password, c.password);
        lines.clear();
        ASSERT_TRUE(verify()) << c.name;
        EXPECT_EQ(run(Relay_KindTest), c.result) << c.name;
        // Element 0 counts the run's players, 1 those done and 2 those refused. With one player
        // the last two add up to 1 whichever way it ends.
        const auto &n = relayCtl().Net_FtpCount;
        EXPECT_EQ(n[1] + n[2], 1) << c.name;
        if (c.result == 2) {
            EXPECT_EQ(test::readFile(server(Relay_StateName(Relay_IdOf(groups().Net_Group[1].StationInfo[0])))).size(), 23);
            ASSERT_EQ(red().size(), 1) << c.name;
            EXPECT_TRUE(red()[0].contains(QM_ProPlay_Lang_Text(2882))) << red()[0].toStdString();
        } else {
            EXPECT_TRUE(red().isEmpty()) << c.name;
        }
    }
}

TEST_F(RelayLive, SendRunsLandTheFilesAndTheCommit)
{
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QByteArray>> files; // the first is the layout
    };
    const std::vector<Case> cases{
        {"two files", {{QStringLiteral("a.lay"), "layout bytes"}, {QStringLiteral("b.mp4"), QByteArray(5000, 'v')}}},
        {"names beyond ASCII, a large file",
         {{QStringLiteral("节目 一.lay"), "layout two"}, {QStringLiteral("片头 视频.mp4"), QByteArray(3 << 20, 'w')}}},
        {"names with the list's marks",
         {{QStringLiteral("a=b;c#d.lay"), "marks"}, {QStringLiteral("[File] x.jpg"), "bracket"}}},
        {"the same files again", {{QStringLiteral("a.lay"), "layout bytes"}, {QStringLiteral("b.mp4"), QByteArray(5000, 'v')}}},
    };
    for (const Case &c : cases) {
        select(0);
        ASSERT_TRUE(verify()) << c.name;
        upload(mediaFiles(c.files), false, QStringLiteral("C:\\show\\") + c.files[0].first);
        EXPECT_EQ(run(Relay_KindSend), 1) << c.name;
        for (const auto &[name, body] : c.files) {
            EXPECT_EQ(test::readFile(copy(name)), body) << c.name << " " << name.toStdString();
            // Stored whole under its own name: no temporary name is left.
            EXPECT_EQ(test::readFile(server(name)), body) << c.name << " " << name.toStdString();
            EXPECT_FALSE(QFileInfo::exists(server(Relay_TempName(name)))) << c.name << " " << name.toStdString();
        }
        // The upload names the layout under C:\show\, but the block must hold its path in the
        // receiver's own copy folder. The block may follow the answer only later, hence the wait.
        // The zero byte is compared as well, so a longer path that merely begins the same does not
        // pass.
        const QByteArray want = Net_TextToBytes(copy(c.files[0].first));
        QElapsedTimer t;
        t.start();
        QByteArray b;
        while (t.elapsed() < 30000 && (b = block()).mid(100, want.size() + 1) != want + '\0')
            QThread::msleep(100);
        EXPECT_EQ(b.mid(100, want.size() + 1), want + '\0') << c.name;
        EXPECT_EQ(b.size() > 10 ? int(uchar(b[10])) : -1, 20) << c.name;
        rx->ask("take");
    }
}

// A name the list cannot carry would keep the receivers waiting for a file
// they can never fetch: the controller refuses the run's list up front.
TEST_F(RelayLive, NamesTheListCannotCarryAreRefusedBeforeTheRun)
{
    for (const QString &bad : {QStringLiteral("c,d.jpg"), QStringLiteral(" lead.jpg"), QStringLiteral("tail.jpg ")}) {
        lines.clear();
        const QByteArray before = test::readFile(server(QString::fromLatin1(Relay_ManifestName)));
        const auto list = mediaFiles({{QStringLiteral("ok.lay"), "fine"}, {bad, "refused"}});
        // The 11 bytes are the two bodies, 4 for "fine" and 7 for "refused". The manifest on the
        // server must stay as it was before, so a receiver polling meanwhile sees no trace of the
        // refused list.
        EXPECT_FALSE(Relay_ManifestUpload(list, 2, 11, false)) << bad.toStdString();
        ASSERT_EQ(red().size(), 1) << bad.toStdString();
        EXPECT_TRUE(red()[0].contains(bad)) << red()[0].toStdString();
        EXPECT_EQ(test::readFile(server(QString::fromLatin1(Relay_ManifestName))), before) << bad.toStdString();
    }
}

TEST_F(RelayLive, ConnectionTestWaitsForTheReceiversAnswer)
{
    struct Case {
        const char *name;
        int entry;
        QString password;
        bool ok;
        int16_t result;
    };
    for (const Case &c : {Case{"password entry", 0, QStringLiteral("pw"), true, 1},
                          Case{"wrong password", 0, QStringLiteral("nope"), false, 2},
                          Case{"paired entry", 1, QString(), true, 1}}) {
        select(c.entry);
        Net_SetField(groups().Net_Group[1].StationInfo[size_t(c.entry)], station_col::Password, c.password);
        netLink().Net_TestMode = 1;
        relayCtl().Net_TestStepMs = 200;
        // Starts as the opposite of what the case expects, so only the callback can make the
        // comparison below succeed.
        bool finished = false, ok = !c.ok;
        QM_Net_Handshake(1, [&](bool r) {
            finished = true;
            ok = r;
        });
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 90000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(finished) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(relayCtl().Net_RelayResult, c.result) << c.name;
    }
}

TEST_F(RelayLive, RemoteControlRunReachesTheBlock)
{
    select(0);
    ASSERT_TRUE(verify());
    // Byte 1 of the packet is the command number, 3, which is also added to the run's kind. Byte
    // 3, here 0xff, arrives as byte 11 of the block, and the 3 is found at byte 14.
    ASSERT_EQ(Net_SendPacketWait(1, Net_ModeCommand, QByteArray("P\x03\0\xff\0\0", 6)), 1);
    EXPECT_EQ(run(Relay_KindCommand + 3), 1);
    QElapsedTimer t;
    t.start();
    QByteArray b;
    // The size is tested before byte 10 is read, since an answer without a block gives an empty
    // array; 15 bytes cover the highest index checked below, 14.
    while (t.elapsed() < 30000 && ((b = block()).size() < 15 || uchar(b[10]) != 21))
        QThread::msleep(100);
    ASSERT_EQ(b.size(), 1001);
    EXPECT_EQ(int(uchar(b[10])), 21);
    EXPECT_EQ(int(uchar(b[11])), 255);
    EXPECT_EQ(int(uchar(b[14])), 3);
    rx->ask("take");
}

TEST_F(RelayLive, PairedEntryProvesItsJobsAndATamperedFileIsRefused)
{
    select(1);
    ASSERT_TRUE(verify());
    EXPECT_EQ(run(Relay_KindTest), 1);

    const std::vector<std::pair<QString, QByteArray>> files{{QStringLiteral("p.lay"), "paired layout"},
                                                           {QStringLiteral("p.png"), "picture!"}};
    const auto list = mediaFiles(files);
    struct Case {
        const char *name;
        QByteArray onServer; // p.png as the receiver finds it (empty: as uploaded)
        int16_t result;
    };
    // "tampered" is as long as "picture!", 8 bytes, so the size cannot give the change away and
    // only the hash in the manifest can. This case has to come first: once a sound run has put
    // p.png into the copy folder, its absence could no longer be checked.
    for (const Case &c : {Case{"tampered", "tampered", 2}, Case{"sound", QByteArray(), 1},
                          Case{"sound again, on a fresh nonce", QByteArray(), 1}}) {
        lines.clear();
        ASSERT_TRUE(verify()) << c.name;
        upload(list, true, QStringLiteral("C:\\show\\p.lay"));
        if (!c.onServer.isEmpty()) {
            ASSERT_TRUE(test::writeFile(server(QStringLiteral("p.png")), c.onServer));
        }
        EXPECT_EQ(run(Relay_KindSend), c.result) << c.name;
        EXPECT_EQ(QFile::exists(copy(QStringLiteral("p.png"))), c.result == 1) << c.name;
    }
    EXPECT_EQ(test::readFile(copy(QStringLiteral("p.png"))), "picture!");
    rx->ask("take");
}

TEST_F(RelayLive, PairedRemoteControlAndCommandTaskAndAWrongSecret)
{
    select(1);
    ASSERT_TRUE(verify());
    ASSERT_EQ(Net_SendPacketWait(1, Net_ModeCommand, QByteArray("P\x03\0\x07\0\0", 6)), 1);
    EXPECT_EQ(run(Relay_KindCommand + 3), 1) << "remote control";
    QElapsedTimer t;
    t.start();
    QByteArray b;
    while (t.elapsed() < 30000 && ((b = block()).size() < 15 || uchar(b[10]) != 21))
        QThread::msleep(100);
    ASSERT_EQ(b.size(), 1001);
    EXPECT_EQ(int(uchar(b[11])), 7);
    rx->ask("take");

    // A command task: a send run without files (head byte 1 is 1), only the commit.
    ASSERT_TRUE(verify());
    QByteArray image(1001, '\0');
    image[10] = 20;
    image.replace(100, 14, "C:\\show\\x.lay");
    ASSERT_EQ(Net_SendPacketWait(1, Net_ModeCommand, QByteArray("FP\0\0", 4) + image), 1);
    EXPECT_EQ(run(Relay_KindSend, 1), 1) << "command task";
    rx->ask("take");

    // The pair id stays valid and only the secret behind it changes, so the handshake still
    // succeeds and the receiver refuses the job. SetUp stores the right secret again for the next
    // test.
    ASSERT_TRUE(Net_PairSecret_Store(rx->str("pairId"), QByteArray(32, 'x')));
    ASSERT_TRUE(verify());
    EXPECT_EQ(run(Relay_KindTest), 2) << "wrong secret";
}

TEST_F(RelayLive, OneRunOverBothEntries)
{
    for (int e = 0; e < 2; ++e) {
        select(e);
        ASSERT_TRUE(verify());
    }
    // Two players: "002", then "0100" for group 1 entry 0 and "0101" for entry 1. Both were
    // verified one at a time above, because select() and verify() work on a single station. The
    // expected counts are two players, two done, none refused.
    players = QStringLiteral("00201000101");
    Relay_RunBegin(Relay_KindTest, 2);
    QElapsedTimer t;
    t.start();
    bool done = false;
    while (!done && t.elapsed() < 90000) {
        done = QM_NetZTimeClock_NetPoll(Relay_KindTest);
        QThread::msleep(250);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(relayCtl().Net_FtpCount, (std::array<int32_t, 3>{2, 2, 0}));
}

} // namespace
