// The real controller program from a temporary program folder: it loads
// its configuration and task file, turns timed distribution on by itself
// when automatic play is set, carries out SIGUSR1 choices, refuses a second
// copy with text 2890, and writes qmnet.cfg when it is ended by a signal.
#include "net/controller/netcfg.h"
#include "net/controller/tasks.h"

#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace qm::netctl;

namespace {

// The program is looked at every 50 ms.
bool waitFor(const std::function<bool()> &ok, int ms)
{
    return qm::test::waitFor(ok, ms, 50);
}

QByteArray readAll(const QString &path)
{
    return qm::test::readFile(path);
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(qm::test::writeFile(path, bytes));
}

} // namespace

TEST(NetCtlProgram, StartsChoosesRefusesASecondCopyAndWritesCfgOnSigterm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/prog/");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("qmnet")));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/run")));
    QFile::setPermissions(dir.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_FILE), folder + QStringLiteral("qmnetctl")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnet/qmplay.lang"), folder + QStringLiteral("qmnet/qmplay.lang")));

    // Automatic play on (column 24), a task file of two tasks.
    NetCfg cfg;
    cfg.Net_Setting = QString(400, QLatin1Char(' '));
    cfg.Net_Setting[23] = QLatin1Char('1');
    cfg.Net_TaskFile = QStringLiteral("two.zff");
    cfg.Net_CfgSpare = QStringLiteral("spare");
    writeAll(folder + QStringLiteral("qmnet.cfg"),
             NetCfg_Write(cfg, QStringLiteral("[QMPLAY] multimedia display system"), QStringLiteral("NOVK QMPLAY 0008.70")));
    NetTask a, b;
    Task_SetCol(a, task_col::Name, QStringLiteral("one"));
    Task_SetCol(b, task_col::Name, QStringLiteral("two"));
    writeAll(folder + QStringLiteral("two.zff"), Task_FileWrite({a, b}, QStringLiteral("x"), QStringLiteral("now")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QM_SECRETS_FILE_ONLY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QM_NET_READY"), dir.path() + QStringLiteral("/ready"));
    env.insert(QStringLiteral("QM_TEST_NETCHOICE"), QStringLiteral("net:4,tool:13"));
    env.insert(QStringLiteral("QM_TEST_NETSTATE"), dir.path() + QStringLiteral("/state"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess first, second;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path());
    first.start(folder + QStringLiteral("qmnetctl"), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + QStringLiteral("/ready")); }, 60000))
        << first.readAllStandardError().toStdString();

    // The state file follows the clock; each SIGUSR1 carries out one choice.
    const QString state = dir.path() + QStringLiteral("/state");
    auto stateIs = [&](const char *w) { return waitFor([&] { return readAll(state) == QByteArray(w); }, 30000); };
    // Automatic play turned timed distribution on by itself.
    EXPECT_TRUE(stateIs("tab 0 timed 1 tasks 2 cur 1 modified 0\n")) << readAll(state).toStdString();
    ::kill(pid_t(first.processId()), SIGUSR1); // net:4 turns it off
    EXPECT_TRUE(stateIs("tab 0 timed 0 tasks 2 cur 1 modified 0\n")) << readAll(state).toStdString();
    ::kill(pid_t(first.processId()), SIGUSR1); // tool:13 adds a task
    EXPECT_TRUE(stateIs("tab 0 timed 0 tasks 3 cur 3 modified -1\n")) << readAll(state).toStdString();

    // A second copy ends at once with text 2890; the first runs on.
    second.setProcessEnvironment(env);
    second.start(folder + QStringLiteral("qmnetctl"), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains(QM_ProPlay_Lang_Text(2890)));
    EXPECT_EQ(first.state(), QProcess::Running);

    // SIGTERM: the exit without questions writes qmnet.cfg; the changed
    // table is left unsaved.
    QFile::remove(folder + QStringLiteral("qmnet.cfg"));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    NetCfg back;
    const NetCfgRead r = NetCfg_Read(readAll(folder + QStringLiteral("qmnet.cfg")), back);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(back.Net_TaskFile, QStringLiteral("two.zff"));
    EXPECT_EQ(back.Net_CfgSpare, QStringLiteral("spare"));
    EXPECT_EQ(back.Net_Setting.mid(23, 1), QStringLiteral("1"));
    EXPECT_EQ(Task_FileRead(readAll(folder + QStringLiteral("two.zff"))).tasks.size(), 2u);
}
