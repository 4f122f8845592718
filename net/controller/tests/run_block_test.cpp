// What the run sends one player, byte for byte: the completion block of
// layout and command tasks, the commit packet, file targets by copy mode and
// the file check text.
#include "net/controller/check.h"

#include <gtest/gtest.h>

using namespace qm::netctl;

namespace {

// A task's 100 columns with values put at 1-based columns.
struct Info {
    QString s = QString(100, u' ');
    // Overwrites as many characters as the value has, so the text stays 100 long while the value
    // ends by column 100. at(35, "003") fills indexes 34 to 36. Returning the object lets calls be
    // chained.
    Info &at(int col, const char *v)
    {
        const QString t = QString::fromLatin1(v);
        s.replace(col - 1, t.size(), t);
        return *this;
    }
};

QByteArray bytes(const QByteArray &b, int from, int n)
{
    return b.mid(from, n);
}

} // namespace

TEST(RunBlock, CompletionBlockOfEachTask)
{
    // The expected bytes follow from the columns: 33 gives kind, 62 gives b14, 64 gives mode, 65
    // gives screen and 35 gives count. With 002 in column 65 and 003 in column 35, byte 11 is 2
    // and byte 17 is 3.
    struct Case {
        const char *name;
        Info info;
        QString playFile;
        int code, screen, kind, b14, b15, mode, count;
        QByteArray start; // bytes 38-45 (zero when not written)
        bool clamped;
        QByteArray name100;
    };
    const Info layout = Info{}
                            .at(33, "0")
                            .at(34, "0")
                            .at(35, "003")
                            .at(46, "00:10:00")
                            .at(54, "00:02:30")
                            .at(64, "1")
                            .at(65, "002");
    const std::vector<Case> cases = {
        {"blank start time: code 20, times untouched", layout, "D:\\copy\\show.zpp", 20, 2, 0, 0, 0, 1, 3,
         QByteArray(8, '\0'), false, "D:\\copy\\show.zpp"},
        {"start time: code 30 and its eight characters", Info(layout).at(38, "08:30:00"), "a.zpp", 30, 2, 0,
         0, 0, 1, 3, "08:30:00", false, "a.zpp"},
        {"midnight is a time", Info(layout).at(38, "00:00:00"), "a.zpp", 30, 2, 0, 0, 0, 1, 3, "00:00:00",
         false, "a.zpp"},
        {"count 999 goes as 255", Info(layout).at(35, "999"), "a.zpp", 20, 2, 0, 0, 0, 1, 255,
         QByteArray(8, '\0'), true, "a.zpp"},
        {"command task: kind 1, command, no file", Info{}.at(33, "1").at(62, "03").at(65, "001").at(64, "2"),
         "", 20, 1, 1, 3, 0, 2, 0, QByteArray(8, '\0'), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty, so the builder has to bring the block to its full size and leave zeros
        // where it writes nothing, as the expected start time of the first case shows.
        QByteArray block;
        const BlockBuild b = Send_BuildBlock(c.info.s, c.playFile, block);
        ASSERT_TRUE(b.ok);
        ASSERT_EQ(block.size(), Send_BlockSize);
        EXPECT_EQ(uint8_t(block[10]), c.code);
        EXPECT_EQ(uint8_t(block[11]), c.screen);
        EXPECT_EQ(uint8_t(block[13]), c.kind);
        EXPECT_EQ(uint8_t(block[14]), c.b14);
        EXPECT_EQ(uint8_t(block[15]), c.b15);
        EXPECT_EQ(uint8_t(block[16]), c.mode);
        EXPECT_EQ(uint8_t(block[17]), c.count);
        EXPECT_EQ(b.countClamped, c.clamped);
        EXPECT_EQ(bytes(block, 38, 8), c.start);
        // Column 46 is index 45 of the text but byte 46 of the block. The command task leaves
        // these columns blank, so eight spaces are expected there, not zeros.
        EXPECT_EQ(bytes(block, 46, 8), c.info.s.mid(45, 8).toLatin1());
        EXPECT_EQ(bytes(block, 54, 8), c.info.s.mid(53, 8).toLatin1());
        if (c.kind != 1)
            EXPECT_EQ(bytes(block, 100, c.name100.size() + 1), c.name100 + QByteArray(1, '\0'));
        else
            EXPECT_EQ(bytes(block, 100, 10), QByteArray(10, '\0'));

        const QByteArray p = Send_CommitPacket(block);
        ASSERT_EQ(p.size(), Send_PacketSize);
        // The length is given because the literal holds zero bytes, at which a plain conversion
        // would stop.
        EXPECT_EQ(p.left(4), QByteArray("FP\0\0", 4));
        EXPECT_EQ(p.mid(4), block.left(1001));
    }
}

TEST(RunBlock, BlockKeepsWhatItDoesNotWriteAndRefusesANameThatDoesNotFit)
{
    // The filler shows which bytes the builder touches: whatever still reads 0x7f afterwards was
    // left alone. Byte 400 lies far behind the short name, so the rest of the name field is not
    // cleared.
    QByteArray block(Send_BlockSize, '\x7f');
    const QString info = Info{}.at(33, "0").at(65, "001").s;
    EXPECT_TRUE(Send_BuildBlock(info, QStringLiteral("x.zpp"), block).ok);
    EXPECT_EQ(uint8_t(block[12]), 0x7f);
    EXPECT_EQ(uint8_t(block[70]), 0x7f); // the receiver's own label bytes are never written
    EXPECT_EQ(uint8_t(block[400]), 0x7f);
    // A GBK name: two bytes per character.
    EXPECT_TRUE(Send_BuildBlock(info, QString::fromUtf8("节目.zpp"), block).ok);
    // Two characters of two bytes, four bytes of extension and the closing zero make 9.
    EXPECT_EQ(block.mid(100, 9), QByteArray("\xbd\xda\xc4\xbf.zpp\0", 9));
    // The name starts at byte 100 and the commit packet carries the block's first 1001 bytes. 901
    // characters fill bytes 100 to 1000 exactly, and one more is refused.
    EXPECT_FALSE(Send_BuildBlock(info, QString(902, u'a'), block).ok);
    EXPECT_TRUE(Send_BuildBlock(info, QString(901, u'a'), block).ok);
}

TEST(RunBlock, TargetsByCopyModeAndTheCheckText)
{
    struct Case {
        const char *name;
        int mode;
        bool relay;
        const char *local;
        const char *target;
    };
    const Case cases[] = {
        {"mode 1: drive C and backslashes", 1, false, "/srv/shows/a b.jpg", "C:\\srv\\shows\\a b.jpg"},
        {"mode 1: a drive path stays", 1, false, "D:\\m\\x.avi", "D:\\m\\x.avi"},
        {"mode 0: copy folder and name", 0, false, "/srv/shows/a.jpg", "E:\\play\\copy\\a.jpg"},
        {"mode 2: as mode 0", 2, false, "/srv/shows/a.jpg", "E:\\play\\copy\\a.jpg"},
        {"relay: the bare name", 1, true, "/srv/shows/a.jpg", "a.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The relay flag wins over the copy mode: the last case has mode 1 like the first, yet
        // keeps just the file name. The copy folder is passed with its closing backslash.
        EXPECT_EQ(
            Send_TargetPath(c.mode, c.relay, QStringLiteral("E:\\play\\copy\\"), QString::fromUtf8(c.local)),
            QString::fromUtf8(c.target));
    }
    // Path, size and time each end with byte 1, the last one too. The literal is split after each
    // \x01 because the digits that follow would otherwise be read as part of the hex escape.
    EXPECT_EQ(Send_CheckText(QStringLiteral("C:\\a.jpg"), 48913, QStringLiteral("2026-01-02 03:04:05")),
              QByteArray("QQC:\\a.jpg\x01"
                         "48913\x01"
                         "2026-01-02 03:04:05\x01"));
}

TEST(RunBlock, DuplicatesGoOnceInTheOrderOfFirstUse)
{
    std::vector<qm::net::NetFileEntry> f(4);
    const char *paths[] = {"/a", "/b", "/a", "/doc.zpp"};
    for (int i = 0; i < 4; ++i) {
        f[size_t(i)].Path = QString::fromLatin1(paths[i]);
        f[size_t(i)].Size = 10 * (i + 1);
    }
    qint64 bytes = 0;
    // The list is shortened in place and the byte total covers the entries kept. The second /a,
    // with size 30, drops out, which leaves 10 + 20 + 40 = 70.
    EXPECT_EQ(Send_Distinct(f, bytes), 3);
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].Path, QStringLiteral("/a"));
    EXPECT_EQ(f[1].Path, QStringLiteral("/b"));
    EXPECT_EQ(f[2].Path, QStringLiteral("/doc.zpp"));
    EXPECT_EQ(bytes, 10 + 20 + 40);
    EXPECT_EQ(Fmt_Grouped(2345.4), QStringLiteral("2,345"));
    // Both times are passed in milliseconds: 12340 is cut to 12.3 seconds, and 83000 is 83
    // seconds, or 1 minute 23.
    EXPECT_EQ(Fmt_Seconds(12340), QStringLiteral("( 12.3s )"));
    EXPECT_EQ(Fmt_Elapsed(83000), QStringLiteral("00:01:23"));
}
