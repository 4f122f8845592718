// Large packets of connections that carry them at the same time go into the
// kernel on writer threads: every byte arrives in order, small packets after
// large ones included, and a close never waits for a peer that stopped
// reading, nor leaves its connection half open. A wait for an answer takes
// what came straight off the socket, in order.
#include "net/link/transport.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <vector>

using namespace qm::net;

namespace {

bool waitFor(const std::function<bool()> &ok, int maxMs = 20000)
{
    return qm::test::waitFor(ok, maxMs);
}

QByteArray pattern(int slot, int k, int size)
{
    QByteArray b(size, Qt::Uninitialized);
    uint32_t x = uint32_t(slot * 7919 + k * 104729 + 1);
    for (char &c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

struct Peer {
    QTcpServer server;
    QTcpSocket *socket = nullptr;
    QByteArray got;
    bool reading = true;
    bool closed = false;

    Peer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            socket->setReadBufferSize(reading ? 0 : 4096);
            QObject::connect(socket, &QTcpSocket::readyRead, [this] {
                if (reading)
                    got += socket->readAll();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, [this] { closed = true; });
        });
    }
};

struct Link {
    std::unique_ptr<Transport> t = makeTcpTransport();
    std::vector<int> up;
    std::vector<int> gone;

    Link()
    {
        TransportEvents e;
        e.connected = [this](int slot) { up.push_back(slot); };
        e.closed = [this](int slot) { gone.push_back(slot); };
        t->setEvents(e);
    }
};

} // namespace

TEST(TransportWriter, LargePacketsOfSeveralConnectionsArriveWholeAndInOrder)
{
    Link link;
    std::vector<std::unique_ptr<Peer>> peers;
    constexpr int kSlots = 4;
    for (int slot = 1; slot <= kSlots; ++slot) {
        peers.push_back(std::make_unique<Peer>());
        link.t->connectTo(slot, QStringLiteral("127.0.0.1"), peers.back()->server.serverPort());
    }
    ASSERT_TRUE(waitFor([&] { return int(link.up.size()) == kSlots; }));
    std::vector<QByteArray> expected(kSlots + 1);
    // Round after round, as a run feeds its players: large packets, then a
    // small one right behind the last large one of each connection.
    for (int k = 0; k < 40; ++k)
        for (int slot = 1; slot <= kSlots; ++slot) {
            const QByteArray p = pattern(slot, k, k % 5 == 4 ? 300 : 65000 + k);
            expected[size_t(slot)] += p;
            ASSERT_TRUE(link.t->send(slot, p));
        }
    for (int slot = 1; slot <= kSlots; ++slot) {
        const QByteArray tail("end", 3);
        expected[size_t(slot)] += tail;
        ASSERT_TRUE(link.t->send(slot, tail));
    }
    for (int slot = 1; slot <= kSlots; ++slot) {
        Peer &p = *peers[size_t(slot - 1)];
        ASSERT_TRUE(waitFor([&] { return p.got.size() >= expected[size_t(slot)].size(); })) << slot;
        EXPECT_TRUE(p.got == expected[size_t(slot)]) << "slot " << slot;
    }
    link.t->close(2);
    EXPECT_TRUE(waitFor([&] { return peers[1]->closed; }, 5000));
    EXPECT_FALSE(peers[0]->closed);
}

TEST(TransportWriter, ACloseEndsASendThatWaitsForAPeerThatStoppedReading)
{
    Link link;
    Peer busy, idle;
    busy.reading = false;
    link.t->connectTo(1, QStringLiteral("127.0.0.1"), busy.server.serverPort());
    link.t->connectTo(2, QStringLiteral("127.0.0.1"), idle.server.serverPort());
    ASSERT_TRUE(waitFor([&] { return link.up.size() == 2 && busy.socket && idle.socket; }));
    // Far more than the socket buffers hold: the rest waits in the writer.
    const QByteArray chunk = pattern(1, 0, 65000);
    for (int k = 0; k < 400; ++k) {
        ASSERT_TRUE(link.t->send(1, chunk));
        ASSERT_TRUE(link.t->send(2, chunk));
    }
    QElapsedTimer t;
    t.start();
    link.t->close(1);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(link.t->state(1), Net_StateClosed);
    // The peer sees the end of the connection, not a half-open one.
    busy.reading = true;
    EXPECT_TRUE(waitFor([&] {
        if (busy.socket)
            busy.socket->readAll();
        return busy.closed;
    }, 10000));
    // The other connection goes on untouched.
    ASSERT_TRUE(waitFor([&] { return idle.got.size() >= 400 * chunk.size(); }, 30000));
    EXPECT_EQ(idle.got.left(chunk.size()), chunk);
    EXPECT_FALSE(idle.closed);
}

TEST(TransportWriter, APeerThatLeavesIsReportedAndLaterSendsFail)
{
    Link link;
    Peer a, b;
    link.t->connectTo(1, QStringLiteral("127.0.0.1"), a.server.serverPort());
    link.t->connectTo(2, QStringLiteral("127.0.0.1"), b.server.serverPort());
    ASSERT_TRUE(waitFor([&] { return link.up.size() == 2 && a.socket && b.socket; }));
    const QByteArray chunk = pattern(2, 1, 65000);
    ASSERT_TRUE(link.t->send(1, chunk));
    ASSERT_TRUE(link.t->send(2, chunk));
    ASSERT_TRUE(waitFor([&] { return a.got.size() == chunk.size(); }));
    a.socket->abort();
    ASSERT_TRUE(waitFor([&] { return !link.gone.empty(); }));
    EXPECT_EQ(link.gone.front(), 1);
    EXPECT_FALSE(link.t->send(1, chunk));
    EXPECT_TRUE(link.t->send(2, chunk));
    EXPECT_TRUE(waitFor([&] { return b.got.size() == 2 * chunk.size(); }));
}

// A wait for one answer after another takes what comes straight off the
// socket: what the socket's buffer already held first, then the kernel's, in
// order; nothing when nothing came; an end is left to the event loop, which
// reports the close as always.
TEST(TransportStraightRead, TakesWhatCameInOrderAndLeavesAnEndToTheEventLoop)
{
    Link link;
    QByteArray got;
    TransportEvents e = link.t->events();
    e.dataArrived = [&](int slot, const QByteArray &b) {
        if (slot == 1)
            got += b;
    };
    link.t->setEvents(e);
    Peer peer;
    link.t->connectTo(1, QStringLiteral("127.0.0.1"), peer.server.serverPort());
    ASSERT_TRUE(waitFor([&] { return link.up.size() == 1 && peer.socket; }));
    EXPECT_FALSE(link.t->readWaiting(1, 20)) << "nothing came";
    EXPECT_FALSE(link.t->readWaiting(7, 20)) << "no such connection";
    QByteArray sent;
    for (int k = 0; k < 3; ++k) {
        const QByteArray p = pattern(1, k, k == 1 ? 70000 : 15);
        sent += p;
        peer.socket->write(p);
        peer.socket->flush();
        ASSERT_TRUE(link.t->readWaiting(1, 5000)) << k;
        while (got.size() < sent.size() && link.t->readWaiting(1, 1000)) {
        }
        EXPECT_EQ(got, sent) << k;
    }
    // Bytes the event loop took in and bytes taken straight keep their order.
    const QByteArray first = pattern(1, 5, 100), second = pattern(1, 6, 200);
    peer.socket->write(first);
    peer.socket->flush();
    sent += first;
    ASSERT_TRUE(waitFor([&] { return got.size() == sent.size(); }));
    peer.socket->write(second);
    peer.socket->flush();
    sent += second;
    ASSERT_TRUE(link.t->readWaiting(1, 5000));
    while (got.size() < sent.size() && link.t->readWaiting(1, 1000)) {
    }
    EXPECT_EQ(got, sent);
    // The peer leaves: the wait takes nothing and the close is reported.
    peer.socket->disconnectFromHost();
    EXPECT_FALSE(link.t->readWaiting(1, 2000));
    ASSERT_TRUE(waitFor([&] { return !link.gone.empty(); }));
    EXPECT_EQ(link.gone.front(), 1);
    EXPECT_FALSE(link.t->readWaiting(1, 20));
}
