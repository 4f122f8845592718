#include "services/restart.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "services/machine.h"
#include "services/tests/printers.h"
#include "tests/support/fsuser.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    qint64 pid = 0;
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
    c.pid = p.processId();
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

// The process id as the block holds it: decimal, blank-padded to 10 bytes.
QByteArray pidField(qint64 pid)
{
    return QByteArray::number(pid).leftJustified(10, ' ');
}

// Runs the event loop for ms.
void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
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

    // The other program sets its block and ends; the block keeps its content
    // for this program, which holds it too (its last user removes it).
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(1, mode));
    const Child set = runChild({"set", m});
    ASSERT_EQ(set.exitCode, 0);
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode));
    const QByteArray image = qm::restart().Run_Block;
    ASSERT_EQ(image.size(), 100);
    EXPECT_EQ(field(image, 0, 20), QByteArray(20, '\0'));
    EXPECT_EQ(image.at(20), 1);
    EXPECT_EQ(field(image, 21, 10), pidField(set.pid));
    EXPECT_EQ(field(image, 31, 20), QByteArray("qm_restart_child    "));
    EXPECT_EQ(field(image, 51, 5), QByteArray(5, '\0'));
    EXPECT_NE(qm::RestartBlockNumber(image, 56), 0u); // beat
    EXPECT_NE(qm::RestartBlockNumber(image, 64), 0u); // start time
    EXPECT_EQ(field(image, 72, 28), QByteArray(28, '\0'));

    // A second program of the same work mode overwrites pid, name, beat and start time.
    qm::restart().programName = QStringLiteral("qmshow");
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode));
    Child c = runChild({"read", m});
    ASSERT_EQ(c.exitCode, 0);
    ASSERT_EQ(c.out.size(), 100);
    EXPECT_EQ(c.out.at(20), 1);
    EXPECT_EQ(field(c.out, 21, 10), pidField(getpid()));
    EXPECT_EQ(field(c.out, 31, 20), QByteArray("qmshow              "));
    EXPECT_EQ(qm::RestartBlockNumber(c.out, 64), qm::process::startTimeOf(getpid()));

    // Clearing rewrites only the flag.
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(1, mode));
    c = runChild({"read", m});
    ASSERT_EQ(c.exitCode, 0);
    EXPECT_EQ(c.out.at(20), 0);
    EXPECT_EQ(field(c.out, 21, 79), field(qm::restart().Run_Block, 21, 79));
    EXPECT_EQ(field(c.out, 31, 6), QByteArray("qmshow"));

    // The child clears it too, and this program's read sees it.
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode));
    ASSERT_EQ(runChild({"clear", m}).exitCode, 0);
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode));
    EXPECT_EQ(qm::restart().Run_Block.at(20), 0);
}

// Another program's event loop beats into its block: the beat is the
// machine's monotonic clock and moves on, the start time names that process;
// once the program has ended the beat stands still.
TEST_F(RestartBlockTest, AnotherProgramsEventLoopBeats)
{
    const int32_t mode = testMode(0);
    const QString m = QString::number(mode);
    QProcess p;
    p.start(QStringLiteral(QM_RESTART_CHILD), {"set", m, "4000"});
    ASSERT_TRUE(p.waitForStarted(10000));
    const qint64 pid = p.processId();
    const uint64_t startTime = qm::process::startTimeOf(pid);
    ASSERT_NE(startTime, 0u);

    // Its block appears; then its beat moves on while its loop runs.
    QElapsedTimer t;
    t.start();
    uint64_t first = 0;
    while (t.elapsed() < 10000 && p.state() == QProcess::Running) {
        if (QM_ProPlay_ShareRun_Do(5, mode) && qm::restart().Run_Block.mid(21, 10) == pidField(pid)) {
            first = qm::RestartBlockNumber(qm::restart().Run_Block, 56);
            break;
        }
        QThread::msleep(20);
    }
    ASSERT_NE(first, 0u) << "no block of the child";
    EXPECT_EQ(qm::RestartBlockNumber(qm::restart().Run_Block, 64), startTime);
    uint64_t later = first;
    while (t.elapsed() < 10000 && p.state() == QProcess::Running && later == first) {
        QThread::msleep(50);
        ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode));
        later = qm::RestartBlockNumber(qm::restart().Run_Block, 56);
    }
    EXPECT_GT(later, first);
    EXPECT_LE(later, qm::RestartBeatNow());
    EXPECT_GT(later + 5000, qm::RestartBeatNow()); // the monotonic clock of this process too

    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode));
    const QByteArray ended = qm::restart().Run_Block;
    QThread::msleep(600);
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode));
    EXPECT_EQ(qm::restart().Run_Block, ended);
}

// This program's own beat: every 250 ms from its event loop while the flag
// is 1, bytes 56-63 only; clearing the flag stops it.
TEST_F(RestartBlockTest, BeatWhileSetStoppedByClear)
{
    const int32_t mode = testMode(1);
    qm::restart().programName = QStringLiteral("qmplay");
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode));
    const QByteArray written = qm::restart().Run_Block;
    const uint64_t first = qm::RestartBlockNumber(written, 56);
    EXPECT_LE(first, qm::RestartBeatNow());

    qm::shm::Block other;
    ASSERT_TRUE(other.open(qm::RestartBlockName(mode), 100));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && qm::RestartBlockNumber(other.read(), 56) == first)
        runEvents(50);
    const QByteArray beating = other.read();
    EXPECT_GT(qm::RestartBlockNumber(beating, 56), first);
    EXPECT_EQ(beating.left(56), written.left(56));
    EXPECT_EQ(beating.mid(64), written.mid(64));

    // No loop, no beat: the block stands still while nothing runs the events.
    const uint64_t held = qm::RestartBlockNumber(other.read(), 56);
    QThread::msleep(600);
    EXPECT_EQ(qm::RestartBlockNumber(other.read(), 56), held);

    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(1, mode));
    const QByteArray cleared = other.read();
    EXPECT_EQ(cleared.at(20), 0);
    runEvents(700);
    EXPECT_EQ(other.read(), cleared);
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
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, mode));

    // A program of the same work mode started by another user has no block
    // until it sets its own, and that one is apart from this user's; it goes
    // with its last user.
    EXPECT_EQ(runChild({"read", m}, true).exitCode, 1);
    QProcess set;
    set.start(QStringLiteral("setpriv"), qm::test::FileSystemUser::otherUserCommand(
                                             QStringLiteral(QM_RESTART_CHILD), {"set", m, "input"}));
    ASSERT_TRUE(set.waitForStarted(10000));
    Child c;
    ASSERT_TRUE(qm::test::waitFor(
        [&] {
            c = runChild({"read", m}, true);
            return c.exitCode == 0;
        },
        20000, 50));
    EXPECT_EQ(field(c.out, 31, 20), QByteArray("qm_restart_child    "));
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(5, mode));
    EXPECT_EQ(field(qm::restart().Run_Block, 21, 10), pidField(getpid()));
    EXPECT_EQ(field(qm::restart().Run_Block, 31, 20), QByteArray("qmplay              "));
    set.closeWriteChannel();
    ASSERT_TRUE(set.waitForFinished(20000));
    EXPECT_EQ(set.exitCode(), 0);
    EXPECT_EQ(runChild({"read", m}, true).exitCode, 1);
    EXPECT_NE(shm_unlink(other.constData()), 0);
}

TEST_F(RestartBlockTest, ReadOfMissingBlockLeavesTheImage)
{
    QByteArray &image = qm::restart().Run_Block;
    image[5] = 'x';
    EXPECT_FALSE(QM_ProPlay_ShareRun_Do(-1, testMode(1)));
    EXPECT_EQ(image.at(5), 'x');
    EXPECT_EQ(runChild({"read", QString::number(testMode(1))}).exitCode, 1);
}

TEST_F(RestartBlockTest, ClearWithoutSetAndFieldCuts)
{
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(1, testMode(2)));
    Child c = runChild({"read", QString::number(testMode(2))});
    ASSERT_EQ(c.exitCode, 0);
    EXPECT_EQ(c.out, QByteArray(100, '\0'));

    // A 21-byte name keeps 20 bytes, half a character included.
    qm::restart().programName = QStringLiteral("a一二三四五六七八九十");
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, testMode(3)));
    const QByteArray image = qm::restart().Run_Block;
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
    EXPECT_FALSE(QM_ProPlay_ShareRun_Do(0, mode));
    EXPECT_FALSE(QM_ProPlay_ShareRun_Do(5, mode));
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
