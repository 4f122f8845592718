#pragma once
// The link's frames as the tests against the real receiver write and read
// them, written here from the byte table and sharing nothing with the link's
// own codec: "QM", the length (big endian), a check byte, five zero bytes,
// the payload under a chained XOR starting at 0x5A, "QM".

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <cstdint>

namespace qm::net::rawframe {

inline QByteArray frame(const QByteArray &payload)
{
    QByteArray f("QM");
    f.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    uint8_t r = 0x5A;
    QByteArray body;
    for (char c : payload) {
        body.append(char(uint8_t(c) ^ r));
        r ^= uint8_t(c);
    }
    f.append(char(r)).append(5, '\0').append(body).append("QM");
    return f;
}

// The whole frames one send carries, cut by their lengths (a sender may
// join several into one write).
inline QList<QByteArray> framesOf(const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const qsizetype len = ((uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3])) + 12;
        out << bytes.mid(at, len);
        at += len;
    }
    return out;
}

// One frame's payload within ms ("bad frame" for a bad check or trailer);
// empty when none came or the peer went.
inline QByteArray readFrame(QTcpSocket &s, int ms)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (buf.size() >= 4) {
            const int len = (uint8_t(buf[2]) << 8) | uint8_t(buf[3]);
            if (buf.size() >= len + 12) {
                QByteArray out;
                uint8_t r = 0x5A;
                for (int k = 0; k < len; ++k) {
                    const uint8_t p = uint8_t(buf[10 + k]) ^ r;
                    out.append(char(p));
                    r ^= p;
                }
                return uint8_t(buf[4]) == r && buf.mid(10 + len, 2) == "QM" ? out : QByteArray("bad frame");
            }
        }
        if (s.bytesAvailable() > 0 || s.waitForReadyRead(100))
            buf += s.readAll();
        if (s.state() == QAbstractSocket::UnconnectedState && s.bytesAvailable() == 0)
            break;
    }
    return {};
}

// A verification request: 'Q' 0 0, four bytes of the sender, two of ours
// left 0, then user and password and three empty fields, each ended by 1.
inline QByteArray verifyRequest(const char *user, const char *password)
{
    QByteArray p("Q");
    p.append('\0').append('\0').append(char(4)).append(char(2)).append('\0').append('\0').append('\0').append('\0');
    p.append(user).append('\1').append(password).append('\1').append("\1\1\1");
    return p;
}

} // namespace qm::net::rawframe
