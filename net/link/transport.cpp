#include "net/link/transport.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::net {

namespace {

// Connections waiting for an answer are few; more are refused at once, so a
// flood of connects keeps no memory.
constexpr int MaxPendingRequests = 64;

// Packets of at least this many bytes (file chunks, pictures) go into the
// kernel on a thread of the connection's own.
constexpr qsizetype WriterFrom = 8192;

// What one hand-over of received bytes holds at most.
constexpr qsizetype ReadPieceMax = qsizetype(64) << 10;

// A connection's writer: a thread that puts its packets into the kernel in
// order. A controller feeding many players at once spreads the cost of the
// sends (on loopback the whole way through TCP) over the cores instead of
// paying it all on the event loop. It writes through a descriptor of its own
// (a duplicate), so the socket's object may go while it works; closing it
// shuts the connection down, which also wakes a send that waits for room.
class SocketWriter {
public:
    explicit SocketWriter(int fd) : fd_(::dup(fd))
    {
        if (fd_ >= 0)
            thread_ = std::thread([this] { run(); });
    }

    ~SocketWriter()
    {
        {
            std::lock_guard<std::mutex> lk(m_);
            stopping_ = true;
        }
        cv_.notify_one();
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool ok() const { return fd_ >= 0; }

    // Nothing queued and nothing on its way: the caller may write itself.
    bool idle()
    {
        std::lock_guard<std::mutex> lk(m_);
        return queue_.empty();
    }

    // False once a send failed: the connection is gone (its close event follows).
    bool push(QByteArray bytes)
    {
        {
            std::lock_guard<std::mutex> lk(m_);
            if (failed_)
                return false;
            queue_.push_back(std::move(bytes));
        }
        cv_.notify_one();
        return true;
    }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "qm-net-writer");
        for (;;) {
            QByteArray b;
            {
                std::unique_lock<std::mutex> lk(m_);
                cv_.wait(lk, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_)
                    return;
                b = queue_.front();
            }
            const bool sent = sendAll(b);
            std::lock_guard<std::mutex> lk(m_);
            if (!sent) {
                failed_ = true;
                queue_.clear();
                return;
            }
            queue_.pop_front();
        }
    }

    bool sendAll(const QByteArray &b)
    {
        const char *p = b.constData();
        size_t left = size_t(b.size());
        while (left > 0) {
            const ssize_t w = ::send(fd_, p, left, MSG_NOSIGNAL);
            if (w > 0) {
                p += w;
                left -= size_t(w);
                continue;
            }
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket does not block: wait for room, looking up now
                // and then for a stop.
                pollfd pf{fd_, POLLOUT, 0};
                ::poll(&pf, 1, 200);
                std::lock_guard<std::mutex> lk(m_);
                if (stopping_)
                    return false;
                continue;
            }
            return false;
        }
        return true;
    }

    int fd_ = -1;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<QByteArray> queue_; // the front is the one being sent
    bool stopping_ = false;
    bool failed_ = false;
};

class TcpTransport final : public Transport {
public:
    ~TcpTransport() override
    {
        writers_.clear();
        for (auto &[slot, s] : sockets_)
            if (s) {
                s->disconnect();
                s->abort();
                delete s;
            }
        for (auto &[id, s] : pending_)
            if (s) {
                s->disconnect();
                s->abort();
                delete s;
            }
        for (auto &[port, srv] : servers_)
            delete srv;
    }

    bool listen(uint16_t port) override
    {
        if (port == 0)
            return false;
        auto it = servers_.find(port);
        if (it != servers_.end() && it->second->isListening())
            return true;
        if (it != servers_.end())
            return it->second->listen(QHostAddress::Any, port);
        auto *srv = new QTcpServer;
        servers_[port] = srv;
        srv->setMaxPendingConnections(8);
        const bool ok = srv->listen(QHostAddress::Any, port);
        QObject::connect(srv, &QTcpServer::newConnection, srv, [this, srv, port] {
            while (QTcpSocket *s = srv->nextPendingConnection()) {
                if (int(pending_.size()) >= MaxPendingRequests) {
                    s->abort();
                    s->deleteLater();
                    continue;
                }
                s->setParent(nullptr);
                const int id = nextId_++;
                pending_[id] = s;
                // A request whose peer leaves before the answer is forgotten.
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, id] { reject(id); });
                if (events_.connectionRequest)
                    events_.connectionRequest(port, id);
                else
                    reject(id);
            }
        });
        return ok;
    }

    void stopListening(uint16_t port) override
    {
        auto it = servers_.find(port);
        if (it == servers_.end())
            return;
        it->second->close();
        delete it->second;
        servers_.erase(it);
    }

    bool isListening(uint16_t port) const override
    {
        auto it = servers_.find(port);
        return it != servers_.end() && it->second->isListening();
    }

    bool accept(int requestId, int slot) override
    {
        auto it = pending_.find(requestId);
        if (it == pending_.end() || !it->second)
            return false;
        QTcpSocket *s = it->second;
        pending_.erase(it);
        s->disconnect();
        close(slot);
        lowDelay(s);
        attach(slot, s);
        // Bytes that came with the connection are delivered now.
        if (s->bytesAvailable() > 0)
            QMetaObject::invokeMethod(s, [this, slot, s] { readAll(slot, s); }, Qt::QueuedConnection);
        return true;
    }

    void reject(int requestId) override
    {
        auto it = pending_.find(requestId);
        if (it == pending_.end())
            return;
        QTcpSocket *s = it->second;
        pending_.erase(it);
        if (s) {
            s->disconnect();
            s->abort();
            s->deleteLater();
        }
    }

    bool isPending(int requestId) const override
    {
        auto it = pending_.find(requestId);
        return it != pending_.end() && it->second;
    }

    PeerProbe probe(int slot) const override
    {
        auto it = sockets_.find(slot);
        if (it == sockets_.end() || !it->second)
            return PeerProbe::Gone;
        QTcpSocket *s = it->second;
        if (s->state() != QAbstractSocket::ConnectedState)
            return PeerProbe::Gone;
        if (s->bytesAvailable() > 0)
            return PeerProbe::Unread;
        const qintptr fd = s->socketDescriptor();
        if (fd < 0)
            return PeerProbe::Gone;
        // The kernel knows of a close (an end of stream or a reset) before
        // the socket's notifier has run; a peek takes nothing.
        char c = 0;
        const ssize_t n = ::recv(int(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            return PeerProbe::Unread;
        if (n == 0)
            return PeerProbe::Gone;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return PeerProbe::Alive;
        return PeerProbe::Gone;
    }

    void connectTo(int slot, const QString &host, uint16_t port) override
    {
        close(slot);
        auto *s = new QTcpSocket;
        attach(slot, s);
        QObject::connect(s, &QTcpSocket::connected, s, [this, slot, s] {
            lowDelay(s);
            if (events_.connected)
                events_.connected(slot);
        });
        s->connectToHost(host, port);
    }

    int state(int slot) const override
    {
        auto it = sockets_.find(slot);
        if (it == sockets_.end() || !it->second)
            return Net_StateClosed;
        switch (it->second->state()) {
        case QAbstractSocket::ConnectedState: return Net_StateConnected;
        case QAbstractSocket::UnconnectedState:
            return it->second->error() == QAbstractSocket::UnknownSocketError ? Net_StateClosed : Net_StateError;
        default: return Net_StateConnecting;
        }
    }

    bool send(int slot, const QByteArray &bytes) override
    {
        auto it = sockets_.find(slot);
        if (it == sockets_.end() || !it->second || it->second->state() != QAbstractSocket::ConnectedState)
            return false;
        QTcpSocket *s = it->second;
        const qintptr fd = s->socketDescriptor();
        // Behind what the connection's writer still holds, in order.
        auto w = writers_.find(slot);
        if (w != writers_.end() && w->second.socket != s)
            writers_.erase(w), w = writers_.end();
        if (w != writers_.end() && !w->second.writer->idle())
            return w->second.writer->push(bytes);
        if (fd >= 0 && s->bytesToWrite() == 0 && bytes.size() >= WriterFrom && othersCarryLarge(slot)) {
            if (w == writers_.end()) {
                auto writer = std::make_unique<SocketWriter>(int(fd));
                if (writer->ok())
                    w = writers_.emplace(slot, Writer{s, std::move(writer)}).first;
            }
            if (w != writers_.end())
                return w->second.writer->push(bytes);
        }
        const char *p = bytes.constData();
        qsizetype left = bytes.size();
        // Out now, not at the next turn of the event loop: the peer answers
        // each packet before the next one goes. Straight into the kernel
        // while nothing waits in the socket's buffer (its write notifier
        // would wake the event loop twice per packet); what the kernel does
        // not take at once follows through the buffer, in order.
        if (fd >= 0 && s->bytesToWrite() == 0) {
            while (left > 0) {
                const ssize_t w = ::send(int(fd), p, size_t(left), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    if (errno == EAGAIN || errno == EWOULDBLOCK)
                        break;
                    return false; // the connection is gone: its close event follows
                }
                p += w;
                left -= w;
            }
            if (left == 0)
                return true;
        }
        if (s->write(p, left) != left)
            return false;
        s->flush();
        return true;
    }

    bool readWaiting(int slot, int timeoutMs) override
    {
        auto it = sockets_.find(slot);
        if (it == sockets_.end() || !it->second || it->second->state() != QAbstractSocket::ConnectedState)
            return false;
        QTcpSocket *s = it->second;
        if (s->bytesAvailable() > 0) {
            readAll(slot, s);
            return true;
        }
        const int fd = int(s->socketDescriptor());
        if (fd < 0)
            return false;
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, std::max(0, timeoutMs)) <= 0 || (pf.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ||
            (pf.revents & POLLIN) == 0)
            return false;
        // What waits is taken, up to a piece. An end stays in the socket
        // for its own notifier (and its close event); an error that came
        // meanwhile ends the connection all the same.
        if (straight_.empty())
            straight_.resize(size_t(ReadPieceMax));
        ssize_t n;
        do
            n = ::recv(fd, straight_.data(), straight_.size(), MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        const QByteArray bytes(straight_.data(), qsizetype(n));
        handOver(slot, s, bytes);
        return true;
    }

    void close(int slot) override
    {
        writers_.erase(slot);
        auto it = sockets_.find(slot);
        if (it == sockets_.end())
            return;
        QTcpSocket *s = it->second;
        sockets_.erase(it);
        if (s) {
            s->disconnect();
            s->abort();
            s->deleteLater();
        }
    }

    QString peerAddress(int slot) const override
    {
        auto it = sockets_.find(slot);
        if (it == sockets_.end() || !it->second)
            return {};
        return it->second->peerAddress().toString();
    }

    uint16_t localPort(int slot) const override
    {
        auto it = sockets_.find(slot);
        return it == sockets_.end() || !it->second ? 0 : it->second->localPort();
    }

private:
    // Whether other connections carry large packets at this time too (one
    // within the last few milliseconds). One transfer alone writes straight
    // into the kernel: a hand-over to a thread would only add a wake-up to
    // each of its packets.
    bool othersCarryLarge(int slot)
    {
        const auto now = std::chrono::steady_clock::now();
        bool others = false;
        for (auto it = lastLarge_.begin(); it != lastLarge_.end();) {
            if (now - it->second > LargeRecent) {
                it = lastLarge_.erase(it);
                continue;
            }
            others = others || it->first != slot;
            ++it;
        }
        lastLarge_[slot] = now;
        return others;
    }
    static constexpr std::chrono::milliseconds LargeRecent{20};

    // One request, one answer: a small packet must not wait for the ACK of
    // the one before it (Nagle).
    static void lowDelay(QTcpSocket *s) { s->setSocketOption(QAbstractSocket::LowDelayOption, 1); }

    void attach(int slot, QTcpSocket *s)
    {
        writers_.erase(slot);
        sockets_[slot] = s;
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, slot, s] { readAll(slot, s); });
        auto gone = [this, slot, s] {
            auto it = sockets_.find(slot);
            if (it == sockets_.end() || it->second != s)
                return;
            // The writer's duplicate would keep the connection half open.
            writers_.erase(slot);
            if (events_.closed)
                events_.closed(slot);
        };
        QObject::connect(s, &QTcpSocket::disconnected, s, gone);
        QObject::connect(s, &QTcpSocket::errorOccurred, s, [s, gone](QAbstractSocket::SocketError) {
            if (s->state() == QAbstractSocket::UnconnectedState)
                gone();
        });
    }

    void readAll(int slot, QTcpSocket *s)
    {
        auto it = sockets_.find(slot);
        if (it == sockets_.end() || it->second != s)
            return;
        // What has come is taken at once (the socket's buffer itself, not a
        // copy of it) and handed over in pieces of ReadPieceMax at most: the
        // frames of one piece are dispatched together, their file data
        // written and their answers sent in one piece each, so that the
        // peer has the first answers while the later frames are worked on.
        // The reader keeps what belongs to an unfinished frame and nothing
        // more.
        while (s->bytesAvailable() > 0) {
            const QByteArray bytes = s->read(s->bytesAvailable());
            if (bytes.isEmpty() || !handOver(slot, s, bytes))
                break;
        }
    }

    // Bytes read from the slot's socket, in pieces of ReadPieceMax at most;
    // false once a handler closed the slot.
    bool handOver(int slot, QTcpSocket *s, const QByteArray &bytes)
    {
        for (qsizetype at = 0; at < bytes.size(); at += ReadPieceMax) {
            const qsizetype n = std::min<qsizetype>(ReadPieceMax, bytes.size() - at);
            if (events_.dataArrived)
                events_.dataArrived(slot, at == 0 && n == bytes.size()
                                              ? bytes
                                              : QByteArray::fromRawData(bytes.constData() + at, n));
            auto it = sockets_.find(slot);
            if (it == sockets_.end() || it->second != s)
                return false; // closed by a handler
        }
        return true;
    }

    struct Writer {
        QTcpSocket *socket = nullptr; // the connection it writes for
        std::unique_ptr<SocketWriter> writer;
    };

    std::map<uint16_t, QTcpServer *> servers_;
    std::map<int, Writer> writers_;
    std::vector<char> straight_; // what readWaiting takes off a socket
    std::map<int, std::chrono::steady_clock::time_point> lastLarge_;
    std::map<int, QPointer<QTcpSocket>> sockets_;
    std::map<int, QPointer<QTcpSocket>> pending_;
    int nextId_ = 1;
};

} // namespace

std::unique_ptr<Transport> makeTcpTransport()
{
    return std::make_unique<TcpTransport>();
}

// FakeTransport

bool FakeTransport::listen(uint16_t port)
{
    if (port == 0)
        return false;
    if (!listening.contains(port))
        listening.append(port);
    return true;
}

void FakeTransport::stopListening(uint16_t port)
{
    listening.removeAll(port);
}

bool FakeTransport::isListening(uint16_t port) const
{
    return listening.contains(port);
}

bool FakeTransport::accept(int requestId, int slot)
{
    auto it = pending.find(requestId);
    if (it == pending.end())
        return false;
    Conn c;
    c.state = Net_StateConnected;
    c.port = it->first;
    c.peer = it->second;
    pending.erase(it);
    conns[slot] = c;
    return true;
}

void FakeTransport::reject(int requestId)
{
    if (pending.remove(requestId))
        rejected.append(requestId);
}

bool FakeTransport::isPending(int requestId) const
{
    return pending.contains(requestId);
}

PeerProbe FakeTransport::probe(int slot) const
{
    auto it = conns.find(slot);
    if (it == conns.end() || it->state != Net_StateConnected || it->goneUnseen)
        return PeerProbe::Gone;
    return PeerProbe::Alive;
}

void FakeTransport::peerClosesUnseen(int slot)
{
    auto it = conns.find(slot);
    if (it != conns.end() && it->state == Net_StateConnected)
        it->goneUnseen = true;
}

void FakeTransport::connectTo(int slot, const QString &host, uint16_t port)
{
    Conn c;
    c.state = Net_StateConnecting;
    c.host = host;
    c.port = port;
    c.peer = host;
    conns[slot] = c;
}

int FakeTransport::state(int slot) const
{
    auto it = conns.find(slot);
    return it == conns.end() ? Net_StateClosed : it->state;
}

bool FakeTransport::send(int slot, const QByteArray &bytes)
{
    auto it = conns.find(slot);
    if (failSends || it == conns.end() || it->state != Net_StateConnected)
        return false;
    it->sent.append(bytes);
    if (onSend)
        onSend(slot, bytes);
    return true;
}

void FakeTransport::close(int slot)
{
    auto it = conns.find(slot);
    if (it != conns.end())
        it->state = Net_StateClosed;
}

QString FakeTransport::peerAddress(int slot) const
{
    auto it = conns.find(slot);
    return it == conns.end() || it->state != Net_StateConnected ? QString() : it->peer;
}

uint16_t FakeTransport::localPort(int slot) const
{
    auto it = conns.find(slot);
    return it == conns.end() ? 0 : it->port;
}

int FakeTransport::peerConnects(uint16_t port, const QString &address)
{
    if (!listening.contains(port))
        return -1;
    const int id = nextRequest++;
    pending[id] = {port, address};
    if (events_.connectionRequest)
        events_.connectionRequest(port, id);
    return id;
}

void FakeTransport::peerSends(int slot, const QByteArray &bytes)
{
    auto it = conns.find(slot);
    if (it == conns.end() || it->state != Net_StateConnected)
        return;
    if (events_.dataArrived)
        events_.dataArrived(slot, bytes);
}

void FakeTransport::peerCloses(int slot)
{
    auto it = conns.find(slot);
    if (it == conns.end() || it->state == Net_StateClosed)
        return;
    it->state = Net_StateClosed;
    it->goneUnseen = false;
    if (events_.closed)
        events_.closed(slot);
}

void FakeTransport::completeConnect(int slot, bool ok)
{
    auto it = conns.find(slot);
    if (it == conns.end() || it->state != Net_StateConnecting)
        return;
    it->state = ok ? Net_StateConnected : Net_StateError;
    if (ok && events_.connected)
        events_.connected(slot);
    else if (!ok && events_.closed)
        events_.closed(slot);
}

QList<QByteArray> FakeTransport::takeSent(int slot)
{
    auto it = conns.find(slot);
    if (it == conns.end())
        return {};
    QList<QByteArray> out;
    out.swap(it->sent);
    return out;
}

} // namespace qm::net
