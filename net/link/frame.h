#pragma once
// The packet frame of the controller-receiver link, both directions:
//   "QM", payload length (16-bit big-endian), check byte, five zero bytes,
//   the payload under a chained XOR, "QM".
// The writer builds one frame; the per-slot reader takes the bytes of a
// connection as they come (split over reads, several frames in one read,
// junk in between) and cuts whole frames out of them by their length.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qm::net {

inline constexpr int Net_FrameOverhead = 12;       // magic, length, check, 5 zero bytes, trailer
inline constexpr int Net_FrameHeader = 10;         // bytes before the payload
inline constexpr int Net_MaxPayload = 65535;       // the length field's limit
inline constexpr int Net_MaxFrame = Net_MaxPayload + Net_FrameOverhead; // 65,547
inline constexpr uint8_t Net_XorStart = 0x5A;      // start value of the chained XOR, writer and reader

// One frame around the payload; empty when the payload is empty or longer
// than Net_MaxPayload (the length does not fit the length field).
QByteArray Net_FrameBuild(const QByteArray &payload);
// The same for a payload given in two pieces (a packet's head and its data),
// built straight from them.
QByteArray Net_FrameBuild(const char *head, qsizetype headLen, const char *body, qsizetype bodyLen);
// The same in place: frame holds the payload at Net_FrameHeader and is
// Net_FrameOverhead bytes longer than it (a payload read straight into its
// frame is not copied again). False, and nothing changed, when the sizes
// do not fit.
bool Net_FrameSeal(QByteArray &frame);

// The payload of a buffer that holds exactly one whole frame; nothing when a
// check fails (magic, length, trailer, check byte). Bytes 5-9 are not looked at.
std::optional<QByteArray> Net_FrameParse(const QByteArray &frame);

// Texts on the wire are bytes of the ANSI code page. Whole fields are
// converted at once (a double-byte character never waits across fields,
// packets or slots).
QByteArray Net_TextToBytes(const QString &text);
QString Net_BytesToText(const QByteArray &bytes);
// The texts of a payload from byte `from` on, each ended by the byte 1; a
// last text without its end byte is returned too. At most `maxFields`.
QList<QByteArray> Net_SplitFields(const QByteArray &payload, int from, int maxFields = 64);

// The per-slot reader. It never holds more than Net_MaxFrame bytes.
class FrameReader {
public:
    struct Result {
        std::vector<QByteArray> payloads; // whole frames cut out, in order
        int droppedBytes = 0;             // junk and damaged frames skipped by this feed
        int droppedFrames = 0;            // frames whose checks failed
    };

    // Takes the bytes of one read at the time nowMs (any monotonic clock).
    Result feed(const QByteArray &bytes, qint64 nowMs);
    // When the frame at the head has waited stallMs for its rest while a
    // whole frame came after it, the head was junk (a stray "QM" with a
    // length): it is skipped and the frames behind it come out.
    Result resync(qint64 nowMs, qint64 stallMs);
    // Drops a partial frame that has had no new byte for idleMs; true when
    // something was dropped.
    bool expire(qint64 nowMs, qint64 idleMs);
    // Forgets everything buffered (a new connection, a new send).
    void clear();

    int buffered() const { return int(buf_.size()); }
    qint64 lastByteMs() const { return lastByteMs_; }

private:
    // Cuts the whole frames out of b[0, n); returns how many bytes it used up.
    static qsizetype cut(const uint8_t *b, qsizetype n, Result &r);

    QByteArray buf_;
    qint64 lastByteMs_ = 0;
};

} // namespace qm::net
