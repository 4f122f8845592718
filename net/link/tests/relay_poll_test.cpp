// The receiver's relay poll against a real FTP server (pyftpdlib, started
// here on 127.0.0.1 at a free port). The test stores the jobs in the
// server's folder as a controller would and reads the answers back from it;
// the verification is the link's own, the commit and command rows record.
#include "net/link/relay.h"

#include "mainwin/startup.h"
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/tests/ftp_servers.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/netblock.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

const QString kUser = s("relay");
const QString kPass = s("s3cret");
const char *kDate = "2025-07-14 09:30:00"; // summer time where the zone has it

struct Job {
    int kind = 0;
    int function = 0;
    QString password = s("pw");
    QByteArray packet;              // commit or command payload
    std::vector<std::pair<QString, QByteArray>> files; // listed in order
    bool hashes = false;
    QByteArray secret, nonce;       // paired
};

class RelayPoll : public ::testing::Test {
protected:
    QTemporaryDir serverDir, copyDir, iniDir;
    QString server, copy;
    QProcess proc;
    int port = 0;
    QStringList red;
    std::vector<QByteArray> commits, commands;
    int verifications = 0;

    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(serverDir.isValid() && copyDir.isValid() && iniDir.isValid());
        server = serverDir.path() + u'/';
        copy = copyDir.path() + u'/';
        lang().Sys_IniPlay = iniDir.filePath(s("qmplay.ini"));
        sys().Sys_WorkMode = 5;
        mainwin::startup().Sys_AppPath = copy;
        mainwin::startup().Sys_PathCopy = copy;
        Net_SetSecretStore(makeMemorySecretStore());
        Net_SetTransport(std::make_unique<FakeTransport>());
        Net_Link_Dim();
        netLink().Net_LinkMode = 2;
        netSettings().Net_LinkMode = 2;
        netLog().hooks.Controller_Line = [this](int16_t, const QColor &c, const QString &line, const QString &) {
            if (c == Net_InfoColour(2))
                red << line;
        };
        Handshake_Install();
        DispatchHooks &d = dispatchHooks();
        auto verify = d.Handshake;
        d.Handshake = [this, verify](int slot, const QByteArray &p) {
            ++verifications;
            verify(slot, p);
        };
        d.Commit = [this](int, const QByteArray &p) { commits.push_back(p); };
        d.Command = [this](int, const QByteArray &p) { commands.push_back(p); };

        GroupState &g = groups();
        g.Net_GroupCount = 1;
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].Count = 3;
        for (int k = 0; k < 3; ++k) {
            QString e(StationInfo_Width, u' ');
            Net_SetField(e, station_col::Name, s("Control") + QString::number(k + 1));
            Net_SetField(e, station_col::User, s("ctl"));
            Net_SetField(e, station_col::Password, s("pw"));
            Net_SetField(e, station_col::RelayId, s("0%1ABC").arg(k + 1));
            g.Net_Group[1].StationInfo[size_t(k)] = e;
        }
        startServer();
        QString &st = sys().Net_Setting;
        st = Net_SettingFixed(QString());
        Net_SetField(st, setting_col::FtpServer, s("127.0.0.1"));
        Net_SetField(st, setting_col::FtpPort, QString::number(port));
        Net_SetField(st, setting_col::FtpUser, kUser);
        Net_SetField(st, setting_col::FtpPassword, kPass);
        netLink().Net_RelayTimerOn = 1;
        relay().Net_RelayFirstPoll = 1;
    }

    void TearDown() override
    {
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
        port = ftptest::startPyftpdlib(proc, QStringLiteral(QM_FTP_SERVER_SCRIPT), serverDir.path(), kUser, kPass,
                                       QString(), why);
        ASSERT_GT(port, 0) << why.toStdString();
    }

    QString &station(int k) { return groups().Net_Group[1].StationInfo[size_t(k)]; }
    QString id(int k) { return Relay_IdOf(station(k)); }
    QString statePath(int k) { return server + Relay_StateName(id(k)); }

    void pair(int k, const QByteArray &secret)
    {
        const QString pid = Net_PairId_New();
        Net_SetField(station(k), station_col::PairId, pid);
        ASSERT_TRUE(Net_PairSecret_Store(pid, secret));
    }

    // Stores a job for entry k as a controller does: files, manifest,
    // packets, and last the head.
    void store(int k, const Job &j)
    {
        std::vector<NetFileEntry> list;
        std::vector<QByteArray> hashes;
        for (const auto &[name, bytes] : j.files) {
            ASSERT_TRUE(test::writeFile(server + name, bytes));
            NetFileEntry e;
            e.Path = s("C:\\show\\") + name;
            e.Size = bytes.size();
            e.FileDate = s(kDate);
            list.push_back(e);
            hashes.push_back(Relay_Sha256(bytes));
        }
        QByteArray manifest;
        const RelayHead head = Relay_HeadMake(j.kind, j.function);
        const RelayJobFiles jf = Relay_JobFiles(head, id(k));
        if (jf.manifest) {
            manifest = Relay_ManifestText(list, int32_t(list.size()), 0, j.hashes ? &hashes : nullptr);
            ASSERT_TRUE(test::writeFile(server + s(Relay_ManifestName), manifest));
        }
        QByteArray packetFrame;
        if (!jf.packet.isEmpty()) {
            packetFrame = Net_FrameBuild(j.packet);
            ASSERT_TRUE(test::writeFile(server + jf.packet, packetFrame));
        }
        HandshakeRequest r;
        r.user = s("ctl");
        r.password = j.password;
        r.copyFolder = QString();
        r.marked = true;
        r.pairSecret = j.secret;
        QByteArray verify = Handshake_BuildRequest(r);
        if (!j.secret.isEmpty())
            verify += Relay_Proof(j.secret, j.nonce, head, Relay_VerifyBase(verify), packetFrame, manifest) + '\1';
        ASSERT_TRUE(test::writeFile(server + Relay_VerifyName(id(k)), Net_FrameBuild(verify)));
        ASSERT_TRUE(test::writeFile(statePath(k), Relay_HeadBytes(head)));
    }

    QString pass()
    {
        EXPECT_TRUE(Relay_Pass()) << sys().Net_Message.toStdString();
        return relay().statusLine;
    }

    qint64 stateSize(int k) { return QFileInfo::exists(statePath(k)) ? QFileInfo(statePath(k)).size() : -1; }
};

} // namespace

TEST_F(RelayPoll, StateFilesAreCreatedOnlyWhenMissing)
{
    // Entry 1 has a job that waited while the receiver was down, entry 2 an
    // answer the controller has not read yet, entry 3 nothing at all.
    store(0, Job{});
    ASSERT_TRUE(test::writeFile(statePath(1), Relay_AnswerBytes(2)));
    EXPECT_EQ(pass(), s("V X + "));
    EXPECT_EQ(stateSize(0), 0);   // done
    EXPECT_EQ(stateSize(1), 23);  // left alone
    EXPECT_EQ(stateSize(2), 0);   // created
    EXPECT_EQ(relay().Net_RelayFirstPoll, 0);
    // No temporary name is left behind.
    EXPECT_EQ(QDir(server).entryList({s("*.part")}, QDir::Files).size(), 0);

    // A disabled entry is skipped; an idle one is not rewritten.
    Net_SetField(station(1), station_col::Disabled, s("1"));
    QFile::remove(statePath(1));
    EXPECT_EQ(pass(), s("1 2 3 "));
    EXPECT_EQ(stateSize(1), -1);
}

TEST_F(RelayPoll, JobKindsAndTheirAnswers)
{
    struct Case {
        const char *name;
        Job job;
        qint64 answer;   // state file size after the pass
        int commits, commands, verifications;
    };
    Job send;
    send.kind = 1;
    send.packet = QByteArray("FP") + QByteArray(1001, '\0');
    send.files = {{s("a.lay"), "layout"}, {s("影片.mp4"), QByteArray(3000, 'v')}};
    Job commitOnly = send;
    commitOnly.function = 1;
    commitOnly.files.clear();
    Job linkTest;
    linkTest.kind = 10;
    Job command;
    command.kind = 103;
    command.packet = QByteArray("P\x03\x01", 3);
    Job wrongPassword;
    wrongPassword.password = s("nope");
    Job noPassword;
    const Case cases[] = {
        {"test run", Job{}, 0, 0, 0, 1},
        {"send run", send, 0, 1, 0, 1},
        {"commit only", commitOnly, 0, 1, 0, 1},
        {"link test", linkTest, 0, 0, 0, 2},
        {"remote control", command, 0, 0, 1, 1},
        {"wrong password", wrongPassword, 23, 0, 0, 1},
    };
    for (const Case &c : cases) {
        commits.clear();
        commands.clear();
        verifications = 0;
        store(0, c.job);
        pass();
        EXPECT_EQ(stateSize(0), c.answer) << c.name;
        EXPECT_EQ(int(commits.size()), c.commits) << c.name;
        EXPECT_EQ(int(commands.size()), c.commands) << c.name;
        EXPECT_EQ(verifications, c.verifications) << c.name;
    }
    // The send run's files are in the copy folder with the listed time.
    EXPECT_EQ(test::readFile(copy + s("a.lay")), QByteArray("layout"));
    EXPECT_EQ(QFileInfo(copy + s("影片.mp4")).size(), 3000);
    EXPECT_EQ(QFileInfo(copy + s("a.lay")).lastModified(), Relay_DateRead(s(kDate)));
    EXPECT_EQ(relay().Net_FileCount, 0);

    // A verification packet that fails its frame check: 21 bytes.
    store(0, Job{});
    QByteArray bad = test::readFile(server + Relay_VerifyName(id(0)));
    bad[bad.size() - 1] = 'X';
    ASSERT_TRUE(test::writeFile(server + Relay_VerifyName(id(0)), bad));
    EXPECT_EQ(pass().left(2), s("X "));
    EXPECT_EQ(stateSize(0), 21);

    // An entry without a check password is served only in open mode.
    Net_SetField(station(0), station_col::Password, QString());
    noPassword.password = QString();
    store(0, noPassword);
    pass();
    EXPECT_EQ(stateSize(0), 23);
    netSettings().NetOpenMode = 1;
    store(0, noPassword);
    pass();
    EXPECT_EQ(stateSize(0), 0);
}

TEST_F(RelayPoll, ACutSendFetchesOnlyWhatIsMissing)
{
    Job send;
    send.kind = 1;
    send.packet = QByteArray("FP") + QByteArray(1001, '\0');
    for (int i = 0; i < 5; ++i)
        send.files.push_back({s("f%1.bin").arg(i), QByteArray(100 + i, char('a' + i))});
    store(0, send);
    // The controller's upload broke off after three files.
    QFile::remove(server + s("f3.bin"));
    QFile::remove(server + s("f4.bin"));
    EXPECT_EQ(pass().left(2), s("X "));
    EXPECT_EQ(stateSize(0), 20); // the head waits
    EXPECT_TRUE(commits.empty());
    EXPECT_EQ(relay().Net_FileCount, 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFileInfo::exists(copy + s("f%1.bin").arg(i))) << i;

    // The rest comes. Copies of the first three on the server that changed
    // meanwhile (same size) show that they are not fetched again.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(test::writeFile(server + s("f%1.bin").arg(i), QByteArray(100 + i, char('A' + i))));
    EXPECT_EQ(pass().left(2), s("V "));
    EXPECT_EQ(stateSize(0), 0);
    EXPECT_EQ(commits.size(), 1u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(test::readFile(copy + s("f%1.bin").arg(i)), QByteArray(100 + i, char((i < 3 ? 'a' : 'A') + i))) << i;

    // A new job: a copy with the listed size but another time is fetched
    // again; one with size and time is skipped.
    ASSERT_TRUE(test::writeFile(server + s("f0.bin"), QByteArray(100, 'z')));
    ASSERT_TRUE(test::writeFile(server + s("f1.bin"), QByteArray(101, 'z')));
    QFile f0(copy + s("f0.bin"));
    ASSERT_TRUE(f0.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f0.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    f0.close();
    send.files.resize(3);
    send.files[0].second = QByteArray(100, 'z');
    send.files[1].second = QByteArray(101, 'z');
    store(0, send);
    EXPECT_EQ(pass().left(2), s("V "));
    EXPECT_EQ(test::readFile(copy + s("f0.bin")), QByteArray(100, 'z'));
    EXPECT_EQ(test::readFile(copy + s("f1.bin")), QByteArray(101, 'b'));
}

TEST_F(RelayPoll, PairedJobsNeedAFreshProof)
{
    const QByteArray secret = Net_PairSecret_New();
    pair(0, secret);
    // The first pass publishes the entry's nonce.
    EXPECT_EQ(pass(), s("+ + + "));
    const QString nonceFile = server + Relay_NonceName(id(0));
    QByteArray nonce = Relay_FromHex(test::readFile(nonceFile), 16);
    ASSERT_EQ(nonce.size(), 16);
    EXPECT_FALSE(QFileInfo::exists(server + Relay_NonceName(id(1)))); // not paired

    Job send;
    send.kind = 1;
    send.packet = QByteArray("FP") + QByteArray(1001, '\0');
    send.files = {{s("a.lay"), "layout"}, {s("b.png"), "picture"}};
    send.hashes = true;
    send.secret = secret;
    send.nonce = nonce;
    send.password = QString();
    store(0, send);
    EXPECT_EQ(pass().left(2), s("V "));
    EXPECT_EQ(stateSize(0), 0);
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(test::readFile(copy + s("b.png")), QByteArray("picture"));
    const QByteArray next = Relay_FromHex(test::readFile(nonceFile), 16);
    EXPECT_EQ(next.size(), 16);
    EXPECT_NE(next, nonce);

    // The same job stored again: its proof was on the used nonce.
    store(0, send);
    pass();
    EXPECT_EQ(stateSize(0), 23);
    EXPECT_EQ(commits.size(), 1u);

    // A proof on the fresh nonce, but a file changed after the manifest was
    // made: it never reaches the copy folder, the old copy stays.
    nonce = Relay_FromHex(test::readFile(nonceFile), 16);
    send.nonce = nonce;
    send.files[1].second = "picture2";
    store(0, send);
    ASSERT_TRUE(test::writeFile(server + s("b.png"), "tampered"));
    pass();
    EXPECT_EQ(stateSize(0), 23);
    EXPECT_EQ(test::readFile(copy + s("b.png")), QByteArray("picture"));
    EXPECT_EQ(commits.size(), 1u);

    // A password instead of a proof is refused too.
    send.nonce = Relay_FromHex(test::readFile(nonceFile), 16);
    send.secret.clear();
    send.password = s("pw");
    store(0, send);
    pass();
    EXPECT_EQ(stateSize(0), 23);

    // The nonce a restart finds is the one it published last.
    const QByteArray last = Relay_FromHex(test::readFile(nonceFile), 16);
    relay().nonces.clear();
    relay().Net_RelayFirstPoll = 1;
    pass();
    EXPECT_EQ(Relay_FromHex(test::readFile(nonceFile), 16), last);
}

TEST_F(RelayPoll, CommitLayoutPathGoesToTheCopyFolder)
{
    namespace nb = netblock;
    struct Case {
        const char *path;
        QString expect;
    };
    for (const Case &c : {Case{"C:\\Shows\\hall.lay", copy + s("hall.lay")}, Case{"D:/x/y/节目.lay", copy + s("节目.lay")},
                          Case{"C:\\Shows\\", QString()}, Case{"..", QString()}}) {
        QByteArray image(kNetBlockSize, '\0');
        image[nb::Kind] = 0;
        NetBlock_SetText(image, nb::Path, nb::PathLen, s(c.path));
        Relay_CommitMapPath(image);
        EXPECT_EQ(NetBlock_Text(image, nb::Path, nb::PathLen), c.expect) << c.path;
    }
}

TEST_F(RelayPoll, TimerFollowsTheLinkMode)
{
    netSettings().Net_RelayRefresh = 7;
    QStringList captions;
    relay().hooks.Caption = [&](const QString &c) { captions << c; };
    Relay_TimerApply(2);
    ASSERT_TRUE(relay().timer && relay().timer->isActive());
    EXPECT_EQ(relay().timer->interval(), 7000);
    EXPECT_EQ(netLink().Net_RelayTimerOn, 1);
    EXPECT_EQ(relay().Net_RelayFirstPoll, 1);
    // One pass runs at once, not after the interval.
    const QDeadlineTimer limit(60000);
    while (stateSize(2) != 0 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(stateSize(2), 0);
    EXPECT_EQ(relay().Net_RelayFirstPoll, 0);
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_TRUE(captions.last().endsWith(s("+ + + "))) << captions.last().toStdString();

    // Stopped before a dialog (a running transfer ends with it), resumed after.
    Relay_TimerOn(false);
    EXPECT_FALSE(relay().timer->isActive());
    EXPECT_EQ(netLink().Net_RelayTimerOn, 0);
    EXPECT_EQ(Net_LinkAt(0).Busy, 0);
    EXPECT_FALSE(Relay_Pass());
    Relay_TimerOn(true);
    EXPECT_TRUE(relay().timer->isActive());
    EXPECT_EQ(relay().Net_RelayFirstPoll, 0);
    // Another link mode stops it; resuming then does nothing.
    netLink().Net_LinkMode = 0;
    Relay_TimerApply(0);
    EXPECT_FALSE(relay().timer->isActive());
    Relay_TimerOn(true);
    EXPECT_FALSE(relay().timer->isActive());
}
