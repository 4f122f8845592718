// The play-control block between two processes on real shared memory: what
// one program writes the other reads byte for byte, the block's lifetime
// follows the programs that hold it, the player's answer never overwrites a
// newer entry, and a block open to others is not used.
#include "services/netblock.h"

#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/runlog.h"
#include "services/tests/printers.h"
#include "services/textproc.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

const QString kName = QString::fromLatin1(kNetBlockName);

// Another program that uses the block (services/tests/netblock_child.cpp);
// it holds the block from its first use until it ends.
class Peer {
public:
    Peer()
    {
        p_.start(QStringLiteral(QM_NETBLOCK_CHILD), {});
        p_.waitForStarted(20000);
    }
    ~Peer()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(20000);
        }
    }
    // One command, its answer line ("" when none came).
    QByteArray ask(const QByteArray &line)
    {
        p_.write(line + '\n');
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(20000))
                return {};
        return p_.readLine().trimmed();
    }
    bool write(const QByteArray &image) { return ask("write " + image.toHex()) == "1"; }
    bool writeBack(const QByteArray &image) { return ask("writeback " + image.toHex()) == "1"; }
    // The block as it reads it (empty when the read failed).
    QByteArray read()
    {
        const QByteArray a = ask("read");
        return a.startsWith("1 ") ? QByteArray::fromHex(a.mid(2)) : QByteArray();
    }
    // Ends at the end of its input (true when it ended by itself), or is killed.
    bool end()
    {
        p_.closeWriteChannel();
        return p_.waitForFinished(20000) && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }
    void kill()
    {
        p_.kill();
        p_.waitForFinished(20000);
    }

private:
    QProcess p_;
};

struct Field {
    int offset;
    QByteArray bytes;
};

QByteArray imageOf(std::initializer_list<Field> fields)
{
    QByteArray image(kNetBlockSize, '\0');
    for (const Field &f : fields)
        image.replace(f.offset, f.bytes.size(), f.bytes);
    return image;
}

QByteArray gbk(const char *utf8)
{
    return QM_Program_Text_To_Dbcs(QString::fromUtf8(utf8));
}

// A command of the receiver: state 21, screen, code.
QByteArray command(int screen, int code)
{
    return imageOf({{10, QByteArray(1, char(21))},
                    {11, QByteArray(1, char(screen))},
                    {13, "\x01"},
                    {14, QByteArray(1, char(code))},
                    {17, "\x01"},
                    {70, "remote 1"}});
}

// The block object as it stands, read past the block's own rules.
QByteArray objectBytes()
{
    const int fd = shm_open(shm::Block::objectName(kName).constData(), O_RDONLY, 0);
    if (fd < 0)
        return {};
    QByteArray bytes(kNetBlockSize, '\0');
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    return n == kNetBlockSize ? bytes : QByteArray();
}

bool objectExists()
{
    struct stat st {};
    return stat(QFile::encodeName(shm::Block::objectPath(kName)).constData(), &st) == 0;
}

class NetBlockTest : public ::testing::Test {
protected:
    void SetUp() override { shm::Block::unlink(kName); }
    void TearDown() override
    {
        NetBlock_Release();
        shm::Block::unlink(kName);
    }
    NetBlockState &s = netBlock();
};

TEST_F(NetBlockTest, WhatOneWritesTheOtherReadsByteForByte)
{
    QByteArray fifteen(kNetBlockSize, '\0');
    fifteen[10] = 60;
    fifteen[400] = 15;
    for (int screen = 1; screen <= 15; ++screen) {
        const QByteArray cols =
            QString::asprintf("%06d%06d%06d%06d0               ", screen * 100, 0, 640, 480).toLatin1();
        fifteen.replace(400 + 40 * (screen - 1) + 1, 40, cols);
    }
    struct Case {
        const char *name;
        QByteArray image;
    };
    const Case cases[] = {
        {"file at a start time", imageOf({{10, "\x1e"},                  // 30
                                          {11, "\x03"},                  // screen
                                          {12, "\x09"},                  // passed on
                                          {15, "\x00"},                  // layout
                                          {16, "\x01"},                  // for a duration
                                          {17, "\x04"},                  // passes
                                          {38, "12:30:00"},              // start
                                          {46, "00:00:05"},              // duration
                                          {54, "01:02:03"},              // task time
                                          {70, gbk("控制室 A")},         // peer
                                          {100, gbk("D:\\节目\\a.zpp")}, // path
                                          {200, "/old/b.zpp"},           // saved
                                          {999, "\xff\xfe"}})},
        {"command", command(2, 3)},
        {"fifteen screens", fifteen},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shm::Block::unlink(kName);
        NetBlock_Release();
        Peer writer;
        ASSERT_TRUE(writer.write(c.image));
        ASSERT_TRUE(QM_ProPlay_ShareNet_Read(1));
        EXPECT_EQ(s.Net_Block, c.image);
        // And the other way round.
        s.Net_Block[11] = 7;
        ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
        EXPECT_EQ(writer.read(), s.Net_Block);
        EXPECT_TRUE(writer.end());
    }

    // The fields where the header puts them.
    const QByteArray &img = s.Net_Block;
    EXPECT_EQ(img.at(netblock::State), 60);
    EXPECT_EQ(img.at(netblock::ScreenCount), 15);
    EXPECT_EQ(img.mid(netblock::Screens + netblock::ScreenCols * 14, netblock::ScreenCols),
              QByteArray("001500000000000640000480") + "0" + QByteArray(15, ' '));
    EXPECT_EQ(netblock::Screens + netblock::ScreenCols * netblock::MaxScreens, kNetBlockSize); // ends at 1000
    const QByteArray file = cases[0].image;
    EXPECT_EQ(file.at(netblock::Extra), 9);
    EXPECT_EQ(file.at(netblock::Mode), 1);
    EXPECT_EQ(file.at(netblock::Count), 4);
    EXPECT_EQ(NetBlock_Text(file, netblock::StartTime, netblock::TimeLen), QStringLiteral("12:30:00"));
    EXPECT_EQ(NetBlock_Text(file, netblock::Duration, netblock::TimeLen), QStringLiteral("00:00:05"));
    EXPECT_EQ(NetBlock_Text(file, netblock::TaskTime, netblock::TimeLen), QStringLiteral("01:02:03"));
    EXPECT_EQ(NetBlock_Text(file, netblock::Peer, netblock::PeerLen), QString::fromUtf8("控制室 A"));
    EXPECT_EQ(NetBlock_Text(file, netblock::Path, netblock::PathLen), QString::fromUtf8("D:\\节目\\a.zpp"));
    EXPECT_EQ(NetBlock_Text(file, netblock::Saved, netblock::SavedLen), QStringLiteral("/old/b.zpp"));
    const QByteArray cmd = cases[1].image;
    EXPECT_EQ(cmd.at(netblock::Screen), 2);
    EXPECT_EQ(cmd.at(netblock::Kind), 1);
    EXPECT_EQ(cmd.at(netblock::Code), 3);
}

TEST_F(NetBlockTest, APathOfExactlyAHundredBytesEndsAtByte199)
{
    // 98 characters and one double-byte character: bytes 100-199, no 0 after
    // them; byte 200 on holds the saved path.
    const QString path = QString(98, u'p') + QString::fromUtf8("中");
    QByteArray image(kNetBlockSize, '\0');
    image[10] = 20;
    NetBlock_SetText(image, netblock::Path, netblock::PathLen, path);
    NetBlock_SetText(image, netblock::Saved, netblock::SavedLen, QStringLiteral("/saved.zpp"));
    ASSERT_EQ(image.mid(198, 2), gbk("中"));

    Peer writer;
    ASSERT_TRUE(writer.write(image));
    ASSERT_TRUE(QM_ProPlay_ShareNet_Read(0));
    EXPECT_EQ(s.Net_Block.mid(100, 100), image.mid(100, 100));
    EXPECT_EQ(NetBlock_Text(s.Net_Block, netblock::Path, netblock::PathLen), path);
    EXPECT_EQ(NetBlock_Text(s.Net_Block, netblock::Saved, netblock::SavedLen), QStringLiteral("/saved.zpp"));

    // A longer path keeps its first 100 bytes.
    NetBlock_SetText(image, netblock::Path, netblock::PathLen, QString(120, u'q'));
    EXPECT_EQ(image.mid(100, 100), QByteArray(100, 'q'));
    EXPECT_EQ(image.at(200), '/');
}

TEST_F(NetBlockTest, AnEndedWritersEntryIsDropped)
{
    struct Case {
        const char *name;
        bool killed;
    };
    for (const Case c : {Case{"ended", false}, Case{"killed", true}}) {
        SCOPED_TRACE(c.name);
        NetBlock_Release();
        {
            Peer writer;
            ASSERT_TRUE(writer.write(command(0, 14)));
            if (c.killed)
                writer.kill();
            else
                ASSERT_TRUE(writer.end());
        }
        QByteArray peeked("untouched");
        if (!c.killed) {
            // Its last user ended: the block went with it.
            EXPECT_TRUE(objectBytes().isEmpty());
            EXPECT_FALSE(NetBlock_Peek(peeked));
        } else {
            // A writer that was killed leaves the object with its entry; a
            // tool that looks on finds no block and leaves it so.
            ASSERT_EQ(objectBytes().size(), kNetBlockSize);
            EXPECT_EQ(objectBytes().at(10), 21);
            EXPECT_FALSE(NetBlock_Peek(peeked));
            EXPECT_EQ(peeked, QByteArray("untouched"));
            EXPECT_EQ(objectBytes(), command(0, 14));
        }

        // A player started now takes it as new (the one left behind) or
        // finds none: nothing to do.
        s.Net_Block.fill('\x55');
        s.Net_BlockState = c.killed ? 21 : 0;
        EXPECT_FALSE(QM_ProPlay_ShareNet_Read(0));
        EXPECT_EQ(s.Net_BlockState, 0);
        if (c.killed) {
            EXPECT_EQ(s.Net_Block, QByteArray(kNetBlockSize, '\0'));
            EXPECT_EQ(objectBytes(), QByteArray(kNetBlockSize, '\0'));
        }
        // Held by the player now, it is no longer taken as new by the next.
        ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
        Peer next;
        EXPECT_EQ(next.read(), s.Net_Block);
        EXPECT_TRUE(NetBlock_Peek(peeked));
        EXPECT_EQ(peeked, s.Net_Block);
    }
}

// The last of the block's users to end removes it; one that ends while
// another holds it leaves it to that one.
TEST_F(NetBlockTest, TheLastUserToEndRemovesTheBlock)
{
    NetBlock_Release();
    ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
    {
        Peer other;
        ASSERT_EQ(other.read(), s.Net_Block);
        ASSERT_TRUE(other.end());
    }
    EXPECT_EQ(objectBytes().size(), kNetBlockSize) << "removed while this program still holds it";
    NetBlock_Release();
    EXPECT_TRUE(objectBytes().isEmpty()) << "left behind by its last user";
    EXPECT_FALSE(QFile::exists(shm::Block::objectPath(kName)));
}

TEST_F(NetBlockTest, ALiveWritersEntryIsKept)
{
    Peer writer;
    ASSERT_TRUE(writer.write(command(1, 3)));
    QByteArray peeked;
    ASSERT_TRUE(NetBlock_Peek(peeked));
    EXPECT_EQ(peeked, command(1, 3));
    ASSERT_TRUE(QM_ProPlay_ShareNet_Read(0));
    EXPECT_EQ(s.Net_BlockState, 21);
    EXPECT_EQ(s.Net_Block, command(1, 3));

    // The receiver's last command at its exit: the player, holding the
    // block, still finds it after the receiver has ended.
    ASSERT_TRUE(writer.write(command(0, 14)));
    ASSERT_TRUE(writer.end());
    ASSERT_TRUE(QM_ProPlay_ShareNet_Read(0));
    EXPECT_EQ(s.Net_Block, command(0, 14));
    Peer later;
    EXPECT_EQ(later.read(), command(0, 14));
}

TEST_F(NetBlockTest, TheAnswerNeverOverwritesANewerEntry)
{
    QByteArray file = command(0, 0);
    file[10] = 20;
    file[13] = 0;
    file.replace(100, 6, "/a.zpp");
    struct Case {
        const char *name;
        QByteArray meanwhile; // written by the other program after the player's read (empty: nothing)
    };
    const Case cases[] = {
        {"nothing meanwhile", {}},
        {"a new state", file},
        {"the same state, another command", command(1, 5)},
        {"the same entry again, another peer", command(1, 3).replace(70, 8, "remote 2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetBlock_Release();
        Peer receiver;
        ASSERT_TRUE(receiver.write(command(1, 3)));
        ASSERT_TRUE(QM_ProPlay_ShareNet_Read(0));
        ASSERT_EQ(s.Net_BlockState, 21);
        if (!c.meanwhile.isEmpty()) {
            ASSERT_TRUE(receiver.write(c.meanwhile));
        }

        // The answer: state 0 and the layout played before. Other bytes of
        // the image are not the player's to write.
        s.Net_Block[10] = 0;
        NetBlock_SetText(s.Net_Block, netblock::Saved, netblock::SavedLen, QStringLiteral("/played.zpp"));
        s.Net_Block[11] = 9;
        const bool written = QM_ProPlay_ShareNet_WriteBack();
        if (!c.meanwhile.isEmpty()) {
            EXPECT_FALSE(written);
            EXPECT_EQ(receiver.read(), c.meanwhile);
            // The next read takes the newer entry, and its answer goes in.
            ASSERT_EQ(QM_ProPlay_ShareNet_Read(0), true);
            EXPECT_EQ(s.Net_Block, c.meanwhile);
            s.Net_Block[10] = 0;
            EXPECT_TRUE(QM_ProPlay_ShareNet_WriteBack());
            EXPECT_EQ(receiver.read().at(10), 0);
            continue;
        }
        EXPECT_TRUE(written);
        QByteArray expected = command(1, 3);
        expected[10] = 0;
        expected.replace(200, 11, "/played.zpp");
        EXPECT_EQ(receiver.read(), expected);
        // Answers follow one another (0, then 40) while nobody else writes.
        s.Net_Block[10] = 40;
        EXPECT_TRUE(QM_ProPlay_ShareNet_WriteBack());
        EXPECT_EQ(receiver.read().at(10), 40);
        // Another program answers in between (a second player): this one's
        // next answer waits for its next read.
        QByteArray theirs = receiver.read();
        theirs[10] = 0;
        ASSERT_TRUE(receiver.writeBack(theirs));
        s.Net_Block[10] = 41;
        EXPECT_FALSE(QM_ProPlay_ShareNet_WriteBack());
        EXPECT_EQ(receiver.read().at(10), 0);
    }
}

TEST_F(NetBlockTest, NoBlockUntilAWriteMakesOne)
{
    // Without a block a read finds nothing, makes nothing, changes nothing.
    s.Net_Block[5] = 'x';
    s.Net_BlockState = 31;
    EXPECT_FALSE(QM_ProPlay_ShareNet_Read(0));
    EXPECT_FALSE(QM_ProPlay_ShareNet_Read(1));
    EXPECT_FALSE(QM_ProPlay_ShareNet_WriteBack());
    EXPECT_EQ(s.Net_Block.at(5), 'x');
    EXPECT_EQ(s.Net_BlockState, 31);
    EXPECT_FALSE(objectExists());
    Peer other;
    EXPECT_EQ(other.ask("state"), QByteArray("0 0"));
    EXPECT_FALSE(objectExists());

    // A write makes it: this user's, 1001 bytes, mode 0600.
    s.Net_Block = command(2, 4);
    ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(shm::Block::objectPath(kName)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_size, kNetBlockSize);
    EXPECT_EQ(other.ask("state"), QByteArray("1 21"));

    // A read of a block at state 0 refreshes the image and answers false.
    s.Net_Block.fill('\0');
    s.Net_Block[11] = 3;
    ASSERT_TRUE(QM_ProPlay_ShareNet_Write());
    s.Net_Block.fill('\x01');
    EXPECT_FALSE(QM_ProPlay_ShareNet_Read(0));
    EXPECT_EQ(s.Net_Block.at(11), 3);
    EXPECT_TRUE(QM_ProPlay_ShareNet_Read(1));
}

TEST_F(NetBlockTest, ABlockNotThisUsersAloneIsNotUsed)
{
    struct Case {
        const char *name;
        mode_t mode;
        uid_t owner; // 0: this user
        int text;
        QString detail;
    };
    const Case cases[] = {
        {"open to all", 0666, 0, 30031, QStringLiteral("0666")},
        {"readable by the group", 0640, 0, 30031, QStringLiteral("0640")},
        {"another user's", 0600, 65534, 30030, QStringLiteral("65534")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != 0 && geteuid() != 0)
            continue; // giving an object to another user needs root
        ctx().reset();
        QTemporaryDir app;
        path::setAppPath(app.path());
        sys().Sys_WorkMode = 3;
        shm::Block::unlink(kName);

        // Made by another program, with an entry in it.
        const QByteArray entry = command(0, 14);
        const int fd = shm_open(shm::Block::objectName(kName).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, entry.constData(), entry.size(), 0), entry.size());
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        if (c.owner != 0) {
            ASSERT_EQ(fchown(fd, c.owner, c.owner), 0);
        }
        ::close(fd);

        NetBlockState &nb = netBlock();
        nb.Net_Block[5] = 'x';
        EXPECT_FALSE(QM_ProPlay_ShareNet_Read(0));
        EXPECT_FALSE(QM_ProPlay_ShareNet_Read(1));
        EXPECT_FALSE(QM_ProPlay_ShareNet_Write());
        EXPECT_FALSE(QM_ProPlay_ShareNet_WriteBack());
        QByteArray peeked;
        EXPECT_FALSE(NetBlock_Peek(peeked));
        EXPECT_EQ(nb.Net_Block.at(5), 'x');
        EXPECT_EQ(nb.Net_BlockState, 0);
        EXPECT_EQ(objectBytes(), entry);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(shm::Block::objectPath(kName)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);

        // One run-log line for the run, however often the block is tried.
        const QString expected = QM_ProPlay_Lang_Text(c.text).arg(shm::Block::objectPath(kName), c.detail);
        ASSERT_FALSE(expected.isEmpty());
        const QString log =
            QM_Program_Dbcs_To_Text(test::readFile(QM_RunLog_Path(QDate::currentDate().year())));
        EXPECT_EQ(log.count(QStringLiteral("\r\n")), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(expected)) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("QMPLAY_ZNet"))) << log.toStdString();
        shm::Block::unlink(kName);
    }
}

} // namespace
