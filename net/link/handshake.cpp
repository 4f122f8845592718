/*
 * Verifies a link from both ends: the controller builds a request and reads the answer, the
 * receiver checks the request and builds that answer. The installed dispatcher hook sends a
 * payload whose byte 2 is 1 to controllerAnswer and others to receiverRequest, which goes through
 * Handshake_Receive to Handshake_Check. The check decides from its input and one PairSlot, and
 * Handshake_Receive then carries an accepted result into the settings, the module state and the
 * play-control block. On the controller's side controllerAnswer leaves the answer's nonce in the
 * shared pairs array, and the send callback takes it from there for a second request with a proof.
 * The nonce therefore has to be stored before the reply code is handed over.
 */
#include "net/link/handshake.h"

#include "platform/codepage.h"
#include "net/link/dispatcher.h"
#include "net/link/groups.h"
#include "net/link/netlog.h"
#include "net/link/netpath.h"
#include "net/link/relaylink.h"
#include "net/link/slots.h"
#include "mainwin/startup.h"
#include "services/globals.h"
#include "net/link/secrets.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/netblock.h"

#include <QGuiApplication>
#include <QScreen>

#include <QHostInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cctype>
#include <unistd.h>

namespace qm::net {

namespace {

// A text that held this byte would be read as two fields and shift those after it.
constexpr char kFieldEnd = 1;

QByteArray ansi(const QString &s)
{
    return cp::toAnsi(s);
}

QString text(const QByteArray &b)
{
    return cp::fromAnsi(b);
}

// Fields of a payload from offset on, each ended by the byte 1; a last part
// without its end is no field. ends[i] is the offset of field i's end byte.
struct Fields {
    QList<QByteArray> values;
    QList<qsizetype> ends;
};

// With from 0 the bytes "ab", 1, 1, "x" give the values "ab" and "" with the ends 2 and 3; "x" is
// dropped. A from at or past the payload's size gives no fields.
Fields splitFields(const QByteArray &payload, qsizetype from)
{
    Fields f;
    qsizetype start = from;
    for (qsizetype i = from; i < payload.size(); ++i) {
        if (payload.at(i) == kFieldEnd) {
            f.values.append(payload.mid(start, i - start));
            f.ends.append(i);
            start = i + 1;
        }
    }
    return f;
}

QByteArray defaultNonce()
{
    // The bytes start uninitialised because the generator fills them as whole 32-bit words, four
    // for 16 bytes. Net_NonceBytes must stay a multiple of 4, or the last bytes would keep
    // whatever the memory held.
    QByteArray b(Net_NonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(b.data()),
                                         reinterpret_cast<quint32 *>(b.data()) + Net_NonceBytes / 4);
    return b;
}

// Differences are gathered over the full length instead of leaving at the first one, so the time
// taken does not tell how many leading characters of a proof were right. Only a difference in
// length ends it early.
bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QHostAddress normalised(const QHostAddress &a)
{
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        bool ok = false;
        const quint32 v4 = a.toIPv4Address(&ok);
        if (ok)
            return QHostAddress(v4);
        // QHostAddress counts the scope when it compares, so "fe80::1%eth0" from a socket would
        // not equal "fe80::1" from an entry if it stayed.
        QHostAddress plain(a);
        plain.setScopeId(QString());
        return plain;
    }
    return a;
}



} // namespace

// Works on the trimmed text and takes an address in square brackets too. A null result also tells
// Net_AddressMatches to try the text as a computer name.
QHostAddress Net_ParseAddress(const QString &textIn)
{
    QString t = textIn.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        t = t.mid(1, t.size() - 2);
    if (t.isEmpty())
        return {};
    // Dotted IPv4 with decimal parts: leading zeros are zeros, never octal.
    const QStringList parts = t.split(u'.');
    if (parts.size() == 4 && !t.contains(u':')) {
        quint32 v = 0;
        for (const QString &p : parts) {
            // Up to eight digits leave room for leading zeros and cannot overflow the 32-bit
            // conversion below.
            if (p.isEmpty() || p.size() > 8)
                return {};
            bool ok = false;
            const uint n = p.toUInt(&ok, 10);
            // The check of the first character refuses a sign or a leading blank, which toUInt
            // alone would accept.
            if (!ok || n > 255 || !p.at(0).isDigit())
                return {};
            v = (v << 8) | n;
        }
        return QHostAddress(v);
    }
    // Stops names and incomplete dotted texts such as "192.168.1" here, before setAddress could
    // read a short form as an address.
    if (!t.contains(u':'))
        return {};
    // IPv6, possibly with an IPv4 tail whose parts carry leading zeros.
    const qsizetype lastColon = t.lastIndexOf(u':');
    const QString tail = t.mid(lastColon + 1);
    if (tail.contains(u'.')) {
        const QHostAddress v4 = Net_ParseAddress(tail);
        if (v4.isNull())
            return {};
        t = t.left(lastColon + 1) + v4.toString();
    }
    QHostAddress a;
    if (!a.setAddress(t))
        return {};
    return normalised(a);
}

// Tries the entry as an address first and looks up a name only when it is none, so a numeric entry
// never costs a lookup. A null peer or a blank entry matches nothing.
bool Net_AddressMatches(const QString &entry, const QHostAddress &peer,
                        const std::function<QList<QHostAddress>(const QString &)> &resolve)
{
    const QHostAddress p = normalised(peer);
    if (p.isNull())
        return false;
    const QHostAddress e = Net_ParseAddress(entry);
    if (!e.isNull())
        return e == p;
    const QString name = entry.trimmed();
    if (name.isEmpty())
        return false;
    // Without a resolver the lookup blocks the calling thread until it ends. A failed lookup
    // leaves the list empty and so counts as no match; otherwise one matching address is enough.
    QList<QHostAddress> found;
    if (resolve)
        found = resolve(name);
    else
        found = QHostInfo::fromName(name).addresses();
    for (const QHostAddress &a : found) {
        if (normalised(a) == p)
            return true;
    }
    return false;
}

// The payload must hold the nine leading bytes and five ended fields, else the result is empty.
// Both ends call this, the controller before it appends the sixth field and the receiver with that
// field present, and get the same text because nothing behind field 5 is counted.
QByteArray Handshake_Proof(const QByteArray &secret, const QByteArray &nonce, const QByteArray &requestPayload)
{
    if (requestPayload.size() < 9)
        return {};
    const Fields f = splitFields(requestPayload, 9);
    if (f.values.size() < 5)
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    mac.addData(nonce);
    mac.addData(requestPayload.mid(1, 8));
    // The length takes in the end byte of field 5. For the fields "a", "", "c", "", "" the ends
    // are 10, 11, 13, 14 and 15, so the 7 bytes from 9 to 15 are added.
    mac.addData(requestPayload.mid(9, f.ends.at(4) - 9 + 1));
    return mac.result().toHex();
}

QString Handshake_CodeText(int32_t code)
{
    switch (code) {
    case 1: return QM_ProPlay_Lang_Text(2881);
    case 2: return QM_ProPlay_Lang_Text(2882);
    case 4: return QM_ProPlay_Lang_Text(2857) + QM_ProPlay_Lang_Text(2883);
    case 5: return QM_ProPlay_Lang_Text(2864) + QM_ProPlay_Lang_Text(2883);
    case 6: return QM_ProPlay_Lang_Text(34401);
    default: return QM_ProPlay_Lang_Text(2879);
    }
}

// Goes through the fields in order, and code holds at each point what is answered if the request
// stops there. A refused request is still answered, with the copy folder as far as it was read;
// only a screen list that is too long leaves without a reply. The folder is made after the other
// checks have passed, so a refused peer creates nothing on disk.
HandshakeVerdict Handshake_Check(const HandshakeInput &in, PairSlot &pair)
{
    HandshakeVerdict v;
    const QByteArray &p = in.payload;
    // Bytes past the end read as 0, so a short payload counts as unmarked instead of being read
    // out of range.
    const auto byteAt = [&](int i) { return i < p.size() ? int(uchar(p.at(i))) : 0; };
    v.marked = p.size() >= 9 && byteAt(7) == Net_PairMark7 && byteAt(8) == Net_PairMark8;
    const bool paired = !in.pairSecret.isEmpty();
    const Fields f = p.size() >= 9 ? splitFields(p, 9) : Fields{};
    const auto field = [&](int i) { return text(f.values.at(i)); };
    const QString entryUser = Net_Field(in.stationInfo, station_col::User).trimmed();
    const QString entryPassword = Net_Field(in.stationInfo, station_col::Password).trimmed();
    const QString entryAddress = Net_Field(in.stationInfo, station_col::Address).trimmed();
    const bool macCheck = Net_Field(in.stationInfo, station_col::MacCheck) == QStringLiteral("1");
    QString reason;
    int32_t code = 0;
    QByteArray nonce;

    // The checks run in a lambda called on the spot, so a return inside ends only the checks and
    // the code below still builds the answer. The cast to void lets one statement set the reason
    // and return.
    [&] {
        if (f.values.size() < 1)
            return void(reason = QM_ProPlay_Lang_Text(30820));
        if (field(0) != entryUser) {
            code = 2;
            return void(reason = QM_ProPlay_Lang_Text(30821));
        }
        if (f.values.size() < 2)
            return void(reason = QM_ProPlay_Lang_Text(30820));
        // A paired controller sends this field empty, so comparing it would refuse that
        // controller; the proof further down takes its place.
        if (!paired && field(1) != entryPassword) {
            code = 2;
            return void(reason = QM_ProPlay_Lang_Text(30822));
        }
        if (f.values.size() < 3)
            return void(reason = QM_ProPlay_Lang_Text(30820));
        v.copyFolder = field(2);
        code = 1;
        if (!in.relayMode) {
            // An address in the entry must match even when the entry is paired. A blank one lets a
            // paired entry go on to its proof, while an unpaired entry needs open mode.
            if (!entryAddress.isEmpty()) {
                if (!Net_AddressMatches(entryAddress, in.peer, in.resolve)) {
                    code = 4;
                    return void(reason = QM_ProPlay_Lang_Text(30823)
                                             .arg(normalised(in.peer).toString(), entryAddress));
                }
            } else if (!paired && !in.openMode) {
                code = 4;
                return void(reason = QM_ProPlay_Lang_Text(30824)
                                         .arg(normalised(in.peer).toString()));
            }
        }
        // A request may end after its third field (an original controller's
        // answer then goes out with what was reached); the adapter check and
        // the pairing still hold.
        if (macCheck && (f.values.size() < 4 || field(3) != in.localMac.trimmed())) {
            code = 5;
            return void(reason = QM_ProPlay_Lang_Text(30825));
        }
        if (f.values.size() >= 5 && byteAt(5) == 1)
            v.screenList = field(4);
        if (!paired)
            return;
        // A paired entry takes nothing but a proof on the nonce it issued.
        code = 2;
        if (!v.marked)
            return void(reason = QM_ProPlay_Lang_Text(30826));
        // A request without a proof draws a new nonce, which replaces the one still waiting on the
        // slot. It travels in the reply with code 2, which here asks the controller to repeat the
        // request with a proof.
        if (f.values.size() < 6 || f.values.at(5).isEmpty()) {
            nonce = in.newNonce ? in.newNonce() : defaultNonce();
            pair.nonce = nonce;
            return void(reason = QM_ProPlay_Lang_Text(30827));
        }
        // Reached when a proof comes before any nonce went out on this slot, or after the nonce
        // was used up.
        if (pair.nonce.isEmpty())
            return void(reason = QM_ProPlay_Lang_Text(30828));
        const QByteArray expected = Handshake_Proof(in.pairSecret, pair.nonce, p);
        pair.nonce.clear(); // a nonce serves once, right or wrong
        // toHex writes small letters, so the received proof is lowered to match. After a wrong
        // proof the reply carries no new nonce, and the controller has to begin again with a
        // request without proof.
        if (expected.isEmpty() || !constantTimeEqual(expected, f.values.at(5).toLower()))
            return void(reason = QM_ProPlay_Lang_Text(30829));
        code = 1;
    }();

    // A screen list the play-control block cannot hold abandons the request.
    if (code == 1 && !v.screenList.isEmpty()) {
        // The first two columns hold the count, so "03" gives 3. A count of 16 exceeds the 15
        // screens the block holds and ends the request unanswered; zero or no number drops just
        // the list, and the request goes on.
        const int n = v.screenList.left(2).trimmed().toInt();
        if (n > Net_MaxScreens) {
            v.answered = false;
            v.code = 0;
            v.logReason = QString();
            v.logLine = QM_ProPlay_Lang_Text(30830).arg(n);
            v.screenList.clear();
            return v;
        }
        if (n <= 0)
            v.screenList.clear();
    } else {
        v.screenList.clear();
    }

    // The copy folder beneath the root, made when missing: one that cannot
    // be made is answered, never taken.
    if (code == 1) {
        // With no root given, the program's copy path serves as the root.
        const NetPeerPath folder = Net_MapPeerFolder(v.copyFolder, in.root.isEmpty() ? in.pathCopy : in.root);
        QString why = folder.ok ? QString() : folder.error;
        if (folder.ok && in.makeFolder)
            why = in.makeFolder(Net_FolderLocal(folder));
        // Set even when making the folder failed, so that the reason and the reply name the local
        // folder. If the mapping itself failed, the text the peer sent stays.
        if (folder.ok)
            v.copyFolder = Net_FolderLocal(folder);
        if (!why.isEmpty()) {
            code = 6;
            reason = QM_ProPlay_Lang_Text(34402).arg(v.copyFolder, why);
        }
    }

    v.answered = true;
    v.code = code;
    v.verified = code == 1;
    v.status = Handshake_CodeText(code);
    // Comes after the folder step because that step can still turn code 1 into 6; the settings are
    // filled for a final code 1 alone, and Handshake_Receive reads them under the same condition.
    if (code == 1) {
        TransferSettings t;
        t.chunkCode = byteAt(3);
        t.timeOutSec = byteAt(4);
        t.testMode = byteAt(5);
        t.copyRule = byteAt(6);
        v.settings = t;
    } else {
        
    }
    v.logReason = reason;
    v.logLine = v.status + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QStringLiteral(")"));
    QByteArray r;
    r += 'Q';
    r += char(0);
    // This byte marks the payload as an answer, and the dispatcher hook at the other end sorts by
    // it.
    r += char(1);
    r += char(code);
    r += ansi(v.copyFolder);
    r += kFieldEnd;
    r += ansi(in.appPath);
    r += kFieldEnd;
    // An unmarked request gets the two folder fields alone. A nonce of 16 bytes makes this field
    // "QMP1:" plus 32 digits, 37 bytes before its end.
    if (v.marked) {
        r += Net_PairAnswerMark;
        if (!nonce.isEmpty())
            r += ':' + nonce.toHex();
        r += kFieldEnd;
    }
    v.reply = r;
    return v;
}

// Each of the five text fields is ended even when it is empty, because the receiver knows a field
// by its position alone.
QByteArray Handshake_BuildRequest(const HandshakeRequest &q)
{
    QByteArray r;
    r += 'Q';
    r += char(0);
    r += char(0);
    // Each setting goes out as one byte, so only values from 0 to 255 reach the receiver
    // unchanged.
    r += char(q.transfer.chunkCode);
    r += char(q.transfer.timeOutSec);
    r += char(q.transfer.testMode);
    r += char(q.transfer.copyRule);
    r += char(q.marked ? Net_PairMark7 : 0);
    r += char(q.marked ? Net_PairMark8 : 0);
    const bool paired = !q.pairSecret.isEmpty();
    // A paired request leaves the password out but keeps its end byte. User "ab" then fills bytes
    // 9 and 10, its end is byte 11, and the empty password is just the end at byte 12.
    for (const QString &s : {q.user, paired ? QString() : q.password, q.copyFolder, q.mac,
                             q.transfer.testMode == 1 ? q.screenList : QString()}) {
        r += ansi(s);
        r += kFieldEnd;
    }
    // The proof is taken over the request as built so far, so it has to follow the fifth field.
    // Without a nonce the request goes out with five fields, which makes a paired receiver issue
    // one.
    if (paired && q.marked && !q.nonce.isEmpty()) {
        r += Handshake_Proof(q.pairSecret, q.nonce, r);
        r += kFieldEnd;
    }
    return r;
}

// Leaves the secret and the nonce empty; the callers add the secret before they build the request,
// and the nonce once an answer has brought one.
HandshakeRequest Handshake_RequestFor(const QString &stationInfo, const NetSettingState &s, const QString &screenList)
{
    HandshakeRequest q;
    q.transfer.chunkCode = s.Net_ChunkCode;
    q.transfer.timeOutSec = s.Net_TimeOutSec;
    q.transfer.testMode = s.Net_TestMode;
    q.transfer.copyRule = s.Net_CopyRule;
    q.user = Net_Field(stationInfo, station_col::User).trimmed();
    q.password = Net_Field(stationInfo, station_col::Password).trimmed();
    q.copyFolder = Net_Field(stationInfo, station_col::CopyFolder).trimmed();
    q.mac = Net_Field(stationInfo, station_col::Mac).trimmed();
    q.screenList = s.Net_TestMode == 1 ? screenList : QString();
    q.marked = true;
    return q;
}

// A payload that is no answer returns with ok false and nothing else set. Missing fields are no
// error: the folders stay empty, and without a third field the receiver counts as unmarked.
HandshakeAnswer Handshake_ReadAnswer(const QByteArray &payload)
{
    HandshakeAnswer a;
    if (payload.size() < 4 || payload.at(0) != 'Q' || payload.at(1) != 0 || payload.at(2) != 1)
        return a;
    a.ok = true;
    a.code = uchar(payload.at(3));
    const Fields f = splitFields(payload, 4);
    if (f.values.size() >= 1)
        a.copyFolder = text(f.values.at(0));
    if (f.values.size() >= 2)
        a.peerAppPath = text(f.values.at(1));
    if (f.values.size() >= 3) {
        const QByteArray m = f.values.at(2);
        const QByteArray mark(Net_PairAnswerMark);
        if (m == mark) {
            a.marked = true;
        } else if (m.startsWith(mark + ':')) {
            a.marked = true;
            const QByteArray hex = m.mid(mark.size() + 1);
            // fromHex skips characters that are no hex digits, so length and digits are checked
            // first; otherwise a damaged nonce would come out shorter. When the check fails the
            // answer still counts as marked but offers nothing to prove.
            if (hex.size() == 2 * Net_NonceBytes) {
                bool okHex = true;
                for (char c : hex)
                    okHex = okHex && std::isxdigit(uchar(c));
                if (okHex)
                    a.nonce = QByteArray::fromHex(hex);
            }
        }
    }
    return a;
}

// The count and the blanks fill ten columns, so screen k starts at offset 10 + (k - 1) * 40. Two
// screens give "02", eight blanks and 80 columns, 90 characters in all.
QString Handshake_ScreenList(const QStringList &screenInfos)
{
    QString s = QStringLiteral("%1").arg(screenInfos.size(), 2, 10, QLatin1Char('0')) + QString(8, u' ');
    for (const QString &info : screenInfos)
        s += Net_Fixed(info, 40);
    return s;
}

// Slots count from 1 and entries from 0, hence the step down by one. The bytes for the block are
// cut to 30 after the conversion to ANSI, since the block counts bytes and not characters.
HandshakeLabel Handshake_Label(int slot, int group, const QString &entryName, const QTime &now)
{
    HandshakeLabel l;
    NetEntryRef e;
    e.group = int16_t(group);
    e.entry = int16_t(slot - 1);
    e.name = entryName;
    l.label0 = Net_MakeLabel(slot, e, now);
    l.label1 = l.label0 + u'(' + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(") ");
    QByteArray b = ansi(l.label0);
    b += char(0);
    l.blockBytes = b.left(30);
    return l;
}

HandshakeHooks &handshakeHooks()
{
    return qm::ctx().get<HandshakeHooks>();
}

HandshakeState &handshakeState()
{
    return qm::ctx().get<HandshakeState>();
}

// Clears the nonce and the connection count together; a slot outside the array is ignored.
void Handshake_SlotReset(int slot)
{
    HandshakeState &st = handshakeState();
    if (slot >= 0 && slot < int(st.pairs.size()))
        st.pairs[size_t(slot)] = PairSlot{};
}

// Compares each received screen with the present one and writes the block only if the count or a
// screen differs, so a repeated identical list does not rebuild the windows. False stands both for
// nothing to do and for a failed write.
bool Handshake_TakeScreenList(const QString &screenList)
{
    const int n = screenList.left(2).trimmed().toInt();
    if (n <= 0 || n > Net_MaxScreens)
        return false;
    const HandshakeHooks &h = handshakeHooks();
    const QStringList current = h.Screen_Infos ? h.Screen_Infos() : QStringList();
    QSize desktop = h.Desktop_Size ? h.Desktop_Size() : QSize();
    // The cast makes sure a GUI application is running before its screens are asked for.
    // virtualGeometry spans the whole virtual desktop and not just the primary screen.
    if (!desktop.isValid() && qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::primaryScreen())
        desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    bool changed = current.size() != n;
    QStringList infos;
    for (int k = 1; k <= n; ++k) {
        // Screen 1 is read from offset 10, screen 2 from offset 50. Padding to 40 columns makes a
        // list cut short compare as blanks.
        const QString got = Net_Fixed(screenList.mid((k - 1) * 40 + 10, 40), 40);
        QString info = k <= current.size() ? Net_Fixed(current.at(k - 1), 40) : QString(40, u' ');
        if (got != info) {
            changed = true;
            info = got;
            // Takes a column number counted from 1 and reads six columns, so 13 covers the offsets
            // 12 to 17 that are replaced below.
            const auto number = [&](int col) { return info.mid(col - 1, 6).trimmed().toInt(); };
            // A missing or zero width becomes half the desktop: 1920 pixels give "000960". An
            // unknown desktop size still yields 1 through the max, never zero.
            if (number(13) < 1)
                info.replace(12, 6, QStringLiteral("%1").arg(std::max(1, desktop.width() / 2), 6, 10, QLatin1Char('0')));
            if (number(19) < 1)
                info.replace(18, 6, QStringLiteral("%1").arg(std::max(1, desktop.height() / 2), 6, 10, QLatin1Char('0')));
        }
        infos << info;
    }
    if (!changed)
        return false;
    QByteArray &img = netBlock().Net_Block;
    img[netblock::State] = char(60);
    img[netblock::ScreenCount] = char(n);
    for (int k = 1; k <= n; ++k) {
        // Padded and cut again after the conversion, because 40 characters can take more than 40
        // bytes in a multi-byte code page. Replacing 40 bytes by exactly 40 keeps the rest of the
        // block in place.
        const QByteArray b = cp::toAnsi(infos.at(k - 1)).leftJustified(40, ' ', true);
        img.replace(netblock::Screens + (k - 1) * 40, 40, b);
    }
    // The windows are rebuilt only once the block is written; after a failed write
    // Screen_ListApply is not called.
    if (!QM_ProPlay_ShareNet_Write())
        return false;
    if (h.Screen_ListApply)
        h.Screen_ListApply(infos);
    return true;
}

// Picks the slot's entry, puts its label into the block image, runs the check and takes over the
// result only for code 1. A slot outside 1 to the last pair slot returns unanswered before any
// shared state is touched.
HandshakeVerdict Handshake_Receive(int slot, const QByteArray &payload, const QHostAddress &peer,
                                   const QString &appPath, const QString &pathCopy, const QTime &now,
                                   HandshakeLabel *labelOut)
{
    HandshakeState &st = handshakeState();
    NetSettingState &ns = netSettings();
    NetLinkState &link = netLink();
    const GroupState &gs = groups();
    HandshakeVerdict bad;
    if (slot < 1 || slot >= int(st.pairs.size())) {
        bad.logLine = Handshake_CodeText(0);
        return bad;
    }
    // In relay mode Net_Slot keeps its value; the current entry follows the slot in either mode.
    if (ns.Net_LinkMode != 2)
        link.Net_Slot = int16_t(slot);
    link.Net_CurEntry = int16_t(slot - 1);
    QString station;
    const int group = link.Net_CurGroup;
    if (group >= 1 && group < int(gs.Net_Group.size()) && link.Net_CurEntry < gs.Net_Group[size_t(group)].Count)
        station = gs.Net_Group[size_t(group)].StationInfo[size_t(link.Net_CurEntry)];
    // No entry for the slot: every field differs from a blank one but the
    // empty ones, and its blank address admits only in open mode.
    station = Net_Fixed(station, StationInfo_Width);

    // Built before the check, so refused and abandoned requests also show their label in the block
    // and in the log line.
    const HandshakeLabel label = Handshake_Label(slot, group, Net_Field(station, station_col::Name), now);
    netBlock().Net_Block.replace(netblock::Peer, label.blockBytes.size(), label.blockBytes);
    if (labelOut)
        *labelOut = label;

    HandshakeInput in;
    in.payload = payload;
    in.peer = peer;
    in.relayMode = ns.Net_LinkMode == 2;
    in.stationInfo = station;
    in.localMac = st.Net_LocalMac;
    in.openMode = ns.NetOpenMode == 1;
    in.pairSecret = Net_PairSecret_Of(station);
    in.appPath = appPath;
    in.pathCopy = pathCopy;
    in.root = Net_RootFolderOf(pathCopy);
    // Net_MakeFolders hands back a descriptor, closed at once because only the folder itself is
    // wanted. On failure the folder's name stands in for a missing error text, since an empty
    // string would mean success to Handshake_Check.
    in.makeFolder = [root = in.root](const QString &folder) {
        QString err;
        const int fd = Net_MakeFolders(Net_MapPeerFolder(folder, root), false, &err);
        if (fd < 0)
            return err.isEmpty() ? folder : err;
        ::close(fd);
        return QString();
    };
    in.resolve = handshakeHooks().Resolve;
    HandshakeVerdict v = Handshake_Check(in, st.pairs[size_t(slot)]);
    v.logLine = label.label1 + v.logLine;
    if (v.answered && v.code == 1) {
        Net_Setting_TakeTransfer(*v.settings, ns);
        Net_Settings_Apply();
        st.Net_CopyFolder = v.copyFolder;
        st.Net_RecvCount = 0;
        st.Net_CommitCount = 0;
        // The result is not used: the request stays accepted whether or not the screens changed.
        if (!v.screenList.isEmpty())
            Handshake_TakeScreenList(v.screenList);
    }
    return v;
}

namespace {

// The controller's entry of the current run.
QString currentStation()
{
    const NetLinkState &link = netLink();
    const GroupState &gs = groups();
    const int g = link.Net_CurGroup, e = link.Net_CurEntry;
    if (g < 1 || g >= int(gs.Net_Group.size()) || e < 0 || e >= gs.Net_Group[size_t(g)].Count)
        return QString(StationInfo_Width, u' ');
    return Net_Fixed(gs.Net_Group[size_t(g)].StationInfo[size_t(e)], StationInfo_Width);
}

// Any code but 1 counts as failed, including 0 for no answer. The shared message and flag are set
// before done runs, so the callback can read them.
void finishHandshake(int slot, int16_t code, const std::function<void(bool)> &done)
{
    NetLinkState &link = netLink();
    const QString name = Net_SlotValid(slot) ? Net_LinkAt(slot).Name : QString();
    sys().Net_Message = name + Handshake_CodeText(code);
    link.Net_Failed = code == 1 ? 0 : 1;
    if (done)
        done(code == 1);
}

void receiverRequest(int slot, const QByteArray &p)
{
    NetLink &l = Net_LinkAt(slot);
    // A nonce serves only the connection it went out on: told by the slot's
    // connection count, since a reconnect often comes in the same millisecond.
    PairSlot &pair = handshakeState().pairs[size_t(slot)];
    // Without this a nonce issued to one peer could be answered by the next peer that connects on
    // the same slot.
    if (pair.connection != l.Generation) {
        pair = PairSlot{};
        pair.connection = l.Generation;
    }
    HandshakeLabel label;
    const HandshakeVerdict v = Handshake_Receive(slot, p, QHostAddress(l.PeerAddress), mainwin::startup().Sys_AppPath,
                                                 mainwin::startup().Sys_PathCopy, QTime::currentTime(), &label);
    l.Name = label.label1;
    l.Label = label.label0;
    netLink().Net_Label = {label.label0, label.label1};
    // An abandoned request takes the slot's verified state away and sends nothing back.
    if (!v.answered) {
        Net_SetVerified(slot, false, 0);
        sys().Net_Message = v.logLine;
        mainwin::QM_Net_Info(0, 2, v.logLine + QStringLiteral("\r\n"));
        return;
    }
    // Set before the reply goes out, so the slot's state already stands when the controller acts
    // on the answer.
    Net_SetVerified(slot, v.verified, int16_t(v.code));
    // Between our programs the sender drops the pause of an original peer.
    if (v.marked)
        l.OriginalPeer = false;
    sys().Net_Message = l.Name + v.status;
    mainwin::QM_Net_Info(0, v.code == 1 ? 1 : 2, v.logLine + QStringLiteral("\r\n"));
    Net_SendReply(slot, v.reply);
}

void controllerAnswer(int slot, const QByteArray &p)
{
    const HandshakeAnswer a = Handshake_ReadAnswer(p);
    if (!a.ok)
        return;
    HandshakeState &st = handshakeState();
    st.Net_CopyFolder = a.copyFolder;
    st.Net_PeerAppPath = a.peerAppPath;
    // An answer without a nonce empties the slot too, so the send callback cannot pick up an older
    // one.
    if (slot >= 0 && slot < int(st.pairs.size()))
        st.pairs[size_t(slot)].nonce = a.nonce;
    NetLink &l = Net_LinkAt(slot);
    // The folders go to the slot as well as to the module state, because Net_HandshakeStation can
    // run on several slots at once and reads only the slot's own.
    l.PeerCopyFolder = a.copyFolder;
    l.PeerAppPath = a.peerAppPath;
    l.AnswerMarked = a.marked;
    if (a.marked)
        l.OriginalPeer = false;
    // Comes last: the waiting callback reads the nonce, the mark and the folders stored above.
    Net_StoreReply(slot, int16_t(a.code));
}

} // namespace

// Sends a request and, if the answer is code 2 with a nonce and the entry has a secret, one more
// with the proof. In relay mode a hook takes over the whole job when it is set.
void QM_Net_Handshake(int slot, std::function<void(bool)> done)
{
    NetLinkState &link = netLink();
    if (link.Net_LinkMode == 2 && relayLinkHooks().Handshake) {
        relayLinkHooks().Handshake(slot, std::move(done));
        return;
    }
    // Counts as failed from the start; only finishHandshake with code 1 clears it.
    link.Net_Failed = 1;
    const QString station = currentStation();
    // Works on a copy, so the link's time-out and test mode go into this request without changing
    // the shared settings.
    NetSettingState s = netSettings();
    s.Net_TimeOutSec = link.Net_TimeOutSec;
    s.Net_TestMode = link.Net_TestMode;
    const QString screens = link.Net_TestMode == 1 && handshakeHooks().Screen_Infos
                                ? Handshake_ScreenList(handshakeHooks().Screen_Infos())
                                : QString();
    HandshakeRequest q = Handshake_RequestFor(station, s, screens);
    q.pairSecret = Net_PairSecret_Of(station);
    // Drops a nonce left by an earlier run; otherwise a new code 2 without a nonce could be
    // answered with a proof on the old one.
    if (slot >= 0 && slot < int(handshakeState().pairs.size()))
        handshakeState().pairs[size_t(slot)].nonce.clear();
    // The request is captured by value because the answer comes later, and mutable because the
    // callback adds the nonce to its own copy before it builds the second request.
    QM_Net_SendPacket(slot, Net_ModeRequest, Handshake_BuildRequest(q), [slot, q, done](int16_t code) mutable {
        HandshakeState &st = handshakeState();
        const bool canProve = code == 2 && !q.pairSecret.isEmpty() && slot >= 0 && slot < int(st.pairs.size())
                              && !st.pairs[size_t(slot)].nonce.isEmpty();
        if (!canProve) {
            finishHandshake(slot, code, done);
            return;
        }
        q.nonce = st.pairs[size_t(slot)].nonce;
        st.pairs[size_t(slot)].nonce.clear();
        // The second callback finishes with whatever code comes, so a refused proof is not tried
        // again.
        QM_Net_SendPacket(slot, Net_ModeRequest, Handshake_BuildRequest(q),
                          [slot, done](int16_t second) { finishHandshake(slot, second, done); });
    });
}

// Makes the same one or two requests as QM_Net_Handshake, but for the entry given and with the
// test mode off, so no screen list goes out. The result is gathered from the slot and handed to
// done.
void Net_HandshakeStation(int slot, const QString &stationInfo, std::function<void(const HandshakeOutcome &)> done)
{
    NetLinkState &link = netLink();
    const QString station = Net_Fixed(stationInfo, StationInfo_Width);
    NetSettingState s = netSettings();
    s.Net_TimeOutSec = link.Net_TimeOutSec;
    s.Net_TestMode = 0;
    HandshakeRequest q = Handshake_RequestFor(station, s, QString());
    q.pairSecret = Net_PairSecret_Of(station);
    const bool paired = !q.pairSecret.isEmpty();
    if (slot >= 0 && slot < int(handshakeState().pairs.size()))
        handshakeState().pairs[size_t(slot)].nonce.clear();
    // Clears what an earlier answer left on the slot. An old mark would otherwise let an unmarked
    // code 1 pass for a paired entry, and a run without answer would report old folders.
    if (Net_SlotValid(slot)) {
        NetLink &l = Net_LinkAt(slot);
        l.PeerCopyFolder.clear();
        l.PeerAppPath.clear();
        l.AnswerMarked = false;
    }
    auto finish = [slot, paired, done](int16_t code) {
        HandshakeOutcome o;
        o.paired = paired;
        o.code = code;
        // Read when the callback runs, not when it is made, because controllerAnswer fills these
        // fields in between.
        if (Net_SlotValid(slot)) {
            const NetLink &l = Net_LinkAt(slot);
            o.marked = l.AnswerMarked;
            o.copyFolder = l.PeerCopyFolder;
            o.peerAppPath = l.PeerAppPath;
        }
        // A paired entry trusts only an answer of ours: an unmarked one may
        // come from anyone who listens on the player's address.
        if (paired && code == 1 && !o.marked) {
            o.code = 0;
            o.unmarkedRefused = true;
        }
        o.ok = o.code == 1;
        if (done)
            done(o);
    };
    QM_Net_SendPacket(slot, Net_ModeRequest, Handshake_BuildRequest(q), [slot, q, finish](int16_t code) mutable {
        HandshakeState &st = handshakeState();
        // The proof needs code 2, a secret and a nonce just received. If one is missing, the first
        // code is final, as when an unpaired entry is refused for its password.
        const bool canProve = code == 2 && !q.pairSecret.isEmpty() && slot >= 0 && slot < int(st.pairs.size())
                              && !st.pairs[size_t(slot)].nonce.isEmpty();
        if (!canProve) {
            finish(code);
            return;
        }
        q.nonce = st.pairs[size_t(slot)].nonce;
        st.pairs[size_t(slot)].nonce.clear();
        QM_Net_SendPacket(slot, Net_ModeRequest, Handshake_BuildRequest(q), finish);
    });
}

// A payload of fewer than three bytes also goes to the receiver's side, where it has no fields and
// is answered with code 0.
void Handshake_Install()
{
    dispatchHooks().Handshake = [](int slot, const QByteArray &p) {
        if (p.size() >= 3 && p.at(2) == 1)
            controllerAnswer(slot, p);
        else
            receiverRequest(slot, p);
    };
}

} // namespace qm::net
