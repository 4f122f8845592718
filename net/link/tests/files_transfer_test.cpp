// File transfer end to end over the fake transport: the controller's send on
// slot 0 is looped to the receiver's slot 1 and its answers back, so both
// sides run as they do on the wire.
#include "net/link/files.h"

#include <QCoreApplication>

#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/tests/rawframe.h"
#include "net/link/handshake.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/transport.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/netblock.h"
#include "mainwin/startup.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::net;

namespace {

// Test content that shows misplaced chunks. The term i * 31 repeats every 256 bytes, so i >> 8 is
// added to shift each block: with seed 0, byte 0 is 0, byte 256 is 1 and byte 512 is 2. Two
// neighbouring chunks of 512 bytes therefore differ, and swapping or repeating one breaks the
// comparison. Seeds 1 and 2 differ by 7 at every position.
QByteArray pattern(qint64 n, int seed)
{
    QByteArray b(int(n), '\0');
    for (qint64 i = 0; i < n; ++i)
        b[int(i)] = char((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}

// Fixture that runs sender and receiver in one process over one FakeTransport. What slot 0 sends
// goes through onFrame(), which records it, may drop it, and hands it to slot 1; what slot 1 sends
// goes back to slot 0. Both ends share netFiles() and the other context state, so a test can set
// up the sender and inspect the receiver through the same objects.
class FilesTransfer : public ::testing::Test {
protected:
    QTemporaryDir rootDir, srcDir, outside;
    QString root;
    FakeTransport *fake = nullptr;
    // While false, frames from the controller are dropped; the receiver's answers still pass.
    bool deliver = true;
    int cutAfterChunks = -1;   // the peer goes away after this many chunk packets
    // Chunk packets let through since the start or the last reconnect(), compared with
    // cutAfterChunks.
    int chunksSeen = 0;
    // Dropped frames are not recorded here, so counts taken from this list are of packets that
    // were passed on.
    QList<QByteArray> fromController; // payloads that reached the receiver
    QList<QByteArray> answers;        // the receiver's answers
    QStringList log;

    void SetUp() override
    {
        // The context is emptied first, because the lines below store their settings, hooks and
        // slots in it.
        ctx().reset();
        ASSERT_TRUE(rootDir.isValid() && srcDir.isValid() && outside.isValid());
        root = rootDir.path() + u'/';
        sys().Sys_WorkMode = 5;
        auto t = std::make_unique<FakeTransport>();
        // The pointer is taken before ownership moves to Net_SetTransport; the fixture uses the
        // transport but does not own it.
        fake = t.get();
        Net_SetTransport(std::move(t));
        Net_Link_Dim();
        mainwin::laterHooks().Net_Info = [this](int16_t, int16_t, const QString &line) { log << line; };
        fake->conns[0].state = Net_StateConnected;
        fake->conns[1].state = Net_StateConnected;
        Net_LinkAt(0).OriginalPeer = false;
        // The receiver's slot is marked verified by hand, since no handshake runs in these tests.
        Net_LinkAt(1).Net_Verified = 1;
        netLink().Net_Slot = 0;
        Net_SetTimeOutSec(0);
        netFiles().root = root;
        // Small chunks keep the test files short: 1500 bytes already take three packets, 512 + 512
        // + 476.
        netSettings().Net_ChunkSize = 512;
        Files_Install();
        fake->onSend = [this](int slot, const QByteArray &bytes) {
            // One send may carry several frames (chunks sent ahead together).
            for (const QByteArray &frame : rawframe::framesOf(bytes))
                onFrame(slot, frame);
        };
    }

    // Routes one frame by its sending slot. A frame that does not parse is dropped without a
    // record.
    void onFrame(int slot, const QByteArray &frame)
    {
        {
            const auto payload = Net_FrameParse(frame);
            if (!payload)
                return;
            if (slot == 0) {
                if (!deliver)
                    return;
                // Byte 2 of an F packet tells its kind: 0 is the header, 1 an ordinary chunk, 2
                // the last chunk and 3 the file time. Only chunks count towards the cut, so
                // headers and file times do not shift it.
                if (payload->size() > 2 && (*payload)[0] == 'F' && ((*payload)[2] == 1 || (*payload)[2] == 2)) {
                    // With cutAfterChunks at 2, two chunks pass and the third is dropped, which
                    // leaves 1024 bytes with the receiver at 512 a chunk.
                    if (cutAfterChunks >= 0 && chunksSeen >= cutAfterChunks) {
                        // Gone once what was on its way before has come.
                        deliver = false;
                        // The break is queued rather than made at once, behind the deliveries
                        // already queued for the earlier chunks, and it does not close slots
                        // inside the controller's own send.
                        QTimer::singleShot(0, [this] { peerGone(); });
                        return;
                    }
                    ++chunksSeen;
                }
                fromController << *payload;
                // As over a socket: the receiver takes it on a later event,
                // not inside the controller's send.
                QTimer::singleShot(0, [this, frame, gen = Net_LinkAt(1).Generation] {
                    // A frame still queued when the slot's Generation changes belongs to an
                    // earlier connection and is thrown away instead of reaching the next one.
                    if (Net_LinkAt(1).Generation == gen)
                        fake->peerSends(1, frame);
                });
            } else if (slot == 1) {
                answers << *payload;
                // An answer goes back inside the receiver's send, so the controller may react and
                // send again before this call returns.
                fake->peerSends(0, frame);
            }
        }
    }

    // The callback holds this fixture, and in some tests also locals of the test body that are
    // gone by now, so it is taken out before a later send could call it.
    void TearDown() override { fake->onSend = nullptr; }

    // The connection breaks: the controller's wait ends, the receiver's slot closes.
    void peerGone()
    {
        deliver = false;
        Net_Cancel(0);
        NetWinsock_Close(1);
    }

    // Only slot 1 is set up again, because peerGone() ends the wait on slot 0 without closing it.
    // The cut is switched off so that the second run can finish.
    void reconnect()
    {
        fake->conns[1].state = Net_StateConnected;
        Net_LinkAt(1).Net_Verified = 1;
        deliver = true;
        cutAfterChunks = -1;
        chunksSeen = 0;
    }

    // A verification's fresh run: the counts start again.
    void newRun()
    {
        handshakeState().Net_CommitCount = 0;
        handshakeState().Net_RecvCount = 0;
    }

    // Builds the query for one file: "QQ", then target, size and time, each ended by byte 1, the
    // last one too. For a.bin of 900 bytes that is QQa.bin, 1, 900, 1, the time, 1. The target
    // goes through Net_TextToBytes because it may hold Chinese characters; the time is plain
    // ASCII.
    static QByteArray checkPacket(const QString &target, qint64 size, const QString &time)
    {
        QByteArray p("QQ");
        p += Net_TextToBytes(target) + '\x01' + QByteArray::number(size) + '\x01' + time.toLatin1() + '\x01';
        return p;
    }

    // Gives back the receiver's answer code: 1 asks for the file, 2 says that a file of this size
    // and time is already there.
    int16_t check(const QString &target, qint64 size, const QString &time)
    {
        return Net_SendPacketWait(0, Net_ModeCommand, checkPacket(target, size, time));
    }

    // The controller's run for one file: check, then send when asked to.
    bool distribute(const QString &source, const QString &target, const QString &time, int16_t *checkCode = nullptr)
    {
        const qint64 size = QFileInfo(source).size();
        const int16_t c = check(target, size, time);
        if (checkCode)
            *checkCode = c;
        // Code 2 counts as success with nothing sent, so a test that wants a transfer must use a
        // new name or remove the target first. Codes other than 1 and 2 are failures.
        if (c != 1)
            return c == 2;
        NetFilesState &st = netFiles();
        NetFileEntry e;
        e.Path = source;
        e.Size = size;
        e.FileDate = time;
        e.Target = target;
        // QM_Net_SendFile is given just the source path; the target and file time come from the
        // list entry at Net_SendIndex, so list and index must be set before the call.
        st.Net_SendList = {e};
        st.Net_SendCount = 1;
        st.Net_SendIndex = 0;
        st.Net_RunSize = size;
        st.Net_RunSent = 0;
        return QM_Net_SendFile(QStringLiteral("FG"), source);
    }

    // Writes a source file and gives its path. A second call with the same name replaces the
    // content, which some tests use to change a source. EXPECT is used because ASSERT cannot
    // return from a function that has a result.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString p = srcDir.path() + u'/' + name;
        EXPECT_TRUE(test::writeFile(p, bytes));
        return p;
    }

    // One file sent by the asynchronous send, chunks of 512 bytes, the
    // whole run this file; whether it ended well (false: no end in 20 s).
    bool sendAsync(const QString &path, const QString &name, const QString &time)
    {
        NetSendJob job;
        job.slot = 0;
        job.source = path;
        job.target = name;
        job.fileDate = time;
        job.chunkLen = 512;
        // The job carries its own target, chunk length and run size, so neither Net_SendList nor a
        // check query is needed, and the receiver is not asked first whether it has the file.
        job.runSize = QFileInfo(path).size();
        bool finished = false, ok = false;
        Net_SendFileAsync(job, [&](const NetSendOutcome &o) {
            finished = true;
            ok = o.ok;
        });
        // The wait looks at finished and not at ok, so a failed send ends it at once instead of
        // using up the 20 seconds.
        return test::waitFor([&] { return finished; }, 20000, 1) && ok;
    }

    // Counts kinds 1 and 2 as onFrame() does; the header and the file time are left out, so a file
    // of 1543 bytes in chunks of 512 gives 4.
    int chunkPackets() const
    {
        int n = 0;
        for (const QByteArray &p : fromController)
            if (p.size() > 2 && p[0] == 'F' && (p[2] == 1 || p[2] == 2))
                ++n;
        return n;
    }

    // Takes what slot 1 has sent out of the transport, so each call gives just the answers since
    // the call before. Tests rely on this when they expect an empty list after an earlier answer.
    QList<QByteArray> receiverSent()
    {
        QList<QByteArray> out;
        for (const QByteArray &f : fake->takeSent(1))
            if (auto p = Net_FrameParse(f))
                out << *p;
        return out;
    }
};

const QString kTime = QStringLiteral("2026-03-02 08:15:42");

} // namespace

TEST_F(FilesTransfer, SizesAtEveryChunkCode)
{
    for (int code : {0, 1, 2, 3, 4, 5}) {
        const qint64 chunk = Net_ChunkSizeOf(code);
        netSettings().Net_ChunkSize = int32_t(chunk);
        struct Size {
            const char *name;
            qint64 size;
            int chunks;
        };
        // With a chunk of 512 these are 1, 511, 1536 and 1543 bytes. The exact multiple must end
        // with its third full chunk marked as the last, not with an empty fourth; the remainder
        // case puts 7 bytes into a fourth.
        const Size sizes[] = {{"one byte", 1, 1},
                              {"below a chunk", chunk - 1, 1},
                              {"a multiple", chunk * 3, 3},
                              {"a remainder", chunk * 3 + 7, 4}};
        for (const Size &s : sizes) {
            SCOPED_TRACE(std::string("code ") + std::to_string(code) + " " + s.name);
            newRun();
            fromController.clear();
            // Code and size are both in the name, so no round finds a target of an earlier one,
            // which the check could answer with 2.
            const QString name = QStringLiteral("f%1_%2.bin").arg(code).arg(s.size);
            const QByteArray bytes = pattern(s.size, code);
            const QString src = source(name, bytes);
            ASSERT_TRUE(distribute(src, name, kTime));
            EXPECT_EQ(chunkPackets(), s.chunks);
            // Every chunk but the last is a full one; the last carries the rest.
            const QByteArray &last = fromController[fromController.size() - 2];
            // The file time is the final packet, which is why the last chunk is taken from the
            // place before it.
            EXPECT_EQ(last[2], 2);
            EXPECT_EQ(last[3], char(100));
            // Five bytes come before the data: two letters, the kind and two percent values. For
            // 1543 bytes in chunks of 512, 1543 - 512 * 3 leaves 7.
            EXPECT_EQ(last.size() - 5, s.size - chunk * (s.chunks - 1));
            EXPECT_EQ(test::readFile(root + name), bytes);
            // The temporary file and the version note beside it must both be gone once the target
            // is in place.
            EXPECT_FALSE(QFile::exists(root + name + QStringLiteral(".qm")));
            EXPECT_FALSE(QFile::exists(root + name + QStringLiteral(".qmi")));
            EXPECT_EQ(QFileInfo(root + name).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), kTime);
            // A second query closes the circle: the stored size and time have to match what was
            // announced.
            EXPECT_EQ(check(name, s.size, kTime), 2);
        }
    }
}

TEST_F(FilesTransfer, ZeroByteFileIsNotSent)
{
    const QString src = source(QStringLiteral("empty"), QByteArray());
    NetFileEntry e;
    e.Target = QStringLiteral("empty");
    netFiles().Net_SendList = {e};
    EXPECT_FALSE(QM_Net_SendFile(QStringLiteral("FG"), src));
    // Not even a header goes out, so the receiver never hears of the empty file.
    EXPECT_TRUE(fromController.isEmpty());
}

TEST_F(FilesTransfer, GbkNameInAFolder)
{
    ASSERT_TRUE(QDir(root).mkdir(QString::fromUtf8("节目")));
    // Source and target names differ on purpose: the receiver must use the target, without its
    // drive letter and with slashes for the backslashes.
    const QString target = QString::fromUtf8("C:\\节目\\广告.mp4");
    const QByteArray bytes = pattern(1500, 3);
    ASSERT_TRUE(distribute(source(QStringLiteral("ad.mp4"), bytes), target, kTime));
    EXPECT_EQ(test::readFile(root + QString::fromUtf8("节目/广告.mp4")), bytes);
    EXPECT_EQ(check(target, bytes.size(), kTime), 2);
    // One second or one byte of difference is enough for the receiver to ask for the file again.
    EXPECT_EQ(check(target, bytes.size(), QStringLiteral("2026-03-02 08:15:43")), 1);
    EXPECT_EQ(check(target, bytes.size() + 1, kTime), 1);
}

TEST_F(FilesTransfer, CheckAnswersTwoInSummerAndWinterTime)
{
    // Kept for the end of the test, because TZ holds for the whole process and later tests would
    // otherwise run in the changed zone.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // The zone took effect: summer and winter offsets differ.
    ASSERT_EQ(QDateTime::fromString(QStringLiteral("2026-07-15 12:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  .offsetFromUtc(), 7200);
    ASSERT_EQ(QDateTime::fromString(QStringLiteral("2026-01-15 12:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  .offsetFromUtc(), 3600);
    // The third time lies half an hour after the clock jumps from 02:00 to 03:00 that night. A
    // conversion with the wrong offset would store a time an hour off, and the check would answer
    // 1.
    for (const QString &t : {QStringLiteral("2026-07-15 12:30:05"), QStringLiteral("2026-01-15 12:30:05"),
                             QStringLiteral("2026-03-29 03:30:00")}) {
        SCOPED_TRACE(t.toStdString());
        newRun();
        // The first seven characters are year and month, as in tz2026-07.bin, so the three rounds
        // use three files.
        const QString name = QStringLiteral("tz") + t.left(7) + QStringLiteral(".bin");
        const QByteArray bytes = pattern(700, 1);
        ASSERT_TRUE(distribute(source(name, bytes), name, t));
        EXPECT_EQ(check(name, bytes.size(), t), 2);
    }
    // A null value means that TZ was not set at all, which differs from set but empty, so it is
    // removed rather than stored as an empty string.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    // The C library reads TZ again at this call; restoring the variable alone would not be enough.
    tzset();
}

TEST_F(FilesTransfer, PeerGoneMidFileKeepsOldTargetAndResumesByteEqual)
{
    const QString name = QStringLiteral("show.qmp");
    ASSERT_TRUE(test::writeFile(root + name, "old layout"));
    // 2660 bytes make six chunks, five full ones and one of 100 bytes.
    const QByteArray bytes = pattern(512 * 5 + 100, 9);
    const QString src = source(name, bytes);
    cutAfterChunks = 2;
    EXPECT_FALSE(distribute(src, name, kTime));
    EXPECT_EQ(test::readFile(root + name), QByteArray("old layout"));
    // Two chunks of 512 bytes arrived before the break. They wait in the temporary file while the
    // old target stays whole.
    EXPECT_EQ(QFileInfo(root + name + QStringLiteral(".qm")).size(), 1024);
    // The commit of the broken run moves nothing incomplete.
    EXPECT_TRUE(Net_CommitFiles(1));
    EXPECT_EQ(test::readFile(root + name), QByteArray("old layout"));

    reconnect();
    newRun();
    fromController.clear();
    answers.clear();
    ASSERT_TRUE(distribute(src, name, kTime));
    // The header's answer named the bytes already there; only the rest came.
    ASSERT_GE(answers.size(), 2);
    // The first answer belongs to the check query, the second to the header.
    const QByteArray headerAnswer = answers[1];
    // Code 3 means resume, and the offset follows it; a start from the beginning is answered with
    // code 1.
    EXPECT_EQ(headerAnswer.left(3), QByteArray("Q\x01\x03", 3));
    EXPECT_EQ(Net_ReplyResumeOffset(headerAnswer.mid(3)), 1024);
    // From offset 1024 there are 1636 bytes to go: three full chunks and one of 100 bytes.
    EXPECT_EQ(chunkPackets(), 4);
    EXPECT_EQ(test::readFile(root + name), bytes);
}

TEST_F(FilesTransfer, ChangedSourceRestartsFromTheStart)
{
    const QString name = QStringLiteral("clip.avi");
    const QByteArray first = pattern(512 * 4, 1);
    cutAfterChunks = 2;
    EXPECT_FALSE(distribute(source(name, first), name, kTime));
    reconnect();
    // The broken send left 1024 bytes of the first content in the temporary file, noted with
    // kTime.
    newRun();
    // Same size, another version (time): the old bytes must not be kept.
    const QByteArray second = pattern(512 * 4, 2);
    fromController.clear();
    answers.clear();
    ASSERT_TRUE(distribute(source(name, second), name, QStringLiteral("2026-03-03 10:00:00")));
    // The plain go-ahead, without an offset. Had the old bytes been kept, two chunks would have
    // come and the first half of the target would be the old content.
    EXPECT_EQ(answers[1], Net_ReplyPayload(1));
    EXPECT_EQ(chunkPackets(), 4);
    EXPECT_EQ(test::readFile(root + name), second);
}

TEST_F(FilesTransfer, OversizeTempIsEmptiedAndFullTempIsMoved)
{
    // Longer than announced, even with the same version noted beside it.
    const QString a = QStringLiteral("a.bin");
    const QByteArray bytesA = pattern(900, 4);
    // 2000 bytes lie there for a file announced with 900. The rest cannot be appended to that, so
    // the file has to be started over.
    ASSERT_TRUE(test::writeFile(root + a + QStringLiteral(".qm"), pattern(2000, 5)));
    // The note holds size, byte 1, time and a line end. It matches the coming file exactly, so the
    // length alone has to rule the temporary file out.
    ASSERT_TRUE(test::writeFile(root + a + QStringLiteral(".qmi"), QByteArray::number(900) + '\x01' + kTime.toLatin1() + '\n'));
    ASSERT_TRUE(distribute(source(a, bytesA), a, kTime));
    EXPECT_EQ(test::readFile(root + a), bytesA);

    // A temporary file already whole: the header's answer names its length,
    // no chunk comes, and it replaces the target at its file time.
    newRun();
    const QString b = QStringLiteral("b.bin");
    const QByteArray bytesB = pattern(1300, 6);
    ASSERT_TRUE(test::writeFile(root + b, "old"));
    ASSERT_TRUE(test::writeFile(root + b + QStringLiteral(".qm"), bytesB));
    ASSERT_TRUE(test::writeFile(root + b + QStringLiteral(".qmi"), QByteArray::number(1300) + '\x01' + kTime.toLatin1() + '\n'));
    fromController.clear();
    ASSERT_TRUE(distribute(source(b, bytesB), b, kTime));
    EXPECT_EQ(chunkPackets(), 0);
    // RecvMark back at 0 shows that the receiver does not stay waiting for chunks that will not
    // come.
    EXPECT_EQ(Net_LinkAt(1).RecvMark, 0);
    EXPECT_EQ(test::readFile(root + b), bytesB);
    EXPECT_FALSE(QFile::exists(root + b + QStringLiteral(".qm")));
}

TEST_F(FilesTransfer, CommitSettlesByTheHeadersTarget)
{
    // Two files checked, the second sent first: each header settles its own
    // target, never its neighbour's by position.
    const QString a = QStringLiteral("a.qmp"), b = QStringLiteral("b.jpg");
    ASSERT_TRUE(test::writeFile(root + a, "old a"));
    ASSERT_TRUE(test::writeFile(root + b, "old b"));
    const QByteArray bytesA = pattern(600, 1), bytesB = pattern(700, 2);
    const QString srcA = source(a, bytesA), srcB = source(b, bytesB);
    // The receiver now knows two targets in the order a, b, while b is sent first. Settling by
    // position would put b's bytes over a.
    ASSERT_EQ(check(a, bytesA.size(), kTime), 1);
    ASSERT_EQ(check(b, bytesB.size(), kTime), 1);
    NetFilesState &st = netFiles();
    NetFileEntry eb;
    eb.Target = b;
    eb.FileDate = kTime;
    st.Net_SendList = {eb};
    st.Net_SendIndex = 0;
    // The run covers both files, 600 + 700 bytes, although the list holds one entry at a time.
    st.Net_RunSize = 1300;
    ASSERT_TRUE(QM_Net_SendFile(QStringLiteral("FG"), srcB));
    EXPECT_EQ(test::readFile(root + b), bytesB);
    EXPECT_EQ(test::readFile(root + a), QByteArray("old a"));

    // a's bytes come whole but its file time is lost: the commit moves it.
    NetFileEntry ea;
    ea.Target = a;
    ea.FileDate = kTime;
    st.Net_SendList = {ea};
    // The callback in place is copied into prev before it is replaced, so everything but the file
    // time still takes the usual way.
    fake->onSend = [this, prev = fake->onSend](int slot, const QByteArray &frame) {
        const auto p = Net_FrameParse(frame);
        if (slot == 0 && p && p->size() > 2 && (*p)[0] == 'F' && (*p)[2] == 3)
            return; // never arrives
        prev(slot, frame);
    };
    // All of a's bytes are with the receiver, but the unanswered file time makes the send fail,
    // and the old target stays until the commit.
    EXPECT_FALSE(QM_Net_SendFile(QStringLiteral("FG"), srcA));
    EXPECT_EQ(test::readFile(root + a), QByteArray("old a"));
    QByteArray commit("FP\0\0", 4);
    commit += QByteArray(1001, '\0');
    EXPECT_TRUE(Net_CommitFiles(1));
    EXPECT_EQ(test::readFile(root + a), bytesA);
    // b was settled by its own transfer; the commit must leave it as it is.
    EXPECT_EQ(test::readFile(root + b), bytesB);
    EXPECT_FALSE(QFile::exists(root + a + QStringLiteral(".qm")));
}

TEST_F(FilesTransfer, HostileTargetsGetNoAnswerAndWriteNothingOutside)
{
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("out")));
    const QString outsideName = outside.path() + QStringLiteral("/x.bin");
    struct Hostile {
        const char *name;
        QString target;
    };
    const Hostile cases[] = {
        {"climbing", QStringLiteral("a/../../x.bin")},
        {"absolute elsewhere", outsideName},
        {"NUL", QStringLiteral("x") + QChar(0) + QStringLiteral(".bin")},
        {"symlink folder out", QStringLiteral("out/x.bin")},
        {"4 KB name", QString(4200, u'x')},
    };
    // With the loop taken out, the packets go straight to the receiver and its answers stay in the
    // transport, where receiverSent() finds them.
    fake->onSend = nullptr;
    for (const Hostile &h : cases) {
        SCOPED_TRACE(h.name);
        // The message and the log are emptied for each case, so a text left by the case before
        // cannot satisfy the checks below.
        sys().Net_Message.clear();
        log.clear();
        QByteArray header("FG\0", 3);
        // This byte gives the number of digits in the size that follows: 2 for "10". The target
        // begins right after them, without a separator.
        header += char(2);
        header += "10";
        header += Net_TextToBytes(h.target);
        QM_Net_DataArrival(1, header);
        // The data is sent although the header was refused. A chunk without an accepted header
        // must neither be written nor answered.
        QByteArray data("FG\x02\x64\x64", 5);
        data += "0123456789";
        QM_Net_DataArrival(1, data);
        // The check query names the same target and must be met with the same silence, so it tells
        // the peer nothing about files elsewhere.
        QM_Net_DataArrival(1, checkPacket(h.target, 10, kTime));
        EXPECT_TRUE(receiverSent().isEmpty());
        EXPECT_FALSE(sys().Net_Message.isEmpty());
        EXPECT_FALSE(log.isEmpty());
        EXPECT_EQ(Net_LinkAt(1).RecvMark, 0);
    }
    // QDir::System makes the listing include broken links and special files, which would otherwise
    // be passed over.
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

TEST_F(FilesTransfer, NeverPastTheAnnouncedSizeAndFreeSpaceChecked)
{
    fake->onSend = nullptr;
    QByteArray header("FG\0", 3);
    header += char(2);
    header += "10";
    header += "big.bin";
    QM_Net_DataArrival(1, header);
    EXPECT_EQ(receiverSent(), QList<QByteArray>{Net_ReplyPayload(1)});
    // RecvMark is 70 while a file is being received on the slot and 0 when none is.
    EXPECT_EQ(Net_LinkAt(1).RecvMark, 70);
    // An ordinary chunk that claims 50 percent but brings 20 bytes for a file announced with 10.
    QByteArray data("FG\x01\x32\x32", 5);
    data += QByteArray(20, 'z');
    QM_Net_DataArrival(1, data);
    EXPECT_TRUE(receiverSent().isEmpty());
    // Up to the announced 10 bytes may have been kept; what matters is that none went beyond them.
    EXPECT_LE(QFileInfo(root + QStringLiteral("big.bin.qm")).size(), 10);
    EXPECT_EQ(Net_LinkAt(1).RecvMark, 0);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("big.bin")));

    // A folder that is not there is made beneath the root; one whose name a
    // file holds is refused.
    QByteArray missing("FG\0", 3);
    missing += char(1);
    missing += "5";
    missing += "nofolder/a.bin";
    QM_Net_DataArrival(1, missing);
    EXPECT_EQ(receiverSent(), QList<QByteArray>{Net_ReplyPayload(1)});
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("nofolder")).isDir());
    // The temporary file is there as soon as the header is accepted, before a chunk has come.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("nofolder/a.bin.qm")));
    ASSERT_TRUE(QFile(root + QStringLiteral("taken")).open(QIODevice::WriteOnly));
    QByteArray taken("FG\0", 3);
    taken += char(1);
    taken += "5";
    taken += "taken/a.bin";
    QM_Net_DataArrival(1, taken);
    EXPECT_TRUE(receiverSent().isEmpty());

    // A disk without room for the announced size: refused before a byte is written.
    netFiles().hooks.Free_Space = [](int) { return qint64(5); };
    // The header announces 10 bytes and the hook reports 5 free.
    QM_Net_DataArrival(1, header);
    EXPECT_TRUE(receiverSent().isEmpty());
    EXPECT_EQ(Net_LinkAt(1).RecvMark, 0);
    EXPECT_FALSE(sys().Net_Message.isEmpty());
}

TEST_F(FilesTransfer, SendProgressText)
{
    const QString t = Net_SendProgressText(0, 3, 50, QStringLiteral("/m/a.mp4"), 2621440, 5242880, 20);
    // File number and run percentage stand side by side without a space: "1/3", counted from index
    // 0, then "50% ".
    EXPECT_TRUE(t.startsWith(QStringLiteral("1/350% "))) << t.toStdString();
    // 2621440 bytes are 2.5 times 1048576 and shown in MB, while the total of 5242880 is shown as
    // 5,120 KB. The 20 is the percentage passed in, not one worked out from the two sizes, which
    // would be 50.
    EXPECT_TRUE(t.contains(QStringLiteral(" ( 2.50 MB / 5,120 KB) 20%"))) << t.toStdString();
    const QString k = Net_SendProgressText(1, 2, 10, QStringLiteral("b"), 2048, 20480, 5);
    EXPECT_TRUE(k.endsWith(QStringLiteral(" ( 2 KB / 20 KB) 5%"))) << k.toStdString();
}

TEST_F(FilesTransfer, PictureIsNeverResumedAndSignalsItsEnd)
{
    const QString pic = outside.path() + QStringLiteral("/frame1.jpg");
    // 5000 old bytes against 1200 new ones: if the file were not emptied first, the old tail would
    // still follow the new picture.
    ASSERT_TRUE(test::writeFile(pic, pattern(5000, 8))); // an older, longer picture
    int done = 0;
    // The receiver asks this hook for the picture's place, so the file may lie outside the root,
    // unlike a file sent with FG.
    netFiles().hooks.Picture_File = [&](int slot) { return slot == 1 ? pic : QString(); };
    // Adding the slot number checks two things at once: the sum is 1 only if slot 1 was signalled
    // exactly once.
    netFiles().hooks.Picture_Done = [&](int slot) { done += slot; };
    const QByteArray bytes = pattern(1200, 7);
    answers.clear();
    ASSERT_TRUE(QM_Net_SendFile(QStringLiteral("FF"), source(QStringLiteral("shot.jpg"), bytes)));
    EXPECT_EQ(answers.first(), Net_ReplyPayload(1));
    EXPECT_EQ(test::readFile(pic), bytes);
    EXPECT_EQ(done, 1);
    // The test sets no run size, so the picture send must have set it from the file itself.
    EXPECT_EQ(netFiles().Net_RunSize, bytes.size());
    // No file time follows a picture.
    EXPECT_NE(fromController.last()[2], 3);
}

TEST_F(FilesTransfer, ChunkOfAnEndedConnectionIsRefused)
{
    fake->onSend = nullptr;
    QByteArray header("FG\0", 3);
    header += char(2);
    header += "20";
    header += "late.bin";
    QM_Net_DataArrival(1, header);
    EXPECT_EQ(receiverSent().size(), 1);
    NetWinsock_Close(1); // the controller went away
    // The slot is connected and verified again, so the chunk below is refused for want of a header
    // on this connection, not because the slot is closed.
    fake->conns[1].state = Net_StateConnected;
    Net_LinkAt(1).Net_Verified = 1;
    QByteArray data("FG\x02\x64\x64", 5);
    data += "0123456789";
    QM_Net_DataArrival(1, data);
    EXPECT_TRUE(receiverSent().isEmpty());
    // size() is also 0 for a file that does not exist, so this shows that no byte of the late
    // chunk was written, not that the file is there.
    EXPECT_EQ(QFileInfo(root + QStringLiteral("late.bin.qm")).size(), 0);
}

TEST_F(FilesTransfer, UnreadableSourceIsARedLineAndFalse)
{
    NetFileEntry e;
    e.Target = QStringLiteral("x");
    netFiles().Net_SendList = {e};
    const QString src = source(QStringLiteral("locked.bin"), pattern(100, 1));
    // Without any permissions the file cannot be opened, except by root, for whom the next lines
    // put a folder at the same path.
    ASSERT_TRUE(QFile::setPermissions(src, QFileDevice::Permissions()));
    if (QFile(src).open(QIODevice::ReadOnly)) {
        // Running as root: a folder stands in for an unreadable file.
        ASSERT_TRUE(QFile::remove(src));
        ASSERT_TRUE(QDir().mkpath(src));
    }
    log.clear();
    EXPECT_FALSE(QM_Net_SendFile(QStringLiteral("FG"), src));
    // No header has gone out, so the receiver is not left waiting for a file that cannot be read.
    EXPECT_TRUE(fromController.isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QM_ProPlay_Lang_Text(2808)));
    EXPECT_TRUE(log.first().contains(src));
}

TEST_F(FilesTransfer, WholeFileLeftOpenByAnEndedConnectionIsMovedAtTheCommit)
{
    // A sender that put the last bytes into an ordinary chunk and went away.
    fake->onSend = nullptr;
    QByteArray header("FG\0", 3);
    header += char(1);
    header += "6";
    header += "w.bin";
    QM_Net_DataArrival(1, header);
    // Kind 1 although the six announced bytes are complete, so the receiver gets no mark for the
    // end of the file.
    QByteArray data("FG\x01\x64\x64", 5);
    data += "abcdef";
    QM_Net_DataArrival(1, data);
    // All bytes are there, yet the transfer still counts as open and the target is not made.
    EXPECT_EQ(Net_LinkAt(1).RecvMark, 70);
    NetWinsock_Close(1);
    // The length of the temporary file decides: 6 of 6 bytes are moved, whereas an incomplete file
    // stays where it is.
    EXPECT_TRUE(Net_CommitFiles(1));
    EXPECT_EQ(test::readFile(root + QStringLiteral("w.bin")), QByteArray("abcdef"));
}

TEST_F(FilesTransfer, CommitLayoutPathIsMappedBeneathTheRoot)
{
    struct PathCase {
        const char *name;
        char kind;
        QString path;
        QString expected;
    };
    // 122 characters of root and 5 of name make 127, more than the path field holds.
    const QString longRoot = QStringLiteral("/") + QString(120, u'r') + u'/';
    const PathCase cases[] = {
        {"drive path", 0, QStringLiteral("C:\\show\\hall.qmp"), root + QStringLiteral("show/hall.qmp")},
        {"copy folder path", 0, root + QStringLiteral("a.qmp"), root + QStringLiteral("a.qmp")},
        {"bare name", 0, QStringLiteral("a.qmp"), root + QStringLiteral("a.qmp")},
        {"elsewhere is blanked", 0, QStringLiteral("/etc/passwd"), QString()},
        {"climbing is blanked", 0, QStringLiteral("a/../../x"), QString()},
        {"a command keeps its bytes", 1, QStringLiteral("/etc/passwd"), QStringLiteral("/etc/passwd")},
        {"no path stays empty", 0, QString(), QString()},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray image(kNetBlockSize, '\0');
        // Kind 0 is a layout whose path gets mapped; kind 1 is a command whose text must stay as
        // it came, even if it looks like a path.
        image[netblock::Kind] = c.kind;
        NetBlock_SetText(image, netblock::Path, netblock::PathLen, c.path);
        Net_CommitMapPath(image);
        EXPECT_EQ(NetBlock_Text(image, netblock::Path, netblock::PathLen), c.expected);
        // The block is rewritten in place and has to keep its fixed length, since its fields are
        // found by offset.
        EXPECT_EQ(image.size(), kNetBlockSize);
    }
    // A mapped path that does not fit the block's 100 bytes is blanked.
    netFiles().root = longRoot;
    QByteArray image(kNetBlockSize, '\0');
    NetBlock_SetText(image, netblock::Path, netblock::PathLen, QStringLiteral("a.qmp"));
    Net_CommitMapPath(image);
    EXPECT_EQ(NetBlock_Text(image, netblock::Path, netblock::PathLen), QString());
}

TEST_F(FilesTransfer, ReceiveFileClosesWhenItsConnectionEnds)
{
    struct Case {
        const char *name;
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"peer closed", [] { NetWinsock_Close(1); }},
        {"slot closed here", [] { QM_Net_Close(1); }},
    };
    fake->onSend = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round before closed slot 1, so it is opened and verified again.
        reconnect();
        newRun();
        QByteArray header("FG\0", 3);
        header += char(2);
        header += "10";
        header += "open.bin";
        QM_Net_DataArrival(1, header);
        QByteArray data("FG\x01\x32\x32", 5);
        // 4 of the 10 announced bytes, so the transfer is still open when the connection ends.
        data += "abcd";
        QM_Net_DataArrival(1, data);
        ASSERT_EQ(Net_LinkAt(1).RecvMark, 70);
        // The number is kept because the field is set to -1 on closing, and the descriptor itself
        // is to be tested afterwards.
        const int fd = netFiles().recv[1].fd;
        ASSERT_GE(fd, 0);
        c.end();
        EXPECT_EQ(netFiles().recv[1].fd, -1);
        // fcntl fails on a number that is no longer open, which shows that the file was really
        // closed and not just forgotten.
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor still open";
        EXPECT_EQ(Net_LinkAt(1).RecvMark, 0);
        EXPECT_EQ(Net_LinkAt(1).FileNo, 0);
        // The temporary file keeps its bytes for a resume; the target is not made.
        EXPECT_EQ(test::readFile(root + QStringLiteral("open.bin.qm")), QByteArray("abcd"));
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("open.bin")));
        // Takes away the answers of this round.
        receiverSent();
    }
}

TEST_F(FilesTransfer, ARewrittenSourceOfTheSameSizeAndTimeSendsItsNewBytes)
{
    // Chunks sent at once to several players are read and sealed once; an
    // earlier send of the file must never answer a later one.
    const QString name = QStringLiteral("loop.mp4");
    const QString path = source(name, pattern(512 * 3 + 100, 5));
    const QDateTime when = QFileInfo(path).lastModified();
    ASSERT_TRUE(sendAsync(path, name, kTime));
    EXPECT_EQ(chunkPackets(), 4);
    const QByteArray second = pattern(512 * 3 + 100, 6);
    source(name, second);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is put back, so path, size and time are those of the first send
        // and only the content differs. Qt sets the time on an open file, hence the QFile.
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // Without equal times the test would prove nothing, as the time alone could tell the two
    // contents apart.
    ASSERT_EQ(QFileInfo(path).lastModified(), when);
    newRun();
    fromController.clear();
    ASSERT_TRUE(sendAsync(path, name, QStringLiteral("2026-03-04 09:00:00")));
    EXPECT_EQ(chunkPackets(), 4);
    EXPECT_EQ(test::readFile(root + name), second);
}

// The link's own file send (QM_Net_SendFile) keeps chunks on their way
// ahead of the answers toward our receivers, one at a time toward an
// original; the receiver takes all frames of one read together: their data
// in one write, their answers in one send.
TEST_F(FilesTransfer, SendFileWindowAndTheReceiversReadsTakenWhole)
{
    const QString name = QStringLiteral("window.bin");
    // 15367 bytes: 30 full chunks and one of 7 bytes.
    const QByteArray bytes = pattern(512 * 30 + 7, 5);
    const QString path = source(name, bytes);
    QByteArray wire;     // what the controller sent and the receiver has not read yet
    int most = 0, inRead = 0, answerSends = 0, answered = 0;
    fake->onSend = [&](int slot, const QByteArray &frame) {
        if (slot == 0) {
            wire += frame;
            // One write may hold several frames, so they are counted one by one. The count runs
            // until the next read, and its highest value shows how far the sender went ahead.
            inRead += int(rawframe::framesOf(frame).size());
            most = std::max(most, inRead);
            return;
        }
        // Each call is one write of the receiver, while the reader below counts the answers inside
        // it. Fewer writes than answers means that they were joined.
        ++answerSends;
        FrameReader reader;
        const FrameReader::Result r = reader.feed(frame, 0);
        answered += int(r.payloads.size());
        fake->peerSends(0, frame);
    };
    // The receiver reads whatever has come, as a socket gives it.
    QTimer reads;
    QObject::connect(&reads, &QTimer::timeout, [&] {
        if (wire.isEmpty())
            return;
        // The count is set to 0 and the buffer emptied before the delivery: the answers reach the
        // controller inside peerSends(), and what it then sends belongs to the next read.
        inRead = 0;
        fake->peerSends(1, std::exchange(wire, {}));
    });
    reads.start(2);
    for (const bool original : {false, true}) {
        SCOPED_TRACE(original ? "original" : "ours");
        // With the target of the first round in place the check would answer 2, and distribute()
        // would succeed without sending.
        QFile::remove(root + name);
        newRun();
        most = answerSends = answered = 0;
        Net_LinkAt(0).OriginalPeer = original;
        ASSERT_TRUE(distribute(path, name, kTime));
        EXPECT_EQ(test::readFile(root + name), bytes);
        if (original) {
            EXPECT_EQ(most, 1) << "an original gets one packet at a time";
        } else {
            EXPECT_GT(most, 1) << "chunks go ahead of their answers";
            EXPECT_LT(answerSends, answered) << "the answers of one read go in one send";
        }
    }
}

TEST_F(FilesTransfer, ChunksGoAheadOfTheirAnswersOnlyToOurPlayers)
{
    // The wire holds what was sent until a timer lets it through: our
    // receiver gets several chunks before it answered the first; an
    // original one always one at a time. The file arrives whole either way.
    const QString name = QStringLiteral("ahead.bin");
    const QByteArray bytes = pattern(512 * 40 + 33, 9);
    const QString path = source(name, bytes);
    // The usual routing is kept, so held frames later reach the receiver as in the other tests.
    auto base = fake->onSend;
    QList<QByteArray> held;
    int most = 0;
    fake->onSend = [&](int slot, const QByteArray &bytes) {
        if (slot != 0)
            return base(slot, bytes);
        held << rawframe::framesOf(bytes);
        most = std::max<int>(most, int(held.size()));
    };
    QTimer wire;
    QObject::connect(&wire, &QTimer::timeout, [&] {
        // The list is taken over before the loop, so frames sent during the delivery wait for the
        // next tick.
        const QList<QByteArray> now = std::exchange(held, {});
        for (const QByteArray &f : now)
            base(0, f);
    });
    wire.start(2);
    for (const bool original : {false, true}) {
        SCOPED_TRACE(original ? "original" : "ours");
        QFile::remove(root + name);
        newRun();
        most = 0;
        Net_LinkAt(0).OriginalPeer = original;
        ASSERT_TRUE(sendAsync(path, name, kTime));
        if (original)
            EXPECT_EQ(most, 1);
        else
            EXPECT_GT(most, 4);
        // The send may report its end while deliveries are still queued, so the event loop gets a
        // few short turns before the target is read.
        for (int k = 0; k < 10; ++k)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        EXPECT_EQ(test::readFile(root + name), bytes);
    }
}

TEST_F(FilesTransfer, TheWindowToOurReceiverRefillsInWholeWritesWithTheSameBytes)
{
    // The controller alone on slot 0, answered by the test: one answer in
    // each read, or many. Toward our receiver the chunks that the answers
    // let go leave together, never one write for each answer; the packets
    // themselves, and their order, are those an original receiver gets one
    // at a time.
    const QByteArray bytes = pattern(512 * 900 + 11, 3);
    const QString path = source(QStringLiteral("refill.bin"), bytes);
    // 900 full chunks and one of 11 bytes.
    const int chunks = 901;
    netLink().Net_OriginalPauseMs = 0;
    std::vector<int> writes; // frames in each write of the controller
    QList<QByteArray> packets;
    int outstanding = 0, most = 0;
    fake->onSend = [&](int slot, const QByteArray &b) {
        if (slot != 0)
            return;
        const QList<QByteArray> frames = rawframe::framesOf(b);
        writes.push_back(int(frames.size()));
        // A frame that does not parse goes in as an empty entry, so it spoils the comparison below
        // instead of disappearing.
        for (const QByteArray &f : frames)
            packets << Net_FrameParse(f).value_or(QByteArray());
        outstanding += int(frames.size());
        most = std::max(most, outstanding);
    };
    // One positive answer, used for header, chunks and file time alike.
    const QByteArray ok = Net_FrameBuild(QByteArray("Q\1\1", 3));
    // Sends the file once and plays the receiver, answering up to perRead frames in each read. It
    // gives true when the send ended well within 20 seconds; packets, writes and most then
    // describe that run.
    auto run = [&](bool original, int perRead, int &reads) {
        writes.clear();
        packets.clear();
        outstanding = most = reads = 0;
        Net_LinkAt(0).OriginalPeer = original;
        NetSendJob job;
        job.slot = 0;
        job.source = path;
        job.target = QStringLiteral("refill.bin");
        job.fileDate = kTime;
        job.chunkLen = 512;
        job.runSize = bytes.size();
        bool finished = false, fine = false;
        Net_SendFileAsync(job, [&](const NetSendOutcome &o) {
            finished = true;
            fine = o.ok;
        });
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 20000) {
            // With nothing to answer, the event loop gets a turn so that the send can go on.
            if (outstanding == 0) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                continue;
            }
            const int n = std::min(perRead, outstanding);
            // Subtracted before the answers go in, because the controller may send new chunks
            // inside peerSends() and onSend adds them to the same counter.
            outstanding -= n;
            ++reads;
            // All n answers arrive joined in one read, as they could from a socket.
            fake->peerSends(0, ok.repeated(n));
        }
        return finished && fine;
    };
    int reads = 0;
    ASSERT_TRUE(run(true, 1, reads));
    // The packets sent one at a time are kept as the pattern for the runs with a window.
    const QList<QByteArray> oneAtATime = packets;
    ASSERT_EQ(oneAtATime.size(), chunks + 2); // header, chunks, file time
    EXPECT_EQ(most, 1);
    for (const int perRead : {1, 50}) {
        SCOPED_TRACE(perRead);
        ASSERT_TRUE(run(false, perRead, reads));
        EXPECT_EQ(packets, oneAtATime);
        EXPECT_GT(most, 32);
        EXPECT_LE(most, Net_AheadMax + 1);
        // 901 / 20 is 45 in whole numbers. Even with one answer in each read, more than 900
        // packets must leave in fewer than 45 writes, so a single answer mostly sets off no write.
        EXPECT_LT(writes.size(), size_t(chunks / 20)) << "chunks leave in groups";
        // The one extra is the first write, which goes out before an answer has come.
        EXPECT_LE(writes.size(), size_t(reads) + 1) << "at most one write for the answers of one read";
    }
}
