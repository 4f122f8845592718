// The packet frame: writer and reader on whole frames, the per-slot reader on
// bytes as a connection delivers them, and the text fields of payloads.
#include "net/link/frame.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

using namespace qm::net;

namespace {

QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

QByteArray patterned(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) & 0xFF);
    return b;
}

} // namespace

TEST(FrameCodec, LayoutOfAFrame)
{
    const QByteArray p = bytes({'Q', 1, 1});
    const QByteArray f = Net_FrameBuild(p);
    ASSERT_EQ(f.size(), 15);
    EXPECT_EQ(f.left(2), QByteArray("QM"));
    EXPECT_EQ(uint8_t(f[2]), 0);
    EXPECT_EQ(uint8_t(f[3]), 3);
    EXPECT_EQ(f.mid(5, 5), QByteArray(5, '\0'));
    EXPECT_EQ(f.right(2), QByteArray("QM"));
    // The check byte is the start value XOR every payload byte, which is
    // also the last scrambled byte's running value.
    uint8_t r = Net_XorStart;
    for (char c : p)
        r ^= uint8_t(c);
    EXPECT_EQ(uint8_t(f[4]), r);
    // Chained XOR: each output byte is the payload byte XOR the running value before it.
    EXPECT_EQ(uint8_t(f[10]), uint8_t('Q') ^ Net_XorStart);
    EXPECT_EQ(uint8_t(f[11]), uint8_t(1) ^ uint8_t(Net_XorStart ^ 'Q'));
}

TEST(FrameCodec, LengthIsBigEndian)
{
    const QByteArray f = Net_FrameBuild(patterned(0x1234));
    ASSERT_EQ(f.size(), 0x1234 + 12);
    EXPECT_EQ(uint8_t(f[2]), 0x12);
    EXPECT_EQ(uint8_t(f[3]), 0x34);
}

TEST(FrameCodec, RoundTripTable)
{
    struct Case {
        const char *name;
        QByteArray payload;
    } cases[] = {
        {"one byte", bytes({'E'})},
        {"reply", bytes({'Q', 1, 3, 2, '1', '0'})},
        {"command", bytes({'P', 3, 0, 0, 0, 0})},
        {"high bytes", bytes({0xFF, 0xA0, 0x80, 0x00, 0x5A, 0xA5})},
        {"magic inside", QByteArray("QMQMQM")},
        {"chunk", patterned(6144 + 5)},
        {"commit", patterned(1005)},
        {"largest", patterned(65535)},
    };
    for (const Case &c : cases) {
        const QByteArray f = Net_FrameBuild(c.payload);
        ASSERT_EQ(f.size(), c.payload.size() + 12) << c.name;
        auto back = Net_FrameParse(f);
        ASSERT_TRUE(back.has_value()) << c.name;
        EXPECT_EQ(*back, c.payload) << c.name;
    }
}

TEST(FrameCodec, ScrambledBytesFollowTheChainAtEveryLength)
{
    // Word boundaries of every kind: the writer and both readers against
    // the byte chain itself.
    QRandomGenerator rng(20261228);
    std::vector<int> lengths;
    for (int n = 1; n <= 41; ++n)
        lengths.push_back(n);
    for (int n : {1000, 6149, 61445, 65535})
        lengths.push_back(n);
    for (int n : lengths) {
        QByteArray p(n, '\0');
        for (char &c : p)
            c = char(rng.bounded(256));
        QByteArray want(n + 12, '\0');
        want[0] = 'Q';
        want[1] = 'M';
        want[2] = char(n >> 8);
        want[3] = char(n & 0xFF);
        uint8_t r = Net_XorStart;
        for (int k = 0; k < n; ++k) {
            want[10 + k] = char(uint8_t(p[k]) ^ r);
            r ^= uint8_t(p[k]);
        }
        want[4] = char(r);
        want[n + 10] = 'Q';
        want[n + 11] = 'M';
        ASSERT_EQ(Net_FrameBuild(p), want) << n;
        // Built from a head and the data behind it, split anywhere.
        for (int head : {0, 1, 5, n / 2, n}) {
            if (head > n)
                continue;
            ASSERT_EQ(Net_FrameBuild(p.constData(), head, p.constData() + head, n - head), want) << n << " " << head;
        }
        QByteArray sealed(n + 12, '\x77');
        sealed.replace(10, n, p);
        ASSERT_TRUE(Net_FrameSeal(sealed));
        ASSERT_EQ(sealed, want) << "in place, " << n;
        auto back = Net_FrameParse(want);
        ASSERT_TRUE(back.has_value()) << n;
        EXPECT_EQ(*back, p) << n;
        FrameReader reader;
        const FrameReader::Result got = reader.feed(want, 0);
        ASSERT_EQ(got.payloads.size(), 1u) << n;
        EXPECT_EQ(got.payloads[0], p) << n;
    }
}

TEST(FrameCodec, WriterRefusesWhatTheLengthCannotHold)
{
    for (int size : {12, Net_MaxFrame + 1}) {
        QByteArray f(size, 'x');
        EXPECT_FALSE(Net_FrameSeal(f)) << size;
        EXPECT_EQ(f, QByteArray(size, 'x'));
    }
    EXPECT_TRUE(Net_FrameBuild(QByteArray()).isEmpty());
    EXPECT_TRUE(Net_FrameBuild(QByteArray(65536, 'x')).isEmpty());
}

TEST(FrameCodec, ReaderChecksTable)
{
    const QByteArray good = Net_FrameBuild(QByteArray("Q\x01\x01", 3));
    struct Case {
        const char *name;
        QByteArray frame;
        bool ok;
    };
    auto with = [&](int at, int value) {
        QByteArray f = good;
        f[at] = char(value);
        return f;
    };
    const Case cases[] = {
        {"good", good, true},
        {"zero bytes may hold anything", with(5, 0x77), true},
        {"byte 9 too", with(9, 0xFF), true},
        {"first magic byte", with(0, 'q'), false},
        {"second magic byte", with(1, 'N'), false},
        {"length one more", with(3, 4), false},
        {"length one less", with(3, 2), false},
        {"trailer damaged", with(good.size() - 1, 'X'), false},
        {"check byte", with(4, uint8_t(good[4]) ^ 1), false},
        {"last payload byte", with(12, uint8_t(good[12]) ^ 0x10), false},
        // The chained value after a byte is that byte scrambled: the check
        // byte guards the last payload byte only, as the format has it.
        {"middle payload byte", with(11, uint8_t(good[11]) ^ 0x10), true},
        {"one byte more", good + 'x', false},
        {"one byte less", good.left(good.size() - 1), false},
        {"empty", QByteArray(), false},
        {"below eight bytes", QByteArray("QM\0\0"), false},
        {"zero length", bytes({'Q', 'M', 0, 0, 0x5A, 0, 0, 0, 0, 0, 'Q', 'M'}), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Net_FrameParse(c.frame).has_value(), c.ok) << c.name;
}

TEST(FrameReader, WholeFrameInOneRead)
{
    FrameReader r;
    auto res = r.feed(Net_FrameBuild("P\x03\x00\x00\x00\x00"), 0);
    ASSERT_EQ(res.payloads.size(), 1u);
    EXPECT_EQ(res.payloads[0].left(2), QByteArray("P\x03", 2));
    EXPECT_EQ(res.droppedBytes, 0);
    EXPECT_EQ(r.buffered(), 0);
}

TEST(FrameReader, SplitAtEveryPoint)
{
    const QByteArray payload = bytes({'Q', 0, 0, 'a', 1, 'b', 1});
    const QByteArray f = Net_FrameBuild(payload);
    for (int cut = 1; cut < f.size(); ++cut) {
        FrameReader r;
        auto a = r.feed(f.left(cut), 0);
        EXPECT_TRUE(a.payloads.empty()) << cut;
        EXPECT_EQ(a.droppedBytes, 0) << cut;
        auto b = r.feed(f.mid(cut), 1);
        ASSERT_EQ(b.payloads.size(), 1u) << cut;
        EXPECT_EQ(b.payloads[0], payload) << cut;
        EXPECT_EQ(r.buffered(), 0) << cut;
    }
}

TEST(FrameReader, ByteByByte)
{
    const QByteArray payload = patterned(300);
    const QByteArray f = Net_FrameBuild(payload);
    FrameReader r;
    std::vector<QByteArray> got;
    for (char c : f)
        for (auto &p : r.feed(QByteArray(1, c), 0).payloads)
            got.push_back(p);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], payload);
}

TEST(FrameReader, CoalescedFramesComeOutInOrder)
{
    const QByteArray a = bytes({'Q', 1, 1}), b = bytes({'E', 2, 4}), c = patterned(2000);
    FrameReader r;
    auto res = r.feed(Net_FrameBuild(a) + Net_FrameBuild(b) + Net_FrameBuild(c), 0);
    ASSERT_EQ(res.payloads.size(), 3u);
    EXPECT_EQ(res.payloads[0], a);
    EXPECT_EQ(res.payloads[1], b);
    EXPECT_EQ(res.payloads[2], c);
    // The same with the second frame's first half in the first read.
    const QByteArray all = Net_FrameBuild(a) + Net_FrameBuild(b);
    FrameReader r2;
    auto x = r2.feed(all.left(20), 0);
    auto y = r2.feed(all.mid(20), 0);
    ASSERT_EQ(x.payloads.size(), 1u);
    ASSERT_EQ(y.payloads.size(), 1u);
    EXPECT_EQ(y.payloads[0], b);
}

TEST(FrameReader, HowTheBytesAreSplitChangesNothing)
{
    // Frames of many sizes with junk between them: stray "QM" heads with
    // lengths that do not hold, a damaged frame, bytes without a magic.
    QRandomGenerator rng(4242);
    QByteArray stream;
    std::vector<QByteArray> want;
    for (int k = 0; k < 60; ++k) {
        QByteArray p = patterned(int(rng.bounded(1, 9000)));
        p[0] = char('A' + k % 26);
        const QByteArray f = Net_FrameBuild(p);
        switch (k % 5) {
        case 0: stream += QByteArray("QM\x20\x00junk", 8); break;
        case 1: stream += QByteArray("xyz Q"); break;
        case 2: {
            QByteArray bad = Net_FrameBuild(patterned(700));
            bad[4] = char(bad[4] ^ 1);
            stream += bad;
            break;
        }
        default: break;
        }
        stream += f;
        want.push_back(p);
    }
    auto run = [&](const std::vector<int> &cuts) {
        FrameReader r;
        std::vector<QByteArray> got;
        int dropped = 0, at = 0;
        for (size_t i = 0; i <= cuts.size(); ++i) {
            const int end = i < cuts.size() ? cuts[i] : int(stream.size());
            auto res = r.feed(stream.mid(at, end - at), 0);
            dropped += res.droppedBytes;
            for (auto &p : res.payloads)
                got.push_back(p);
            at = end;
        }
        return std::make_pair(got, dropped + r.buffered());
    };
    const auto whole = run({});
    ASSERT_EQ(whole.first, want);
    for (int step : {1, 2, 3, 7, 13, 1460, 6161, 6173, 65536}) {
        std::vector<int> cuts;
        for (int c = step; c < stream.size(); c += step)
            cuts.push_back(c);
        const auto split = run(cuts);
        EXPECT_EQ(split.first, want) << step;
        EXPECT_EQ(split.second, whole.second) << step;
    }
    std::vector<int> cuts;
    for (int c = int(rng.bounded(1, 20000)); c < stream.size(); c += int(rng.bounded(1, 20000)))
        cuts.push_back(c);
    EXPECT_EQ(run(cuts).first, want);
}

TEST(FrameReader, JunkTable)
{
    const QByteArray payload = bytes({'P', 0, 0, 1, 0, 0});
    const QByteArray f = Net_FrameBuild(payload);
    QByteArray damaged = f;
    damaged[4] = char(uint8_t(damaged[4]) ^ 0xFF);
    QByteArray badTrailer = f;
    badTrailer[badTrailer.size() - 2] = 'X';
    struct Case {
        const char *name;
        QByteArray stream;
        int frames;
    } cases[] = {
        {"junk before", QByteArray("hello world") + f, 1},
        {"junk after", f + QByteArray("xyz"), 1},
        {"junk between", f + QByteArray("\x00\x01\x02", 3) + f, 2},
        {"false magic before", QByteArray("QM\x00\x02", 4) + QByteArray(10, 'z') + f, 1},
        {"magic with huge length", QByteArray("QM\xFF\xFF", 4) + f, 0}, // waits for 65,547 bytes
        {"magic with zero length", QByteArray("QM\x00\x00", 4) + f, 1},
        {"damaged check byte then good", damaged + f, 1},
        {"bad trailer then good", badTrailer + f, 1},
        {"lone Q before", QByteArray("Q") + f, 1},
        {"Q M split junk", QByteArray("QQQ") + f + QByteArray("MMM") + f, 2},
    };
    for (const Case &c : cases) {
        FrameReader r;
        int n = 0;
        for (auto &p : r.feed(c.stream, 0).payloads) {
            EXPECT_EQ(p, payload) << c.name;
            ++n;
        }
        EXPECT_EQ(n, c.frames) << c.name;
    }
}

TEST(FrameReader, HugeLengthFromJunkIsResolvedWhenTheBufferFills)
{
    // A false magic announcing 65,535 bytes holds the frames behind it only
    // until the buffer is full; then the false frame fails and the reader
    // finds the real frames inside it.
    const QByteArray payload = bytes({'Q', 1, 1});
    const QByteArray f = Net_FrameBuild(payload);
    FrameReader r;
    QByteArray stream = QByteArray("QM\xFF\xFF", 4);
    int frames = 0;
    for (int i = 0; i < 5000; ++i)
        stream += f;
    frames += int(r.feed(stream, 0).payloads.size());
    EXPECT_LE(r.buffered(), Net_MaxFrame);
    EXPECT_GE(frames, 4999);
}

TEST(FrameReader, LargestPayloadInChunks)
{
    const QByteArray payload = patterned(65535);
    const QByteArray f = Net_FrameBuild(payload);
    FrameReader r;
    std::vector<QByteArray> got;
    for (int at = 0; at < f.size(); at += 1460)
        for (auto &p : r.feed(f.mid(at, 1460), 0).payloads)
            got.push_back(p);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], payload);
    EXPECT_EQ(r.buffered(), 0);
}

TEST(FrameReader, BufferStaysBoundedOnRandomBytes)
{
    QRandomGenerator gen(12345);
    FrameReader r;
    for (int i = 0; i < 400; ++i) {
        QByteArray chunk(int(gen.bounded(1, 9000)), '\0');
        for (auto &c : chunk)
            c = char(gen.bounded(256));
        // Many magics, some with big lengths.
        if (i % 3 == 0)
            chunk.prepend(QByteArray("QM\xFF\xF0", 4));
        r.feed(chunk, i);
        ASSERT_LE(r.buffered(), Net_MaxFrame);
    }
    const QByteArray payload = bytes({'Q', 1, 1});
    // After the junk a good frame still gets through once the stall is dropped.
    r.expire(1000000, 1000);
    auto res = r.feed(Net_FrameBuild(payload), 1000001);
    ASSERT_EQ(res.payloads.size(), 1u);
    EXPECT_EQ(res.payloads[0], payload);
}

TEST(FrameReader, PartialFrameIdleIsDropped)
{
    const QByteArray payload = bytes({'P', 3, 0, 0, 0, 0});
    const QByteArray f = Net_FrameBuild(payload);
    FrameReader r;
    r.feed(f.left(9), 1000);
    EXPECT_EQ(r.buffered(), 9);
    EXPECT_FALSE(r.expire(2999, 2000)); // not idle long enough
    EXPECT_EQ(r.buffered(), 9);
    EXPECT_TRUE(r.expire(3000, 2000));
    EXPECT_EQ(r.buffered(), 0);
    // The next frame is read.
    auto res = r.feed(f, 3001);
    ASSERT_EQ(res.payloads.size(), 1u);
    EXPECT_EQ(res.payloads[0], payload);
    // Junk without a magic is not kept at all, so it never stalls a frame.
    auto junk = r.feed(f.mid(4, 6) + f, 3002);
    EXPECT_EQ(junk.payloads.size(), 1u);
}

TEST(FrameReader, TwelveBytesOrFewerWaitForTheRest)
{
    const QByteArray payload = bytes({'Q', 1, 1});
    const QByteArray f = Net_FrameBuild(payload);
    FrameReader r;
    EXPECT_TRUE(r.feed(f.left(12), 0).payloads.empty());
    EXPECT_EQ(r.buffered(), 12);
    EXPECT_EQ(r.feed(f.mid(12), 0).payloads.size(), 1u);
}

TEST(FrameText, FieldsAndDoubleByteTexts)
{
    // Ended by byte 1; a last field without its end byte counts too.
    const QByteArray p = QByteArray("QQ") + "a/b.zp" + '\x01' + "123" + '\x01' + "2026";
    const auto f = Net_SplitFields(p, 2);
    ASSERT_EQ(f.size(), 3);
    EXPECT_EQ(f[0], QByteArray("a/b.zp"));
    EXPECT_EQ(f[1], QByteArray("123"));
    EXPECT_EQ(f[2], QByteArray("2026"));
    EXPECT_EQ(Net_SplitFields(p, 2, 2).size(), 2);
    EXPECT_TRUE(Net_SplitFields(QByteArray("QQ"), 2).isEmpty());
    // Empty fields stay fields.
    EXPECT_EQ(Net_SplitFields(QByteArray("\x01\x01x", 3), 0).size(), 3);

    // A text with double-byte characters goes out and comes back whole.
    const QString hall = QString::fromUtf8("大厅 Hall 1");
    const QByteArray wire = Net_TextToBytes(hall);
    EXPECT_GT(wire.size(), hall.size());
    EXPECT_EQ(Net_BytesToText(wire), hall);
    // Characters 0-127 become the byte of the same value.
    EXPECT_EQ(Net_TextToBytes(QStringLiteral("P\x01x")), QByteArray("P\x01x"));
    // A field cut after a lead byte leaves nothing pending for the next field.
    Net_BytesToText(wire.left(1));
    EXPECT_EQ(Net_BytesToText(QByteArray("A")), QStringLiteral("A"));
}

TEST(FrameReader, StrayHeadStallingAWholeFrameIsSkipped)
{
    const QByteArray payload = bytes({'Q', 0, 0, 'x', 1});
    const QByteArray f = Net_FrameBuild(payload);
    FrameReader r;
    // "QM" and a length of 65,400 in junk, then a whole frame.
    EXPECT_TRUE(r.feed(QByteArray("junkQM\xFF\x78", 8) + QByteArray(8, 'x') + f, 1000).payloads.empty());
    EXPECT_TRUE(r.resync(1500, 1000).payloads.empty()); // not stalled long enough
    auto res = r.resync(2000, 1000);
    ASSERT_EQ(res.payloads.size(), 1u);
    EXPECT_EQ(res.payloads[0], payload);
    EXPECT_EQ(r.buffered(), 0);
    // A real frame still coming in is never skipped: nothing whole follows it.
    FrameReader r2;
    const QByteArray big = Net_FrameBuild(patterned(5000));
    r2.feed(big.left(3000), 0);
    EXPECT_TRUE(r2.resync(100000, 1000).payloads.empty());
    EXPECT_EQ(r2.buffered(), 3000);
    auto rest = r2.feed(big.mid(3000), 100001);
    ASSERT_EQ(rest.payloads.size(), 1u);
}
