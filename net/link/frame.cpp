#include "net/link/frame.h"

#include "platform/codepage.h"

#include <cstring>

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
// (the start XOR every payload byte so far, this one included). Eight bytes
// at a time: the running value within a word by three shifts, the carry of
// the words before in every byte. Only the carry runs from word to word (one
// XOR); the shifts of the next words need nothing of it. Returns the
// running value at the end.
uint8_t scramble(const uint8_t *p, uint8_t *o, qsizetype n, uint8_t start)
{
    qsizetype k = 0;
    uint8_t r = start;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t carry = start;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, p + k, 8);
        w ^= w << 8;
        w ^= w << 16;
        w ^= w << 32;
        const uint64_t out = w ^ (carry * 0x0101010101010101ull);
        std::memcpy(o + k, &out, 8);
        carry ^= w >> 56;
    }
    r = uint8_t(carry);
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
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time: each byte XOR the word shifted by one byte,
    // the last byte of the word before coming in at the bottom.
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
    const qsizetype n = payload.size();
    if (n < 1 || n > Net_MaxPayload)
        return {};
    QByteArray out(n + Net_FrameOverhead, Qt::Uninitialized);
    char *o = out.data();
    std::memset(o, 0, Net_FrameHeader);
    o[0] = M0;
    o[1] = M1;
    o[2] = char((n >> 8) & 0xFF);
    o[3] = char(n & 0xFF);
    const uint8_t r = scramble(reinterpret_cast<const uint8_t *>(payload.constData()),
                               reinterpret_cast<uint8_t *>(o + Net_FrameHeader), n, Net_XorStart);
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
    qsizetype at = 0;
    // The buffer never grows past one largest frame: bytes go in as far as
    // there is room, and every full buffer holds a whole frame or junk.
    while (at < bytes.size()) {
        const qsizetype room = Net_MaxFrame - buf_.size();
        const qsizetype take = std::min<qsizetype>(room, bytes.size() - at);
        buf_.append(bytes.constData() + at, take);
        at += take;
        cut(r);
    }
    return r;
}

void FrameReader::cut(Result &r)
{
    qsizetype head = 0;
    const qsizetype n = buf_.size();
    const auto *b = reinterpret_cast<const uint8_t *>(buf_.constData());
    for (;;) {
        // Resynchronise on the magic.
        qsizetype start = buf_.indexOf("QM", head);
        if (start < 0) {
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
    if (head > 0)
        buf_.remove(0, head);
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
            cut(r);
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
