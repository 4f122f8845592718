// The link slots over real TCP on the loopback: a receiver slot listening on
// an entry port, a client that speaks the frame, and the controller's side
// connecting and waiting for a reply.
#include "net/link/dispatcher.h"
#include "net/link/slots.h"
#include "tests/support/ports.h"

#include "mainwin/startup.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using namespace qm;
using namespace qm::net;

namespace {

// Tests pred before looking at the clock, so a condition that already holds returns true without
// running any events. Each further round runs this thread's event loop, which the sockets and
// slots here need to make progress, and the wait gives up with false once more than maxMs has
// passed. The predicate may have side effects; readFrame drains its socket inside it.
template <class Pred>
bool waitFor(Pred pred, int maxMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > maxMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would spin at full load.
        QThread::msleep(2);
    }
    return true;
}

uint16_t freePort()
{
    return qm::test::reservePort();
}

// The length is passed explicitly because the payload holds zero bytes, which would otherwise end
// the string after two characters.
QByteArray play()
{
    return QByteArray("P\x03\x00\x00\x00\x00", 6);
}

// Reads whole frames off a client socket.
std::optional<QByteArray> readFrame(QTcpSocket &s, QByteArray &buf)
{
    const bool ok = waitFor([&] {
        buf += s.readAll();
        // Bytes 2 and 3 hold a big-endian length, and 12 more bytes surround the payload: a length
        // of 6 makes a frame of 18. The size test comes first so that those two bytes exist before
        // they are read.
        return buf.size() >= 4 && buf.size() >= ((uint8_t(buf[2]) << 8) | uint8_t(buf[3])) + 12;
    }, 10000);
    if (!ok)
        return std::nullopt;
    const int total = ((uint8_t(buf[2]) << 8) | uint8_t(buf[3])) + 12;
    auto p = Net_FrameParse(buf.left(total));
    // Cuts off this frame alone, so a second answer that came in the same read stays in buf for
    // the next call.
    buf.remove(0, total);
    return p;
}

} // namespace

TEST(LinkTcp, ReceiverServesAClientAcrossSplitsJunkAndAVanishedPeer)
{
    sys().Sys_WorkMode = 5;
    Net_Link_Dim(); // TCP transport
    const uint16_t port = freePort();
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("Hall"), {}, {}, port}});
    ASSERT_TRUE(Net_Transport().isListening(port));
    int commands = 0;
    dispatchHooks().Handshake = [](int slot, const QByteArray &) {
        Net_SetVerified(slot, true, 1);
        Net_SendReply(slot, QByteArray("Q\x00\x01\x01", 4));
    };
    dispatchHooks().Command = [&](int slot, const QByteArray &) {
        ++commands;
        Net_SendReply(slot, Net_ReplyPayload(1));
    };

    // A peer that vanishes in the middle of a frame.
    {
        QTcpSocket gone;
        gone.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(gone.waitForConnected(10000));
        ASSERT_TRUE(waitFor([] { return Net_Transport().state(1) == Net_StateConnected; }));
        // Nine of the 18 bytes: enough to sit in the slot's reader, never enough to complete the
        // frame.
        gone.write(Net_FrameBuild(play()).left(9));
        gone.flush();
        waitFor([] { return Net_LinkAt(1).Reader.buffered() > 0; }, 5000);
        gone.abort();
    }
    ASSERT_TRUE(waitFor([] { return Net_Transport().state(1) == Net_StateClosed; }));
    EXPECT_TRUE(Net_Transport().isListening(port));

    QTcpSocket c;
    c.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(c.waitForConnected(10000));
    ASSERT_TRUE(waitFor([] { return Net_Transport().state(1) == Net_StateConnected; }));
    // The half frame of the first peer must be gone, or its bytes would be put in front of what
    // this client sends.
    EXPECT_EQ(Net_LinkAt(1).Reader.buffered(), 0);
    // Unverified: no answer.
    c.write(Net_FrameBuild(play()));
    c.flush();
    QByteArray buf;
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(commands, 0);
    // Junk, then the verification split in two writes.
    const QByteArray hs = Net_FrameBuild(QByteArray("Q\x00\x00x\x01", 5));
    // Read as a head, QM is followed by 0xFF and the first x (0x78), a length of 65400 that the
    // bytes sent here never fill.
    c.write(QByteArray("junkQM\xFF"));
    c.write(QByteArray(8, 'x')); // a stray head with a length: skipped once it stalls the frame
    // The 5-byte payload makes a 17-byte frame. Seven bytes go now and ten after a pause, so the
    // reader has to join them.
    c.write(hs.left(7));
    c.flush();
    QThread::msleep(30);
    c.write(hs.mid(7));
    c.flush();
    auto answer = readFrame(c, buf);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->left(2), QByteArray("Q\x00", 2));
    // Two commands in one write: both answered, in order.
    c.write(Net_FrameBuild(play()) + Net_FrameBuild(play()));
    c.flush();
    auto r1 = readFrame(c, buf);
    auto r2 = readFrame(c, buf);
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(*r1, QByteArray("Q\x01\x01", 3));
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(Net_LinkAt(1).PeerAddress.endsWith(QStringLiteral("127.0.0.1")), true);
}

// Plays the remote side with a QTcpServer on the same thread. Its lambdas run only while events
// are processed, so Net_SendPacketWait must keep the loop turning while it waits, or the reply
// would never be written.
TEST(LinkTcp, ControllerConnectsSendsAndWaits)
{
    sys().Sys_WorkMode = 4;
    Net_Link_Dim();
    QTcpServer player;
    ASSERT_TRUE(player.listen(QHostAddress::LocalHost, 0));
    QTcpSocket *peer = nullptr;
    QObject::connect(&player, &QTcpServer::newConnection, [&] { peer = player.nextPendingConnection(); });
    // Two flags, so that a failed connect ends the wait at once instead of running into the time
    // limit.
    bool up = false, finished = false;
    QM_Net_Open(0, 1, NetEntryRef{1, 0, QStringLiteral("Hall"), QStringLiteral("127.0.0.1"), {}, player.serverPort()},
                [&](bool ok) {
                    up = ok;
                    finished = true;
                });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(up);
    // The client can learn of the connection before the server's newConnection signal is
    // delivered, so peer needs a wait of its own.
    ASSERT_TRUE(waitFor([&] { return peer != nullptr; }));
    QByteArray got;
    QObject::connect(peer, &QTcpSocket::readyRead, [&] {
        got += peer->readAll();
        if (got.size() >= 18) // the request arrived whole: answer in two pieces
        {
            const QByteArray reply = Net_FrameBuild(QByteArray("Q\x01\x01", 3));
            peer->write(reply.left(5));
            peer->flush();
            peer->write(reply.mid(5));
        }
    });
    EXPECT_EQ(Net_SendPacketWait(0, Net_ModeCommand, play()), 1);
    // A frame that fails to parse becomes an empty array, which differs from play() and fails the
    // check.
    EXPECT_EQ(Net_FrameParse(got.left(18)).value_or(QByteArray()), play());
    EXPECT_TRUE(QM_Net_Close(0));
    EXPECT_EQ(Net_Transport().state(0), Net_StateClosed);
}

TEST(LinkTcp, APortInUseIsReported)
{
    sys().Sys_WorkMode = 5;
    Net_Link_Dim();
    QTcpServer other;
    // Holds the port on every address, so the slot's own listen on it has to fail.
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    QStringList log;
    mainwin::laterHooks().Net_Info = [&](int16_t, int16_t colour, const QString &line) {
        if (colour == 2)
            log << line;
    };
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("Hall"), {}, {}, other.serverPort()}});
    EXPECT_FALSE(Net_Transport().isListening(other.serverPort()));
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QString::number(other.serverPort())));
    EXPECT_EQ(netLink().Net_Failed, 1);
}
