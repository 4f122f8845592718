// The real qmnetnet started from a temporary program folder: it listens on
// the ports of its list's entries, starts the queue player beside it once,
// refuses a second instance, and writes its settings when it is ended.
#include "net/link/groups.h"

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

} // namespace
