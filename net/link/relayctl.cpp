/*
 * Runs jobs on players through files on an FTP server and learns each outcome from the size of the
 * player's state file. Relay_RunBegin resets the shared RelayCtlState; repeated polls then take
 * each list position from 0 (to store) over 2 (waiting) to 1 (answered) until the counters add up.
 * The sending steps keep the packets and the manifest in the same state, because a paired entry's
 * proof hashes them together with the head. So all of these have to be in place before a
 * verification is stored.
 */
#include "net/link/relayctl.h"

#include "mainwin/startup.h"
#include "net/link/files.h"
#include "net/link/frame.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/relayfmt.h"
#include "net/link/relaylink.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace qm::net {

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int kTextCheckFailed = 31250; // the peer's information failed its check
constexpr int kTextNoRelayId = 31251;   // the entry has no relay user ID

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Groups count from 1, entries from 0. Outside these ranges the result is a full row of blanks, in
// which Relay_IdOf finds an empty ID.
QString stationOf(int group, int entry)
{
    const GroupState &gs = groups();
    if (group < 1 || group >= int(gs.Net_Group.size()) || entry < 0 ||
        entry >= gs.Net_Group[size_t(group)].Count)
        return QString(StationInfo_Width, u' ');
    return Net_Fixed(gs.Net_Group[size_t(group)].StationInfo[size_t(entry)], StationInfo_Width);
}

NetEntryRef entryRef(int group, int entry)
{
    const QString s = stationOf(group, entry);
    NetEntryRef e;
    e.group = int16_t(group);
    e.entry = int16_t(entry);
    e.name = Net_Field(s, station_col::Name).trimmed();
    e.address = Net_Field(s, station_col::Address).trimmed();
    const GroupState &gs = groups();
    if (group >= 1 && group < int(gs.Net_Group.size()))
        e.groupAddress = Net_Field(gs.Net_Group[size_t(group)].GroupInfo, group_col::Address).trimmed();
    e.port = Net_Field(s, station_col::Port).trimmed().toInt();
    return e;
}

QString timeOfDay()
{
    return clock::wallNow().time().toString(QStringLiteral("HH:mm:ss"));
}

// The head is kept as 16-bit values but goes out as bytes, so just the low byte survives: 100
// stays 100, 300 would become 44.
RelayHead head()
{
    RelayHead h{};
    const auto &v = relayCtl().Net_FtpHead;
    for (size_t i = 0; i < h.size(); ++i)
        h[i] = uint8_t(v[i] & 0xFF);
    return h;
}

// An ID names files in the relay folder only: no folder part, no control character.
bool idUsable(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool loggedIn()
{
    return ftp().Ftp_Ready == 1 || QM_Net_FtpConnect(0);
}

// The packet file and the manifest that the job of the head runs.
QByteArray jobPacket()
{
    // The proof must cover the file that belongs to the head, so these tests mirror
    // Relay_JobFiles. Kinds without a packet hash as empty.
    const RelayCtlState &st = relayCtl();
    const int kind = st.Net_FtpHead[0];
    if (kind == Relay_KindSend)
        return st.Net_CommitPacket;
    return kind >= Relay_KindCommand ? st.Net_CommandPacket : QByteArray();
}

// A send job whose byte 1 is 1 goes without a manifest, as in Relay_JobFiles. Otherwise the last
// uploaded one counts, so the upload has to come before the verification.
QByteArray jobManifest()
{
    const RelayCtlState &st = relayCtl();
    return st.Net_FtpHead[0] == Relay_KindSend && st.Net_FtpHead[1] != 1 ? st.Net_Manifest : QByteArray();
}

// The verification of the current entry stored as its file "1qmftp_" + ID +
// ".bin"; for a paired entry with the proof over the receiver's nonce and the
// job as it stands.
bool storeVerification(const QString &station, const QString &id)
{
    NetLinkState &link = netLink();
    NetSettingState s = netSettings();
    s.Net_TimeOutSec = link.Net_TimeOutSec;
    s.Net_TestMode = link.Net_TestMode;
    const QString screens = link.Net_TestMode == 1 && handshakeHooks().Screen_Infos
                                ? Handshake_ScreenList(handshakeHooks().Screen_Infos())
                                : QString();
    HandshakeRequest q = Handshake_RequestFor(station, s, screens);
    q.pairSecret = Net_PairSecret_Of(station);
    QByteArray payload = Handshake_BuildRequest(q);
    // Without the receiver's nonce the request goes without proof (and is refused).
    if (!q.pairSecret.isEmpty() && QM_Net_FtpGetBuffer(Relay_NonceName(id))) {
        // The nonce file must hold 32 hex digits for 16 bytes. With anything else the nonce is
        // empty, Relay_Proof returns nothing and the request goes out unextended.
        const QByteArray nonce = Relay_FromHex(ftp().Ftp_Buffer.trimmed(), 16);
        const QByteArray proof =
            Relay_Proof(q.pairSecret, nonce, head(), Relay_VerifyBase(payload), jobPacket(), jobManifest());
        if (!proof.isEmpty()) {
            // The closing byte 1 makes the proof a field like those before it. The base was cut
            // after the fifth field, so it is the same with or without this addition.
            payload += proof;
            payload += char(1);
        }
    }
    const QByteArray frame = Net_FrameBuild(payload);
    return !frame.isEmpty() && Relay_StoreFile(Relay_VerifyName(id), frame);
}

// Code 1 is the sole success. The poll leaves 0 while a run is incomplete, so a test that runs out
// of time fails here.
void finishHandshake(int slot, int16_t code, const std::function<void(bool)> &done)
{
    sys().Net_Message = Net_LinkAt(slot).Name + Handshake_CodeText(code);
    netLink().Net_Failed = code == 1 ? 0 : 1;
    if (done)
        done(code == 1);
}

// The connection test's wait for the player's answer: one poll at once and
// then one a second, until the run completes, the test is stopped or the
// span has passed.
struct TestWait : std::enable_shared_from_this<TestWait> {
    int slot = 0;
    uint64_t deadline = 0;
    std::function<void(bool)> done;

    void step()
    {
        RelayCtlState &st = relayCtl();
        const bool running = !st.hooks.Net_Running || st.hooks.Net_Running();
        // A stopped run or a link no longer busy ends the wait without another poll. The deadline
        // is tested after the poll, so an answer found in the last pass still counts, and even a
        // span of 0 allows one poll.
        if (!running || Net_LinkAt(slot).Busy == 0 || QM_NetZTimeClock_NetPoll(10, int16_t(slot)) ||
            clock::tick64() >= deadline) {
            finishHandshake(slot, st.Net_RelayResult, done);
            return;
        }
        // The captured shared pointer keeps this object alive between polls; it goes away once no
        // further timer is started.
        QTimer::singleShot(st.Net_TestStepMs, [self = shared_from_this()] { self->step(); });
    }
};

} // namespace

RelayCtlState &relayCtl()
{
    return ctx().get<RelayCtlState>();
}

// If the rename fails, the temporary file is deleted and the result is false, so the caller can
// try again under the same name.
bool Relay_StoreFile(const QString &name, const QByteArray &bytes)
{
    const QString temp = Relay_TempName(name);
    if (!QM_NetZTimeClock_FtpPut(int32_t(bytes.size()), temp, bytes))
        return false;
    if (QM_Net_FtpRename(temp, name) == 1)
        return true;
    QM_Net_FtpDelete(temp);
    return false;
}

QString Relay_PlayerList(int kind)
{
    const RelayCtlHooks &h = relayCtl().hooks;
    if (kind == 0 || kind == 1)
        return h.Task_Players ? h.Task_Players() : QString();
    // The connection test's list is made from the current entry: group 3, entry 7 gives "0010307",
    // which the poll reads from position 3.
    if (kind == 10) {
        const NetLinkState &ln = netLink();
        return QStringLiteral("001%1%2")
            .arg(ln.Net_CurGroup, 2, 10, QLatin1Char('0'))
            .arg(ln.Net_CurEntry, 2, 10, QLatin1Char('0'));
    }
    if (kind >= 100)
        return h.Tree_Selection ? h.Tree_Selection() : QString();
    return {};
}

// The array holds total, done, failed, but the text puts the total last: {5, 3, 1} reads "3/1/5".
QString Relay_Tally(const std::array<int32_t, 3> &c)
{
    return QStringLiteral("%1/%2/%3").arg(c[1]).arg(c[2]).arg(c[0]);
}

QString Relay_AnswerText(int code)
{
    switch (code) {
    case 2:
        return text(2882);
    case 4:
        return text(2857) + text(2883);
    case 5:
        return text(2864) + text(2883);
    default:
        return text(kTextCheckFailed);
    }
}

// A reading before the start gives 0.0, since the unsigned difference would wrap to a huge number.
// From 1000 to 2500 the text is "( 1.5s )".
QString Relay_Seconds(uint64_t sinceMs, uint64_t nowMs)
{
    const double s = nowMs >= sinceMs ? double(nowMs - sinceMs) / 1000.0 : 0.0;
    return QStringLiteral("( %1s )").arg(s, 0, 'f', 1);
}

// Must come before the first poll and before any proof, because it clears the head that both use.
void Relay_RunBegin(int kind, int players, int headByte1)
{
    RelayCtlState &st = relayCtl();
    st.Net_FtpHead.fill(0);
    st.Net_FtpHead[0] = int16_t(kind);
    st.Net_FtpHead[1] = int16_t(headByte1);
    // One element more than there are players, as list positions start at 1 and element 0 stays
    // unused.
    st.Net_FtpState.assign(size_t(std::max(players, 0)) + 1, 0);
    st.Net_FtpCount = {std::max(players, 0), 0, 0};
    st.Net_RunTime = clock::tick64();
    st.Net_StepTime = st.Net_RunTime;
    st.Net_RunDate = clock::wallNow();
    st.Net_RelayResult = 0;
}

// Walks the list once without waiting for answers. A head stored in this pass is looked at in the
// next one at the earliest. False means to call again, whether the connection failed, another poll
// was running or answers are still due.
bool QM_NetZTimeClock_NetPoll(int16_t kind, int16_t)
{
    RelayCtlState &st = relayCtl();
    if (st.polling)
        return false;
    // The guard clears the flag at every return below. A poll started from inside a callback or
    // hook returns at once instead of changing the same states.
    st.polling = true;
    const auto guard = qScopeGuard([&st] { st.polling = false; });
    if (!QM_Net_FtpConnect(0))
        return false;
    NetLinkState &ln = netLink();
    const RelayCtlHooks &h = st.hooks;
    const bool taskKind = kind == 0 || kind == 1;
    auto statusPanel = [&h](int panel, const QString &t) {
        if (h.Status_Panel)
            h.Status_Panel(panel, t);
    };
    auto elapsed = [&st] {
        const qint64 secs =
            st.Net_RunDate.isValid() ? std::max<qint64>(0, st.Net_RunDate.secsTo(clock::wallNow())) : 0;
        return QStringLiteral(" (%1:%2:%3) ")
            .arg(secs / 3600, 2, 10, QLatin1Char('0'))
            .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(secs % 60, 2, 10, QLatin1Char('0'));
    };

    const QString list = Relay_PlayerList(kind);
    // Items of four characters follow a three-character prefix, and p counts them from 1 in step
    // with Net_FtpState. An incomplete item at the end is ignored.
    for (int pos = 3, p = 1; pos + 4 <= list.size(); pos += 4, ++p) {
        // The list is read anew at each poll and may have outgrown the states set up by
        // Relay_RunBegin.
        if (size_t(p) >= st.Net_FtpState.size())
            st.Net_FtpState.resize(size_t(p) + 1, 0);
        int16_t &state = st.Net_FtpState[size_t(p)];
        if (state == 1)
            continue;
        const QString item = list.mid(pos, 4);
        ln.Net_CurGroup = int16_t(item.left(2).toInt());
        ln.Net_CurEntry = int16_t(item.mid(2, 2).toInt());
        bool opened = false;
        // The callback writes a local of this loop pass, so it must run before QM_Net_Open
        // returns. An entry that does not open is tried again at the next poll.
        QM_Net_Open(ln.Net_Slot, p, entryRef(ln.Net_CurGroup, ln.Net_CurEntry),
                    [&opened](bool ok) { opened = ok; });
        if (!opened)
            continue;
        const QString station = stationOf(ln.Net_CurGroup, ln.Net_CurEntry);
        const QString id = Relay_IdOf(station);
        if (!idUsable(id))
            continue; // its verification was refused
        const QString stateFile = Relay_StateName(id);
        const QString now = timeOfDay();
        // State 2 needs every store to work; otherwise the state stays 0 and the next poll repeats
        // them. The verification goes first, so that it is in place when the head appears.
        if (state == 0) {
            // A paired entry's proof covers the job as it stands now.
            const bool paired = !Net_PairSecret_Of(station).isEmpty();
            if ((!paired || storeVerification(station, id)) &&
                Relay_StoreFile(stateFile, Relay_HeadBytes(head())))
                state = 2;
        } else if (state == 2 && QM_Net_FtpSize(stateFile) == 1) {
            const int64_t size = ftp().Ftp_Size;
            const QString seconds = Relay_Seconds(st.Net_StepTime, clock::tick64());
            // Sizes 1 to 20 match neither branch, so the state stays 2 and the next poll asks
            // again. An answer sets state 1, which keeps the player from being counted twice.
            if (size == 0) {
                st.Net_RelayResult = 1;
                state = 1;
                ++st.Net_FtpCount[1];
                sys().Net_Message =
                    ln.Net_Label[1] + text(1078) + u'(' + now + QStringLiteral(") ") + seconds + CRLF;
                mainwin::QM_Net_Info(0, 1, sys().Net_Message);
                statusPanel(1, sys().Net_Message);
            } else if (size > 20) {
                // A size of 25 means code 4. The cap keeps the value within the 16 bits of
                // Net_RelayResult.
                const int code = int(std::min<int64_t>(size - 21, 32767));
                st.Net_RelayResult = int16_t(code);
                sys().Net_Message = ln.Net_Label[1] + Relay_AnswerText(code) + u'(' + now +
                                    QStringLiteral(") ") + seconds + CRLF;
                mainwin::QM_Net_Info(0, 2, sys().Net_Message);
                statusPanel(1, sys().Net_Message);
                state = 1;
                ++st.Net_FtpCount[2];
            }
        }
        const QString tally = Relay_Tally(st.Net_FtpCount);
        if (taskKind && h.Grid_Tally)
            h.Grid_Tally(tally);
        statusPanel(2, tally + elapsed());
    }

    const auto &c = st.Net_FtpCount;
    QString tally;
    // A mixed run is complete when its answers add up: {5, 3, 2} shows "3/2/5" and 3 + 2 = 5. A
    // run of 0 players takes the second branch and counts as complete.
    bool complete = true;
    if (c[1] > 0 && c[0] == c[1])
        tally = text(2889);
    else if (c[0] == c[2])
        tally = QStringLiteral("X ") + text(1077);
    else {
        tally = Relay_Tally(c);
        complete = c[1] + c[2] == c[0];
    }
    if (taskKind) {
        if (h.Grid_Tally)
            h.Grid_Tally(tally);
    } else {
        statusPanel(2, tally);
    }
    if (!complete) {
        // Clears the code a single player may have left above, so that it is not taken for the
        // result of the whole run.
        st.Net_RelayResult = 0;
        return false;
    }
    if (taskKind || kind == 10) {
        if (h.NetSend_CloseDo)
            h.NetSend_CloseDo(1);
        if (kind == 10) {
            if (h.TimerFTP_Enable)
                h.TimerFTP_Enable(false);
            if (h.Test_Display_Stop)
                h.Test_Display_Stop();
        }
    } else if (kind >= 100 && h.NetLook_CloseDo) {
        h.NetLook_CloseDo(1);
    }
    sys().Net_Message = text(2823) + u'(' + timeOfDay() + QStringLiteral(") ") +
                        Relay_Seconds(st.Net_RunTime, clock::tick64()) + u' ' + text(1083) +
                        QString::number(c[1]) + QStringLiteral(", ") + text(1082) + QString::number(c[2]) +
                        QStringLiteral(", ") + text(1084) + QString::number(c[0]) + CRLF;
    mainwin::QM_Net_Info(0, 3, sys().Net_Message);
    if (h.LabNet_Caption)
        h.LabNet_Caption(1, sys().Net_Message);
    return true;
}

// Stores the framed payload as a server file, named by its leading bytes unless Net_RelayTarget is
// set. The result, 1 or 0, is also left as the Reply of link 1 and of a valid slot.
int16_t Relay_SendPacket(int slot, int16_t mode, const QByteArray &payload)
{
    if (mode == Net_ModeReply)
        return Net_LinkAt(slot).Reply; // the relay's answers are its state files
    RelayCtlState &st = relayCtl();
    NetLinkState &ln = netLink();
    Net_LinkAt(1).Reply = 0;
    // The target holds for one packet: it is cleared even if the store fails later.
    QString name = st.Net_RelayTarget;
    st.Net_RelayTarget.clear();
    QString id = Relay_IdOf(stationOf(ln.Net_CurGroup, ln.Net_CurEntry));
    if (!idUsable(id))
        id.clear();
    // F, P starts a commit packet, P a command, and Q with two zero bytes a verification. The
    // commit file's name has no ID in it, so it can go out while the current entry has none.
    const bool commit = payload.size() >= 2 && payload[0] == 'F' && payload[1] == 'P';
    const bool command = !payload.isEmpty() && payload[0] == 'P';
    if (name.isEmpty()) {
        if (id.isEmpty() && !commit)
            name.clear(); // a player's file needs its ID
        else if (payload.size() >= 3 && payload[0] == 'Q' && payload[1] == 0 && payload[2] == 0)
            name = Relay_VerifyName(id);
        else if (commit)
            name = QString::fromLatin1(Relay_CommitName);
        else if (command)
            name = Relay_CommandName(id);
    }
    const QByteArray frame = Net_FrameBuild(payload);
    int16_t code = 0;
    if (!name.isEmpty() && !frame.isEmpty() && loggedIn() && Relay_StoreFile(name, frame)) {
        code = 1;
        // The frame is kept, not the payload, since the proof hashes the file as it lies on the
        // server.
        if (commit)
            st.Net_CommitPacket = frame;
        else if (command)
            st.Net_CommandPacket = frame;
    }
    Net_LinkAt(1).Reply = code;
    if (Net_SlotValid(slot))
        Net_LinkAt(slot).Reply = code;
    return code;
}

// Outside test mode, success means that the verification is stored, not that the player has
// accepted it. The callback may run before this function returns.
void Relay_Handshake(int slot, std::function<void(bool)> done)
{
    NetLinkState &ln = netLink();
    RelayCtlState &st = relayCtl();
    // Failure is assumed up front, so the early returns need not set it; finishHandshake clears it
    // on code 1.
    ln.Net_Failed = 1;
    const QString station = stationOf(ln.Net_CurGroup, ln.Net_CurEntry);
    const QString id = Relay_IdOf(station);
    if (!idUsable(id)) {
        sys().Net_Message = Net_LinkAt(slot).Name + text(kTextNoRelayId);
        mainwin::QM_Net_Info(ln.Net_TabCur, 2, sys().Net_Message + CRLF);
        if (done)
            done(false);
        return;
    }
    for (int i = 0; i < int(st.Net_FtpNames.size()); ++i)
        st.Net_FtpNames[size_t(i)] = Relay_FileName(i, id);
    const bool test = ln.Net_TestMode == 1;
    if (test) {
        // The run is set up first because the proof covers the head, which this call fills.
        Relay_RunBegin(Relay_KindLinkTest, 1);
    }
    // The FTP client leaves its own text in Net_Message when it fails.
    if (!loggedIn() || !storeVerification(station, id)) {
        if (done)
            done(false);
        return;
    }
    if (!test) {
        // A distribution run reads the answers in its relay polls.
        finishHandshake(slot, 1, done);
        return;
    }
    NetLink &l = Net_LinkAt(slot);
    // Has to be set before the first step, which ends the wait when Busy is 0.
    l.Busy = 1;
    l.Reply = 0;
    auto wait = std::make_shared<TestWait>();
    wait->slot = slot;
    wait->deadline = clock::tick64() + uint64_t(std::max(0, st.Net_TestSpanMs));
    wait->done = std::move(done);
    wait->step();
}

bool Relay_SendFile(const QString &, const QString &source)
{
    // Either separator may end the folder part: "D:\media\clip.mp4" splits into "D:\media\" and
    // "clip.mp4". Without one, cut is -1 and the whole text is the name.
    const int cut = std::max(source.lastIndexOf(u'\\'), source.lastIndexOf(u'/'));
    const QString folder = source.left(cut + 1);
    const QString name = source.mid(cut + 1);
    if (name.isEmpty() || !loggedIn())
        return false;
    netFiles().Ftp_Size = QFileInfo(source).size();
    // Stored under a temporary name and renamed when whole: a receiver that
    // polls meanwhile never sees part of a file under the run's name.
    const QString temp = Relay_TempName(name);
    if (!QM_Net_FtpUpload(0, name, folder, temp))
        return false;
    if (QM_Net_FtpRename(temp, name) == 1)
        return true;
    QM_Net_FtpDelete(temp);
    return false;
}

bool Relay_ManifestUpload(const std::vector<NetFileEntry> &list, int32_t count, qint64 bytes, bool hashes)
{
    RelayCtlState &st = relayCtl();
    const QString name = QString::fromLatin1(Relay_ManifestName);
    const QString path = mainwin::startup().Sys_NetFolder + name;
    // A fresh file for every run: no entry of an earlier one is carried on.
    QFile::remove(path);
    if (!QM_NetZTimeClock_ListWrite(path, list, count, bytes, hashes))
        return false;
    // Reading one byte past the limit is enough to tell an oversized list from one that just fits.
    QFile f(path);
    // not from outside: the list was written just above
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.read(Relay_ManifestMax + 1) : QByteArray();
    f.close();
    QFile::remove(path);
    if (text.isEmpty() || text.size() > Relay_ManifestMax || !loggedIn() || !Relay_StoreFile(name, text))
        return false;
    // Set only after a successful store, because the proof must hash the manifest that lies on the
    // server.
    st.Net_Manifest = text;
    return true;
}

void RelayCtl_Install()
{
    RelayLinkHooks &h = relayLinkHooks();
    h.Send_Packet = Relay_SendPacket;
    h.Handshake = Relay_Handshake;
    h.Send_File = Relay_SendFile;
}

} // namespace qm::net
