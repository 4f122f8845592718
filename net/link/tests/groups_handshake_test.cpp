// The receiver's check of a verification request and the controller's side,
// with the pairing between our programs.
#include "net/link/handshake.h"

#include "net/link/groups.h"
#include "net/link/secrets.h"
#include "net/link/slots.h"
#include "services/lang.h"
#include "services/netblock.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::net;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Put into entries and requests alike, and searched for in each table case's log line, so its text
// must not turn up there for another reason.
const QString kSecretPw = s("Pw-9xq");

// Builds a controller's entry as the receiver stores it: a blank record of StationInfo_Width into
// which each column is written by Net_SetField. The defaults agree with request() and input(), so
// a test that changes one argument knows which check causes the refusal.
QString entry(const char *address, const char *user = "op", const QString &password = kSecretPw, bool macCheck = false)
{
    QString e = Net_Fixed(s("Control1"), StationInfo_Width);
    Net_SetField(e, station_col::Address, s(address));
    Net_SetField(e, station_col::Port, s("8181"));
    Net_SetField(e, station_col::User, s(user));
    Net_SetField(e, station_col::Password, password);
    Net_SetField(e, station_col::MacCheck, macCheck ? s("1") : s("0"));
    return e;
}

HandshakeRequest request(const char *user = "op", const QString &password = kSecretPw)
{
    HandshakeRequest r;
    r.transfer = {3, 9, 0, 1};
    r.user = s(user);
    r.password = password;
    r.copyFolder = s("recv");
    r.mac = s("00-11-22-33-44-55");
    r.marked = false;
    return r;
}

// What the receiver knows when a request arrives. Open mode, relay mode and the pair secret keep
// their defaults here; tests that need them set them on the returned value.
HandshakeInput input(const QByteArray &payload, const QString &station, const char *peer = "192.168.1.10")
{
    HandshakeInput in;
    in.payload = payload;
    in.peer = QHostAddress(s(peer));
    in.stationInfo = station;
    in.localMac = s("00-11-22-33-44-55");
    in.appPath = s("/opt/qm/");
    in.pathCopy = s("/opt/qm/copy/");
    // Stands in for name lookup, so the tests need no network: only ctl-pc has an address, and it
    // is the default peer's.
    in.resolve = [](const QString &name) {
        if (name == s("ctl-pc"))
            return QList<QHostAddress>{QHostAddress(s("192.168.1.10"))};
        return QList<QHostAddress>{};
    };
    // Nonces are predictable: the first is filled with 'a', the next with 'b'. The counter lives
    // in the lambda, so each call of input() starts again at 'a'; a test that needs different
    // nonces over several requests brings its own counter.
    int n = 0;
    in.newNonce = [n]() mutable { return QByteArray(Net_NonceBytes, char('a' + n++)); };
    return in;
}

// A list of n equal screens. One screen is four numbers of six digits: 0, 0, 1920 and 1080.
QByteArray screenList(int n)
{
    QStringList infos;
    for (int i = 0; i < n; ++i)
        infos << s("000000000000001920001080");
    return Handshake_ScreenList(infos).toLatin1();
}

} // namespace

// Runs one request per row against one entry on an unpaired slot and compares the code. The rows
// fix which differences matter: the case of the user name does, leading zeros and the mapped IPv6
// form of an address do not.
TEST(Handshake, ReceiverCodesForItsEntry)
{
    struct Case {
        const char *name;
        QString station;
        QByteArray payload;
        const char *peer;
        bool openMode, relay;
        int code;
    };
    HandshakeRequest mac = request();
    mac.mac = s("00-11-22-33-44-66");
    HandshakeRequest empty = request("", QString());
    HandshakeRequest upper = request("OP");
    const QByteArray good = Handshake_BuildRequest(request());
    // Keeps the header and the first two fields with their terminators. The search starts at 9,
    // where the fields begin, because the header itself holds a 1 (copy rule, byte 6). With "op"
    // at 9 the terminators are at 11 and 18, so 19 bytes remain.
    QByteArray twoFields = good.left(good.indexOf('\x01', good.indexOf('\x01', 9) + 1) + 1);
    // Codes in the last column: 1 accepted, 2 user or password differs, 4 wrong or unknown
    // address, 5 adapter differs or is absent while the check is on, 0 a request that ends before
    // its third field is terminated.
    const Case cases[] = {
        {"accepted", entry("192.168.1.10"), good, "192.168.1.10", false, false, 1},
        {"empty fields on both sides", entry("192.168.1.10", "", QString()), Handshake_BuildRequest(empty),
         "192.168.1.10", false, false, 1},
        {"user differs", entry("192.168.1.10"), Handshake_BuildRequest(request("other")), "192.168.1.10", false, false, 2},
        {"user differs in case", entry("192.168.1.10"), Handshake_BuildRequest(upper), "192.168.1.10", false, false, 2},
        {"password differs", entry("192.168.1.10"), Handshake_BuildRequest(request("op", s("nope"))), "192.168.1.10",
         false, false, 2},
        {"another address", entry("192.168.1.10"), good, "192.168.1.11", false, false, 4},
        {"mapped IPv6 form", entry("192.168.1.10"), good, "::ffff:192.168.1.10", false, false, 1},
        {"leading zeros", entry("192.168.001.010"), good, "192.168.1.10", false, false, 1},
        {"leading zeros, other", entry("192.168.001.011"), good, "192.168.1.10", false, false, 4},
        {"IPv6 entry", entry("fe80::1"), good, "fe80::1", false, false, 1},
        {"computer name", entry("ctl-pc"), good, "192.168.1.10", false, false, 1},
        {"computer name, other PC", entry("ctl-pc"), good, "192.168.1.12", false, false, 4},
        {"unknown name", entry("nowhere"), good, "192.168.1.10", false, false, 4},
        {"no address, closed", entry(""), good, "192.168.1.10", false, false, 4},
        {"no address, open mode", entry(""), good, "10.0.0.9", true, false, 1},
        {"no address, relay link", entry(""), good, "10.0.0.9", false, true, 1},
        {"adapter check, other adapter", entry("192.168.1.10", "op", kSecretPw, true), Handshake_BuildRequest(mac),
         "192.168.1.10", false, false, 5},
        {"adapter check, same adapter", entry("192.168.1.10", "op", kSecretPw, true), good, "192.168.1.10", false,
         false, 1},
        {"adapter check, request ends before it", entry("192.168.1.10", "op", kSecretPw, true),
         good.left(good.indexOf("recv\x01") + 5), "192.168.1.10", false, false, 5},
        {"request ends after the third field", entry("192.168.1.10"), good.left(good.indexOf("recv\x01") + 5),
         "192.168.1.10", false, false, 1},
        {"adapter ignored when off", entry("192.168.1.10"), Handshake_BuildRequest(mac), "192.168.1.10", false, false, 1},
        {"ends before the third field", entry("192.168.1.10"), twoFields, "192.168.1.10", false, false, 0},
        {"header only", entry("192.168.1.10"), QByteArray("Q\0\0", 3), "192.168.1.10", false, false, 0},
        {"unterminated third field", entry("192.168.1.10"), twoFields + "recv", "192.168.1.10", false, false, 0},
    };
    for (const Case &c : cases) {
        // Each row gets its own input and its own slot, so nothing carries over from the row
        // before.
        HandshakeInput in = input(c.payload, c.station, c.peer);
        in.openMode = c.openMode;
        in.relayMode = c.relay;
        PairSlot pair;
        const HandshakeVerdict v = Handshake_Check(in, pair);
        // Even a cut-off request gets an answer (code 0). This is an ASSERT because the checks
        // below read the reply.
        ASSERT_TRUE(v.answered) << c.name;
        EXPECT_EQ(v.code, c.code) << c.name;
        // Verification and settings go together with code 1: a refusal that still handed over
        // settings would let an unaccepted controller change the transfer.
        EXPECT_EQ(v.verified, c.code == 1) << c.name;
        EXPECT_EQ(v.settings.has_value(), c.code == 1) << c.name;
        EXPECT_EQ(v.status, Handshake_CodeText(c.code)) << c.name;
        ASSERT_GE(v.reply.size(), 4) << c.name;
        // The reply's header is 'Q', 0, 1 and the code. The length 3 must be given, since a plain
        // C string would end at the zero byte.
        EXPECT_EQ(v.reply.left(4), QByteArray("Q\0\1", 3) + char(c.code)) << c.name;
        EXPECT_FALSE(v.logLine.contains(kSecretPw)) << c.name;
        if (c.code != 1) {
            EXPECT_FALSE(v.logReason.isEmpty()) << c.name;
        }
    }
}

// Follows the accepted answer field by field, then the mapping of the copy folder, a folder that
// cannot be made, and a refusal. One slot serves all the calls, as an entry without a pair secret
// needs no nonce.
TEST(Handshake, AcceptedAnswerAndTakenSettings)
{
    PairSlot pair;
    HandshakeVerdict v = Handshake_Check(input(Handshake_BuildRequest(request()), entry("192.168.1.10")), pair);
    ASSERT_EQ(v.code, 1);
    // After the four header bytes come the full copy folder and the program folder, each closed by
    // byte 1. The request named only "recv"; the controller learns the resulting path from here.
    EXPECT_EQ(v.reply, QByteArray("Q\0\1\1", 4) + "/opt/qm/copy/recv/\x01/opt/qm/\x01");
    ASSERT_TRUE(v.settings);
    EXPECT_EQ(v.settings->chunkCode, 3);
    EXPECT_EQ(v.settings->timeOutSec, 9);
    EXPECT_EQ(v.settings->copyRule, 1);
    EXPECT_EQ(v.status, QM_ProPlay_Lang_Text(2881));

    // Copy folders as answered: beneath the root (here the copy folder),
    // mapped as file paths are; one that would leave it is answered 6.
    const struct {
        const char *sent, *answered;
        int code;
    } folders[] = {{"recv", "/opt/qm/copy/recv/", 1},
                   {"", "/opt/qm/copy/", 1},
                   {"incoming", "/opt/qm/copy/incoming/", 1},
                   {"media\\show", "/opt/qm/copy/media/show/", 1},
                   {"D:\\media", "/opt/qm/copy/media/", 1},
                   {"copy\\sub\\", "/opt/qm/copy/copy/sub/", 1},
                   {"\\\\pc\\share\\in", "/opt/qm/copy/share/in/", 1},
                   {"/opt/qm/copy/in", "/opt/qm/copy/in/", 1},
                   {"/data/in", "/data/in", 6},
                   {"..\\up", "..\\up", 6}};
    // Drive letters and the computer name of a share are dropped and backslashes turned: D:\media
    // becomes media/ beneath the root, \\pc\share\in becomes share/in/. An absolute path is kept
    // if it lies inside the root already. The refused ones come back unchanged.
    for (const auto &f : folders) {
        HandshakeRequest r = request();
        r.copyFolder = s(f.sent);
        v = Handshake_Check(input(Handshake_BuildRequest(r), entry("192.168.1.10")), pair);
        EXPECT_EQ(v.code, f.code) << f.sent;
        EXPECT_EQ(v.copyFolder, s(f.answered)) << f.sent;
        // Reads the reply with the controller's own function, so both ends are held to the same
        // folder text.
        EXPECT_EQ(Handshake_ReadAnswer(v.reply).copyFolder, s(f.answered)) << f.sent;
        if (f.code != 1) {
            EXPECT_FALSE(v.settings);
            EXPECT_FALSE(v.verified);
            EXPECT_EQ(v.status, QM_ProPlay_Lang_Text(34401));
        }
    }
    // A folder that cannot be made is answered 6 with the reason in the log.
    {
        // The hook gets the mapped path, not the name as sent, and the text it returns is the
        // reason for the failure. The request is otherwise good, so code 6 can only come from
        // here.
        HandshakeInput in = input(Handshake_BuildRequest(request()), entry("192.168.1.10"));
        QString made;
        in.makeFolder = [&](const QString &folder) {
            made = folder;
            return s("Permission denied");
        };
        v = Handshake_Check(in, pair);
        EXPECT_EQ(made, s("/opt/qm/copy/recv/"));
        EXPECT_EQ(v.code, 6);
        EXPECT_FALSE(v.verified);
        EXPECT_TRUE(v.logLine.contains(s("/opt/qm/copy/recv/"))) << v.logLine.toStdString();
        EXPECT_TRUE(v.logLine.contains(s("Permission denied"))) << v.logLine.toStdString();
    }

    // Refused: no settings to take, the copy folder goes back as sent.
    v = Handshake_Check(input(Handshake_BuildRequest(request()), entry("192.168.1.10"), "10.1.1.1"), pair);
    EXPECT_EQ(v.code, 4);
    EXPECT_FALSE(v.settings);
    EXPECT_EQ(v.reply, QByteArray("Q\0\1\4", 4) + "recv\x01/opt/qm/\x01");
    EXPECT_EQ(v.status, QM_ProPlay_Lang_Text(2857) + QM_ProPlay_Lang_Text(2883));
    EXPECT_TRUE(v.logLine.contains(s("10.1.1.1")));
}

// The same request is sent in a test, outside one, with a wrong password and with too many
// screens; the list may come out of the verdict in the first case only.
TEST(Handshake, ScreenListOnlyInATestAndAtMostFifteen)
{
    PairSlot pair;
    HandshakeRequest r = request();
    r.transfer.testMode = 1;
    r.screenList = QString::fromLatin1(screenList(2));
    HandshakeVerdict v = Handshake_Check(input(Handshake_BuildRequest(r), entry("192.168.1.10")), pair);
    EXPECT_EQ(v.code, 1);
    // A list is 10 characters plus 40 for each screen, so two screens give 90.
    EXPECT_EQ(v.screenList.size(), 10 + 2 * 40);

    r.transfer.testMode = 0;
    v = Handshake_Check(input(Handshake_BuildRequest(r), entry("192.168.1.10")), pair);
    EXPECT_TRUE(v.screenList.isEmpty());

    // Back in test mode, so that the wrong password alone is what empties the list.
    r.transfer.testMode = 1;
    r.password = s("wrong");
    v = Handshake_Check(input(Handshake_BuildRequest(r), entry("192.168.1.10")), pair);
    EXPECT_EQ(v.code, 2);
    EXPECT_TRUE(v.screenList.isEmpty());

    r.password = kSecretPw;
    r.screenList = QString::fromLatin1(screenList(16));
    v = Handshake_Check(input(Handshake_BuildRequest(r), entry("192.168.1.10")), pair);
    // Sixteen screens are one too many. This is not a refusal with a code: the request gets no
    // answer at all.
    EXPECT_FALSE(v.answered);
    EXPECT_FALSE(v.verified);
}

// Walks one slot through the pairing exchange. A marked request without a proof draws a nonce, and
// the next request must carry a proof made from the secret and that nonce. The steps share the
// slot, so their order matters: each one that needs a live nonce first sends the opening request
// again.
TEST(Handshake, PairedEntryNeedsAFreshProof)
{
    const QByteArray secret = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    // The entry has no address, and neither open nor relay mode is set. Unpaired, that would be
    // code 4 as in the table above; here the request gets as far as the proof. The stored password
    // plays no part.
    const QString station = entry("", "op", s("ignored"));
    PairSlot pair;
    // Counted outside the lambda, so the nonces differ from call to call ('a', 'b' and so on).
    // With the generator from input() each request would see the same one, and a replay would fit
    // again.
    int issued = 0;
    auto check = [&](const QByteArray &payload) {
        HandshakeInput in = input(payload, station);
        in.pairSecret = secret;
        in.newNonce = [&issued] { return QByteArray(Net_NonceBytes, char('a' + issued++)); };
        return Handshake_Check(in, pair);
    };
    HandshakeRequest r = request("op", QString());
    r.marked = true;
    r.pairSecret = secret;
    const QByteArray first = Handshake_BuildRequest(r);
    // Paired: the password never goes out.
    EXPECT_TRUE(first.contains("op\x01\x01recv\x01"));

    // Missing proof: code 2 and a nonce.
    HandshakeVerdict v = check(first);
    EXPECT_EQ(v.code, 2);
    EXPECT_FALSE(v.verified);
    const HandshakeAnswer a = Handshake_ReadAnswer(v.reply);
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.marked);
    ASSERT_EQ(a.nonce.size(), Net_NonceBytes);
    // The slot remembers the nonce it sent out; the next request's proof is checked against this
    // copy.
    EXPECT_EQ(pair.nonce, a.nonce);

    // Right proof on it: accepted, the nonce used up.
    r.nonce = a.nonce;
    const QByteArray proven = Handshake_BuildRequest(r);
    v = check(proven);
    EXPECT_EQ(v.code, 1);
    EXPECT_TRUE(v.verified);
    EXPECT_TRUE(pair.nonce.isEmpty());
    EXPECT_FALSE(v.logLine.contains(QString::fromLatin1(secret.toHex())));

    // Replayed: refused, whether or not a newer nonce is out.
    v = check(proven);
    EXPECT_EQ(v.code, 2);
    check(first);
    ASSERT_FALSE(pair.nonce.isEmpty());
    v = check(proven);
    EXPECT_EQ(v.code, 2);
    // A failed proof uses up the nonce just as a good one does, so only one attempt can be made on
    // each. The controller has to ask for a new one.
    EXPECT_TRUE(pair.nonce.isEmpty());

    // Wrong secret.
    const HandshakeAnswer b = Handshake_ReadAnswer(check(first).reply);
    HandshakeRequest wrong = r;
    // As long as the real secret, so only its value is wrong, not its size.
    wrong.pairSecret = QByteArray(32, 'x');
    wrong.nonce = b.nonce;
    EXPECT_EQ(check(Handshake_BuildRequest(wrong)).code, 2);

    // Fields changed after the proof was made.
    const HandshakeAnswer c = Handshake_ReadAnswer(check(first).reply);
    r.nonce = c.nonce;
    QByteArray tampered = Handshake_BuildRequest(r);
    // One letter changes and the length stays, so the request still parses and only the proof can
    // fail.
    tampered.replace("recv", "recw");
    EXPECT_EQ(check(tampered).code, 2);

    // Transfer bytes are under the proof too.
    const HandshakeAnswer d = Handshake_ReadAnswer(check(first).reply);
    r.nonce = d.nonce;
    QByteArray otherChunk = Handshake_BuildRequest(r);
    // Byte 3 is the chunk code, changed from 3 to 5 after the proof was made over the request.
    otherChunk[3] = 5;
    EXPECT_EQ(check(otherChunk).code, 2);

    // An original controller with the right password gets nowhere on a paired entry.
    HandshakeRequest original = request("op", s("ignored"));
    v = check(Handshake_BuildRequest(original));
    EXPECT_EQ(v.code, 2);
    EXPECT_EQ(v.reply.mid(4).count('\x01'), 2); // no third field to an unmarked request

    // A request that ends after its third field is no way around the proof.
    const QByteArray three = first.left(first.indexOf("recv\x01") + 5);
    v = check(three);
    EXPECT_EQ(v.code, 2);
    EXPECT_FALSE(v.verified);

    // A proof while no nonce was ever issued.
    PairSlot fresh;
    HandshakeInput in = input(proven, station);
    in.pairSecret = secret;
    EXPECT_EQ(Handshake_Check(in, fresh).code, 2);

    // The proof is taken in either case of hex.
    const HandshakeAnswer e = Handshake_ReadAnswer(check(first).reply);
    r.nonce = e.nonce;
    QByteArray upper = Handshake_BuildRequest(r);
    // Searching back from the byte before the closing terminator finds the one ahead of the last
    // field; the field starts one further on. Its first 64 characters are put in upper case, the
    // length of 32 bytes in hex.
    const qsizetype at = upper.lastIndexOf('\x01', upper.size() - 2) + 1;
    upper.replace(at, 64, upper.mid(at, 64).toUpper());
    EXPECT_EQ(check(upper).code, 1);
}

// Pairing does not replace the address check where the entry has an address. That check comes
// first: the wrong peer gets code 4 and no nonce is issued to it.
TEST(Handshake, PairedEntryStillChecksItsAddress)
{
    const QByteArray secret(32, 's');
    PairSlot pair;
    HandshakeRequest r = request("op", QString());
    r.marked = true;
    r.pairSecret = secret;
    HandshakeInput in = input(Handshake_BuildRequest(r), entry("192.168.1.10"), "192.168.1.99");
    in.pairSecret = secret;
    EXPECT_EQ(Handshake_Check(in, pair).code, 4);
    EXPECT_TRUE(pair.nonce.isEmpty());
}

// A marked controller with no pairing for this entry falls back on user and password. The answer
// carries the mark, which tells the controller that the peer knows pairing, but no nonce, as there
// is nothing to prove.
TEST(Handshake, MarkedRequestToAnUnpairedEntry)
{
    PairSlot pair;
    HandshakeRequest r = request();
    r.marked = true;
    const QByteArray q = Handshake_BuildRequest(r);
    // Bytes 7 and 8, between the transfer bytes and the first field, hold the mark. The casts keep
    // the comparison unsigned where char is signed.
    EXPECT_EQ(uchar(q.at(7)), Net_PairMark7);
    EXPECT_EQ(uchar(q.at(8)), Net_PairMark8);
    const HandshakeVerdict v = Handshake_Check(input(q, entry("192.168.1.10")), pair);
    EXPECT_EQ(v.code, 1);
    EXPECT_TRUE(v.marked);
    const HandshakeAnswer a = Handshake_ReadAnswer(v.reply);
    EXPECT_TRUE(a.marked);
    EXPECT_TRUE(a.nonce.isEmpty());
    EXPECT_EQ(a.copyFolder, s("/opt/qm/copy/recv/"));
    EXPECT_EQ(a.peerAppPath, s("/opt/qm/"));
}

// Feeds the controller's reader with answers made by hand: an unmarked one with Windows paths,
// ones with a bad header, and one whose nonce is damaged.
TEST(Handshake, ControllerReadsOriginalAndDamagedAnswers)
{
    // The literal is split after \x01 because the C that follows is a hex digit and would be read
    // as part of the escape.
    HandshakeAnswer a = Handshake_ReadAnswer(QByteArray("Q\0\1\1", 4) + "C:\\copy\\\x01" "C:\\qm\\\x01");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.copyFolder, s("C:\\copy\\"));
    EXPECT_EQ(a.peerAppPath, s("C:\\qm\\"));
    EXPECT_FALSE(a.marked);
    // The first lacks the code byte; the second has 0 where an answer has 1, which is the header
    // of a request.
    EXPECT_FALSE(Handshake_ReadAnswer(QByteArray("Q\0\1", 3)).ok);
    EXPECT_FALSE(Handshake_ReadAnswer(QByteArray("Q\0\0\1", 4)).ok);
    // Both folders are empty and "zz" is no hex. The prefix alone makes the answer marked, while
    // the nonce stays empty instead of holding half-read bytes.
    a = Handshake_ReadAnswer(QByteArray("Q\0\1\2", 4) + "\x01\x01QMP1:zz\x01");
    EXPECT_TRUE(a.marked);
    EXPECT_TRUE(a.nonce.isEmpty());
    EXPECT_EQ(Handshake_CodeText(0), QM_ProPlay_Lang_Text(2879));
    // A code outside the known ones gets the same text as 0.
    EXPECT_EQ(Handshake_CodeText(7), QM_ProPlay_Lang_Text(2879));
    EXPECT_EQ(Handshake_CodeText(5), QM_ProPlay_Lang_Text(2864) + QM_ProPlay_Lang_Text(2883));
}

// Builds the request from a stored entry and the settings, then compares the bytes. The folder
// loses its outer spaces, and the screen list given is dropped because the settings are not in
// test mode.
TEST(Handshake, RequestFromTheEntry)
{
    QString e = entry("1.2.3.4", "op");
    Net_SetField(e, station_col::CopyFolder, s(" recv "));
    Net_SetField(e, station_col::Mac, s("00-11-22-33-44-55"));
    NetSettingState st;
    st.Net_ChunkCode = 2;
    st.Net_TimeOutSec = 4;
    st.Net_CopyRule = 2;
    const HandshakeRequest r = Handshake_RequestFor(e, st, s("ignored outside a test"));
    EXPECT_EQ(r.copyFolder, s("recv"));
    EXPECT_TRUE(r.screenList.isEmpty());
    const QByteArray q = Handshake_BuildRequest(r);
    // Chunk code 2, timeout 4, test mode 0 and copy rule 2 in bytes 3 to 6.
    EXPECT_EQ(q.left(7), QByteArray("Q\0\0\2\4\0\2", 7));
    EXPECT_TRUE(q.endsWith(QByteArray("op\x01") + kSecretPw.toLatin1() + "\x01recv\x01" "00-11-22-33-44-55\x01\x01"));
}

// Entries are typed by hand, so spaces, brackets, letter case and leading zeros must not matter.
// Zeros do not mean octal: 010 is 10, not 8.
TEST(Handshake, AddressesComparedAsAddresses)
{
    const std::pair<const char *, const char *> same[] = {
        {"10.0.0.1", "10.0.0.1"},      {"010.000.000.001", "10.0.0.1"}, {"::ffff:10.0.0.1", "10.0.0.1"},
        {"10.0.0.1", "::ffff:10.0.0.1"}, {" 10.0.0.1 ", "10.0.0.1"},   {"[::1]", "::1"},
        {"::ffff:010.0.0.1", "10.0.0.1"}, {"FE80::1", "fe80::1"},
    };
    for (const auto &[e, p] : same)
        EXPECT_TRUE(Net_AddressMatches(s(e), QHostAddress(s(p)), {})) << e << " " << p;
    const std::pair<const char *, const char *> other[] = {
        {"10.0.0.1", "10.0.0.2"}, {"10.0.0.256", "10.0.0.0"}, {"10.0.0", "10.0.0.0"}, {"", "10.0.0.1"},
        {"10.0.0.1", "::1"},
    };
    const auto none = [](const QString &) { return QList<QHostAddress>{}; };
    for (const auto &[e, p] : other)
        EXPECT_FALSE(Net_AddressMatches(s(e), QHostAddress(s(p)), none)) << e << " " << p;
    EXPECT_TRUE(Net_ParseAddress(s("pc-name")).isNull());
    EXPECT_EQ(Net_ParseAddress(s("192.168.001.010")), QHostAddress(s("192.168.1.10")));
}

TEST(Handshake, LabelsForTheSlot)
{
    const HandshakeLabel l = Handshake_Label(3, 1, s("Control1"), QTime(8, 5, 3));
    EXPECT_EQ(l.label0, s("03.01-03 Control1 "));
    EXPECT_EQ(l.label1, s("03.01-03 Control1 (08:05:03) "));
    EXPECT_EQ(l.blockBytes, QByteArray("03.01-03 Control1 ") + char(0));
    // The full label would have 35 characters. It is cut to 30 and then has no closing zero, so a
    // reader of the block must stop at 30 by itself; the short one above is 18 characters and a
    // zero.
    const HandshakeLabel longer = Handshake_Label(3, 1, s("Control1-with-a-long-name"), QTime(8, 5, 3));
    EXPECT_EQ(longer.blockBytes.size(), 30);
    EXPECT_NE(longer.blockBytes.back(), char(0));
}

namespace {

// Runs requests through Handshake_Receive, which works on the program's global state: groups,
// settings, link and shared block. SetUp puts the groups and settings into a known state before
// each test, and folders are made in a temporary directory.
class HandshakeReceiver : public ::testing::Test {
protected:
    void SetUp() override
    {
        GroupState &g = groups();
        g.Net_GroupCount = 1;
        // Groups count from 1, so element 0 is only a filler. The entries within a group count
        // from 0: slot 1 uses StationInfo[0], slot 2 uses StationInfo[1], which has no address.
        g.Net_Group.assign(2, NetGroup{});
        g.Net_Group[1].Count = 2;
        g.Net_Group[1].StationInfo[0] = entry("192.168.1.10");
        g.Net_Group[1].StationInfo[1] = entry("");
        netSettings() = NetSettingState{};
        // No name resolves and the desktop is always 1920 by 1080, whatever machine runs the test.
        handshakeHooks().Resolve = [](const QString &) { return QList<QHostAddress>{}; };
        handshakeHooks().Desktop_Size = [] { return QSize(1920, 1080); };
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + s("/qm/");
    }
    // Receives on a slot at a fixed time, which appears as 09:10:11 in the log line. The copy root
    // lies below the temporary program folder because an accepted request makes its folder on
    // disk.
    HandshakeVerdict receive(int slot, const QByteArray &payload, const char *peer = "192.168.1.10")
    {
        return Handshake_Receive(slot, payload, QHostAddress(s(peer)), app, app + s("copy/"), QTime(9, 10, 11));
    }
    QTemporaryDir dir;
    QString app; // the program folder
};

} // namespace

TEST_F(HandshakeReceiver, SettingsAreTakenOnAcceptanceOnly)
{
    HandshakeRequest r = request();
    r.transfer = {1, 19, 0, 2};
    r.password = s("wrong");
    HandshakeVerdict v = receive(1, Handshake_BuildRequest(r));
    EXPECT_EQ(v.code, 2);
    // Still the defaults of NetSettingState, though the refused request carried other values.
    EXPECT_EQ(netSettings().Net_ChunkSize, 4096);
    EXPECT_EQ(netSettings().Net_TimeOut, 3000);
    EXPECT_EQ(netSettings().Net_CopyRule, 0);
    EXPECT_TRUE(handshakeState().Net_CopyFolder.isEmpty());
    EXPECT_TRUE(v.logLine.startsWith(s("01.01-01 Control1 (09:10:11) "))) << v.logLine.toStdString();
    EXPECT_FALSE(v.logLine.contains(s("wrong")));

    // Set to something other than 0, so that the reset on acceptance can be seen.
    handshakeState().Net_RecvCount = 5;
    r.password = kSecretPw;
    v = receive(1, Handshake_BuildRequest(r));
    EXPECT_EQ(v.code, 1);
    // Chunk code 1 is taken as 512 bytes, and the 19 seconds sent as 20000 ms.
    EXPECT_EQ(netSettings().Net_ChunkSize, 512);
    EXPECT_EQ(netSettings().Net_TimeOut, 20000);
    EXPECT_EQ(netSettings().Net_CopyRule, 2);
    // The copy folder beneath the root, made.
    EXPECT_EQ(handshakeState().Net_CopyFolder, app + s("copy/recv/"));
    EXPECT_TRUE(QFileInfo(app + s("copy/recv")).isDir());
    EXPECT_EQ(handshakeState().Net_RecvCount, 0);
    EXPECT_EQ(netLink().Net_Slot, 1);
    EXPECT_EQ(netLink().Net_CurEntry, 0);
    EXPECT_EQ(netLink().Net_TimeOut, 20000);
    // The slot's label goes into the block at byte 70: 18 characters and a zero.
    EXPECT_EQ(qm::netBlock().Net_Block.mid(70, 19), QByteArray("01.01-01 Control1 ") + char(0));

    // Slot 2's entry has no address: refused unless open mode is on.
    v = receive(2, Handshake_BuildRequest(request()), "10.9.9.9");
    EXPECT_EQ(v.code, 4);
    EXPECT_TRUE(v.logLine.contains(s("10.9.9.9")));
    netSettings().NetOpenMode = 1;
    EXPECT_EQ(receive(2, Handshake_BuildRequest(request()), "10.9.9.9").code, 1);

    // A slot without an entry accepts nothing but empty fields, and only in open mode.
    EXPECT_EQ(receive(3, Handshake_BuildRequest(request())).code, 2);
    // Slots count from 1; for slot 0 there is no answer.
    EXPECT_FALSE(receive(0, Handshake_BuildRequest(request())).answered);
}

// The pairing exchange with the secret looked up by the receiver. The entry holds only the pair
// id; the secret lies in the store under the key made from that id.
TEST_F(HandshakeReceiver, PairedEntryThroughTheStore)
{
    auto store = makeMemorySecretStore();
    Net_SetSecretStore(store);
    const QByteArray secret = Net_PairSecret_New();
    const QString id = Net_PairId_New();
    Net_SetField(groups().Net_Group[1].StationInfo[1], station_col::PairId, id);
    store->write(Net_PairKey(id), secret);
    HandshakeRequest r = Handshake_RequestFor(groups().Net_Group[1].StationInfo[1], netSettings(), QString());
    r.pairSecret = secret;
    HandshakeVerdict v = receive(2, Handshake_BuildRequest(r), "10.9.9.9");
    EXPECT_EQ(v.code, 2);
    r.nonce = Handshake_ReadAnswer(v.reply).nonce;
    ASSERT_EQ(r.nonce.size(), Net_NonceBytes);
    // A new connection on the slot drops the nonce.
    Handshake_SlotReset(2);
    EXPECT_EQ(receive(2, Handshake_BuildRequest(r), "10.9.9.9").code, 2);
    HandshakeRequest fresh = r;
    // Without a nonce the request carries no proof and draws a new one, which r then uses.
    fresh.nonce.clear();
    v = receive(2, Handshake_BuildRequest(fresh), "10.9.9.9");
    r.nonce = Handshake_ReadAnswer(v.reply).nonce;
    v = receive(2, Handshake_BuildRequest(r), "10.9.9.9");
    EXPECT_EQ(v.code, 1);
    EXPECT_TRUE(v.verified);
}

// A list is applied and written to the block only if it differs from the current screens. The
// counter shows how often the apply hook ran.
TEST_F(HandshakeReceiver, ScreenListGoesToTheBlockWhenChanged)
{
    QStringList current{Net_Fixed(s("000000000000001920001080"), 40)};
    QStringList applied;
    int applies = 0;
    handshakeHooks().Screen_Infos = [&] { return current; };
    handshakeHooks().Screen_ListApply = [&](const QStringList &infos) {
        applied = infos;
        ++applies;
    };
    // Zeroed so that byte 10 shows whether the block was touched: it stays 0 for an unchanged
    // list.
    qm::netBlock().Net_Block.fill('\0');
    EXPECT_FALSE(Handshake_TakeScreenList(Handshake_ScreenList(current)));
    EXPECT_EQ(applies, 0);
    EXPECT_EQ(qm::netBlock().Net_Block.at(10), 0);

    // The second screen is sent with width and height 0. It is applied as 960 by 540, half of the
    // desktop size that SetUp's hook reports.
    const QStringList two{s("000000000000001920001080"), s("001920000000000000000000")};
    ASSERT_TRUE(Handshake_TakeScreenList(Handshake_ScreenList(two)));
    EXPECT_EQ(applies, 1);
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[1].left(24), s("001920000000000960000540"));
    const QByteArray &img = qm::netBlock().Net_Block;
    EXPECT_EQ(uchar(img.at(10)), 60);
    // The count is at byte 400 and the screens follow from 401, 40 bytes apart, so the second is
    // at 441.
    EXPECT_EQ(uchar(img.at(400)), 2);
    EXPECT_EQ(img.mid(401, 24), QByteArray("000000000000001920001080"));
    EXPECT_EQ(img.mid(441, 24), QByteArray("001920000000000960000540"));
    QByteArray shared;
    ASSERT_TRUE(qm::NetBlock_Peek(shared));
    // The shared copy must agree with the local one over the count and both screens: 1 + 2 * 40 =
    // 81 bytes.
    EXPECT_EQ(shared.mid(400, 81), img.mid(400, 81));

    // Through a test verification, only once accepted.
    HandshakeRequest r = request();
    r.transfer.testMode = 1;
    r.screenList = Handshake_ScreenList({s("000001000002000003000004")});
    r.password = s("wrong");
    receive(1, Handshake_BuildRequest(r));
    EXPECT_EQ(applies, 1);
    r.password = kSecretPw;
    EXPECT_EQ(receive(1, Handshake_BuildRequest(r)).code, 1);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(uchar(qm::netBlock().Net_Block.at(400)), 1);
}
