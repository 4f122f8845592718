#include "net/link/frame.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::net {

namespace {

constexpr char M0 = 'Q';
constexpr char M1 = 'M';

// Whether a whole, valid frame starts at `at` (total length in `total`).
bool frameAt(const uint8_t *b, qsizetype n, qsizetype at, qsizetype &total)
{
    if (n - at < Net_FrameOverhead + 1 || b[at] != uint8_t(M0) || b[at + 1] != uint8_t(M1))
        return false;
    const qsizetype len = (qsizetype(b[at + 2]) << 8) | b[at + 3];
    total = len + Net_FrameOverhead;
    if (len < 1 || n - at < total)
        return false;
    if (b[at + Net_FrameHeader + len] != uint8_t(M0) || b[at + Net_FrameHeader + len + 1] != uint8_t(M1))
        return false;
    // The running value after the last byte is the last scrambled byte.
    return b[at + 4] == b[at + Net_FrameHeader + len - 1];
}

// Candidates with a matching trailer checked by one resync at most.
constexpr int MaxResyncCandidates = 64;

// The chained XOR of the payload: each scrambled byte is the running value
// (the start XOR every payload byte so far, this one included). Sixteen
// bytes at a time where the vector unit has them: the running value within
// the block by four shifts, the carry of the blocks before in every byte.
// Only the carry runs from block to block (one XOR); the shifts of the next
// blocks need nothing of it. Then eight bytes at a time the same way in a
// word, and the last bytes one by one. Returns the running value at the end.
uint8_t scramble(const uint8_t *p, uint8_t *o, qsizetype n, uint8_t start)
{
    qsizetype k = 0;
    uint8_t r = start;
#if defined(__SSE2__)
    __m128i carry = _mm_set1_epi8(char(start));
    for (; k + 16 <= n; k += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 1));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 2));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 4));
        x = _mm_xor_si128(x, _mm_slli_si128(x, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + k), _mm_xor_si128(x, carry));
        // The block's own running value at its end, in every byte.
        __m128i last = _mm_srli_si128(x, 15);
        last = _mm_unpacklo_epi8(last, last);
        last = _mm_unpacklo_epi16(last, last);
        carry = _mm_xor_si128(carry, _mm_shuffle_epi32(last, 0));
    }
    r = uint8_t(_mm_cvtsi128_si32(carry));
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t wordCarry = r;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, p + k, 8);
        w ^= w << 8;
        w ^= w << 16;
        w ^= w << 32;
        const uint64_t out = w ^ (wordCarry * 0x0101010101010101ull);
        std::memcpy(o + k, &out, 8);
        wordCarry ^= w >> 56;
    }
    r = uint8_t(wordCarry);
#endif
    for (; k < n; ++k) {
        r ^= p[k];
        o[k] = r;
    }
    return r;
}

// The reverse: each payload byte is its scrambled byte XOR the one before
// (the start before the first). Returns the running value at the end.
uint8_t unscramble(const uint8_t *b, uint8_t *p, qsizetype n, uint8_t start)
{
    if (n < 1)
        return start;
    qsizetype k = 0;
    uint8_t prev = start;
#if defined(__SSE2__)
    // Sixteen bytes at a time: the block XOR itself moved up by one byte,
    // the last byte of the block before coming in at the bottom.
    __m128i before = _mm_cvtsi32_si128(prev);
    for (; k + 16 <= n; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k));
        const __m128i out = _mm_xor_si128(x, _mm_or_si128(_mm_slli_si128(x, 1), before));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + k), out);
        before = _mm_srli_si128(x, 15);
    }
    prev = uint8_t(_mm_cvtsi128_si32(before));
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time the same way in a word.
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, b + k, 8);
        const uint64_t out = w ^ ((w << 8) | prev);
        std::memcpy(p + k, &out, 8);
        prev = uint8_t(w >> 56);
    }
#endif
    for (; k < n; ++k) {
        const uint8_t c = b[k];
        p[k] = c ^ prev;
        prev = c;
    }
    return b[n - 1];
}

} // namespace

QByteArray Net_FrameBuild(const QByteArray &payload)
{
    return Net_FrameBuild(payload.constData(), payload.size(), nullptr, 0);
}

QByteArray Net_FrameBuild(const char *head, qsizetype headLen, const char *body, qsizetype bodyLen)
{
    const qsizetype n = headLen + bodyLen;
    if (headLen < 0 || bodyLen < 0 || n < 1 || n > Net_MaxPayload)
        return {};
    QByteArray out(n + Net_FrameOverhead, Qt::Uninitialized);
    char *o = out.data();
    std::memset(o, 0, Net_FrameHeader);
    o[0] = M0;
    o[1] = M1;
    o[2] = char((n >> 8) & 0xFF);
    o[3] = char(n & 0xFF);
    auto *pk = reinterpret_cast<uint8_t *>(o + Net_FrameHeader);
    uint8_t r = scramble(reinterpret_cast<const uint8_t *>(head), pk, headLen, Net_XorStart);
    r = scramble(reinterpret_cast<const uint8_t *>(body), pk + headLen, bodyLen, r);
    o[4] = char(r);
    o[Net_FrameHeader + n] = M0;
    o[Net_FrameHeader + n + 1] = M1;
    return out;
}

bool Net_FrameSeal(QByteArray &frame)
{
    const qsizetype n = frame.size() - Net_FrameOverhead;
    if (n < 1 || n > Net_MaxPayload)
        return false;
    char *o = frame.data();
    std::memset(o, 0, Net_FrameHeader);
    o[0] = M0;
    o[1] = M1;
    o[2] = char((n >> 8) & 0xFF);
    o[3] = char(n & 0xFF);
    auto *body = reinterpret_cast<uint8_t *>(o + Net_FrameHeader);
    o[4] = char(scramble(body, body, n, Net_XorStart));
    o[Net_FrameHeader + n] = M0;
    o[Net_FrameHeader + n + 1] = M1;
    return true;
}

std::optional<QByteArray> Net_FrameParse(const QByteArray &frame)
{
    const qsizetype n = frame.size();
    if (n < Net_FrameOverhead + 1)
        return std::nullopt;
    const auto *b = reinterpret_cast<const uint8_t *>(frame.constData());
    if (b[0] != uint8_t(M0) || b[1] != uint8_t(M1))
        return std::nullopt;
    const qsizetype len = (qsizetype(b[2]) << 8) | b[3];
    if (len < 1 || len != n - Net_FrameOverhead)
        return std::nullopt;
    if (b[Net_FrameHeader + len] != uint8_t(M0) || b[Net_FrameHeader + len + 1] != uint8_t(M1))
        return std::nullopt;
    QByteArray payload(len, Qt::Uninitialized);
    const uint8_t r = unscramble(b + Net_FrameHeader, reinterpret_cast<uint8_t *>(payload.data()), len, Net_XorStart);
    if (b[4] != r)
        return std::nullopt;
    return payload;
}

QByteArray Net_TextToBytes(const QString &text)
{
    return cp::toAnsi(text);
}

QString Net_BytesToText(const QByteArray &bytes)
{
    return cp::fromAnsi(bytes);
}

QList<QByteArray> Net_SplitFields(const QByteArray &payload, int from, int maxFields)
{
    QList<QByteArray> out;
    qsizetype start = from < 0 ? 0 : from;
    while (start < payload.size() && out.size() < maxFields) {
        qsizetype end = payload.indexOf('\x01', start);
        if (end < 0) {
            out.append(payload.mid(start));
            break;
        }
        out.append(payload.mid(start, end - start));
        start = end + 1;
    }
    return out;
}

FrameReader::Result FrameReader::feed(const QByteArray &bytes, qint64 nowMs)
{
    Result r;
    if (!bytes.isEmpty())
        lastByteMs_ = nowMs;
    const auto *in = reinterpret_cast<const uint8_t *>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    // Junk at the head (a "QM" whose frame does not hold): from then on the
    // buffer fills as far as there is room, so that one pass skips it all.
    bool bulk = false;
    while (at < size) {
        if (buf_.isEmpty()) {
            // Frames are cut straight out of the read; only an unfinished
            // frame at its end (shorter than the largest) is kept.
            at += cut(in + at, size - at, r);
            buf_.append(reinterpret_cast<const char *>(in + at), size - at);
            break;
        }
        // The buffer holds the start of a frame: it takes what that frame
        // still lacks (never more than one largest frame in all), and every
        // full buffer holds a whole frame or junk.
        qsizetype want = size - at;
        const auto *b = reinterpret_cast<const uint8_t *>(buf_.constData());
        if (!bulk && buf_.size() < 4)
            want = 4 - buf_.size();
        else if (!bulk && b[0] == uint8_t(M0) && b[1] == uint8_t(M1))
            want = std::max<qsizetype>(1, ((qsizetype(b[2]) << 8) | b[3]) + Net_FrameOverhead - buf_.size());
        const qsizetype take = std::min({want, Net_MaxFrame - buf_.size(), size - at});
        buf_.append(reinterpret_cast<const char *>(in + at), take);
        at += take;
        const qsizetype used = cut(reinterpret_cast<const uint8_t *>(buf_.constData()), buf_.size(), r);
        if (used > 0)
            buf_.remove(0, used);
        bulk = bulk || (used > 0 && !buf_.isEmpty());
    }
    return r;
}

qsizetype FrameReader::cut(const uint8_t *b, qsizetype n, Result &r)
{
    qsizetype head = 0;
    for (;;) {
        // Resynchronise on the magic (mostly right where the last frame ended).
        qsizetype start = head;
        if (start + 1 >= n || b[start] != uint8_t(M0) || b[start + 1] != uint8_t(M1)) {
            const void *q = head < n ? std::memchr(b + head, M0, size_t(n - head)) : nullptr;
            start = q ? static_cast<const uint8_t *>(q) - b : -1;
            while (start >= 0 && start + 1 < n && b[start + 1] != uint8_t(M1)) {
                q = std::memchr(b + start + 1, M0, size_t(n - start - 1));
                start = q ? static_cast<const uint8_t *>(q) - b : -1;
            }
        }
        if (start < 0 || start + 1 >= n) {
            // Keep a last 'Q' that may begin the magic.
            const qsizetype keep = (n > head && b[n - 1] == uint8_t(M0)) ? 1 : 0;
            r.droppedBytes += int(n - keep - head);
            head = n - keep;
            break;
        }
        r.droppedBytes += int(start - head);
        head = start;
        if (n - head < 4)
            break;
        const qsizetype len = (qsizetype(b[head + 2]) << 8) | b[head + 3];
        const qsizetype total = len + Net_FrameOverhead;
        if (len >= 1 && n - head < total)
            break; // the rest of the frame has not come yet
        const bool trailer = len >= 1 && b[head + Net_FrameHeader + len] == uint8_t(M0) &&
                             b[head + Net_FrameHeader + len + 1] == uint8_t(M1);
        if (!trailer) {
            // A "QM" inside junk or a damaged frame: skip this magic only, so
            // that a frame starting within the bad span is still found.
            r.droppedBytes += 2;
            ++r.droppedFrames;
            head += 2;
            continue;
        }
        QByteArray payload(len, Qt::Uninitialized);
        const uint8_t x = unscramble(b + head + Net_FrameHeader, reinterpret_cast<uint8_t *>(payload.data()), len,
                                     Net_XorStart);
        if (b[head + 4] == x) {
            r.payloads.push_back(std::move(payload));
        } else {
            // Magic, length and trailer agree but the check byte does not:
            // the frame is damaged as a whole.
            r.droppedBytes += int(total);
            ++r.droppedFrames;
        }
        head += total;
    }
    return head;
}

FrameReader::Result FrameReader::resync(qint64 nowMs, qint64 stallMs)
{
    Result r;
    const qsizetype n = buf_.size();
    if (n < 4 || nowMs - lastByteMs_ < stallMs)
        return r;
    const auto *b = reinterpret_cast<const uint8_t *>(buf_.constData());
    int checked = 0;
    for (qsizetype at = buf_.indexOf("QM", 1); at > 0 && checked < MaxResyncCandidates;
         at = buf_.indexOf("QM", at + 1)) {
        qsizetype total = 0;
        if (n - at < Net_FrameOverhead + 1)
            break;
        const qsizetype len = (qsizetype(b[at + 2]) << 8) | b[at + 3];
        if (len < 1 || n - at < len + Net_FrameOverhead)
            continue;
        ++checked;
        if (frameAt(b, n, at, total)) {
            // The stalled head was no frame: a whole frame came after it.
            r.droppedBytes += int(at);
            ++r.droppedFrames;
            buf_.remove(0, at);
            const qsizetype used = cut(reinterpret_cast<const uint8_t *>(buf_.constData()), buf_.size(), r);
            if (used > 0)
                buf_.remove(0, used);
            return r;
        }
    }
    return r;
}

bool FrameReader::expire(qint64 nowMs, qint64 idleMs)
{
    if (buf_.isEmpty() || nowMs - lastByteMs_ < idleMs)
        return false;
    buf_.clear();
    return true;
}

void FrameReader::clear()
{
    buf_.clear();
}

} // namespace qm::net
