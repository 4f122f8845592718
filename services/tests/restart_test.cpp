#include "services/restart.h"

#include "platform/paths.h"
#include "services/machine.h"
#include "services/tests/printers.h"
#include "tests/support/fsuser.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A work mode of its own per test run, so that no real program's block is touched.
int32_t testMode(int k)
{
    return 700000 + int32_t(getpid() % 10000) * 10 + k;
}

struct Child {
    int exitCode = -1;
    QByteArray out;
};

// The child as this user, or as user 65534 through setpriv (`asNobody`).
Child runChild(const QStringList &args, bool asNobody = false)
{
    QProcess p;
    if (asNobody)
        p.start(QStringLiteral("setpriv"),
                qm::test::FileSystemUser::otherUserCommand(QStringLiteral(QM_RESTART_CHILD), args));
    else
        p.start(QStringLiteral(QM_RESTART_CHILD), args);
    Child c;
    if (!p.waitForFinished(10000))
        return c;
    c.exitCode = p.exitCode();
    c.out = QByteArray::fromHex(p.readAllStandardOutput());
    return c;
}

QByteArray field(const QByteArray &image, int offset, int n)
{
    return image.mid(offset, n);
}

class RestartBlockTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (int k = 0; k < 4; ++k)
            qm::shm::Block::unlink(qm::RestartBlockName(testMode(k)));
    }
};

TEST_F(RestartBlockTest, WrittenByOneProcessReadByAnother)
{
    const int32_t mode = testMode(0);
    const QString m = QString::number(mode);

    // The other program sets its block and ends; the block keeps its content.
    ASSERT_EQ(runChild({"set", m, "1234567"}).exitCode, 0);
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode, 0));
    const QByteArray image = qm::restart().Run_Block;
    ASSERT_EQ(image.size(), 100);
    EXPECT_EQ(field(image, 0, 20), QByteArray(20, '\0'));
    EXPECT_EQ(image.at(20), 1);
    EXPECT_EQ(field(image, 21, 10), QByteArray("1234567   "));
    EXPECT_EQ(field(image, 31, 20), QByteArray("qm_restart_child    "));
    EXPECT_EQ(field(image, 51, 49), QByteArray(49, '\0'));

    // A second program of the same work mode overwrites handle and name.
    qm::restart().programName = QStringLiteral("qmshow");
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode, -5));
    Child c = runChild({"read", m});
    ASSERT_EQ(c.exitCode, 0);
    ASSERT_EQ(c.out.size(), 100);
    EXPECT_EQ(c.out.at(20), 1);
    EXPECT_EQ(field(c.out, 21, 10), QByteArray("-5        "));
    EXPECT_EQ(field(c.out, 31, 20), QByteArray("qmshow              "));

    // Clearing rewrites only the flag.
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(1, mode, 0));
    c = runChild({"read", m});
    ASSERT_EQ(c.exitCode, 0);
    EXPECT_EQ(c.out.at(20), 0);
    EXPECT_EQ(field(c.out, 21, 30), field(qm::restart().Run_Block, 21, 30));
    EXPECT_EQ(field(c.out, 31, 6), QByteArray("qmshow"));

    // The child clears it too, and this program's read sees it.
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode, 9));
    ASSERT_EQ(runChild({"clear", m}).exitCode, 0);
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode, 0));
    EXPECT_EQ(qm::restart().Run_Block.at(20), 0);
}

TEST_F(RestartBlockTest, EveryUserHasARestartBlockOfTheirOwn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    const int32_t mode = testMode(0);
    const QString m = QString::number(mode);
    const QByteArray other = qm::shm::Block::objectName(qm::RestartBlockName(mode), 65534);
    shm_unlink(other.constData());
    qm::restart().programName = QStringLiteral("qmplay");
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode, 111));

    // A program of the same work mode started by another user has no block
    // until it sets its own, and that one is apart from this user's.
    EXPECT_EQ(runChild({"read", m}, true).exitCode, 1);
    ASSERT_EQ(runChild({"set", m, "222"}, true).exitCode, 0);
    const Child c = runChild({"read", m}, true);
    ASSERT_EQ(c.exitCode, 0);
    EXPECT_EQ(field(c.out, 21, 10), QByteArray("222       "));
    EXPECT_EQ(field(c.out, 31, 20), QByteArray("qm_restart_child    "));
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode, 0));
    EXPECT_EQ(field(qm::restart().Run_Block, 21, 10), QByteArray("111       "));
    EXPECT_EQ(field(qm::restart().Run_Block, 31, 20), QByteArray("qmplay              "));
    EXPECT_EQ(shm_unlink(other.constData()), 0);
}

TEST_F(RestartBlockTest, ReadOfMissingBlockLeavesTheImage)
{
    QByteArray &image = qm::restart().Run_Block;
    image[5] = 'x';
    EXPECT_FALSE(QM_ProPlay_ShareRun_Do(-1, testMode(1), 0));
    EXPECT_EQ(image.at(5), 'x');
    EXPECT_EQ(runChild({"read", QString::number(testMode(1))}).exitCode, 1);
}

TEST_F(RestartBlockTest, ClearWithoutSetAndFieldCuts)
{
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(1, testMode(2), 0));
    Child c = runChild({"read", QString::number(testMode(2))});
    ASSERT_EQ(c.exitCode, 0);
    EXPECT_EQ(c.out, QByteArray(100, '\0'));

    // 11 characters of handle keep 10; a 21-byte name keeps 20 bytes, half a character included.
    qm::restart().programName = QStringLiteral("a一二三四五六七八九十");
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, testMode(3), INT32_MIN));
    const QByteArray image = qm::restart().Run_Block;
    EXPECT_EQ(field(image, 21, 10), QByteArray("-214748364"));
    EXPECT_EQ(field(image, 31, 20),
              qm::test::hex("61 D2 BB B6 FE C8 FD CB C4 CE E5 C1 F9 C6 DF B0 CB BE C5 CA"));
    EXPECT_EQ(image.at(51), 0);
}

TEST_F(RestartBlockTest, ABlockOpenToOthersIsNotUsed)
{
    // A block of this user's name that others may read and write: neither
    // set nor read, and left as it was.
    const int32_t mode = testMode(0);
    const QByteArray object = qm::shm::Block::objectName(qm::RestartBlockName(mode));
    const int fd = shm_open(object.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, qm::kRestartBlockSize), 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ::close(fd);
    qm::restart().Run_Block[5] = 'x';
    EXPECT_FALSE(QM_ProPlay_ShareRun_Do(0, mode, 1));
    EXPECT_FALSE(QM_ProPlay_ShareRun_Do(5, mode, 0));
    EXPECT_EQ(qm::restart().Run_Block.at(5), 'x');
    EXPECT_EQ(runChild({"read", QString::number(mode)}).exitCode, 1);
    struct stat st {};
    ASSERT_EQ(stat("/dev/shm" + object, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST(ProgramRun, StartsExistingProgramsOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(qm::test::writeFile(folder + "QMPLAY_Run", "#!/bin/sh\necho started > started.txt\n"));
    QFile::setPermissions(folder + "QMPLAY_Run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(QM_ProPlay_Program_Run(folder + "missing.exe"));
    EXPECT_FALSE(QM_ProPlay_Program_Run(folder + "QMPLAY_Run -x")); // arguments fail the existence test
    EXPECT_EQ(qm::restart().Program_Process, 0);

    // The start-up's name for it: another case, with ".exe".
    ASSERT_TRUE(QM_ProPlay_Program_Run(folder + "QMPlay_Run.exe"));
    EXPECT_GT(qm::restart().Program_Process, 0);
    for (int i = 0; i < 200 && !QFile::exists(folder + "started.txt"); ++i)
        QThread::msleep(20);
    EXPECT_EQ(qm::test::readFile(folder + "started.txt"), QByteArray("started\n"));
}

TEST(MachineIdentity, AddressAndProcessor)
{
    const QRegularExpression mac(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"));
    EXPECT_TRUE(mac.match(QM_API_Mac_Address()).hasMatch());
    QM_API_Cpu_Id();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{16}$")).match(qm::machineIds().Sys_CpuId).hasMatch());
}

TEST(RunKey, AutostartEntryUnderXdgConfigHome)
{
    QTemporaryDir config;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QTemporaryDir app;
    qm::path::setAppPath(app.path());

    const QString data = QM_API_Run_Key_Data();
    EXPECT_EQ(data, app.path() + QStringLiteral("/services_tests"));
    EXPECT_EQ(QM_API_Run_Key(0, QStringLiteral("QmShow"), data), 0);
    EXPECT_EQ(QM_API_Run_Key(0, QStringLiteral("QmNet"), data), 0);
    const QString show = config.path() + QStringLiteral("/autostart/QmShow.desktop");
    const QByteArray entry = qm::test::readFile(show);
    EXPECT_TRUE(entry.contains("Exec=" + data.toUtf8() + "\n")) << entry.constData();

    EXPECT_EQ(QM_API_Run_Key(1, QStringLiteral("QmShow"), QString()), 0);
    EXPECT_FALSE(QFile::exists(show));
    EXPECT_TRUE(QFile::exists(config.path() + QStringLiteral("/autostart/QmNet.desktop")));
    EXPECT_NE(QM_API_Run_Key(1, QStringLiteral("QmShow"), QString()), 0); // nothing left to delete

    if (had)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
