// A controller that comes back on a receiver slot at once, right after its
// previous connection there dropped, and sends before the receiver has even
// seen the old connection go: over real TCP on the loopback, against the
// real slots and transport. The new connection must be served as a fresh
// one (verification first, then commands), however the old one ended.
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

#include <memory>
#include <optional>

using namespace qm;
using namespace qm::net;

namespace {

template <class Pred>
bool waitFor(Pred pred, int maxMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > maxMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

uint16_t freePort()
{
    return qm::test::reservePort();
}

const QByteArray kVerify("Q\x00\x00op\x01pw\x01", 10);
const QByteArray kVerified("Q\x00\x01\x01", 4);
const QByteArray kCommand("P\x03\x00\x00\x00\x00", 6);

// One whole frame's payload off the client within ms (the receiver's events
// run meanwhile); nothing when none came or the connection went.
std::optional<QByteArray> readFrame(QTcpSocket &s, QByteArray &buf, int ms)
{
    const bool ok = waitFor([&] {
        buf += s.readAll();
        return buf.size() >= 4 && buf.size() >= ((uint8_t(buf[2]) << 8) | uint8_t(buf[3])) + 12;
    }, ms);
    if (!ok)
        return std::nullopt;
    const int total = ((uint8_t(buf[2]) << 8) | uint8_t(buf[3])) + 12;
    auto p = Net_FrameParse(buf.left(total));
    buf.remove(0, total);
    return p;
}

struct Reconnect {
    const char *name;
    bool oldVerified;  // the dropped controller had verified (and was active)
    bool abortOld;     // dropped by a reset rather than an orderly close
    bool waitOldSeen;  // the new one connects only after the receiver saw the old one go
    bool oldSendsLast = false; // a last command on the old connection just before it drops
};

class LinkReconnect : public ::testing::TestWithParam<Reconnect> {};

TEST_P(LinkReconnect, ANewConnectionThatSendsAtOnceIsServed)
{
    const Reconnect c = GetParam();
    sys().Sys_WorkMode = 5;
    Net_Link_Dim(); // TCP transport
    Net_SetTimeOutSec(2);
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("Hall"), {}, {}, port}});
    ASSERT_TRUE(Net_Transport().isListening(port));
    int verifications = 0, commands = 0;
    dispatchHooks().Handshake = [&](int slot, const QByteArray &p) {
        if (p != kVerify)
            return;
        ++verifications;
        Net_SetVerified(slot, true, 1);
        Net_SendReply(slot, kVerified);
    };
    dispatchHooks().Command = [&](int slot, const QByteArray &) {
        ++commands;
        Net_SendReply(slot, Net_ReplyPayload(1));
    };

    auto old = std::make_unique<QTcpSocket>();
    old->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(old->waitForConnected(10000));
    QByteArray buf;
    if (c.oldVerified) {
        old->write(Net_FrameBuild(kVerify));
        old->flush();
        ASSERT_EQ(readFrame(*old, buf, 10000).value_or("none"), kVerified);
        old->write(Net_FrameBuild(kCommand));
        old->flush();
        ASSERT_EQ(readFrame(*old, buf, 10000).value_or("none"), Net_ReplyPayload(1));
        ASSERT_EQ(Net_LinkAt(1).Net_Verified, 1);
    } else {
        ASSERT_TRUE(waitFor([] { return Net_Transport().state(1) == Net_StateConnected; }, 10000));
    }
    const int verifiedBefore = verifications;
    const int commandsBefore = commands;

    // The old connection drops; the controller is back at once and sends.
    if (c.oldSendsLast) {
        old->write(Net_FrameBuild(kCommand));
        old->flush();
    }
    if (c.abortOld) {
        old->abort();
    } else {
        old->disconnectFromHost();
        if (old->state() != QAbstractSocket::UnconnectedState)
            old->waitForDisconnected(5000);
    }
    if (c.waitOldSeen) {
        ASSERT_TRUE(waitFor([] { return Net_Transport().state(1) == Net_StateClosed; }, 10000));
    }
    QTcpSocket now;
    now.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(now.waitForConnected(10000));
    now.write(Net_FrameBuild(kCommand)); // not verified on this connection: nothing
    now.write(Net_FrameBuild(kVerify));
    now.flush();
    buf.clear();
    const auto answer = readFrame(now, buf, 10000);
    ASSERT_TRUE(answer.has_value()) << "no answer to the verification; connection state " << int(now.state());
    EXPECT_EQ(*answer, kVerified);
    EXPECT_EQ(verifications, verifiedBefore + 1);
    // The old connection's last command was carried out; the new one's
    // before its verification was not.
    const int last = c.oldSendsLast ? 1 : 0;
    EXPECT_EQ(commands, commandsBefore + last);
    now.write(Net_FrameBuild(kCommand));
    now.flush();
    EXPECT_EQ(readFrame(now, buf, 10000).value_or("none"), Net_ReplyPayload(1));
    EXPECT_EQ(commands, commandsBefore + last + 1);
    EXPECT_EQ(Net_Transport().state(1), Net_StateConnected);
    EXPECT_EQ(now.state(), QAbstractSocket::ConnectedState);
    old.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkReconnect,
    ::testing::Values(Reconnect{"VerifiedResetAtOnce", true, true, false},
                      Reconnect{"VerifiedClosedAtOnce", true, false, false},
                      Reconnect{"UnverifiedResetAtOnce", false, true, false},
                      Reconnect{"UnverifiedClosedAtOnce", false, false, false},
                      Reconnect{"VerifiedResetSeen", true, true, true},
                      Reconnect{"VerifiedClosedSeen", true, false, true},
                      Reconnect{"VerifiedSendsClosesAtOnce", true, false, false, true}),
    [](const ::testing::TestParamInfo<Reconnect> &i) { return std::string(i.param.name); });

// The rule the mend keeps: a verified controller that is still there and
// active holds its slot; the newcomer is refused and the holder goes on.
TEST(LinkReconnect, ALiveActiveControllerKeepsItsSlot)
{
    sys().Sys_WorkMode = 5;
    Net_Link_Dim();
    Net_SetTimeOutSec(30); // active for the whole test however loaded the machine
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("Hall"), {}, {}, port}});
    int commands = 0;
    dispatchHooks().Handshake = [](int slot, const QByteArray &) {
        Net_SetVerified(slot, true, 1);
        Net_SendReply(slot, kVerified);
    };
    dispatchHooks().Command = [&](int slot, const QByteArray &) {
        ++commands;
        Net_SendReply(slot, Net_ReplyPayload(1));
    };
    QTcpSocket holder;
    holder.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(holder.waitForConnected(10000));
    holder.write(Net_FrameBuild(kVerify));
    holder.flush();
    QByteArray buf;
    ASSERT_EQ(readFrame(holder, buf, 10000).value_or("none"), kVerified);

    QTcpSocket newcomer;
    newcomer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(newcomer.waitForConnected(10000));
    newcomer.write(Net_FrameBuild(kVerify));
    newcomer.flush();
    EXPECT_TRUE(waitFor([&] { return newcomer.state() == QAbstractSocket::UnconnectedState; }, 10000))
        << "the newcomer was not refused";
    holder.write(Net_FrameBuild(kCommand));
    holder.flush();
    EXPECT_EQ(readFrame(holder, buf, 10000).value_or("none"), Net_ReplyPayload(1));
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 1);
    EXPECT_TRUE(netLink().heldRequests.empty());
}

// The same order of events played on the fake transport: the old peer's
// close is known to its socket but not reported yet when the new request
// comes; a live one keeps the slot.
TEST(LinkReconnect, FakeOldPeerGoneUnseenGivesWayLiveOneDoesNot)
{
    sys().Sys_WorkMode = 5;
    auto owned = std::make_unique<FakeTransport>();
    FakeTransport *fake = owned.get();
    Net_SetTransport(std::move(owned));
    Net_SetTimeOutSec(30);
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("Hall"), {}, {}, 4100}});
    const int first = fake->peerConnects(4100, QStringLiteral("10.0.0.5"));
    ASSERT_FALSE(fake->rejected.contains(first));
    Net_SetVerified(1, true, 1);
    Net_LinkAt(1).LastActivityMs = Net_NowMs();

    const int live = fake->peerConnects(4100, QStringLiteral("10.0.0.6"));
    EXPECT_TRUE(fake->rejected.contains(live)) << "a live active controller gave way";
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 1);

    fake->peerClosesUnseen(1);
    const uint64_t generation = Net_LinkAt(1).Generation;
    const int back = fake->peerConnects(4100, QStringLiteral("10.0.0.5"));
    EXPECT_FALSE(fake->rejected.contains(back)) << "the newcomer was refused for a peer already gone";
    EXPECT_EQ(fake->state(1), Net_StateConnected);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
    EXPECT_GT(Net_LinkAt(1).Generation, generation);
    EXPECT_EQ(Net_LinkAt(1).PeerAddress, QStringLiteral("10.0.0.5"));
}

} // namespace
