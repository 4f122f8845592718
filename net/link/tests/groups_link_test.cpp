// The verification on the link: the dispatcher's row on a receiver slot and
// the controller's verification, over the fake transport.
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/secrets.h"
#include "net/link/slots.h"
#include "mainwin/startup.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Polls the condition while running the event loop, since replies posted with QTimer::singleShot
// arrive only when events are processed. The condition is tested before the clock, so one that
// already holds returns true without running an event. After ms milliseconds it gives up with
// false, which the callers turn into a failed ASSERT.
template <class F>
bool waitFor(F f, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!f()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Unwraps what the link sent on a slot. A frame that does not parse marks the test failed and is
// left out, so the result can be shorter than the list of frames.
std::vector<QByteArray> sentPayloads(FakeTransport &t, int slot)
{
    std::vector<QByteArray> out;
    for (const QByteArray &f : t.takeSent(slot)) {
        auto p = Net_FrameParse(f);
        EXPECT_TRUE(p.has_value());
        if (p)
            out.push_back(*p);
    }
    return out;
}

// Pads the name to the full entry width first and then writes the other columns. The port matches
// the 8181 that the tests connect to.
QString station(const char *address, const char *user, const char *password)
{
    QString e = Net_Fixed(s("Control1"), StationInfo_Width);
    Net_SetField(e, station_col::Address, s(address));
    Net_SetField(e, station_col::Port, s("8181"));
    Net_SetField(e, station_col::User, s(user));
    Net_SetField(e, station_col::Password, s(password));
    return e;
}

// The tests run the link on a fake transport, an in-memory secret store and a temporary program
// folder. Receiver tests open a group with receiverWith, let a peer connect and then exchange
// payloads through ask. Controller tests set the current group and entry themselves and play the
// other side in the transport's onSend.
struct VerifyOnLink : ::testing::Test {
    QTemporaryDir dir;
    QString app; // the program folder
    // Not owned: the object belongs to the link once SetUp has handed it over, so this pointer
    // holds only while that transport stays installed.
    FakeTransport *fake = nullptr;
    std::shared_ptr<SecretStore> store;
    QStringList log;

    void SetUp() override
    {
        auto t = std::make_unique<FakeTransport>();
        // The pointer has to be taken before the move on the next line, which leaves t empty.
        fake = t.get();
        Net_SetTransport(std::move(t));
        store = makeMemorySecretStore();
        Net_SetSecretStore(store);
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + s("/qm/");
        mainwin::startup().Sys_AppPath = app;
        // The accepting answer is built from these two paths: copy folder "recv" gives app +
        // "copy/recv/".
        mainwin::startup().Sys_PathCopy = app + s("copy/");
        mainwin::laterHooks().Net_Info = [this](int16_t, int16_t, const QString &line) { log << line; };
        // Gives no address for whatever name is asked, so the results do not depend on the name
        // service of the machine running the tests.
        handshakeHooks().Resolve = [](const QString &) { return QList<QHostAddress>{}; };
        Handshake_Install();
        GroupState &g = groups();
        g.Net_GroupCount = 1;
        // Groups count from 1, so one group needs two elements and element 0 is filler. Entries
        // inside a group count from 0.
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].Count = 1;
    }

    // The entry must be in the group table under the same group 1 and entry 0 that the opened
    // reference names. Work mode 5 is the receiver's side here; the controller tests use 4.
    void receiverWith(const QString &entry)
    {
        sys().Sys_WorkMode = 5;
        groups().Net_Group[1].StationInfo[0] = entry;
        QM_Net_GroupOpen({NetEntryRef{1, 0, s("Control1"), Net_Field(entry, station_col::Address), {}, 8181}});
    }

    // Reads the reply straight after the peer's frame without running the event loop, so the
    // receiver has to answer within peerSends. Exactly one reply is expected per call. With none,
    // the result is an empty array and the test is marked failed.
    QByteArray ask(const QByteArray &payload)
    {
        fake->peerSends(1, Net_FrameBuild(payload));
        const auto sent = sentPayloads(*fake, 1);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? QByteArray() : sent.front();
    }
};

HandshakeRequest request(const char *user, const char *password)
{
    HandshakeRequest r;
    r.user = s(user);
    r.password = s(password);
    r.copyFolder = s("recv");
    return r;
}

} // namespace

TEST_F(VerifyOnLink, ReceiverAnswersAndVerifiesTheSlot)
{
    receiverWith(station("192.168.1.20", "op", "pw"));
    ASSERT_GT(fake->peerConnects(8181, s("::ffff:192.168.1.20")), 0);
    QByteArray answer = ask(Handshake_BuildRequest(request("op", "bad")));
    // The length is given because the payload holds a zero byte, at which a plain C string would
    // end. The last byte is the answer code: 2 for this wrong password, 1 for acceptance below, 4
    // for a wrong address.
    EXPECT_EQ(answer.left(4), QByteArray("Q\0\1\2", 4));
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
    ASSERT_FALSE(log.isEmpty());
    // Even a refused password must not be written to the log.
    EXPECT_FALSE(log.join(QString()).contains(s("bad"))) << log.join(QString()).toStdString();

    // Sent on the same connection: a refusal leaves the slot open for another try.
    answer = ask(Handshake_BuildRequest(request("op", "pw")));
    // After the four leading bytes come three fields, each closed by byte 1: the copy folder, the
    // program folder and the mark QMP1.
    EXPECT_EQ(answer, QByteArray("Q\0\1\1", 4) + (app + s("copy/recv/")).toUtf8() + '\x01' + app.toUtf8() + "\x01QMP1\x01");
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 1);
    EXPECT_FALSE(Net_LinkAt(1).OriginalPeer);
    EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(2881)));
    EXPECT_TRUE(Net_LinkAt(1).Name.startsWith(s("01.01-01 Control1 (")));

    // From another PC: refused, and the reason is in the log.
    fake->peerCloses(1);
    // A fresh connection on the same slot, now from .21 while the entry still names .20. User and
    // password stay right, so the address alone decides.
    ASSERT_GT(fake->peerConnects(8181, s("192.168.1.21")), 0);
    log.clear();
    answer = ask(Handshake_BuildRequest(request("op", "pw")));
    EXPECT_EQ(answer.at(3), 4);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
    // The log was cleared just before, so this one line belongs to the refused request. It must
    // name the peer's address and end with a line break.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(s("192.168.1.21"))) << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith(s("\r\n")));
}

TEST_F(VerifyOnLink, PairedControllerVerifiesOverTwoRequests)
{
    // The receiver's entry is paired; its address is empty and open mode off.
    const QByteArray secret = Net_PairSecret_New();
    // The entry carries only this id. The secret lies in the store under the key made from the id,
    // and the controller's request below gets the same bytes.
    const QString id = Net_PairId_New();
    QString entry = station("", "op", "");
    Net_SetField(entry, station_col::PairId, id);
    store->write(Net_PairKey(id), secret);
    receiverWith(entry);
    ASSERT_GT(fake->peerConnects(8181, s("10.1.2.3")), 0);

    // The password stays empty: this verification rests on the pairing. The first request has no
    // nonce and is answered with code 2 and a nonce, and the second proves the secret over that
    // nonce.
    HandshakeRequest r = request("op", "");
    r.marked = true;
    r.pairSecret = secret;
    const HandshakeAnswer first = Handshake_ReadAnswer(ask(Handshake_BuildRequest(r)));
    EXPECT_EQ(first.code, 2);
    ASSERT_EQ(first.nonce.size(), Net_NonceBytes);
    r.nonce = first.nonce;
    // The built bytes are kept so that the identical request can be sent twice, first accepted
    // with code 1 and then refused with code 2, because a nonce serves once.
    const QByteArray proven = Handshake_BuildRequest(r);
    EXPECT_EQ(Handshake_ReadAnswer(ask(proven)).code, 1);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 1);
    // The same proof again: refused, and the slot is no longer verified.
    EXPECT_EQ(Handshake_ReadAnswer(ask(proven)).code, 2);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);

    // A nonce issued on one connection serves no other.
    r.nonce.clear();
    // This nonce is fresh and stays unused on its own connection, so the refusal after the
    // reconnect comes from the change of connection and not from a spent nonce.
    const HandshakeAnswer again = Handshake_ReadAnswer(ask(Handshake_BuildRequest(r)));
    ASSERT_EQ(again.nonce.size(), Net_NonceBytes);
    r.nonce = again.nonce;
    fake->peerCloses(1);
    QThread::msleep(5); // a later connection time
    ASSERT_GT(fake->peerConnects(8181, s("10.1.2.3")), 0);
    EXPECT_EQ(Handshake_ReadAnswer(ask(Handshake_BuildRequest(r))).code, 2);
    EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
}

// A controller that drops and reconnects at once gets its new connection in
// the same millisecond as often as not: the nonce of the old one still
// serves no other, however close they come.
TEST_F(VerifyOnLink, ANonceServesNoConnectionAcceptedInTheSameMillisecond)
{
    const QByteArray secret = Net_PairSecret_New();
    const QString id = Net_PairId_New();
    QString entry = station("", "op", "");
    Net_SetField(entry, station_col::PairId, id);
    store->write(Net_PairKey(id), secret);
    receiverWith(entry);
    // Whether a reconnect falls in the same millisecond is chance; twenty rounds make it likely
    // that some do.
    for (int round = 0; round < 20; ++round) {
        ASSERT_GT(fake->peerConnects(8181, s("10.1.2.3")), 0);
        HandshakeRequest r = request("op", "");
        r.marked = true;
        r.pairSecret = secret;
        const HandshakeAnswer issued = Handshake_ReadAnswer(ask(Handshake_BuildRequest(r)));
        ASSERT_EQ(issued.nonce.size(), Net_NonceBytes);
        r.nonce = issued.nonce;
        // Read before the close, since the reconnect gives the slot a new time. QDateTime counts
        // in milliseconds, so equal values mean the same millisecond.
        const QDateTime before = Net_LinkAt(1).ConnectedAt;
        fake->peerCloses(1);
        ASSERT_GT(fake->peerConnects(8181, s("10.1.2.3")), 0);
        // Used just to label a failure. The refusal is expected either way.
        const bool sameMs = Net_LinkAt(1).ConnectedAt == before;
        EXPECT_EQ(Handshake_ReadAnswer(ask(Handshake_BuildRequest(r))).code, 2)
            << "round " << round << (sameMs ? " (same millisecond)" : "");
        EXPECT_EQ(Net_LinkAt(1).Net_Verified, 0);
        // Frees the slot, so that the next round's connection can be used as slot 1 again.
        fake->peerCloses(1);
    }
}

TEST_F(VerifyOnLink, ControllerProvesItsPairingWhenAsked)
{
    // The controller's entry of the player, paired with the same secret.
    sys().Sys_WorkMode = 4;
    const QByteArray secret = Net_PairSecret_New();
    const QString id = Net_PairId_New();
    // The entry has a password as well as a pairing, so the test can show that the password is
    // held back.
    QString player = station("127.0.0.1", "op", "pw");
    Net_SetField(player, station_col::PairId, id);
    store->write(Net_PairKey(id), secret);
    groups().Net_Group[1].StationInfo[0] = player;
    netLink().Net_CurGroup = 1;
    netLink().Net_CurEntry = 0;

    // The player: a receiver's check over its own pairing state.
    QString receiverEntry = station("", "op", "");
    // Lives outside the callback because the check keeps its state here between calls: the nonce
    // issued for the first request must still be known when the second arrives.
    PairSlot playerPair;
    QList<QByteArray> requests;
    fake->onSend = [&](int slot, const QByteArray &frame) {
        const auto p = Net_FrameParse(frame);
        // Lets through requests alone: they start with Q and have 0 in the third byte, where the
        // answers in these tests have 1. The size test comes first, so at() stays in range.
        if (!p || p->size() < 3 || p->at(0) != 'Q' || p->at(2) != 0)
            return;
        requests << *p;
        HandshakeInput in;
        in.payload = *p;
        in.peer = QHostAddress(s("10.0.0.5"));
        in.stationInfo = receiverEntry;
        in.pairSecret = secret;
        in.appPath = s("/srv/qm/");
        in.pathCopy = s("/srv/qm/copy/");
        const HandshakeVerdict v = Handshake_Check(in, playerPair);
        // Posted to the event loop so that the answer arrives after the controller's send has
        // returned, as it would from a network. The reply is copied into the lambda because v is
        // gone by then.
        QTimer::singleShot(0, [this, slot, reply = v.reply] { fake->peerSends(slot, Net_FrameBuild(reply)); });
    };
    bool opened = false, finished = false, result = false;
    QM_Net_Open(0, 1, NetEntryRef{1, 0, s("Control1"), s("127.0.0.1"), {}, 8181}, [&](bool ok) {
        opened = ok;
        finished = true;
    });
    fake->completeConnect(0);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(opened);
    // The flag is shared by both waits; left true, the next waitFor would return before the
    // handshake had finished.
    finished = false;
    QM_Net_Handshake(0, [&](bool ok) {
        result = ok;
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_TRUE(result);
    // Two requests for one call: the handshake answers the nonce by itself and reports its result
    // after the second answer.
    ASSERT_EQ(requests.size(), 2);
    // The password never went out; the second request carried the proof.
    EXPECT_FALSE(requests[0].contains("pw"));
    EXPECT_FALSE(requests[1].contains("pw"));
    // Fields are closed by byte 1, so one more of them means that one field, the proof, was added.
    EXPECT_EQ(requests[1].count('\x01'), requests[0].count('\x01') + 1);
    EXPECT_EQ(handshakeState().Net_CopyFolder, s("/srv/qm/copy/"));
    EXPECT_EQ(handshakeState().Net_PeerAppPath, s("/srv/qm/"));
    EXPECT_EQ(netLink().Net_Failed, 0);
    EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(2881)));
}

TEST_F(VerifyOnLink, ControllerReportsRefusalAndSilence)
{
    sys().Sys_WorkMode = 4;
    groups().Net_Group[1].StationInfo[0] = station("127.0.0.1", "op", "pw");
    netLink().Net_CurGroup = 1;
    netLink().Net_CurEntry = 0;
    // Keeps the silent half short: its time-out has to end inside the 20 seconds of waitFor.
    Net_SetTimeOutSec(0);
    bool silent = false;
    // Captures silent by reference, so setting it later turns the same peer from refusing into
    // mute.
    fake->onSend = [&](int slot, const QByteArray &) {
        if (!silent)
            QTimer::singleShot(0, [this, slot] {
                fake->peerSends(slot, Net_FrameBuild(QByteArray("Q\0\1\4", 4) + "x\x01y\x01"));
            });
    };
    // Starts as true, so that the later check proves the callback delivered false.
    bool finished = false, result = true;
    QM_Net_Open(0, 1, NetEntryRef{1, 0, s("Control1"), s("127.0.0.1"), {}, 8181}, [&](bool) { finished = true; });
    fake->completeConnect(0);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    finished = false;
    QM_Net_Handshake(0, [&](bool ok) {
        result = ok;
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(result);
    // A refusal counts as a failure of the link, unlike the successful run above, which leaves 0.
    // The message then joins two texts, 2857 and 2883.
    EXPECT_EQ(netLink().Net_Failed, 1);
    EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(2857) + QM_ProPlay_Lang_Text(2883)));

    silent = true;
    finished = false;
    result = true;
    // Runs on the connection already open. Without any answer the callback must still come, with
    // false, and the message ends in text 2879 instead of the refusal's.
    QM_Net_Handshake(0, [&](bool ok) {
        result = ok;
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_FALSE(result);
    EXPECT_TRUE(sys().Net_Message.endsWith(QM_ProPlay_Lang_Text(2879)));
}
