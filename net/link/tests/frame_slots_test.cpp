// Link slots over the fake transport: listening, accepting, closing, the
// verified-slot rule of the dispatcher, its rows, and the controller side's
// send with its reply wait.
#include "net/link/dispatcher.h"
#include "net/link/slots.h"

#include "mainwin/startup.h"
#include "services/globals.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

using namespace qm;
using namespace qm::net;

namespace {

// Each int is narrowed to a char, so letters and small numbers can be mixed in one payload, as in
// bytes({'P', 3, 0}).
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// The condition is tested before the clock, so one that already holds returns true without running
// any events. The limit only decides when to give up; a passing test does not wait it out.
template <class Pred>
bool waitFor(Pred pred, int maxMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > maxMs)
            return false;
        // Timers and queued callbacks run on this same thread, so a condition that depends on them
        // could not change without this call.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs events for at least the given time, with no condition to end it early. It suits tests that
// must give something unwanted the chance to happen.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Payloads of the frames sent on a slot.
std::vector<QByteArray> sentPayloads(FakeTransport &t, int slot)
{
    std::vector<QByteArray> out;
    // Taking the frames also removes them from the fake, so each call gives just what was sent
    // since the last one.
    for (const QByteArray &f : t.takeSent(slot)) {
        auto p = Net_FrameParse(f);
        EXPECT_TRUE(p.has_value());
        // A frame that does not parse fails the test but is left out of the result, so later
        // payloads move down one index.
        if (p)
            out.push_back(*p);
    }
    return out;
}

// Puts the slots on a fake transport in receiver mode (5) and collects the info lines. Tests play
// the peer through the fake and then look at the global slots, the sent frames and the log.
struct LinkFixture : ::testing::Test {
    // Not owned here: SetUp hands the object to Net_SetTransport, and this pointer is kept only to
    // drive it.
    FakeTransport *fake = nullptr;
    QStringList log;

    void SetUp() override
    {
        sys().Sys_WorkMode = 5;
        auto t = std::make_unique<FakeTransport>();
        // The pointer must be taken before the move, which leaves t empty.
        fake = t.get();
        Net_SetTransport(std::move(t));
        mainwin::laterHooks().Net_Info = [this](int16_t, int16_t, const QString &line) { log << line; };
    }

    // The entries take slots in list order: port 8181 is served by slot 1 and port 8182 by slot 2.
    // The tests below rely on that pairing.
    void openTwo()
    {
        NetEntryRef a{1, 0, QStringLiteral("Hall"), QString(), QString(), 8181};
        NetEntryRef b{1, 1, QStringLiteral("Door"), QString(), QString(), 8182};
        QM_Net_GroupOpen({a, b});
    }

    // The caller names the slot it expects to be taken. The number returned identifies the
    // connection in the fake, not the slot, and is what the rejected list holds.
    int connectPeer(uint16_t port, int slot)
    {
        const int id = fake->peerConnects(port);
        EXPECT_GT(id, 0);
        EXPECT_EQ(fake->state(slot), Net_StateConnected);
        return id;
    }

    int logCount(int textNumber) const
    {
        // Only the words ahead of the first placeholder are looked for, since the logged line has
        // the values filled in. A text without a placeholder is used whole. One that begins with a
        // placeholder would give an empty string, which every line contains.
        const QString t = QM_ProPlay_Lang_Text(textNumber).section(QLatin1Char('%'), 0, 0);
        int n = 0;
        for (const QString &l : log)
            n += l.contains(t) ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(LinkFixture, ReceiverListensOnEveryEntryPort)
{
    openTwo();
    EXPECT_TRUE(fake->isListening(8181));
    EXPECT_TRUE(fake->isListening(8182));
    EXPECT_EQ(netLink().Net_OpenCount, 2);
    EXPECT_EQ(netLink().Net_CurEntry, 0);
    // The name starts with the slot number, then the entry's two numbers. The second of these
    // counts from zero and is shown one higher, so entry {1, 1} in slot 2 gives "02.01-02".
    EXPECT_TRUE(Net_LinkAt(1).Name.startsWith(QStringLiteral("01.01-01 Hall (")));
    EXPECT_TRUE(Net_LinkAt(2).Name.startsWith(QStringLiteral("02.01-02 Door (")));
    EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(2880)));
    // A new open drops a port that no entry has any more.
    QM_Net_GroupOpen({NetEntryRef{1, 0, QStringLiteral("Hall"), {}, {}, 8181}});
    EXPECT_TRUE(fake->isListening(8181));
    EXPECT_FALSE(fake->isListening(8182));
}

// The result is the number of ports that had to be opened again: 0 while both listen, 1 after one
// of them stopped.
TEST_F(LinkFixture, PortsThatStoppedListenAgain)
{
    openTwo();
    EXPECT_EQ(Net_ListenAgain(), 0);
    fake->stopListening(8182);
    EXPECT_EQ(Net_ListenAgain(), 1);
    EXPECT_TRUE(fake->isListening(8182));
}

TEST_F(LinkFixture, LabelFormat)
{
    NetEntryRef e{1, 4, QStringLiteral("  Hall  "), {}, {}, 1};
    // Slot 3 gives "03", and the entry's numbers 1 and 4 give "01-05". The blanks around the name
    // are cut off and a single one follows it.
    EXPECT_EQ(Net_MakeLabel(3, e, QTime(12, 0)), QStringLiteral("03.01-05 Hall "));
}

// With two entries on one port the earlier one gets the connection, and slot 2 stays closed.
TEST_F(LinkFixture, RequestsGoToTheFirstEntryOfThePort)
{
    NetEntryRef a{1, 0, QStringLiteral("A"), {}, {}, 9000};
    NetEntryRef b{1, 1, QStringLiteral("B"), {}, {}, 9000};
    QM_Net_GroupOpen({a, b});
    connectPeer(9000, 1);
    EXPECT_EQ(fake->state(2), Net_StateClosed);
    EXPECT_EQ(Net_LinkAt(1).PeerAddress, QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(Net_LinkAt(1).ConnectedAt.isValid());
}

TEST_F(LinkFixture, UnknownPortAndOtherWorkModesAreRefused)
{
    openTwo();
    // Listening straight on the transport gets round the opening of entries, so the request
    // arrives and has to be turned down for want of a matching slot.
    fake->listen(7000); // listening, but no entry has the port
    const int id = fake->peerConnects(7000);
    EXPECT_TRUE(fake->rejected.contains(id));
    // Port 8181 does have an entry, so only the work mode can be the reason for this refusal.
    sys().Sys_WorkMode = 4;
    const int id2 = fake->peerConnects(8181);
    EXPECT_TRUE(fake->rejected.contains(id2));
}

// Verification belongs to a connection, not to a slot. The same command frame is sent before
// verifying, after it, and on the next connection, and only the middle one may reach the handler.
TEST_F(LinkFixture, CommandsNeedAVerifiedSlotEachConnection)
{
    openTwo();
    int commands = 0;
    // The handler both counts and replies, so a command let through wrongly would show in the
    // counter and in the sent frames.
    dispatchHooks().Command = [&](int slot, const QByteArray &) {
        ++commands;
        Net_SendReply(slot, Net_ReplyPayload(1));
    };
    connectPeer(8181, 1);
    const QByteArray play = Net_FrameBuild(bytes({'P', 3, 0, 0, 0, 0}));
    fake->peerSends(1, play);
    EXPECT_EQ(commands, 0);
    EXPECT_TRUE(fake->takeSent(1).isEmpty());
    // Also pictures, files, commits and file checks.
    for (const QByteArray &p : {bytes({'E', 1}), bytes({'F', 'G', 0}), bytes({'F', 'P', 0, 0}), bytes({'Q', 'Q', 'a', 1})})
        fake->peerSends(1, Net_FrameBuild(p));
    EXPECT_TRUE(fake->takeSent(1).isEmpty());

    // Sets the verified state directly, so the test does not depend on a handshake handler.
    Net_SetVerified(1, true, 1);
    fake->peerSends(1, play);
    EXPECT_EQ(commands, 1);
    auto sent = sentPayloads(*fake, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], bytes({'Q', 1, 1}));

    // The peer leaves: the slot listens again and forgets the verification.
    fake->peerCloses(1);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
    EXPECT_TRUE(fake->isListening(8181));
    connectPeer(8181, 1);
    fake->peerSends(1, play);
    EXPECT_EQ(commands, 1);
    // A verified slot loses it on a new connection as well.
    Net_SetVerified(1, true, 1);
    // Moving the last activity back past the time-out makes the holder count as silent. Otherwise
    // the verified slot would refuse the newcomer and connectPeer would fail.
    Net_LinkAt(1).LastActivityMs -= netLink().Net_TimeOut + 1;
    connectPeer(8181, 1);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
}

TEST_F(LinkFixture, ALaterAnswerReachesOnlyTheConnectionItAnswers)
{
    openTwo();
    connectPeer(8181, 1);
    // Work that answers later keeps the generation it started with and passes it to
    // Net_SendReplyOn. After a reconnect the slot number is the same but the generation differs,
    // so the old answer is not sent to the new peer.
    const uint64_t first = Net_LinkAt(1).Generation;
    EXPECT_TRUE(Net_SendReplyOn(1, first, Net_ReplyPayload(1)));
    EXPECT_EQ(fake->takeSent(1).size(), 1);
    fake->peerCloses(1);
    connectPeer(8181, 1);
    EXPECT_NE(Net_LinkAt(1).Generation, first);
    EXPECT_FALSE(Net_SendReplyOn(1, first, Net_ReplyPayload(1)));
    EXPECT_TRUE(fake->takeSent(1).isEmpty());
}

TEST_F(LinkFixture, AnActiveVerifiedControllerIsNotDisplaced)
{
    openTwo();
    connectPeer(8181, 1);
    Net_SetVerified(1, true, 1);
    // Recent activity is what protects the holder. Being verified is not enough, as the second
    // half shows by moving this time back by the time-out plus 1 ms.
    Net_LinkAt(1).LastActivityMs = Net_NowMs();
    const int id = fake->peerConnects(8181, QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(fake->rejected.contains(id));
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 1);
    EXPECT_EQ(logCount(30805), 1);
    // Silent for the time-out: the newcomer takes the slot, unverified.
    Net_LinkAt(1).LastActivityMs = Net_NowMs() - netLink().Net_TimeOut - 1;
    const int id2 = fake->peerConnects(8181, QStringLiteral("10.0.0.9"));
    EXPECT_FALSE(fake->rejected.contains(id2));
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
    EXPECT_EQ(Net_LinkAt(1).PeerAddress, QStringLiteral("10.0.0.9"));
    // An unverified connection gives way at once.
    const int id3 = fake->peerConnects(8181, QStringLiteral("10.0.0.10"));
    EXPECT_FALSE(fake->rejected.contains(id3));
    EXPECT_EQ(Net_LinkAt(1).PeerAddress, QStringLiteral("10.0.0.10"));
}

// No handler is set in this test. A packet whose row lacks its handler gets no reply, whereas an
// unknown kind under 'E' or 'F' is answered with code 1, and an unknown letter or 'Q' sub-code
// gets nothing.
TEST_F(LinkFixture, DispatcherRowsTable)
{
    openTwo();
    connectPeer(8181, 1);
    Net_SetVerified(1, true, 1);
    struct Case {
        const char *name;
        QByteArray payload;
        QByteArray reply; // empty: none
    } cases[] = {
        {"monitor other sub-code answered", bytes({'E', 3}), bytes({'Q', 1, 1})},
        {"file other kind answered", bytes({'F', 'X', 0}), bytes({'Q', 1, 1})},
        {"command row unfilled", bytes({'P', 0, 0, 0, 0, 0}), {}},
        {"monitor row unfilled", bytes({'E', 1, 0}), {}},
        {"file row unfilled", bytes({'F', 'G', 0}), {}},
        {"commit row unfilled", bytes({'F', 'P', 0, 0}), {}},
        {"file check row unfilled", bytes({'Q', 'Q'}), {}},
        {"handshake row unfilled", bytes({'Q', 0, 0}), {}},
        {"Q other sub-code", bytes({'Q', 7}), {}},
        {"unknown letter", bytes({'Z', 1, 2}), {}},
        {"letter only", bytes({'E'}), bytes({'Q', 1, 1})},
    };
    for (const Case &c : cases) {
        // All cases share one verified connection, so each also shows that the packet before it
        // left the slot working.
        fake->peerSends(1, Net_FrameBuild(c.payload));
        auto sent = sentPayloads(*fake, 1);
        if (c.reply.isEmpty()) {
            EXPECT_TRUE(sent.empty()) << c.name;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(sent[0], c.reply) << c.name;
        }
    }
}

TEST_F(LinkFixture, RowsReachTheirHandlers)
{
    openTwo();
    connectPeer(8181, 1);
    Net_SetVerified(1, true, 1);
    QStringList hit;
    // Must be a reference: the handlers have to be set in the live hooks, not in a copy.
    DispatchHooks &h = dispatchHooks();
    h.Handshake = [&](int, const QByteArray &) { hit << QStringLiteral("Handshake"); };
    h.Command = [&](int, const QByteArray &) { hit << QStringLiteral("Command"); };
    h.Commit = [&](int, const QByteArray &) { hit << QStringLiteral("Commit"); };
    h.File = [&](int, const QByteArray &) { hit << QStringLiteral("File"); };
    h.FileCheck = [&](int, const QByteArray &) { hit << QStringLiteral("FileCheck"); };
    h.Monitor = [&](int, const QByteArray &) { hit << QStringLiteral("Monitor"); };
    for (const QByteArray &p : {bytes({'Q', 0, 0}), bytes({'P', 1, 0, 0, 0, 0}), bytes({'F', 'P', 0, 0}),
                                bytes({'F', 'G', 1}), bytes({'F', 'F', 1}), bytes({'Q', 'Q', 1}),
                                bytes({'E', 1}), bytes({'E', 2})})
        fake->peerSends(1, Net_FrameBuild(p));
    // The second byte picks the handler: 'F' with 'P' is a commit, while 'F' with 'G' or 'F' goes
    // to File. 'Q' with 0 is the handshake and 'Q' with 'Q' the file check. Both 'E' 1 and 'E' 2
    // go to Monitor.
    EXPECT_EQ(hit, (QStringList{"Handshake", "Command", "Commit", "File", "File", "FileCheck", "Monitor", "Monitor"}));
}

TEST_F(LinkFixture, HandlerFailureGivesZeroAndItsMessage)
{
    openTwo();
    connectPeer(8181, 1);
    Net_SetVerified(1, true, 1);
    dispatchHooks().File = [](int, const QByteArray &) { throw std::runtime_error("disk full"); };
    // Called directly rather than through the fake, because the return value is part of what is
    // checked. The exception's text becomes the message and the peer gets no reply.
    EXPECT_EQ(QM_Net_DataArrival(1, bytes({'F', 'G', 1})), 0);
    EXPECT_EQ(sys().Net_Message, QStringLiteral("disk full"));
    EXPECT_TRUE(fake->takeSent(1).isEmpty());
    // Whatever a handler throws, the slot goes on taking packets.
    dispatchHooks().File = [](int, const QByteArray &) { throw 7; };
    fake->peerSends(1, Net_FrameBuild(bytes({'F', 'G', 1})));
    // A thrown int carries no text of its own, so the general message is used in its place.
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30807));
    int commands = 0;
    dispatchHooks().Command = [&](int, const QByteArray &) { ++commands; };
    fake->peerSends(1, Net_FrameBuild(bytes({'P', 0, 0, 0, 0, 0})));
    // A second packet on the same slot still runs, so the exception must not leave the slot marked
    // as handling one.
    EXPECT_EQ(commands, 1);
}

TEST_F(LinkFixture, FramesOfASlotRunInOrder)
{
    openTwo();
    connectPeer(8181, 1);
    Net_SetVerified(1, true, 1);
    QList<int> order;
    bool inside = false;
    dispatchHooks().Command = [&](int, const QByteArray &p) {
        // Fails if the second frame is dispatched while the first handler is still running.
        EXPECT_FALSE(inside);
        inside = true;
        order << int(uint8_t(p[1]));
        if (p[1] == 1) {
            // The handler lets events run; the next packet arrives meanwhile.
            fake->peerSends(1, Net_FrameBuild(bytes({'P', 2, 0, 0, 0, 0})));
            // Gives a nested dispatch every chance to happen: the packet is already delivered and
            // events run inside the handler.
            spin(5);
        }
        inside = false;
    };
    fake->peerSends(1, Net_FrameBuild(bytes({'P', 1, 0, 0, 0, 0})));
    // No wait is needed before this check: the frame that was held back runs before the outer
    // peerSends returns.
    EXPECT_EQ(order, (QList<int>{1, 2}));
}

TEST_F(LinkFixture, JunkIsLoggedOncePerConnection)
{
    openTwo();
    connectPeer(8181, 1);
    for (int i = 0; i < 50; ++i)
        fake->peerSends(1, QByteArray("garbage without a frame"));
    EXPECT_EQ(logCount(30802), 1);
    connectPeer(8181, 1); // a new connection (unverified: displaced at once)
    fake->peerSends(1, QByteArray("more garbage"));
    EXPECT_EQ(logCount(30802), 2);
}

// A peer that stops halfway through a frame must not spoil the next one. The leftover bytes go
// once the slot has been idle for the time-out, and a full frame is then read from its start.
TEST_F(LinkFixture, StalledPartialFrameIsDroppedAndTheNextFrameWorks)
{
    openTwo();
    connectPeer(8181, 1);
    Net_SetVerified(1, true, 1);
    int commands = 0;
    dispatchHooks().Command = [&](int, const QByteArray &) { ++commands; };
    const QByteArray f = Net_FrameBuild(bytes({'P', 0, 0, 0, 0, 0}));
    // A frame is its payload plus 12 bytes, here 6 + 12 = 18, so 11 bytes can't complete it and
    // stay in the reader.
    fake->peerSends(1, f.left(11));
    EXPECT_EQ(Net_LinkAt(1).Reader.buffered(), 11);
    // The time is passed in, so the test steps past the time-out without waiting for it.
    Net_ExpireIdle(Net_NowMs() + netLink().Net_TimeOut + 1);
    EXPECT_EQ(Net_LinkAt(1).Reader.buffered(), 0);
    EXPECT_EQ(logCount(30803), 1);
    fake->peerSends(1, f);
    EXPECT_EQ(commands, 1);
}

TEST_F(LinkFixture, ArrivalsOutsideTheNetworkModesAreIgnored)
{
    openTwo();
    connectPeer(8181, 1);
    sys().Sys_WorkMode = 1;
    // In mode 5 this packet is answered with code 1, as the rows table shows, so silence here
    // comes from the mode alone.
    fake->peerSends(1, Net_FrameBuild(bytes({'E', 3})));
    EXPECT_TRUE(fake->takeSent(1).isEmpty());
}

// The controller side.

struct ControllerFixture : LinkFixture {
    void SetUp() override
    {
        // The base goes first because it sets mode 5 and installs the fake; the lines after it
        // turn the setup into a controller. The controller tests work on slot 0.
        LinkFixture::SetUp();
        sys().Sys_WorkMode = 4;
        netLink().Net_TestMode = 1;
    }

    // Runs an open to its end and returns its result. Pass complete as false when no connect is to
    // be finished: the connection is reused, the open is refused, or it should time out.
    bool open(const NetEntryRef &e, bool complete = true)
    {
        bool result = false, finished = false;
        QM_Net_Open(0, 1, e, [&](bool ok) {
            result = ok;
            finished = true;
        });
        if (complete)
            fake->completeConnect(0);
        // The callback writes to locals of this function, so it must have run before the function
        // returns.
        EXPECT_TRUE(waitFor([&] { return finished; }));
        return result;
    }

    // The player answers every request with the given reply, after the event loop ran.
    void answerWith(QByteArray reply)
    {
        // The zero timer puts the answer after the send call has returned, as with a real peer.
        // The reply is copied into both lambdas because they outlive this call.
        fake->onSend = [this, reply](int slot, const QByteArray &) {
            QTimer::singleShot(0, [this, slot, reply] { fake->peerSends(slot, Net_FrameBuild(reply)); });
        };
    }

    int16_t send(const QByteArray &payload)
    {
        // Result codes start at 0, so -1 means that no result has come yet and a failure with 0
        // still ends the wait.
        int16_t code = -1;
        QM_Net_SendPacket(0, Net_ModeCommand, payload, [&](int16_t c) { code = c; });
        EXPECT_TRUE(waitFor([&] { return code >= 0; }));
        return code;
    }

    NetEntryRef player{1, 0, QStringLiteral("Hall"), QStringLiteral("10.1.1.5"), {}, 8181};
};

TEST_F(ControllerFixture, OpenConnectsAndReusesTheSameConnection)
{
    EXPECT_TRUE(open(player));
    EXPECT_EQ(netLink().Net_Result, QM_ProPlay_Lang_Text(2881));
    EXPECT_EQ(netLink().Net_Failed, 0);
    EXPECT_EQ(Net_LinkAt(0).Reply, 1);
    EXPECT_EQ(fake->conns[0].host, QStringLiteral("10.1.1.5"));
    // A new connect would overwrite the host in the fake, so the marker surviving shows that the
    // open connection was used again.
    fake->conns[0].host = QStringLiteral("marker");
    EXPECT_TRUE(open(player, false)); // same host and port: no new connect
    EXPECT_EQ(fake->conns[0].host, QStringLiteral("marker"));
}

TEST_F(ControllerFixture, AnOpenWhileTheSlotWaitsIsRefused)
{
    int results = 0;
    QM_Net_Open(0, 1, player, [&](bool) { ++results; });
    // Starts as true so that only a callback with false, made before QM_Net_Open returns,
    // satisfies the check below.
    bool second = true;
    QM_Net_Open(0, 1, player, [&](bool ok) { second = ok; });
    EXPECT_FALSE(second);
    fake->completeConnect(0);
    EXPECT_TRUE(waitFor([&] { return results == 1; }));
}

TEST_F(ControllerFixture, OpenFailuresTable)
{
    NetEntryRef noAddress = player;
    noAddress.address.clear();
    // An entry without an address of its own falls back to the group's address. With both empty,
    // as in the next case, the open fails.
    noAddress.groupAddress = QStringLiteral("10.1.1.99");
    EXPECT_TRUE(open(noAddress));
    EXPECT_EQ(fake->conns[0].host, QStringLiteral("10.1.1.99"));

    NetEntryRef none = player;
    none.address.clear();
    EXPECT_FALSE(open(none, false));
    EXPECT_EQ(netLink().Net_Result, QM_ProPlay_Lang_Text(2857) + QM_ProPlay_Lang_Text(2883));
    EXPECT_EQ(netLink().Net_Failed, 1);

    NetEntryRef port0 = player;
    port0.port = 0;
    EXPECT_FALSE(open(port0, false));
    EXPECT_EQ(netLink().Net_Result, QM_ProPlay_Lang_Text(2858) + QLatin1Char(' ') + QM_ProPlay_Lang_Text(2878));
}

TEST_F(ControllerFixture, ConnectTimesOutWithText2879)
{
    Net_SetTimeOutSec(0); // 1 s
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(open(player, false));
    // The wait is one second; the 100 ms of slack allow for timers that fire a little early.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(netLink().Net_Result, QM_ProPlay_Lang_Text(2879));
}

TEST_F(ControllerFixture, ReplyEndsTheWaitWithItsCode)
{
    ASSERT_TRUE(open(player));
    answerWith(bytes({'Q', 1, 1}));
    EXPECT_EQ(send(bytes({'P', 3, 0, 0, 0, 0})), 1);
    EXPECT_EQ(netLink().Net_Failed, 0);
    // Code 3 carries an offset: after the code come the digit count 3 and the digits "128", which
    // read as 128. An empty reply or a count of zero gives 0.
    answerWith(bytes({'Q', 1, 3, 3, '1', '2', '8'}));
    EXPECT_EQ(send(bytes({'F', 'G', 0})), 3);
    EXPECT_EQ(Net_ReplyResumeOffset(Net_LinkAt(0).ReplyData), 128);
    EXPECT_EQ(netLink().Net_Failed, 1);
    EXPECT_EQ(Net_ReplyResumeOffset(QByteArray()), 0);
    EXPECT_EQ(Net_ReplyResumeOffset(QByteArray(1, '\0')), 0);
    // The frame on the wire is the request.
    auto sent = sentPayloads(*fake, 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], bytes({'P', 3, 0, 0, 0, 0}));
}

TEST_F(ControllerFixture, AnswerInTheSameCallStillCounts)
{
    ASSERT_TRUE(open(player));
    Net_LinkAt(0).OriginalPeer = false;
    // The answer arrives inside the send call itself. The wait must therefore be set up before the
    // frame goes out, or the answer would be dropped as one that nobody waits for.
    fake->onSend = [this](int slot, const QByteArray &) { fake->peerSends(slot, Net_FrameBuild(bytes({'Q', 1, 1}))); };
    int16_t code = -1;
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'P', 0, 0, 0, 0, 0}), [&](int16_t c) { code = c; });
    // Our own peers get no pause: the result is there without an event loop.
    EXPECT_EQ(code, 1);
}

TEST_F(ControllerFixture, TimeOutGivesZeroAndTheLateReplyIsDropped)
{
    ASSERT_TRUE(open(player));
    Net_SetTimeOutSec(0);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(send(bytes({'P', 0, 0, 0, 0, 0})), 0);
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(netLink().Net_Failed, 1);
    // The late answer neither sets the code nor ends the next wait.
    fake->peerSends(0, Net_FrameBuild(bytes({'Q', 1, 1})));
    EXPECT_EQ(Net_LinkAt(0).Reply, 0);
    // Half of a late answer left in the reader is dropped before the next send.
    fake->peerSends(0, Net_FrameBuild(bytes({'Q', 1, 1})).left(9));
    // The 9 bytes before this are part of a 15-byte frame. If they stayed in the reader, the start
    // of the next answer would be taken for their missing end.
    answerWith(bytes({'Q', 1, 4}));
    EXPECT_EQ(send(bytes({'P', 0, 0, 0, 0, 0})), 4);
}

TEST_F(ControllerFixture, BusyClearedCancelsTheWait)
{
    ASSERT_TRUE(open(player));
    // With a limit of a minute, ending in under 30 s can only come from the cancel and not from
    // the time-out.
    Net_SetTimeOutSec(59); // a minute
    QTimer::singleShot(50, [] { Net_Cancel(0); });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(send(bytes({'P', 0, 0, 0, 0, 0})), 0);
    EXPECT_LT(t.elapsed(), 30000);
    // Clearing the field itself works as well.
    QTimer::singleShot(50, [] { Net_LinkAt(0).Busy = 0; });
    t.restart();
    EXPECT_EQ(send(bytes({'P', 0, 0, 0, 0, 0})), 0);
    EXPECT_LT(t.elapsed(), 30000);
}

TEST_F(ControllerFixture, OneRequestOutstandingPerSlot)
{
    ASSERT_TRUE(open(player));
    int16_t first = -1, second = -1;
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'P', 0, 0, 0, 0, 0}), [&](int16_t c) { first = c; });
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'P', 1, 0, 0, 0, 0}), [&](int16_t c) { second = c; });
    // The refusal comes at once, through the callback, and the blocking call below is refused too.
    // Neither puts a frame on the wire or disturbs the first wait.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Net_SendPacketWait(0, Net_ModeCommand, bytes({'P', 2, 0, 0, 0, 0})), 0);
    EXPECT_EQ(fake->takeSent(0).size(), 1);
    fake->peerSends(0, Net_FrameBuild(bytes({'Q', 1, 1})));
    EXPECT_TRUE(waitFor([&] { return first >= 0; }));
    EXPECT_EQ(first, 1);
}

TEST_F(ControllerFixture, SendPacketWaitYieldsToEvents)
{
    ASSERT_TRUE(open(player));
    answerWith(bytes({'Q', 1, 1}));
    bool ranMeanwhile = false;
    QTimer::singleShot(0, [&] { ranMeanwhile = true; });
    EXPECT_EQ(Net_SendPacketWait(0, Net_ModeCommand, bytes({'E', 1})), 1);
    // The timer can only fire if the blocking call runs the event loop. The answer depends on the
    // same thing, since answerWith also goes through a timer.
    EXPECT_TRUE(ranMeanwhile);
}

TEST_F(ControllerFixture, SendRefusalsTable)
{
    // Not connected: 0 at once, nothing sent.
    int16_t code = -1;
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'P', 0}), [&](int16_t c) { code = c; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(netLink().Net_Failed, 1);
    ASSERT_TRUE(open(player));
    // Too long for a frame.
    code = -1;
    // The frame's length field has two bytes, so 65535 is the longest payload and this is one byte
    // more.
    QM_Net_SendPacket(0, Net_ModeCommand, QByteArray(65536, 'F'), [&](int16_t c) { code = c; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sys().Net_Message, QM_ProPlay_Lang_Text(30804));
    EXPECT_TRUE(fake->takeSent(0).isEmpty());
    // A slot out of range.
    code = -1;
    QM_Net_SendPacket(500, Net_ModeCommand, bytes({'P', 0}), [&](int16_t c) { code = c; });
    // Even for a slot that doesn't exist the callback is still called, so a caller waiting for it
    // is not left hanging.
    EXPECT_EQ(code, 0);
}

TEST_F(ControllerFixture, CommitWaitsOneSecondLonger)
{
    ASSERT_TRUE(open(player));
    Net_SetTimeOutSec(4);
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'F', 'P', 0, 0}));
    // A setting of 4 gives a wait of (4 + 1) * 1000 = 5000 ms, and a commit adds 1000, so at most
    // 6000 ms are left.
    const qint64 left = Net_LinkAt(0).WaitDeadlineMs - Net_NowMs();
    EXPECT_GT(left, 5000 - 500);
    EXPECT_LE(left, 6000);
    // Frees the slot; with the first request still outstanding the next one would be refused.
    Net_Cancel(0);
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'F', 'G', 0}));
    const qint64 left2 = Net_LinkAt(0).WaitDeadlineMs - Net_NowMs();
    EXPECT_LE(left2, 5000);
    Net_Cancel(0);
}
// A caller with a clock of its own steps the waits through it: no wait
// ends before its deadline on that clock, none needs real time to pass.
TEST_F(ControllerFixture, TheWaitsKeepTheClockOfTheTimeHooks)
{
    qint64 now = 5000000;
    std::vector<std::pair<qint64, std::function<void()>>> later;
    netLink().timeHooks.Now_Ms = [&] { return now; };
    // Keeps the function with the time it is due instead of running it, so the test decides when
    // it runs.
    netLink().timeHooks.Run_After = [&](int ms, std::function<void()> fn) {
        later.emplace_back(now + ms, std::move(fn));
    };
    Net_SetTimeOutSec(2);
    EXPECT_EQ(Net_NextDeadline(), -1);
    bool up = false;
    QM_Net_Open(0, 1, player, [&](bool ok) { up = ok; });
    // The setting 2 means 3 s. With no wait pending the deadline is -1.
    EXPECT_EQ(Net_NextDeadline(), now + 3000);
    EXPECT_EQ(Net_PollWaits(), 0);
    fake->completeConnect(0);
    // Net_PollWaits ends the waits that are finished or due and returns how many it ended. The
    // connect alone did not call the callback; this poll does.
    EXPECT_EQ(Net_PollWaits(), 1);
    EXPECT_TRUE(up);
    EXPECT_EQ(Net_NextDeadline(), -1);

    // A commit that nobody answers: the time-out and one second more.
    int16_t code = -1;
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'F', 'P', 0, 0}), [&](int16_t c) { code = c; });
    EXPECT_EQ(Net_NextDeadline(), now + 4000);
    // One millisecond short of the deadline the wait must still stand; at exactly 4000 ms it ends.
    now += 3999;
    EXPECT_EQ(Net_PollWaits(), 0);
    now += 1;
    EXPECT_EQ(Net_PollWaits(), 1);
    // The breath an original peer gets after the end of a wait.
    EXPECT_EQ(code, -1);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].first, now + 10);
    // The result is held back until this function runs, which is why code was still -1 just above.
    later[0].second();
    EXPECT_EQ(code, 0);

    // An answer ends its wait at once; the clock has not moved.
    later.clear();
    fake->onSend = [this](int slot, const QByteArray &) { fake->peerSends(slot, Net_FrameBuild(bytes({'Q', 1, 1}))); };
    QM_Net_SendPacket(0, Net_ModeCommand, bytes({'P', 0, 0, 0, 0, 0}), [&](int16_t c) { code = c; });
    EXPECT_EQ(Net_NextDeadline(), -1);
    ASSERT_EQ(later.size(), 1u);
    later[0].second();
    EXPECT_EQ(code, 1);
}


TEST_F(ControllerFixture, PeerGoneEndsTheWait)
{
    ASSERT_TRUE(open(player));
    Net_SetTimeOutSec(59);
    QTimer::singleShot(30, [this] { fake->peerCloses(0); });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(send(bytes({'P', 0, 0, 0, 0, 0})), 0);
    EXPECT_LT(t.elapsed(), 30000);
}

TEST_F(ControllerFixture, RepliesAreSentWithoutWaiting)
{
    ASSERT_TRUE(open(player));
    int16_t code = -1;
    QM_Net_SendPacket(0, Net_ModeReply, bytes({'Q', 1, 1}), [&](int16_t c) { code = c; });
    EXPECT_GE(code, 0); // at once
    EXPECT_EQ(fake->takeSent(0).size(), 1);
    EXPECT_FALSE(Net_LinkAt(0).Waiting);
}

TEST_F(ControllerFixture, FramesAheadToOurPlayerAreAnsweredInTurn)
{
    ASSERT_TRUE(open(player));
    Net_LinkAt(0).OriginalPeer = false;
    const QByteArray ok = Net_FrameBuild(bytes({'Q', 1, 1}));
    std::vector<int16_t> codes;
    EXPECT_EQ(Net_AheadRoom(0), 1);
    for (int i = 0; i < 3; ++i)
        QM_Net_SendFrameAhead(0, Net_FrameBuild(bytes({'F', 'G', 1, 0, 0, char('a' + i)})),
                              [&codes](int16_t c) { codes.push_back(c); });
    // Three frames are out, yet only two count against Net_AheadMax, since the first is the slot's
    // ordinary wait. An idle slot reports room for one.
    EXPECT_EQ(Net_AheadRoom(0), Net_AheadMax - 2);
    // All three are on the wire before any answer.
    auto sent = sentPayloads(*fake, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].back(), 'c');
    // Two answers in one read: one each, in order.
    fake->peerSends(0, ok + ok);
    // Without the pause for an original peer the callbacks run inside peerSends, so both codes are
    // there with no event loop.
    EXPECT_EQ(codes, (std::vector<int16_t>{1, 1}));
    EXPECT_TRUE(Net_LinkAt(0).Waiting);
    EXPECT_EQ(Net_LinkAt(0).Reply, 0); // the third has no answer yet
    fake->peerSends(0, ok);
    EXPECT_EQ(codes, (std::vector<int16_t>{1, 1, 1}));
    EXPECT_FALSE(Net_LinkAt(0).Waiting);
    EXPECT_EQ(Net_AheadRoom(0), 1);

    // An original program takes one at a time: nothing goes ahead.
    Net_LinkAt(0).OriginalPeer = true;
    int16_t first = -1, second = -1;
    QM_Net_SendFrameAhead(0, Net_FrameBuild(bytes({'F', 'G', 1, 0, 0, 'x'})), [&](int16_t c) { first = c; });
    EXPECT_EQ(Net_AheadRoom(0), 0);
    QM_Net_SendFrameAhead(0, Net_FrameBuild(bytes({'F', 'G', 1, 0, 0, 'y'})), [&](int16_t c) { second = c; });
    // The original peer still owes an answer to the first frame, so the second is refused with 0
    // and never sent.
    EXPECT_EQ(second, 0);
    EXPECT_EQ(fake->takeSent(0).size(), 1);
    fake->peerSends(0, ok);
    EXPECT_TRUE(waitFor([&] { return first >= 0; }));
    EXPECT_EQ(first, 1);
}

// However the first of four frames fails, its callback gets the failure code and the three behind
// it get 0, in order. The slot must then be free for a normal request.
TEST_F(ControllerFixture, AFailureEndsTheFramesAheadAndFreesTheSlot)
{
    ASSERT_TRUE(open(player));
    Net_SetTimeOutSec(59);
    struct Case {
        const char *name;
        std::function<void()> fail;
        int16_t firstCode;
    };
    const std::vector<Case> cases = {
        {"answer other than 1", [this] { fake->peerSends(0, Net_FrameBuild(bytes({'Q', 1, 2}))); }, 2},
        {"stop", [] { Net_Cancel(0); }, 0},
        {"peer gone", [this] { fake->peerCloses(0); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The "peer gone" case closes the connection, so the state is put back by hand here and
        // again before the follow-up request.
        fake->conns[0].state = Net_StateConnected;
        Net_LinkAt(0).OriginalPeer = false;
        std::vector<int16_t> codes;
        for (int i = 0; i < 4; ++i)
            QM_Net_SendFrameAhead(0, Net_FrameBuild(bytes({'F', 'G', 1, 0, 0, char('a' + i)})),
                                  [&codes](int16_t code) { codes.push_back(code); });
        // Discards the four frames just sent so they don't pile up in the fake over the cases.
        fake->takeSent(0);
        c.fail();
        EXPECT_TRUE(waitFor([&] { return codes.size() == 4; }, 10000));
        EXPECT_EQ(codes, (std::vector<int16_t>{c.firstCode, 0, 0, 0}));
        EXPECT_FALSE(Net_LinkAt(0).Waiting);
        EXPECT_TRUE(Net_LinkAt(0).Ahead.empty());
        // A late answer of a frame sent ahead answers nothing; the next request works.
        fake->conns[0].state = Net_StateConnected;
        Net_LinkAt(0).Busy = 1;
        fake->peerSends(0, Net_FrameBuild(bytes({'Q', 1, 1})));
        answerWith(bytes({'Q', 1, 4}));
        EXPECT_EQ(send(bytes({'P', 0, 0, 0, 0, 0})), 4);
        // Left in place, this handler would answer the frames of the next case with code 4 before
        // its own failure is played.
        fake->onSend = nullptr;
    }
}
