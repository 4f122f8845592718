// The sealed chunk frames shared by the players of a run, and the worker
// that seals the next chunks meanwhile.
#include "net/link/chunkframes.h"
#include "net/link/frame.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace qm::net;

namespace {

struct ChunkFramesTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + QStringLiteral("/clip.bin");
        write(path, 'a');
    }

    static void write(const QString &p, char fill)
    {
        QByteArray b(3000, fill);
        for (int i = 0; i < b.size(); i += 7)
            b[i] = char(i);
        ASSERT_TRUE(test::writeFile(p, b));
    }

    ChunkKey keyOf(const QString &p, qint64 offset, qint64 len = 1000)
    {
        struct stat s {};
        EXPECT_EQ(::stat(QFile::encodeName(p).constData(), &s), 0);
        ChunkKey k;
        k.path = p;
        k.epoch = ChunkFrames_Epoch(p);
        k.dev = s.st_dev;
        k.ino = s.st_ino;
        k.fileTimeNs = qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
        k.fileSize = s.st_size;
        k.offset = offset;
        k.len = len;
        k.head[0] = 1;
        k.head[1] = char(offset / 30);
        k.head[2] = 7;
        return k;
    }

    // What the worker sealed for the key, waited for a while.
    std::optional<QByteArray> sealedByWorker(const ChunkKey &k)
    {
        ChunkFrames_Ask(k);
        EXPECT_TRUE(test::waitFor([] { return ChunkFrames_Pending() == 0; }, 20000, 2));
        return ChunkFrames_Find(k);
    }
};

TEST_F(ChunkFramesTest, TheWorkersFrameIsTheOneTheEventLoopWouldSeal)
{
    ChunkFrames_Opened(path);
    const ChunkKey k = keyOf(path, 1000);
    const auto got = sealedByWorker(k);
    ASSERT_TRUE(got.has_value());
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(*got, ChunkFrames_Seal(fd, k));
    // The frame carries the header bytes and the chunk from its place.
    const auto payload = Net_FrameParse(*got);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->left(5), QByteArray("FG\x01\x21\x07", 5));
    EXPECT_EQ(payload->mid(5), test::readFile(path).mid(1000, 1000));
    // Past the end nothing can be read whole.
    EXPECT_TRUE(ChunkFrames_Seal(fd, keyOf(path, 2500)).isEmpty());
    ::close(fd);
    ChunkFrames_Closed(path);
}

TEST_F(ChunkFramesTest, AReplacedOrClosedFileIsNeverAnsweredFromItsFrames)
{
    // Replaced under the same name with the same size and time: the worker
    // sees another file and seals nothing.
    ChunkFrames_Opened(path);
    const ChunkKey old = keyOf(path, 0);
    struct stat s {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &s), 0);
    const QString other = dir.path() + QStringLiteral("/other.bin");
    write(other, 'b');
    const struct timespec times[2] = {s.st_atim, s.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_FALSE(sealedByWorker(old).has_value());

    // Frames kept for a file go with its last close: a later send of it
    // (a new epoch) seals afresh.
    const ChunkKey now = keyOf(path, 0);
    const auto first = sealedByWorker(now);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(ChunkFrames_Find(now), first); // kept for the other players
    ChunkFrames_Closed(path);
    EXPECT_EQ(ChunkFrames_Epoch(path), 0u);
    EXPECT_FALSE(ChunkFrames_Find(now).has_value());
    ChunkFrames_Opened(path);
    const ChunkKey again = keyOf(path, 0);
    EXPECT_NE(again.epoch, now.epoch);
    EXPECT_FALSE(ChunkFrames_Find(again).has_value());
    ChunkFrames_Closed(path);
}

} // namespace
