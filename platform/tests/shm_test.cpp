#include "platform/codepage.h"
#include "platform/shm.h"
#include "tests/support/fsuser.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm;

#ifndef QM_SHM_HELPER
#error "QM_SHM_HELPER names the helper program"
#endif

namespace {

// A block name of its own for each test of this run; unlinked at the end.
class ShmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0; // test-local: gives each test its own name
        name_ = QString("QMPLAY_Run_test_%1_%2").arg(getpid()).arg(++counter);
        shm::Block::unlink(name_);
    }
    void TearDown() override { shm::Block::unlink(name_); }

    // Runs the helper; its exit code (-1 when it did not run).
    int runHelper(const char *mode, const QString &handle, const QString &program)
    {
        QProcess p;
        p.start(QStringLiteral(QM_SHM_HELPER), {mode, name_, handle, program});
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }

    // Runs the helper with these arguments; its exit code (-1 when it did not run).
    static int runHelperWith(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(QM_SHM_HELPER), args);
        if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }

    // Makes this user's object of the block by hand with that mode (and
    // content), as a program of another kind could.
    void makeObject(mode_t mode, const QByteArray &content)
    {
        const int fd = shm_open(shm::Block::objectName(name_).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, content.size()), 0);
        ASSERT_EQ(pwrite(fd, content.constData(), content.size(), 0), content.size());
        ASSERT_EQ(fchmod(fd, mode), 0);
        ::close(fd);
    }

    struct stat objectStat() const
    {
        struct stat st {};
        stat("/dev/shm" + shm::Block::objectName(name_), &st);
        return st;
    }

    QString name_;
};

// The conflicting lock of the bytes that a lock of `type` on fd would meet
// (F_UNLCK when none).
short bytesConflict(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return -1;
    return fl.l_type;
}

} // namespace

TEST_F(ShmTest, OpenFailsWhenMissing)
{
    shm::Block b;
    EXPECT_FALSE(b.open(name_, 100));
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_TRUE(b.read().isEmpty());
    EXPECT_FALSE(b.write(QByteArray(10, 'x')));
}

TEST_F(ShmTest, CreateIsZeroedMode0600AndSized)
{
    shm::Block b;
    ASSERT_TRUE(b.create(name_, 100));
    EXPECT_TRUE(b.isOpen());
    EXPECT_EQ(b.size(), 100u);
    EXPECT_EQ(b.read(), QByteArray(100, '\0'));
    struct stat st {};
    ASSERT_EQ(stat("/dev/shm" + shm::Block::objectName(name_), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 100);
}

TEST_F(ShmTest, CreateOpensAnExistingBlock)
{
    shm::Block a;
    ASSERT_TRUE(a.create(name_, 100));
    ASSERT_TRUE(a.write("hello"));
    shm::Block b;
    ASSERT_TRUE(b.create(name_, 100)); // like CreateFileMapping of an existing name
    EXPECT_EQ(b.read().left(5), QByteArray("hello"));
    // Both views see one block.
    b.data()[0] = 'J';
    EXPECT_EQ(a.read().left(5), QByteArray("Jello"));
}

TEST_F(ShmTest, WriteCopiesAtMostTheSize)
{
    shm::Block b;
    ASSERT_TRUE(b.create(name_, 8));
    ASSERT_TRUE(b.write(QByteArray("0123456789")));
    EXPECT_EQ(b.read(), QByteArray("01234567"));
    ASSERT_TRUE(b.write(QByteArray("ab")));
    EXPECT_EQ(b.read(), QByteArray("ab234567"));
}

TEST_F(ShmTest, BlockOutlivesItsViewUntilUnlinked)
{
    {
        shm::Block b;
        ASSERT_TRUE(b.create(name_, 100));
        ASSERT_TRUE(b.write("kept"));
    } // destructor unmaps, does not unlink
    shm::Block r;
    ASSERT_TRUE(r.open(name_, 100));
    EXPECT_EQ(r.read().left(4), QByteArray("kept"));
    EXPECT_TRUE(shm::Block::unlink(name_));
    EXPECT_FALSE(shm::Block::unlink(name_));
    shm::Block again;
    EXPECT_FALSE(again.open(name_, 100));
}

TEST_F(ShmTest, OpenRefusesLargerThanTheBlock)
{
    shm::Block b;
    ASSERT_TRUE(b.create(name_, 50));
    shm::Block r;
    EXPECT_FALSE(r.open(name_, 100));
    ASSERT_TRUE(r.open(name_, 0)); // 0: the block's own size
    EXPECT_EQ(r.size(), 50u);
    EXPECT_FALSE(b.create(QString(), 10));
    EXPECT_FALSE(b.create(name_, 0));
}

TEST_F(ShmTest, MoveHandsOverTheView)
{
    shm::Block a;
    ASSERT_TRUE(a.create(name_, 16));
    char *p = a.data();
    shm::Block b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(b.data(), p);
    shm::Block c;
    c = std::move(b);
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(c.data(), p);
    EXPECT_EQ(c.size(), 16u);
}

TEST_F(ShmTest, RestartBlockWrittenByAnotherProcess)
{
    // The child creates the block, writes it and ends; the block stays, and
    // this process reads the restart-block byte layout.
    ASSERT_EQ(runHelper("create", "123456", QString::fromUtf8("qmplay中文")), 0);
    shm::Block b;
    ASSERT_TRUE(b.open(name_, 100));
    const QByteArray img = b.read();
    ASSERT_EQ(img.size(), 100);
    EXPECT_EQ(img.left(20), QByteArray(20, '\0'));
    EXPECT_EQ(img.at(20), char(1));
    EXPECT_EQ(img.mid(21, 10), QByteArray("123456    "));
    EXPECT_EQ(img.mid(31, 20), QByteArray("qmplay") + test::hex("D6 D0 CE C4") + QByteArray(10, ' '));
    EXPECT_EQ(img.mid(51), QByteArray(49, '\0'));
    EXPECT_EQ(cp::fromAnsi(img.mid(31, 20)).trimmed(), QString::fromUtf8("qmplay中文"));
}

TEST_F(ShmTest, ChildWritesIntoALiveView)
{
    // This process holds the view; the child opens the same block and writes.
    shm::Block b;
    ASSERT_TRUE(b.create(name_, 100));
    ASSERT_EQ(runHelper("open", "98765432101234", "QMPLAY_Run_with_a_long_name"), 0);
    const QByteArray img = b.read();
    EXPECT_EQ(img.at(20), char(1));
    EXPECT_EQ(img.mid(21, 10), QByteArray("9876543210"));           // cut at 10
    EXPECT_EQ(img.mid(31, 20), QByteArray("QMPLAY_Run_with_a_lo")); // cut at 20
    EXPECT_EQ(img.at(51), '\0');
}

TEST_F(ShmTest, ChildOpenFailsWithoutBlock)
{
    EXPECT_EQ(runHelper("open", "1", "x"), 1);
}

TEST_F(ShmTest, EachUserHasObjectsOfTheirOwn)
{
    // Two users, two objects of one block name; this program's is its user's.
    const QByteArray prefix = "/" + qgetenv("QM_SHM_PREFIX");
    EXPECT_EQ(shm::Block::objectName(QStringLiteral("QMPLAY_Run1"), 1000), prefix + "QMPLAY_Run1.1000");
    EXPECT_EQ(shm::Block::objectName(QStringLiteral("QMPLAY_Run1"), 1001), prefix + "QMPLAY_Run1.1001");
    EXPECT_EQ(shm::Block::objectName(QStringLiteral("QMPLAY_ZNet"), 0), prefix + "QMPLAY_ZNet.0");
    EXPECT_EQ(shm::Block::objectName(QStringLiteral("a/b\\c"), 7), prefix + "a_b_c.7");
    EXPECT_EQ(shm::Block::objectName(name_), shm::Block::objectName(name_, geteuid()));
    EXPECT_EQ(shm::Block::objectPath(name_), QString::fromUtf8("/dev/shm" + shm::Block::objectName(name_)));
    shm::Block b;
    ASSERT_TRUE(b.create(name_, 100));
    struct stat st {};
    EXPECT_EQ(stat("/dev/shm" + shm::Block::objectName(name_), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_NE(stat("/dev/shm" + prefix + name_.toUtf8(), &st), 0); // no object under the bare name
}

namespace {

constexpr uid_t Nobody = 65534;

// Runs the helper as user `Nobody` (through setpriv); its exit code.
int runHelperAs(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("setpriv"), test::FileSystemUser::otherUserCommand(QStringLiteral(QM_SHM_HELPER), args));
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

} // namespace

TEST_F(ShmTest, SecondUserCreatesABlockOfItsOwn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as a second user needs root";
    const QByteArray other = shm::Block::objectName(name_, Nobody);
    shm_unlink(other);
    shm::Block mine;
    ASSERT_TRUE(mine.create(name_, 100));
    ASSERT_TRUE(mine.write("first user"));

    // The second user finds no block of theirs, makes one, and writes the
    // restart-block layout into it; the first user's block is as it was.
    EXPECT_EQ(runHelperAs({"open", name_, "1", "x"}), 1);
    ASSERT_EQ(runHelperAs({"create", name_, "4242", "qmshow"}), 0);
    EXPECT_EQ(mine.read().left(10), QByteArray("first user"));
    struct stat st {};
    ASSERT_EQ(stat("/dev/shm" + other, &st), 0);
    EXPECT_EQ(st.st_uid, Nobody);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 100);
    const int fd = shm_open(other.constData(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    void *p = mmap(nullptr, 100, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(p, MAP_FAILED);
    const QByteArray img(static_cast<const char *>(p), 100);
    munmap(p, 100);
    EXPECT_EQ(img.at(20), char(1));
    EXPECT_EQ(img.mid(21, 10), QByteArray("4242      "));
    EXPECT_EQ(img.mid(31, 20), QByteArray("qmshow              "));
    EXPECT_EQ(shm_unlink(other), 0);
}

TEST_F(ShmTest, AnObjectUnderThisUsersNameMadeByAnotherIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving an object to another user needs root";
    // Another user's object, open to all, under this user's name.
    const QByteArray mineName = shm::Block::objectName(name_);
    const int fd = shm_open(mineName.constData(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fchown(fd, Nobody, Nobody), 0);
    EXPECT_EQ(fchmod(fd, 0666), 0);
    EXPECT_EQ(ftruncate(fd, 100), 0);
    ::close(fd);
    shm::Block b;
    EXPECT_FALSE(b.create(name_, 100));
    EXPECT_TRUE(b.refusal().refused);
    EXPECT_EQ(b.refusal().owner, Nobody);
    EXPECT_FALSE(b.open(name_, 100));
    EXPECT_FALSE(b.open(name_, 0));
    EXPECT_TRUE(b.refusal().refused);
    // Another user's object of mode 0600 is refused as well.
    ASSERT_EQ(chmod("/dev/shm" + mineName, 0600), 0);
    EXPECT_FALSE(b.open(name_, 0));
    EXPECT_TRUE(b.refusal().refused);
    EXPECT_EQ(b.refusal().mode & 07777, 0600u);
    // Once it is gone, this user's own block is made.
    EXPECT_TRUE(shm::Block::unlink(name_));
    EXPECT_TRUE(b.create(name_, 100));
}

TEST_F(ShmTest, ObjectLockHeldUntilTheViewEnds)
{
    shm::Block a, b;
    ASSERT_TRUE(a.create(name_, 100));
    ASSERT_TRUE(b.open(name_, 100));
    EXPECT_GE(a.fd(), 0);
    EXPECT_NE(a.fd(), b.fd());

    // Nobody holds it: exclusive at once, and then nobody else gets it.
    ASSERT_TRUE(a.tryLockExclusive());
    EXPECT_FALSE(b.tryLockExclusive());
    EXPECT_FALSE(b.lockShared(false));
    EXPECT_EQ(runHelperWith({"tryex", name_}), 3); // nor another process

    // Downgraded: others share it, nobody has it alone.
    ASSERT_TRUE(a.downgradeToShared());
    EXPECT_TRUE(b.lockShared(false));
    EXPECT_EQ(runHelperWith({"tryex", name_}), 3);
    b.unlock();

    // The lock moves with the view and ends with it.
    shm::Block c(std::move(a));
    EXPECT_EQ(a.fd(), -1);
    EXPECT_FALSE(b.tryLockExclusive());
    c = shm::Block();
    EXPECT_EQ(runHelperWith({"tryex", name_}), 0);
    EXPECT_TRUE(b.tryLockExclusive());
    b.unlock();
    EXPECT_EQ(runHelperWith({"tryex", name_}), 0);

    shm::Block closed;
    EXPECT_EQ(closed.fd(), -1);
    EXPECT_FALSE(closed.lockShared());
    EXPECT_FALSE(closed.tryLockExclusive());
    EXPECT_FALSE(closed.lockBytes(shm::Block::Lock::Read));
}

TEST_F(ShmTest, BytesLocksOfTwoViewsExcludeEachOther)
{
    shm::Block a, b;
    ASSERT_TRUE(a.create(name_, 100));
    ASSERT_TRUE(b.open(name_, 100));

    ASSERT_TRUE(a.lockBytes(shm::Block::Lock::Read));
    EXPECT_EQ(bytesConflict(b.fd(), F_RDLCK), F_UNLCK); // readers share
    EXPECT_EQ(bytesConflict(b.fd(), F_WRLCK), F_RDLCK);
    a.unlockBytes();
    EXPECT_EQ(bytesConflict(b.fd(), F_WRLCK), F_UNLCK);

    // A writer waits for the holder; the held lock ends with its guard, also
    // when the view moved meanwhile.
    std::atomic<bool> got{false};
    std::thread writer;
    {
        shm::BytesLock held(a, shm::Block::Lock::Write);
        ASSERT_TRUE(held);
        EXPECT_EQ(bytesConflict(b.fd(), F_RDLCK), F_WRLCK);
        writer = std::thread([&] { got = b.lockBytes(shm::Block::Lock::Write); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(got.load());
        shm::Block moved(std::move(a));
        a = std::move(moved);
    }
    writer.join();
    EXPECT_TRUE(got.load());
    EXPECT_EQ(bytesConflict(a.fd(), F_RDLCK), F_WRLCK);
    b.unlockBytes();
    EXPECT_EQ(bytesConflict(a.fd(), F_WRLCK), F_UNLCK);
}

TEST_F(ShmTest, ObjectsOpenToOthersAreRefusedAndLeftAlone)
{
    struct Case {
        const char *name;
        mode_t mode;
    };
    const Case cases[] = {
        {"group read", 0640}, {"group write", 0620},   {"others read", 0604},  {"others write", 0602},
        {"all", 0666},        {"owner execute", 0700}, {"set-user-id", 04600}, {"sticky", 01600},
    };
    const QByteArray content("written by someone else");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shm::Block::unlink(name_);
        makeObject(c.mode, content);
        shm::Block b;
        EXPECT_FALSE(b.create(name_, 100));
        EXPECT_TRUE(b.refusal().refused);
        EXPECT_EQ(b.refusal().mode & 07777, c.mode);
        EXPECT_EQ(b.refusal().owner, geteuid());
        EXPECT_FALSE(b.open(name_, 0));
        EXPECT_TRUE(b.refusal().refused);
        EXPECT_FALSE(b.isOpen());
        EXPECT_EQ(b.fd(), -1);
        const struct stat st = objectStat();
        EXPECT_EQ(st.st_mode & 07777, c.mode); // neither repaired
        EXPECT_EQ(st.st_size, content.size()); // nor grown
    }
    // Mode 0600: used, and no refusal stays behind.
    shm::Block::unlink(name_);
    makeObject(0600, content);
    shm::Block b;
    EXPECT_FALSE(b.refusal().refused);
    ASSERT_TRUE(b.open(name_, 0));
    EXPECT_FALSE(b.refusal().refused);
    EXPECT_EQ(b.read(), content);
}

TEST_F(ShmTest, CreateIgnoresTheUmask)
{
    const mode_t old = umask(0277);
    shm::Block b;
    const bool made = b.create(name_, 10);
    umask(old);
    ASSERT_TRUE(made);
    EXPECT_EQ(objectStat().st_mode & 07777, 0600u);
}

// Programs starting and ending side by side make, join and leave one block
// at the same moments (a program and its restart watchdog, two starts at
// once): each view that a program joins covers the whole block, what it
// writes under the bytes' lock it reads back, the block stays named while
// any of them is in, and the last one to leave removes it.
TEST_F(ShmTest, ProgramsMakingJoiningAndLeavingOneBlockAtOnce)
{
    constexpr int kPrograms = 6;
    constexpr int kRounds = 150;
    constexpr std::size_t kSize = 4096;
    std::vector<pid_t> children;
    for (int c = 0; c < kPrograms; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int joined = 0;
            for (int r = 0; r < kRounds; ++r) {
                shm::Block b;
                bool in = false;
                for (int attempt = 0; attempt < 50 && !in; ++attempt)
                    in = b.create(name_, kSize) && b.join();
                if (!in)
                    continue;
                ++joined;
                if (b.size() != kSize)
                    _exit(2);
                {
                    shm::BytesLock lock(b, shm::Block::Lock::Write);
                    if (!lock)
                        _exit(3);
                    // Joined, it is the block of that name: nobody removed it
                    // from under a user.
                    if (!b.isNamed())
                        _exit(6);
                    const QByteArray mine = QByteArray::number(qlonglong(getpid())).leftJustified(16, ' ');
                    b.write(mine);
                    b.data()[kSize - 1] = char(r); // the last byte lies inside the object
                    if (b.read().left(16) != mine)
                        _exit(4);
                }
            }
            _exit(joined > kRounds / 2 ? 0 : 5);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "a program ended by signal " << WTERMSIG(status);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
    EXPECT_FALSE(QFile::exists(shm::Block::objectPath(name_)));
}
