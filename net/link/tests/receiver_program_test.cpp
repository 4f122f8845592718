// The real qmnetnet started from a temporary program folder: it listens on
// the ports of its list's entries, starts the queue player beside it once,
// refuses a second instance, and writes its settings when it is ended.
#include "net/link/groups.h"
#include "services/netblock.h"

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

namespace {

uint16_t freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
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

// The link's frame, written here from its byte table: "QM", length (big
// endian), check byte, five zero bytes, the payload under a chained XOR
// starting at 0x5A, "QM".
QByteArray frame(const QByteArray &payload)
{
    QByteArray f("QM");
    f.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    uint8_t r = 0x5A;
    QByteArray body;
    for (char c : payload) {
        body.append(char(uint8_t(c) ^ r));
        r ^= uint8_t(c);
    }
    f.append(char(r)).append(5, '\0').append(body).append("QM");
    return f;
}

// Reads one frame's payload within ms; empty when none came.
QByteArray readFrame(QTcpSocket &s, int ms)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (buf.size() >= 4) {
            const int len = (uint8_t(buf[2]) << 8) | uint8_t(buf[3]);
            if (buf.size() >= len + 12) {
                QByteArray out;
                uint8_t r = 0x5A;
                for (int k = 0; k < len; ++k) {
                    const uint8_t p = uint8_t(buf[10 + k]) ^ r;
                    out.append(char(p));
                    r ^= p;
                }
                return uint8_t(buf[4]) == r && buf.mid(10 + len, 2) == "QM" ? out : QByteArray("bad frame");
            }
        }
        if (s.bytesAvailable() > 0 || s.waitForReadyRead(100))
            buf += s.readAll();
    }
    return {};
}

QByteArray verifyRequest(const char *user, const char *password)
{
    QByteArray p("Q");
    p.append('\0').append('\0').append(char(4)).append(char(2)).append('\0').append('\0').append('\0').append('\0');
    p.append(user).append('\1').append(password).append('\1').append("\1\1\1");
    return p;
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
            g.StationInfo[size_t(i)] = info;
        }
        QFile list(folder + QStringLiteral("qmnetnet.zf1"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(Net_ListWrite(gs));
        list.close();

        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
        env.insert(QStringLiteral("QM_NETNET_READY"), dir.path() + QStringLiteral("/ready"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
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
    ::kill(pid_t(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(30000));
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

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
}

} // namespace
