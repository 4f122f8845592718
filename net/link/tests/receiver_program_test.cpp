// The real qmnetnet started from a temporary program folder: it listens on
// the ports of its list's entries, starts the queue player beside it once,
// refuses a second instance, and writes its settings when it is ended.
#include "net/link/groups.h"
#include "net/link/secrets.h"
#include "net/link/tests/rawframe.h"
#include "services/netblock.h"
#include "tests/support/ports.h"

#include <QMessageAuthenticationCode>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace qm::net;

using namespace qm::net::rawframe;

namespace {

uint16_t freePort()
{
    return qm::test::reservePort();
}

bool accepts(uint16_t port)
{
    QTcpSocket sock;
    sock.connectToHost(QHostAddress::LocalHost, port);
    const bool ok = sock.waitForConnected(5000);
    sock.abort();
    return ok;
}

bool waitFile(const QString &path, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < ms)
        QThread::msleep(50);
    return QFile::exists(path);
}

class ReceiverProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/prog/");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnetnet"), folder + QStringLiteral("qmnetnet")));
        QDir().mkpath(folder + QStringLiteral("qmnet"));
        QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnet/qmplay.lang"), folder + QStringLiteral("qmnet/qmplay.lang"));
        // The queue player stand-in notes each start.
        QFile show(folder + QStringLiteral("qmshow"));
        ASSERT_TRUE(show.open(QIODevice::WriteOnly));
        show.write("#!/bin/sh\necho started >> \"$(dirname \"$0\")/show.log\"\n");
        show.close();
        show.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Two controllers accepted on two free ports.
        ports = {freePort(), freePort()};
        ASSERT_NE(ports[0], 0);
        ASSERT_NE(ports[1], 0);
        ASSERT_NE(ports[0], ports[1]);
        writeList(QString());

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
        env.insert(QStringLiteral("QM_NETNET_READY"), dir.path() + QStringLiteral("/ready"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }
    // The list: two entries from 127.0.0.1, user "op", password "pw"; the
    // first paired under pairId when one is given.
    void writeList(const QString &pairId)
    {
        GroupState gs;
        gs.Net_GroupCount = 1;
        gs.Net_Group.resize(2);
        NetGroup &g = gs.Net_Group[1];
        g.GroupInfo = Net_Fixed(QStringLiteral("office"), GroupInfo_Width);
        g.Count = 2;
        for (int i = 0; i < 2; ++i) {
            QString info = Net_Fixed(QString(), StationInfo_Width);
            Net_SetField(info, station_col::Name, QStringLiteral("Control%1").arg(i + 1));
            Net_SetField(info, station_col::Address, QStringLiteral("127.0.0.1"));
            Net_SetField(info, station_col::Port, QString::number(ports[size_t(i)]));
            Net_SetField(info, station_col::User, QStringLiteral("op"));
            Net_SetField(info, station_col::Password, QStringLiteral("pw"));
            if (i == 0 && !pairId.isEmpty())
                Net_SetField(info, station_col::PairId, pairId);
            g.StationInfo[size_t(i)] = info;
        }
        QFile list(folder + QStringLiteral("qmnetnet.zf1"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(Net_ListWrite(gs));
    }

    void TearDown() override
    {
        for (QProcess *p : {&first, &second})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QTemporaryDir dir;
    QString folder;
    std::array<uint16_t, 2> ports{};
    QProcessEnvironment env;
    QProcess first, second;
};

TEST_F(ReceiverProgram, ListensOnItsEntriesRefusesASecondInstanceAndSavesAtTheEnd)
{
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path());
    first.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFile(dir.path() + QStringLiteral("/ready"), 60000))
        << first.readAllStandardError().toStdString();
    EXPECT_TRUE(accepts(ports[0]));
    EXPECT_TRUE(accepts(ports[1]));
    ASSERT_TRUE(waitFile(folder + QStringLiteral("show.log"), 10000));

    // A second start ends at once; the first goes on listening.
    second.setProcessEnvironment(env);
    second.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(second.readAllStandardError().contains("another receiver is running"));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(accepts(ports[0]));
    QFile log(folder + QStringLiteral("show.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("started\n")); // the second start started no player

    // Ended by a signal: the exit writes the settings and the program ends.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("qmnetnet.cfg")));
    EXPECT_EQ(QFile(folder + QStringLiteral("qmnetnet.cfg")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    // The lock of the ended receiver does not keep the next one out.
    QFile::remove(dir.path() + QStringLiteral("/ready"));
    second.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(waitFile(dir.path() + QStringLiteral("/ready"), 60000));
    EXPECT_TRUE(accepts(ports[1]));
    // Nor does the lock of one that was killed outright.
    ::kill(pid_t(second.processId()), SIGKILL);
    ASSERT_TRUE(second.waitForFinished(30000));
    QFile::remove(dir.path() + QStringLiteral("/ready"));
    first.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFile(dir.path() + QStringLiteral("/ready"), 60000)) << first.readAllStandardError().toStdString();
    EXPECT_TRUE(accepts(ports[0]));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
}

TEST_F(ReceiverProgram, VerifiedControllerCommandsReachTheBlockUnverifiedOnesNothing)
{
    first.setProcessEnvironment(env);
    first.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFile(dir.path() + QStringLiteral("/ready"), 60000));

    // Unverified: a command gets no answer and writes nothing.
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, ports[1]);
    ASSERT_TRUE(stranger.waitForConnected(5000));
    stranger.write(frame(QByteArray("P\x03\0\0\0\0", 6)));
    EXPECT_TRUE(readFrame(stranger, 2500).isEmpty());
    QByteArray block;
    if (qm::NetBlock_Peek(block))
        EXPECT_NE(int(block[qm::netblock::Code]), 3);

    // A wrong password is refused with code 2, the right one accepted.
    QTcpSocket ctl;
    ctl.connectToHost(QHostAddress::LocalHost, ports[0]);
    ASSERT_TRUE(ctl.waitForConnected(5000));
    ctl.write(frame(verifyRequest("op", "nope")));
    QByteArray answer = readFrame(ctl, 5000);
    ASSERT_GE(answer.size(), 4) << answer.toHex().toStdString();
    EXPECT_EQ(answer.left(3), QByteArray("Q\0\1", 3));
    EXPECT_EQ(int(answer[3]), 2);
    ctl.write(frame(verifyRequest("op", "pw")));
    answer = readFrame(ctl, 5000);
    ASSERT_GE(answer.size(), 4) << answer.toHex().toStdString();
    EXPECT_EQ(int(answer[3]), 1);

    // 'P' 3 (black) on screen 2: answered 1 about a second later, in the block.
    QElapsedTimer t;
    t.start();
    ctl.write(frame(QByteArray("P\x03\0\x02\0\0", 6)));
    const QByteArray reply = readFrame(ctl, 10000);
    EXPECT_EQ(reply, QByteArray("Q\1\1", 3)) << reply.toHex().toStdString();
    EXPECT_GE(t.elapsed(), 900);
    ASSERT_TRUE(qm::NetBlock_Peek(block));
    EXPECT_EQ(int(block[qm::netblock::State]), 21);
    EXPECT_EQ(int(block[qm::netblock::Kind]), 1);
    EXPECT_EQ(int(block[qm::netblock::Code]), 3);
    EXPECT_EQ(int(block[qm::netblock::Screen]), 2);

    // A command does not replace one the player has not taken yet.
    ctl.write(frame(QByteArray("P\x04\0\0\0\0", 6)));
    EXPECT_EQ(readFrame(ctl, 10000), QByteArray("Q\1\2", 3));
    ASSERT_TRUE(qm::NetBlock_Peek(block));
    EXPECT_EQ(int(block[qm::netblock::Code]), 3);
    // The player takes it (state 0)...
    block[qm::netblock::State] = 0;
    qm::netBlock().Net_Block = block;
    ASSERT_TRUE(QM_ProPlay_ShareNet_Write());

    // ... and 'P' 13 starts the queue player beside the program again.
    ctl.write(frame(QByteArray("P\x0d\0\0\0\0", 6)));
    EXPECT_EQ(readFrame(ctl, 10000), QByteArray("Q\1\1", 3));
    QElapsedTimer w;
    w.start();
    QByteArray starts;
    while (w.elapsed() < 10000 && starts.count("started") < 2) {
        QFile log(folder + QStringLiteral("show.log"));
        if (log.open(QIODevice::ReadOnly))
            starts = log.readAll();
        QThread::msleep(50);
    }
    EXPECT_EQ(starts, QByteArray("started\nstarted\n"));

    // A reconnect needs a new verification: its command gets nothing.
    ctl.abort();
    // A new connection displaces the slot's verified controller once that
    // has idled for the link's time-out (3 s here).
    QThread::msleep(4000);
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, ports[0]);
    ASSERT_TRUE(again.waitForConnected(5000));
    again.write(frame(QByteArray("P\x05\0\0\0\0", 6)));
    EXPECT_TRUE(readFrame(again, 2500).isEmpty());
    // Junk, a damaged frame and a frame cut short do not keep a good
    // verification out.
    QByteArray damaged = frame(verifyRequest("op", "pw"));
    damaged[4] = char(damaged[4] ^ 0x11);
    again.write(QByteArray("garbage QQ\x00\xff", 12) + damaged);
    again.write(frame(verifyRequest("op", "pw")));
    answer = readFrame(again, 5000);
    ASSERT_GE(answer.size(), 4) << answer.toHex().toStdString();
    EXPECT_EQ(int(answer[3]), 1);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
}

// A controller whose connection dropped and that is back at once, sending
// before the receiver has seen the old connection go, is served as a new
// connection: verified again, then its command reaches the block.
TEST_F(ReceiverProgram, AControllerBackAtOnceAfterADropIsServed)
{
    first.setProcessEnvironment(env);
    first.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFile(dir.path() + QStringLiteral("/ready"), 60000));
    for (int round = 0; round < 3; ++round) {
        QTcpSocket ctl;
        ctl.connectToHost(QHostAddress::LocalHost, ports[0]);
        ASSERT_TRUE(ctl.waitForConnected(5000));
        ctl.write(frame(verifyRequest("op", "pw")));
        const QByteArray answer = readFrame(ctl, 5000);
        ASSERT_GE(answer.size(), 4) << "round " << round << ": " << answer.toHex().toStdString();
        EXPECT_EQ(int(answer[3]), 1) << "round " << round;
        // Dropped (a reset in even rounds, a close in odd ones), back at once.
        if (round % 2 == 0)
            ctl.abort();
        else
            ctl.disconnectFromHost();
    }
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, ports[0]);
    ASSERT_TRUE(again.waitForConnected(5000));
    again.write(frame(verifyRequest("op", "pw")));
    const QByteArray answer = readFrame(again, 5000);
    ASSERT_GE(answer.size(), 4) << "no answer after the reconnect: " << answer.toHex().toStdString();
    EXPECT_EQ(int(answer[3]), 1);
    again.write(frame(QByteArray("P\x03\0\0\0\0", 6)));
    EXPECT_EQ(readFrame(again, 10000), QByteArray("Q\1\1", 3));
    QByteArray block;
    ASSERT_TRUE(qm::NetBlock_Peek(block));
    EXPECT_EQ(int(block[qm::netblock::Code]), 3);
    EXPECT_EQ(int(block[qm::netblock::State]), 21);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
}

// Our controller's verification of a paired entry: a marked request, the
// receiver's nonce, the proof over it.
QByteArray markedRequest(const QByteArray &proof = {})
{
    QByteArray p = verifyRequest("op", "");
    p[7] = char(0xC7);
    p[8] = char(0x01);
    if (!proof.isEmpty())
        p.append(proof).append('\1');
    return p;
}

QByteArray proofOf(const QByteArray &secret, const QByteArray &nonce, const QByteArray &request)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(nonce);
    mac.addData(request.mid(1)); // bytes 1-8 and fields 1-5 with their ends
    return mac.result().toHex();
}

// The answer's code and its third field.
std::pair<int, QByteArray> answerOf(const QByteArray &a)
{
    if (a.size() < 4 || a.left(3) != QByteArray("Q\0\1", 3))
        return {-1, {}};
    const QList<QByteArray> fields = a.mid(4).split('\1');
    return {int(a[3]), fields.size() > 2 ? fields[2] : QByteArray()};
}

TEST_F(ReceiverProgram, PairedEntryTakesOnlyAFreshProof)
{
    const QString pairId = QStringLiteral("00112233445566AA");
    writeList(pairId);
    const QByteArray secret = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    QDir().mkpath(dir.path() + QStringLiteral("/config/qmplay"));
    ASSERT_TRUE(makeFileSecretStore(dir.path() + QStringLiteral("/config/qmplay/secrets"))->write(Net_PairKey(pairId), secret));

    first.setProcessEnvironment(env);
    first.start(folder + QStringLiteral("qmnetnet"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFile(dir.path() + QStringLiteral("/ready"), 60000));
    QTcpSocket ctl;
    ctl.connectToHost(QHostAddress::LocalHost, ports[0]);
    ASSERT_TRUE(ctl.waitForConnected(5000));

    // The right password alone does not open a paired entry.
    ctl.write(frame(verifyRequest("op", "pw")));
    EXPECT_EQ(answerOf(readFrame(ctl, 5000)).first, 2);

    // Marked without proof: code 2 and a nonce.
    ctl.write(frame(markedRequest()));
    auto [code, mark] = answerOf(readFrame(ctl, 5000));
    EXPECT_EQ(code, 2);
    ASSERT_TRUE(mark.startsWith("QMP1:")) << mark.constData();
    const QByteArray nonce = QByteArray::fromHex(mark.mid(5));
    ASSERT_EQ(nonce.size(), 16);

    // A proof by another secret is refused and uses the nonce up: the right
    // proof on it is refused after that.
    ctl.write(frame(markedRequest(proofOf(QByteArray(32, 'x'), nonce, markedRequest()))));
    EXPECT_EQ(answerOf(readFrame(ctl, 5000)).first, 2);
    ctl.write(frame(markedRequest(proofOf(secret, nonce, markedRequest()))));
    EXPECT_EQ(answerOf(readFrame(ctl, 5000)).first, 2);
    ctl.write(frame(markedRequest()));
    auto [again, mark2] = answerOf(readFrame(ctl, 5000));
    EXPECT_EQ(again, 2);
    ASSERT_TRUE(mark2.startsWith("QMP1:")) << mark2.constData();
    const QByteArray nonce2 = QByteArray::fromHex(mark2.mid(5));
    EXPECT_NE(nonce2, nonce);

    // The proof on the fresh nonce is accepted ...
    const QByteArray right = proofOf(secret, nonce2, markedRequest());
    ctl.write(frame(markedRequest(right)));
    EXPECT_EQ(answerOf(readFrame(ctl, 5000)).first, 1);
    // ... and serves once: replayed it is refused.
    ctl.write(frame(markedRequest(right)));
    EXPECT_EQ(answerOf(readFrame(ctl, 5000)).first, 2);

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
}

} // namespace
