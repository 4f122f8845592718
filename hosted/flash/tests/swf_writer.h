#pragma once
// Movies written by the tests: an uncompressed movie of w x h pixels at a
// frame rate, each frame a full-stage rectangle of its own colour.
#include <QByteArray>
#include <QColor>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qm::test {

namespace swfdetail {

// Writes bits from the highest down, as the movie format packs its records.
class Bits {
public:
    QByteArray bytes;
    void put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            if (used_ == 0)
                bytes.append('\0');
            if ((value >> i) & 1u)
                bytes[bytes.size() - 1] = char(uint8_t(bytes.back()) | (0x80u >> used_));
            used_ = (used_ + 1) % 8;
        }
    }
    void putSigned(int32_t value, int n) { put(uint32_t(value) & ((n == 32 ? 0u : (1u << n)) - 1u), n); }
    void align() { used_ = 0; }

private:
    int used_ = 0;
};

// Bits a signed value needs.
inline int signedBits(int32_t v)
{
    int n = 1;
    while (v >= (1 << (n - 1)) || v < -(1 << (n - 1)))
        ++n;
    return n;
}

inline QByteArray rect(int32_t w, int32_t h)
{
    const int n = std::max(signedBits(w), signedBits(h));
    Bits b;
    b.put(uint32_t(n), 5);
    b.putSigned(0, n);
    b.putSigned(w, n);
    b.putSigned(0, n);
    b.putSigned(h, n);
    return b.bytes;
}

inline void u16(QByteArray &out, uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
inline void u32(QByteArray &out, uint32_t v)
{
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}
inline void tag(QByteArray &out, int code, const QByteArray &body)
{
    if (body.size() < 63) {
        u16(out, uint32_t(code << 6 | int(body.size())));
    } else {
        u16(out, uint32_t(code << 6 | 0x3F));
        u32(out, uint32_t(body.size()));
    }
    out.append(body);
}

// An uncompressed movie of w x h pixels at rate frames a second, frame i
// filled by a rectangle of colours[i].
} // namespace swfdetail

inline QByteArray swf(int w, int h, double rate, const std::vector<QColor> &colours)
{
    using namespace swfdetail;
    const int32_t tw = w * 20, th = h * 20; // twips
    QByteArray body = rect(tw, th);
    u16(body, uint32_t(rate * 256.0 + 0.5));
    u16(body, uint32_t(colours.size()));
    tag(body, 9, QByteArray("\x40\x40\x40", 3)); // background
    for (size_t i = 0; i < colours.size(); ++i) {
        QByteArray shape;
        u16(shape, uint32_t(i + 1));
        shape.append(rect(tw, th));
        shape.append(char(1)); // one fill style: solid
        shape.append(char(0));
        shape.append(char(colours[i].red()));
        shape.append(char(colours[i].green()));
        shape.append(char(colours[i].blue()));
        shape.append(char(0));    // no line styles
        shape.append(char(0x10)); // 1 fill bit, 0 line bits
        Bits b;
        // Style change: fill style 1 on the right, move to (0, 0).
        b.put(0, 1);
        b.put(0, 1);
        b.put(0, 1);
        b.put(1, 1);
        b.put(0, 1);
        b.put(1, 1);
        b.put(1, 5);
        b.putSigned(0, 1);
        b.putSigned(0, 1);
        b.put(1, 1);
        // Four straight edges round the stage, clockwise.
        const int32_t edges[4][2] = {{tw, 0}, {0, th}, {-tw, 0}, {0, -th}};
        for (const auto &e : edges) {
            const int n = std::max({signedBits(e[0]), signedBits(e[1]), 2});
            b.put(1, 1);
            b.put(1, 1);
            b.put(uint32_t(n - 2), 4);
            b.put(1, 1); // a general line
            b.putSigned(e[0], n);
            b.putSigned(e[1], n);
        }
        b.put(0, 6); // end of the shape
        shape.append(b.bytes);
        tag(body, 2, shape);
        QByteArray place;
        place.append(char(i == 0 ? 0x02 : 0x03)); // character (and replace)
        u16(place, 1);                            // depth
        u16(place, uint32_t(i + 1));
        tag(body, 26, place);
        tag(body, 1, QByteArray());
    }
    tag(body, 0, QByteArray());
    QByteArray out("FWS");
    out.append(char(8));
    u32(out, uint32_t(8 + body.size()));
    out.append(body);
    return out;
}

} // namespace qm::test
