// Fuzzes the receiver's check of a verification request and the controller's
// reading of an answer. The first byte chooses the entry (address, pairing,
// adapter check, open and relay modes); the rest is the request payload. No
// crash; only code 1 verifies; a paired entry is never verified without the
// proof on the nonce it issued.
#include "net/link/handshake.h"
#include "platform/context.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace qm::net;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    QByteArray payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (flags & 0x80)
        payload.prepend(QByteArray("Q\0\0", 3));
    QString station = Net_Fixed(QStringLiteral("Control1"), StationInfo_Width);
    Net_SetField(station, station_col::Address, (flags & 1) ? QStringLiteral("192.168.1.10") : QString());
    Net_SetField(station, station_col::User, QStringLiteral("op"));
    Net_SetField(station, station_col::Password, QStringLiteral("pw"));
    Net_SetField(station, station_col::MacCheck, (flags & 2) ? QStringLiteral("1") : QStringLiteral("0"));
    HandshakeInput in;
    in.payload = payload;
    in.peer = QHostAddress((flags & 4) ? QStringLiteral("::ffff:192.168.1.10") : QStringLiteral("10.0.0.1"));
    in.stationInfo = station;
    in.localMac = QStringLiteral("00-11-22-33-44-55");
    in.openMode = flags & 8;
    in.relayMode = flags & 16;
    in.pairSecret = (flags & 32) ? QByteArray(32, 'k') : QByteArray();
    in.appPath = QStringLiteral("/opt/qm/");
    in.pathCopy = QStringLiteral("/opt/qm/copy/");
    in.resolve = [](const QString &) { return QList<QHostAddress>{}; };
    in.newNonce = [] { return QByteArray(Net_NonceBytes, 'n'); };
    PairSlot pair;
    if (flags & 64)
        pair.nonce = QByteArray(Net_NonceBytes, 'n');
    const QByteArray nonceBefore = pair.nonce;
    const HandshakeVerdict v = Handshake_Check(in, pair);
    if (v.verified != (v.answered && v.code == 1))
        std::abort();
    if (v.answered && (v.reply.size() < 4 || v.reply.left(3) != QByteArray("Q\0\1", 3)))
        std::abort();
    if (v.settings.has_value() != v.verified)
        std::abort();
    if (v.verified && !in.pairSecret.isEmpty()) {
        // Only a proof on the issued nonce gets here, and the nonce is used up.
        if (nonceBefore.isEmpty() || !pair.nonce.isEmpty())
            std::abort();
        if (Handshake_Proof(in.pairSecret, nonceBefore, payload).isEmpty())
            std::abort();
    }
    const HandshakeAnswer a = Handshake_ReadAnswer(payload);
    if (a.ok && !a.nonce.isEmpty() && a.nonce.size() != Net_NonceBytes)
        std::abort();
    Handshake_ReadAnswer(v.reply);
    return 0;
}
