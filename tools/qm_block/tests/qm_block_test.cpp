// qm_block run as a program against this test process in the player's part:
// the bytes it writes, its wait for the answer, its dump, and its answers to
// bad arguments and a block it may not use.
#include "services/netblock.h"
#include "services/textproc.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// Kept as a QString because the shm::Block functions used below take the name in that form.
const QString kName = QString::fromLatin1(kNetBlockName);

// What one run of the tool left behind. The status starts at -1, which is none of the tool's exit
// codes, so a run that never ended normally fails every check on it.
struct ToolRun {
    int status = -1;
    QString out, err;
};

// Waits up to a minute for the end. After a timeout or a crash the result keeps status -1 and
// empty texts. The output is read only after the process has ended, so it is complete.
ToolRun finish(QProcess &p)
{
    ToolRun r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs the tool to its end, so it suits runs that need no answer during the wait.
// WaitsForThePlayersAnswer has to act while the tool runs and uses QProcess and finish() directly.
ToolRun qmBlock(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QM_BLOCK), args);
    return finish(p);
}

// The same conversion as the tool's own, so the comparisons check which bytes land in which field.
QByteArray gbk(const QString &text)
{
    return QM_Program_Text_To_Dbcs(text);
}

// One stretch of expected bytes and where it starts in the block. Offsets are given as plain
// numbers and not as netblock constants, so a changed constant shows up as a failure.
struct Field {
    int offset;
    QByteArray bytes;
};

// Builds the whole block from the listed fields, with 0 everywhere else. Comparing all of it also
// catches a byte that the tool set without need. Each replacement has the length of what it
// replaces, so the size stays kNetBlockSize.
QByteArray imageOf(std::initializer_list<Field> fields)
{
    QByteArray image(kNetBlockSize, '\0');
    for (const Field &f : fields)
        image.replace(f.offset, f.bytes.size(), f.bytes);
    return image;
}

// One byte of a given value. Length and value are passed separately so that 0 gives a real zero
// byte, where an empty literal would give no bytes.
QByteArray one(int v)
{
    return QByteArray(1, char(v));
}

// The object as it stands, read past the block's own rules.
QByteArray objectBytes()
{
    // Opened without O_CREAT, so that looking for the object cannot bring it into being.
    const int fd = shm_open(shm::Block::objectName(kName).constData(), O_RDONLY, 0);
    if (fd < 0)
        return {};
    QByteArray bytes(kNetBlockSize, '\0');
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    // An empty result means that there is no object, or one shorter than a block. An object that
    // exists but was never written gives kNetBlockSize zeros, and the tests below rely on that
    // difference.
    return n == kNetBlockSize ? bytes : QByteArray();
}

// Gives each test a start without a block. A shared memory object outlives the processes that used
// it, so one left by an aborted run is removed before the test as well as after it.
class QmBlockTest : public ::testing::Test {
protected:
    void SetUp() override { shm::Block::unlink(kName); }
    void TearDown() override
    {
        // This process lets go first, then the name is removed in case an object is still there,
        // such as the one a test made by hand.
        NetBlock_Release();
        shm::Block::unlink(kName);
    }
    // This process holds the block, as a running player does.
    void hold()
    {
        // The buffer belongs to the process and keeps the bytes of the case before, so it is
        // cleared ahead of the write.
        netBlock().Net_Block.fill('\0');
        ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
    }
    QByteArray block()
    {
        // Reads through the library's own call, as a player would. A failed read marks the test as
        // failed but still returns the buffer, so the comparison after it runs too.
        EXPECT_TRUE(QM_ProPlay_ShareNet_Read(1));
        return netBlock().Net_Block;
    }
};

TEST_F(QmBlockTest, WritesTheEntryAsTheReceiverDoes)
{
    const QByteArray peer = "qm_block";
    // 98 letters and a character of two bytes make 100 bytes, the longest path the field takes.
    const QString longPath = QString(98, u'p') + QString::fromUtf8("中");
    struct Case {
        const char *name;
        QStringList args;
        QByteArray image;
    };
    // Expected images are complete, so the entry's own state and defaults appear too: "command"
    // expects 21 in byte 10 and 1 in byte 17 although its arguments name neither. In the screens
    // case, -1920 shows the form of a negative number, and the second row starts at 401 + 40 =
    // 441.
    const Case cases[] = {
        {"command",
         {"--command", "3", "--screen", "2"},
         imageOf({{10, one(21)}, {11, one(2)}, {13, one(1)}, {14, one(3)}, {17, one(1)}, {70, peer}})},
        {"command with a state of its own",
         {"--state", "20", "--command", "14", "--peer", QString::fromUtf8("控制室 1")},
         imageOf({{10, one(20)},
                  {13, one(1)},
                  {14, one(14)},
                  {17, one(1)},
                  {70, gbk(QString::fromUtf8("控制室 1"))}})},
        {"file now",
         {"--file", QString::fromUtf8("D:\\节目\\a.zpp"), "--mode", "0", "--count", "3", "--kind", "1"},
         imageOf({{10, one(20)},
                  {15, one(1)},
                  {16, one(0)},
                  {17, one(3)},
                  {70, peer},
                  {100, gbk(QString::fromUtf8("D:\\节目\\a.zpp"))}})},
        {"file at a time for a duration",
         {"--file", "a.zpp", "--mode", "1", "--duration", "00:00:05", "--start", "23:55:00", "--screen", "1"},
         imageOf({{10, one(30)},
                  {11, one(1)},
                  {16, one(1)},
                  {17, one(1)},
                  {38, "23:55:00"},
                  {46, "00:00:05"},
                  {70, peer},
                  {100, "a.zpp"}})},
        {"file of a 100-byte path",
         {"--file", longPath},
         imageOf({{10, one(20)}, {16, one(2)}, {17, one(1)}, {70, peer}, {100, gbk(longPath)}})},
        {"screens",
         {"--screens", "0,0,640,480;-1920,0,1920,1080"},
         imageOf({{10, one(60)},
                  {70, peer},
                  {400, one(2)},
                  {401, "000000000000000640000480"
                        "0               "},
                  {441, "-01920000000001920001080"
                        "0               "}})},
        {"screens with flags of their own",
         {"--screens", "1,2,3,4;5,6,7,8", "--flags", "0;1   x"},
         imageOf({{10, one(60)},
                  {70, peer},
                  {400, one(2)},
                  {401, "000001000002000003000004"
                        "0               "},
                  {441, "000005000006000007000008"
                        "1   x           "}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Releasing and holding again starts each case from a block of zeros. The hold is also
        // what keeps the entry readable: with --no-wait the tool has already ended when block()
        // looks at it.
        NetBlock_Release();
        hold();
        const ToolRun r = qmBlock(c.args + QStringList{"--no-wait"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(block(), c.image);
    }
    // Fifteen screens end at byte 1000.
    QStringList rects;
    // The left edge equals the screen's number, so the row found at the end of the table can be
    // told from the others.
    for (int s = 1; s <= 15; ++s)
        rects << QStringLiteral("%1,0,10,10").arg(s);
    const ToolRun r = qmBlock({"--screens", rects.join(u';'), "--no-wait"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray img = block();
    EXPECT_EQ(img.at(400), 15);
    // 401 + 40 * 14 = 961 is where the fifteenth row starts, and its 40 columns end at byte 1000.
    EXPECT_EQ(img.mid(961, 40), QByteArray("000015000000000010000010"
                                           "0               "));
}

TEST_F(QmBlockTest, WaitsForThePlayersAnswer)
{
    // The tool writes and holds the block; this process answers as the player.
    QProcess tool;
    // The tool's wait of two minutes is longer than the minute the loop below may take, so the
    // tool does not give up while this process is still looking for the block.
    tool.start(QStringLiteral(QM_BLOCK), {"--command", "3", "--screen", "2", "--wait", "120000"});
    ASSERT_TRUE(tool.waitForStarted(20000));
    NetBlockState &s = netBlock();
    QElapsedTimer t;
    t.start();
    // Started does not yet mean written, so the read is repeated until there is a block. The time
    // limit stops the loop if the tool failed, and the state check after it then reports that.
    while (!QM_ProPlay_ShareNet_Read(0) && t.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_EQ(s.Net_BlockState, 21);
    EXPECT_EQ(s.Net_Block.at(14), 3);
    EXPECT_EQ(s.Net_Block.at(11), 2);
    // The answer: byte 10 goes from 21 to 0 and the rest of the block stays as read. The tool sees
    // a state other than the one it wrote, prints "state 0" and exits 0.
    s.Net_Block[10] = 0;
    ASSERT_TRUE(QM_ProPlay_ShareNet_WriteBack());
    const ToolRun r = finish(tool);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("state 0\n"));
}

TEST_F(QmBlockTest, GivesUpWithoutAnAnswer)
{
    // No hold() here: the tool makes the block and is its only user. Nobody changes byte 10, so
    // the state printed at the end is still the 21 it wrote itself.
    const ToolRun r = qmBlock({"--command", "1", "--wait", "300"});
    EXPECT_EQ(r.status, 3) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("state 21\n"));
}

TEST_F(QmBlockTest, DumpsAHeldBlockOnly)
{
    // None at all.
    ToolRun r = qmBlock({"--dump"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringLiteral("no block\n"));

    NetBlockState &s = netBlock();
    // Fills fields that the tool leaves 0 as well, such as the one at byte 200, so that the lines
    // of the dump have something to show.
    s.Net_Block = imageOf({{10, one(31)},
                           {11, one(4)},
                           {14, one(0)},
                           {15, one(0)},
                           {16, one(1)},
                           {17, one(2)},
                           {38, "08:00:00"},
                           {46, "00:10:00"},
                           {70, gbk(QString::fromUtf8("控制室"))},
                           {100, gbk(QString::fromUtf8("/节目/a.zpp"))},
                           {200, "/old.zpp"},
                           {400, one(1)},
                           {401, "000000000000000640000480"
                                 "0               "}});
    // The write makes this process a holder of the block, without which the dump would answer "no
    // block".
    ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
    r = qmBlock({"--dump"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The whole output is compared, so the order and the names of the lines are fixed by this
    // test. The last line ends in 15 blanks: the dump keeps the padding of a screen's columns.
    EXPECT_EQ(r.out, QString::fromUtf8("state 31\n"
                                       "screen 4\n"
                                       "kind 0\n"
                                       "code 0\n"
                                       "file kind 0\n"
                                       "mode 1\n"
                                       "count 2\n"
                                       "start 08:00:00\n"
                                       "duration 00:10:00\n"
                                       "peer 控制室\n"
                                       "path /节目/a.zpp\n"
                                       "saved /old.zpp\n"
                                       "screen count 1\n"
                                       "screen info 1 000000000000000640000480"
                                       "0               \n"));

    // Held by nobody: no block (its last user removed it at its end).
    NetBlock_Release();
    EXPECT_TRUE(objectBytes().isEmpty());
    r = qmBlock({"--dump"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringLiteral("no block\n"));
}

TEST_F(QmBlockTest, BadArgumentsGetTheUsage)
{
    // One screen more than the table holds, each of them valid, so that only the count can be the
    // reason for the refusal.
    const QStringList sixteen = {"--screens", QStringList(16, QStringLiteral("0,0,1,1")).join(u';')};
    // The cases reach different checks. Some fail in the parser or on a combination of options;
    // others, like state 256, are only noted at first and refused just before the write. "flags
    // too long" has 17 characters and "path too long" 101 bytes, each one above its limit.
    const struct {
        const char *name;
        QStringList args;
    } cases[] = {
        {"nothing", {}},
        {"two entries", {"--command", "3", "--file", "a.zpp"}},
        {"file option without a file", {"--command", "3", "--kind", "1"}},
        {"flags without screens", {"--command", "3", "--flags", "0"}},
        {"state above a byte", {"--state", "256", "--command", "1"}},
        {"code not a number", {"--command", "x"}},
        {"negative screen", {"--screen", "-1", "--command", "1"}},
        {"three numbers", {"--screens", "1,2,3"}},
        {"a number too large", {"--screens", "1,2,3,1000000"}},
        {"sixteen screens", sixteen},
        {"flags for three of two", {"--screens", "1,2,3,4;5,6,7,8", "--flags", "0;0;0"}},
        {"flags too long", {"--screens", "1,2,3,4", "--flags", QString(17, u'0')}},
        {"path too long", {"--file", QString(101, u'p')}},
        {"empty path", {"--file", ""}},
        {"time too long", {"--file", "a.zpp", "--start", "12:00:00:00"}},
        {"peer too long", {"--command", "1", "--peer", QString(31, u'x')}},
        {"negative wait", {"--command", "1", "--wait", "-1"}},
        {"wait and no wait", {"--command", "1", "--wait", "5", "--no-wait"}},
        {"an option twice", {"--command", "1", "--screen", "1", "--screen", "2"}},
        {"dump with an entry", {"--dump", "--command", "1"}},
        {"unknown option", {"--bogus"}},
        {"argument", {"--command", "1", "extra"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = qmBlock(c.args);
        EXPECT_EQ(r.status, 2);
        // Status 2 alone would not show that the user was told how to call the tool, so the text
        // on standard error is checked too.
        EXPECT_TRUE(r.err.contains(QStringLiteral("Usage:"))) << r.err.toStdString();
    }
    EXPECT_EQ(objectBytes(), QByteArray()); // none of them made a block
}

TEST_F(QmBlockTest, ABlockOpenToOthersIsNotWritten)
{
    // O_EXCL makes the call fail if the object already exists, so the test works on an object it
    // made itself.
    const int fd = shm_open(shm::Block::objectName(kName).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kNetBlockSize), 0);
    // The mode is set in a second step because the umask can remove bits from the mode given to
    // shm_open(), while fchmod() sets it exactly. Read and write for everybody is the condition
    // this test is about.
    ASSERT_EQ(fchmod(fd, 0666), 0);
    ::close(fd);
    // A copy of the tool in a folder of its own, which takes its run log.
    QTemporaryDir folder;
    const QString tool = folder.path() + QStringLiteral("/qm_block");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QM_BLOCK), tool));
    QProcess p;
    p.start(tool, {"--command", "3", "--no-wait"});
    ToolRun r = finish(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("open to others"))) << r.err.toStdString();
    // ftruncate() filled the new object with zeros, so a block of zeros shows that the refused
    // write left no byte behind.
    EXPECT_EQ(objectBytes(), QByteArray(kNetBlockSize, '\0'));
    // A dump refuses the same object, but reports it as "no block" on standard output, with the
    // same status as when there is none.
    p.start(tool, {"--dump"});
    r = finish(p);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringLiteral("no block\n"));
    const QStringList logs = QDir(folder.path() + QStringLiteral("/qmdata")).entryList(QDir::Files);
    // Both runs of the copy have ended by now, and together they leave one file in the folder
    // beside it. That file has to name the mode 0666, so that the cause of the refusal can be
    // found later.
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(test::readFile(folder.path() + QStringLiteral("/qmdata/") + logs.first()).contains("0666"));
}

} // namespace
