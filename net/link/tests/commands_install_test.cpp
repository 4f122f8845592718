// The commands in the link: a controller played on the fake transport sends
// framed command and commit packets to a receiver slot; what goes into the
// block and what comes back on the wire.
#include "net/link/tests/commands_support.h"

#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/slots.h"
#include "services/lang.h"

using namespace qm;
using namespace qm::net;
using namespace qm::net::test;

namespace {

class CommandsLink : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        Commands_Install();
        // The link's own members from here on; the timers and actions stay fakes.
        auto fake = std::make_unique<FakeTransport>();
        transport = fake.get();
        Net_SetTransport(std::move(fake));
        NetEntryRef e;
        e.name = QStringLiteral("Hall");
        e.port = 8181;
        QM_Net_GroupOpen({e});
        slot = 1;
    }
    // A controller connects on the entry's port; true when slot 1 took it.
    bool connect()
    {
        const int id = transport->peerConnects(8181, QStringLiteral("192.168.1.20"));
        return id > 0 && transport->state(slot) == Net_StateConnected;
    }
    void send(const QByteArray &payload) { transport->peerSends(slot, Net_FrameBuild(payload)); }
    // The payloads the receiver sent back.
    QList<QByteArray> answers()
    {
        QList<QByteArray> out;
        for (const QByteArray &f : transport->takeSent(slot)) {
            const auto p = Net_FrameParse(f);
            out << (p ? *p : QByteArray("bad frame"));
        }
        return out;
    }

    FakeTransport *transport = nullptr;
    int slot = 1;
};

} // namespace

TEST_F(CommandsLink, OnlyAVerifiedControllerIsObeyed)
{
    ASSERT_TRUE(connect());
    send(NetCmd_Payload(3, 0));
    timers.advance(2000);
    EXPECT_TRUE(answers().isEmpty()) << "unverified: no answer";
    EXPECT_TRUE(block().isEmpty()) << "and no block";

    Net_SetVerified(slot, true, 1);
    send(NetCmd_Payload(3, 0));
    timers.advance(999);
    EXPECT_TRUE(answers().isEmpty());
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 3);
    timers.advance(1);
    EXPECT_EQ(answers(), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(Net_LinkAt(slot).Reply, 1);
    EXPECT_TRUE(sys().Net_Message.startsWith(Net_LinkAt(slot).Label + QLatin1Char('(')))
        << sys().Net_Message.toStdString();
    EXPECT_TRUE(sys().Net_Message.endsWith(QStringLiteral("[dark] Send OK!")));

    // Commit: answered at once, bytes 70-99 the receiver's.
    player.setState(0);
    const QByteArray peer = netBlock().Net_Block.mid(netblock::Peer, netblock::PeerLen);
    QByteArray img(kNetBlockSize, '\x33');
    img[netblock::State] = char(20);
    send(NetCmd_CommitPayload(img));
    EXPECT_EQ(answers(), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(block().mid(netblock::Peer, netblock::PeerLen), peer);
    EXPECT_EQ(sys().Net_Message, Net_LinkAt(slot).Name + QM_ProPlay_Lang_Text(1078));
}

TEST_F(CommandsLink, AnAnswerDueToAnEndedConnectionIsDropped)
{
    ASSERT_TRUE(connect());
    Net_SetVerified(slot, true, 1);
    send(NetCmd_Payload(1, 0));
    transport->peerCloses(slot);
    timers.advance(500);
    ASSERT_TRUE(connect()) << "a new controller on the slot";
    timers.advance(1000);
    EXPECT_TRUE(answers().isEmpty()) << "the old answer never reaches the newcomer";
    // The newcomer must verify first.
    player.setState(0);
    send(NetCmd_Payload(2, 0));
    timers.advance(1000);
    EXPECT_TRUE(answers().isEmpty());
    EXPECT_EQ(uint8_t(block().at(netblock::Code)), 1);
}

TEST_F(CommandsLink, ScreenAbove255AndShortPacketsGetNoAnswer)
{
    ASSERT_TRUE(connect());
    Net_SetVerified(slot, true, 1);
    send(NetCmd_Payload(0, 256));
    send(QByteArray("P\x00", 2));
    send(QByteArray("P\x0A\x00\x00\x00\x00", 6));
    timers.advance(3000);
    EXPECT_TRUE(answers().isEmpty());
    EXPECT_TRUE(block().isEmpty());
    // The link goes on.
    send(NetCmd_Payload(0, 255));
    timers.advance(1000);
    EXPECT_EQ(answers(), (QList<QByteArray>{Net_ReplyPayload(1)}));
    EXPECT_EQ(uint8_t(block().at(netblock::Screen)), 255);
}
