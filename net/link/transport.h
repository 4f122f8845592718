#pragma once
// What the link slots need of the network: one listening server per entry
// port, one connection per slot. The TCP transport runs on QTcpServer and
// QTcpSocket; the fake transport lets tests play the peer.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace qm::net {

// Socket states as the slots see them: 0 closed, 7 connected, others busy.
inline constexpr int Net_StateClosed = 0;
inline constexpr int Net_StateConnecting = 6;
inline constexpr int Net_StateConnected = 7;
inline constexpr int Net_StateError = 9;

// What a look at a connection's socket tells, without taking its bytes: the
// peer is there, bytes wait that the slots have not had yet (a close may
// stand behind them), or the peer has gone though its close has not been
// reported yet.
enum class PeerProbe { Alive, Unread, Gone };

struct TransportEvents {
    // A peer asks to connect on a listening port; answer with accept or reject.
    std::function<void(uint16_t port, int requestId)> connectionRequest;
    // An outgoing connection of the slot is up.
    std::function<void(int slot)> connected;
    // Bytes arrived on the slot's connection.
    std::function<void(int slot, const QByteArray &bytes)> dataArrived;
    // The peer closed the slot's connection (or it failed).
    std::function<void(int slot)> closed;
};

class Transport {
public:
    virtual ~Transport() = default;

    void setEvents(TransportEvents events) { events_ = std::move(events); }
    const TransportEvents &events() const { return events_; }

    // Listening on a port; one server per port, shared by the slots of that port.
    virtual bool listen(uint16_t port) = 0;
    virtual void stopListening(uint16_t port) = 0;
    virtual bool isListening(uint16_t port) const = 0;
    // A waiting request becomes the slot's connection (an old one is closed).
    virtual bool accept(int requestId, int slot) = 0;
    virtual void reject(int requestId) = 0;
    // The request still waits for its answer (its peer has not left).
    virtual bool isPending(int requestId) const = 0;
    // Looks at the slot's connection now, ahead of its queued socket events.
    virtual PeerProbe probe(int slot) const
    {
        return state(slot) == Net_StateConnected ? PeerProbe::Alive : PeerProbe::Gone;
    }

    // Controller side: connects the slot; `connected` or `closed` follows.
    virtual void connectTo(int slot, const QString &host, uint16_t port) = 0;
    virtual int state(int slot) const = 0;
    virtual bool send(int slot, const QByteArray &bytes) = 0;
    // Waits at most timeoutMs for bytes on the slot's connection and hands
    // what came to `dataArrived` at once, as the event loop would later.
    // False when nothing was taken (nothing came, the connection ended or
    // failed, or the transport has no such wait): the event loop then
    // reports it as usual. A transfer that waits for one answer after
    // another uses it to skip a turn of the event loop per answer.
    virtual bool readWaiting(int slot, int timeoutMs)
    {
        (void)slot;
        (void)timeoutMs;
        return false;
    }
    virtual void close(int slot) = 0;
    // The peer's address as text ("" when not connected) and the local port.
    virtual QString peerAddress(int slot) const = 0;
    virtual uint16_t localPort(int slot) const = 0;

protected:
    TransportEvents events_;
};

std::unique_ptr<Transport> makeTcpTransport();

// A transport without network: the test plays the peer.
class FakeTransport : public Transport {
public:
    bool listen(uint16_t port) override;
    void stopListening(uint16_t port) override;
    bool isListening(uint16_t port) const override;
    bool accept(int requestId, int slot) override;
    void reject(int requestId) override;
    bool isPending(int requestId) const override;
    PeerProbe probe(int slot) const override;
    void connectTo(int slot, const QString &host, uint16_t port) override;
    int state(int slot) const override;
    bool send(int slot, const QByteArray &bytes) override;
    void close(int slot) override;
    QString peerAddress(int slot) const override;
    uint16_t localPort(int slot) const override;

    // The peer's side. peerConnects returns the request id (-1 when nothing listens).
    int peerConnects(uint16_t port, const QString &address = QStringLiteral("192.168.1.20"));
    void peerSends(int slot, const QByteArray &bytes);
    void peerCloses(int slot);
    // The peer's close has happened but is not reported yet (see probe);
    // peerCloses reports it.
    void peerClosesUnseen(int slot);
    // Completes (or fails) a pending connectTo.
    void completeConnect(int slot, bool ok = true);

    // What was sent on a slot, in order; taken by takeSent.
    QList<QByteArray> takeSent(int slot);
    // Called on every send, e.g. to answer at once or later.
    std::function<void(int slot, const QByteArray &bytes)> onSend;

    QList<int> rejected;           // request ids rejected
    bool failSends = false;        // send() refuses

    struct Conn {
        int state = Net_StateClosed;
        QString peer;
        uint16_t port = 0;
        QString host;
        QList<QByteArray> sent;
        bool goneUnseen = false;
    };
    QHash<int, Conn> conns;
    QHash<int, std::pair<uint16_t, QString>> pending; // request id -> port, address
    QList<uint16_t> listening;
    int nextRequest = 1;
};

} // namespace qm::net
