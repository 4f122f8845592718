/*
 * Works off jobs that a controller leaves as files on an FTP server. A timer starts a pass over
 * group 1. For each entry the pass looks at a small state file and, when a job head waits there,
 * checks the job's verification packet, downloads listed files, hands packets to the link's
 * dispatcher and stores the answer over the state file. Progress lives in the shared RelayState,
 * so a job cut short is taken up again by a later pass. The FTP calls deliver through shared
 * buffer and size fields, which must be read before the next transfer. The current group and entry
 * must be set before a job runs.
 */
#include "net/link/relay.h"

#include "mainwin/startup.h"
#include "net/link/commands.h"
#include "net/link/dispatcher.h"
#include "net/link/frame.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/files.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/netblock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace qm::net {

// Defined here because the header only forward-declares QTimer, and the unique_ptr member needs
// the complete type to destroy it.
RelayState::RelayState() = default;
RelayState::~RelayState() = default;

RelayState &relay()
{
    return ctx().get<RelayState>();
}

namespace {

QString text(int n) { return QM_ProPlay_Lang_Text(n); }
QString crlf() { return QStringLiteral("\r\n"); }
QString timeText() { return QTime::currentTime().toString(QStringLiteral("(HH:mm:ss) ")); }

void logRed(const QString &line)
{
    Net_Info(netLink().Net_TabCur, 2, line + crlf());
}

// Groups count from 1 and entries from 0. An index out of range yields a blank record of full
// width, so callers simply find empty fields instead of having to check the index themselves.
QString stationOf(int group, int entry)
{
    const GroupState &gs = groups();
    if (group < 1 || group >= int(gs.Net_Group.size()) || entry < 0 || entry >= gs.Net_Group[size_t(group)].Count
        || entry >= Net_StationSlots)
        return QString(StationInfo_Width, u' ');
    return Net_Fixed(gs.Net_Group[size_t(group)].StationInfo[size_t(entry)], StationInfo_Width);
}

// The stored count is clamped because it becomes a loop limit; a missing group gives 0, and the
// pass then visits no entry.
int entryCount(int group)
{
    const GroupState &gs = groups();
    if (group < 1 || group >= int(gs.Net_Group.size()))
        return 0;
    return std::clamp<int>(gs.Net_Group[size_t(group)].Count, 0, std::min(Net_StationSlots, Max_NetStation + 1));
}

// Lies beneath the copy folder so that a finished download can be moved into place by a rename
// instead of a copy.
QString stagingFolder() { return Relay_Folder() + QStringLiteral("qmrelay.part/"); }
QString nonceFolder() { return stagingFolder() + QStringLiteral("nonce/"); }

// Stores bytes under a temporary name and renames them over the server
// file, so that a reader never sees a half-written one.
bool storeReplacing(const QString &name, const QByteArray &bytes)
{
    const QString temp = Relay_TempName(name);
    if (!QM_NetZTimeClock_FtpPut(int32_t(bytes.size()), temp, bytes))
        return false;
    // The upload went to the temporary name, so a transfer that broke off has not touched the file
    // under its real name.
    return QM_Net_FtpRename(temp, name) == 1;
}

// Setting the count to 0 makes the next manifest rebuild the list. Even a one-file manifest, whose
// list size of 1 would match, differs in the count, so no arrived flag carries over into another
// job.
void clearList()
{
    RelayState &rs = relay();
    rs.Net_FileCount = 0;
    rs.Net_FileList.assign(1, RelayFileRecord{});
}

// The outcome of the read is not passed on; callers that need the whole file compare the length
// with the file's size.
QByteArray readCapped(const QString &path, qint64 cap)
{
    QByteArray bytes;
    file::readRegular(path, cap, bytes);
    return bytes;
}

bool writeLocal(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return file::saveWhole(path, bytes).ok;
}

// Compares whole seconds: 12:00:05.900 equals 12:00:05.000 but not 12:00:06.000. An invalid date
// matches nothing, so a file listed with an unreadable date is not accepted as already present by
// its time.
bool sameSecond(const QDateTime &a, const QDateTime &b)
{
    return a.isValid() && b.isValid() && a.toSecsSinceEpoch() == b.toSecsSinceEpoch();
}

// The copy of a listed file in the folder has its listed size, time and hash.
bool localMatches(const QString &path, const RelayManifestFile &f)
{
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() != f.size || !sameSecond(fi.lastModified(), Relay_DateRead(f.fileDate)))
        return false;
    // The hash comes last because it reads the whole file; without a listed hash, size and time
    // decide.
    return f.sha256.isEmpty() || Relay_SameBytes(Relay_Sha256File(path), f.sha256);
}

// Fetches a packet file of the job into bytes (at most one frame).
bool fetchPacket(const QString &name, QByteArray &out)
{
    if (!QM_Net_FtpGetBuffer(name))
        return false;
    // Copied out because the next packet arrives through the same Ftp_Buffer.
    out = ftp().Ftp_Buffer;
    return true;
}

// Fetches the manifest into the copy folder and reads it back (capped).
bool fetchManifest(QByteArray &out)
{
    const QString name = QString::fromLatin1(Relay_ManifestName);
    if (Relay_Folder().isEmpty() || !QDir().mkpath(Relay_Folder()))
        return false;
    // Refuses an oversized manifest before downloading it. If the server gives no size, the
    // download goes ahead and the length check after reading catches it.
    if (QM_Net_FtpSize(name) == 1 && ftp().Ftp_Size > Relay_ManifestMax) {
        logRed(text(2808) + text(31201).arg(Relay_ManifestMax) + name);
        return false;
    }
    if (!QM_NetZTimeClock_FtpGet(0, name, Relay_Folder()))
        return false;
    out = readCapped(Relay_Folder() + name, Relay_ManifestMax);
    // A file longer than the cap cannot come back whole, so the lengths differ and the manifest
    // counts as not fetched.
    return QFileInfo(Relay_Folder() + name).size() == out.size();
}

// Holds the flag true for one scope and clears it on every way out, exceptions included; otherwise
// one failed pass would block all later ones.
struct Guard {
    bool &flag;
    explicit Guard(bool &f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
};

} // namespace

QString Relay_Folder()
{
    QString f = relay().folder.isEmpty() ? mainwin::startup().Sys_PathCopy : relay().folder;
    // An empty folder stays empty instead of becoming "/", so callers can recognise it and refuse
    // to write.
    if (!f.isEmpty() && !f.endsWith(u'/'))
        f += u'/';
    return f;
}

// Goes through the whole list even after a failure, so that one attempt brings in as many files as
// it can and the next has only the rest to fetch. A single failed file makes the result false.
bool QM_NetZTimeClock_ListGet(const QString &manifestPath)
{
    RelayState &rs = relay();
    SysGlobals &g = sys();
    // Reset before the first return, since the caller reads it to tell a refused file from a
    // transfer that may be tried again.
    rs.hashRefused = false;
    if (Relay_Folder().isEmpty() || !QDir().mkpath(Relay_Folder())) {
        logRed(text(2808) + text(31211).arg(Relay_Folder()));
        return false;
    }
    const QByteArray bytes = readCapped(manifestPath, Relay_ManifestMax);
    if (QFileInfo(manifestPath).size() != bytes.size()) {
        logRed(text(2808) + text(31201).arg(Relay_ManifestMax) + manifestPath);
        return false;
    }
    QString why;
    const std::optional<RelayManifest> m = Relay_ManifestRead(bytes, &why);
    if (!m) {
        logRed(text(2808) + why + manifestPath);
        return false;
    }
    rs.Net_FileBytes = m->totalBytes;
    // Records survive between attempts while the number of files stays the same; each is then
    // compared with its manifest line by index. Five files listed again keep their five records,
    // while a sixth file starts the list over.
    if (rs.Net_FileCount != m->totalFiles || int(rs.Net_FileList.size()) != m->totalFiles) {
        rs.Net_FileCount = m->totalFiles;
        rs.Net_FileList.assign(size_t(m->totalFiles), RelayFileRecord{});
    }
    const QString folder = Relay_Folder();
    const QString staging = stagingFolder();
    bool ok = true;
    for (int32_t i = 0; i < m->totalFiles; ++i) {
        const RelayManifestFile &f = m->files[size_t(i)];
        RelayFileRecord &rec = rs.Net_FileList[size_t(i)];
        const QString local = folder + f.name;
        if (rs.requireHash && f.sha256.isEmpty()) {
            rs.hashRefused = true;
            logRed(text(2808) + text(31209).arg(f.name));
            ok = false;
            continue;
        }
        // Arrived in an earlier attempt of the same job, or already here.
        const bool recorded = rec.arrived && rec.name == f.name && rec.Size == f.size && rec.fileDate == f.fileDate
                              && rec.sha256 == f.sha256 && QFileInfo(local).size() == f.size;
        // A record from this job suffices in any mode, since size and hash were checked on arrival
        // and only the size on disk is looked at again. Without a record, only mode 1 accepts a
        // matching copy; other modes fetch the file once per job.
        if (recorded || (f.mode == 1 && localMatches(local, f))) {
            rec = {f.name, f.size, f.fileDate, f.sha256, true};
            continue;
        }
        // Marked as not arrived before the transfer, so that each failure below leaves the file
        // due for the next attempt.
        rec = {f.name, 0, f.fileDate, f.sha256, false};
        g.Net_Message = timeText() + QStringLiteral(" 下载文件 ") + f.name;
        QDir().mkpath(staging);
        const QString staged = staging + f.name;
        if (!QM_NetZTimeClock_FtpGet(0, f.name, staging)) {
            ok = false;
            continue;
        }
        rec.Size = ftp().Ftp_Size;
        // Both the size reported by the transfer and the size on disk must equal the listed one.
        const bool sized = rec.Size == f.size && QFileInfo(staged).size() == f.size;
        const bool hashed = f.sha256.isEmpty() || Relay_SameBytes(Relay_Sha256File(staged), f.sha256);
        if (!sized || !hashed) {
            // A file that is not the listed one never takes the place of a copy.
            QFile::remove(staged);
            // A wrong hash is reported through hashRefused, which ends a paired entry's job with a
            // failure answer. A wrong size without a listed hash only leaves the list incomplete.
            if (!hashed) {
                rs.hashRefused = true;
                logRed(text(2808) + text(31210).arg(f.name));
            }
            ok = false;
            continue;
        }
        const QDateTime when = Relay_DateRead(f.fileDate);
        // The listed time is set before the move, so that localMatches can recognise the file in a
        // later job.
        if (when.isValid()) {
            file::setModified(staged, when);
        }
        // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses
        // one; an older copy is thus exchanged in one step.
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(local).constData()) != 0) {
            QFile::remove(staged);
            logRed(text(2808) + text(31211).arg(local));
            ok = false;
            continue;
        }
        rec.arrived = true;
    }
    return ok;
}

// Without fresh, the nonce is looked for in memory, then in the local file, which carries it over
// a restart, and is made anew only if both are empty. With fresh, both are skipped.
QByteArray Relay_NoncePublish(const QString &id, bool fresh)
{
    RelayState &rs = relay();
    const QString local = nonceFolder() + Relay_NonceName(id);
    QByteArray n = fresh ? QByteArray() : rs.nonces[id];
    if (n.isEmpty() && !fresh)
        n = Relay_FromHex(readCapped(local, 64), 16);
    if (n.isEmpty())
        n = Relay_NewNonce();
    // Kept even if the upload fails: noncePublished then stays false, and the next visit to the
    // entry sends this same nonce again.
    rs.nonces[id] = n;
    if (!writeLocal(local, Relay_Hex(n)))
        logRed(text(2808) + text(31211).arg(local));
    const bool stored = storeReplacing(Relay_NonceName(id), Relay_Hex(n));
    rs.noncePublished[id] = stored;
    return stored ? n : QByteArray();
}

// Runs in two stages: the verification packet must be accepted first, then the job itself is
// carried out. Returning before an answer is stored leaves the head on the server, so the next
// pass starts the job again.
int16_t QM_NetZTimeClock_NetNetPoll(int)
{
    RelayState &rs = relay();
    NetLinkState &nl = netLink();
    SysGlobals &g = sys();
    int16_t result = 0;
    // Cleared on entry as well as at the end, because the early returns below skip the reset
    // there.
    rs.requireHash = false;
    try {
        const int entry = nl.Net_CurEntry;
        // Entry 0 works on link slot 1, entry 1 on slot 2, and so on.
        const int slot = entry + 1;
        const QString station = stationOf(nl.Net_CurGroup, entry);
        const QString id = Relay_IdOf(station);
        if (id.isEmpty() || !Net_SlotValid(slot))
            return 0;
        const QString stateName = Relay_StateName(id);
        NetEntryRef ref;
        ref.group = nl.Net_CurGroup;
        ref.entry = int16_t(entry);
        ref.name = Net_Field(station, station_col::Name);
        const QTime now = QTime::currentTime();
        nl.Net_Label[0] = Net_MakeLabel(slot, ref, now);
        nl.Net_Label[1] = nl.Net_Label[0] + now.toString(QStringLiteral("(HH:mm:ss) "));
        Net_LinkAt(slot).Name = nl.Net_Label[1];
        g.Net_Message = nl.Net_Label[0] + timeText();

        rs.Net_FtpHead = Relay_HeadRead(rs.stateBytes);
        const RelayHead head = rs.Net_FtpHead;
        const RelayJobFiles jf = Relay_JobFiles(head, id);
        QByteArray verifyFrame;
        if (!fetchPacket(Relay_VerifyName(id), verifyFrame))
            return 0;

        const QByteArray secret = Net_PairSecret_Of(station);
        const bool paired = !secret.isEmpty();
        rs.requireHash = paired;
        const std::optional<QByteArray> verify = Net_FrameParse(verifyFrame);
        QByteArray verifyPayload = verify.value_or(QByteArray());
        QByteArray packet, manifest, nonce;
        bool fetched = false;
        // Here -1 means undecided, 1 accepted, and other values are the code to answer with. Only
        // an undecided job reaches the verification below.
        int16_t r = -1;
        if (!verify) {
            // A frame that does not parse is answered at once with code 0 instead of being
            // retried, since neither the verification nor the job stage runs for it.
            r = 0;
        } else if (paired) {
            // The job's files are part of the proof: fetched first.
            if (!jf.packet.isEmpty() && !fetchPacket(jf.packet, packet))
                return 0;
            if (jf.manifest && !fetchManifest(manifest))
                return 0;
            fetched = true;
            nonce = rs.nonces[id];
            if (nonce.isEmpty())
                nonce = Relay_FromHex(readCapped(nonceFolder() + Relay_NonceName(id), 64), 16);
            // The proof covers the nonce, the head, the verification text, the packet and the
            // manifest together, so changing one of them after the proof was made gets the job
            // refused before anything is dispatched. An empty proof or text is refused too, so
            // that two empty values never count as a match.
            const QByteArray base = Relay_VerifyBase(verifyPayload);
            const QByteArray expected = Relay_Proof(secret, nonce, head, base, packet, manifest);
            if (expected.isEmpty() || base.isEmpty()
                || !Relay_SameBytes(expected, Relay_VerifyProofField(verifyPayload).toLower())) {
                r = 2;
                logRed(nl.Net_Label[1] + text(31212));
            } else {
                // The verification then sees the link's own form of a proof
                // on the same nonce.
                PairSlot &pair = handshakeState().pairs[size_t(slot)];
                pair.connection = Net_LinkAt(slot).Generation;
                pair.nonce = nonce;
                verifyPayload = base + Handshake_Proof(secret, nonce, base) + '\1';
            }
        } else if (Net_Field(station, station_col::Password).isEmpty() && netSettings().NetOpenMode != 1) {
            r = 2;
            logRed(nl.Net_Label[1] + text(31213));
        }
        // May run twice in one job: as the verification, and again as the job itself when its kind
        // has no packet. Each run starts unverified and with this job's nonce in the pair slot, so
        // the second does not rely on what the first left there.
        const auto dispatchVerify = [&] {
            Net_SetVerified(slot, false, 0);
            if (paired) {
                PairSlot &pair = handshakeState().pairs[size_t(slot)];
                pair.connection = Net_LinkAt(slot).Generation;
                pair.nonce = nonce;
            }
            return QM_Net_DataArrival(slot, verifyPayload);
        };
        if (r < 0)
            r = dispatchVerify();

        // A test job ends with its verification; other kinds go on to their files and packet.
        if (r == 1 && head[0] != Relay_KindTest) {
            if (head[0] == Relay_KindSend && jf.manifest) {
                if (!fetched && !fetchManifest(manifest))
                    return 0;
                // The listed files must all be in place before the packet that refers to them is
                // dispatched. An incomplete download returns and is continued by the next pass;
                // only a paired entry's hash refusal becomes a final code 2.
                if (!QM_NetZTimeClock_ListGet(Relay_Folder() + QString::fromLatin1(Relay_ManifestName))) {
                    if (!(paired && rs.hashRefused))
                        return 0;
                    r = 2;
                }
            }
            int16_t second = r;
            if (r == 1) {
                if (!jf.packet.isEmpty()) {
                    if (!fetched && !fetchPacket(jf.packet, packet))
                        return 0;
                    second = QM_Net_DataArrivalFrame(slot, packet);
                } else {
                    second = dispatchVerify();
                }
                // Zero leaves the head in place, so the next pass runs the job again from its
                // verification packet.
                if (second == 0)
                    return 0;
            }
        }

        // A nonce serves one job, right or wrong: the next one is out before
        // the answer, so that a controller that sees the answer finds it, and
        // a job whose answer could not be stored is never carried out twice.
        if (paired)
            Relay_NoncePublish(id, true);
        if (r == 1) {
            if (!storeReplacing(stateName, QByteArray()))
                return 0;
            result = 1;
        } else {
            if (!storeReplacing(stateName, Relay_AnswerBytes(r)))
                return 0;
            result = r;
        }
        // Reached only once an answer is stored. Unanswered jobs keep their records, which spares
        // them fetching arrived files again.
        clearList();
    } catch (const std::exception &e) {
        logRed(text(2808) + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        logRed(text(2808) + text(30807));
    }
    rs.requireHash = false;
    return result;
}

QChar Relay_EntryPass(int entry)
{
    RelayState &rs = relay();
    NetLinkState &nl = netLink();
    // The job run takes its entry from these two fields, not from a parameter.
    nl.Net_CurGroup = 1;
    nl.Net_CurEntry = int16_t(entry);
    const QString station = stationOf(1, entry);
    if (Net_Field(station, station_col::Disabled) == QStringLiteral("1"))
        return u' ';
    const QString id = Relay_IdOf(station);
    if (id.isEmpty())
        return u' ';
    // Published before the state file is looked at, because a controller needs the nonce to make
    // its proof. Not fresh, so that a job already waiting with a proof on the current nonce stays
    // valid.
    if (!Net_PairSecret_Of(station).isEmpty() && (rs.Net_RelayFirstPoll == 1 || !rs.noncePublished[id]))
        Relay_NoncePublish(id, false);
    const QString stateName = Relay_StateName(id);
    const int16_t asked = QM_Net_FtpSize(stateName);
    if (asked == 2)
        return storeReplacing(stateName, QByteArray()) ? u'+' : u' ';
    if (asked != 1)
        return u' ';
    // The size alone tells the state, without a download: 0 bytes is idle, 1 to 20 a waiting head,
    // and 23 an answer with code 2 (21 + 2).
    const RelayStateInfo info = Relay_StateOf(ftp().Ftp_Size);
    if (info.kind == RelayStateKind::Idle)
        return u' ';
    if (info.kind == RelayStateKind::Answer)
        return u'X';
    if (!QM_Net_FtpGetBuffer(stateName))
        return u'*';
    rs.stateBytes = ftp().Ftp_Buffer;
    // The file may have changed between the size query and this read, so the length is checked
    // again before the bytes are taken as a head.
    if (rs.stateBytes.isEmpty() || rs.stateBytes.size() > Relay_HeadSize)
        return u'*';
    // A job left for the next pass returns 0 and is therefore shown as 'X' too, like a failed one.
    return QM_NetZTimeClock_NetNetPoll(0) == 1 ? u'V' : u'X';
}

bool Relay_Pass()
{
    RelayState &rs = relay();
    NetLinkState &nl = netLink();
    // Also returns false when the timer is off, which lets a first pass that was already queued
    // lapse if polling stops before it runs.
    if (rs.polling || nl.Net_RelayTimerOn == 0)
        return false;
    Guard guard(rs.polling);
    const int n = entryCount(1);
    rs.statusLine.clear();
    // Holds where each entry's number starts, because numbers from 10 on take two digits: entry 2
    // starts at 2, entry 10 at 18, entry 11 at 21. With three entries, "1 2 3 " becomes "1 V 3 "
    // when the second is done.
    std::vector<int> at;
    for (int k = 0; k < n; ++k) {
        at.push_back(int(rs.statusLine.size()));
        rs.statusLine += QString::number(k + 1) + u' ';
    }
    const auto show = [&](const QString &what) {
        if (rs.hooks.Caption)
            rs.hooks.Caption(timeText() + what);
    };
    show(rs.statusLine);
    if (!QM_Net_FtpConnect(0)) {
        show(sys().Net_Message);
        return false;
    }
    const QString folder0 = Net_Field(stationOf(1, 0), station_col::RelayFolder);
    // The flag is tested for each entry, so switching the timer off during a pass ends it after
    // the entry in progress. A connection that fails for one entry skips only that entry.
    for (int k = 0; k < n && nl.Net_RelayTimerOn == 1; ++k) {
        // An entry with a relay folder of its own works there.
        if (k > 0 && Net_Field(stationOf(1, k), station_col::RelayFolder) != folder0 && !QM_Net_FtpConnect(k))
            continue;
        const QChar mark = Relay_EntryPass(k);
        if (mark != u' ')
            rs.statusLine[at[size_t(k)]] = mark;
        show(rs.statusLine);
    }
    if (n > 1 && Net_Field(stationOf(1, n - 1), station_col::RelayFolder) != folder0)
        QM_Net_FtpConnect(0);
    // Cleared only after a pass that logged in; a failed login leaves it set, so the nonces are
    // still published by the first pass that gets through.
    rs.Net_RelayFirstPoll = 0;
    return true;
}

void Relay_TimerOn(bool on)
{
    RelayState &rs = relay();
    NetLinkState &nl = netLink();
    // Created on first use and kept. Exceptions are caught inside the handler because they must
    // not travel through Qt's event loop.
    if (!rs.timer) {
        rs.timer = std::make_unique<QTimer>();
        QObject::connect(rs.timer.get(), &QTimer::timeout, [] {
            try {
                Relay_Pass();
            } catch (const std::exception &e) {
                if (relay().hooks.Caption)
                    relay().hooks.Caption(timeText() + text(31200).arg(QString::fromLocal8Bit(e.what())));
            }
        });
    }
    // Switching on outside mode 2 falls through to the stop below.
    if (on && nl.Net_LinkMode == 2) {
        // The setting is in seconds with a floor of one: 0 gives 1000 ms, 30 gives 30000 ms.
        rs.timer->setInterval(std::max<int32_t>(1, netSettings().Net_RelayRefresh) * 1000);
        rs.timer->start();
        nl.Net_RelayTimerOn = 1;
        return;
    }
    rs.timer->stop();
    nl.Net_RelayTimerOn = 0;
    // Whatever the relay client waits for ends now.
    if (!nl.Net_Link.empty()) {
        Net_LinkAt(0).Busy = 0;
        Net_LinkAt(1).Busy = 0;
    }
}

void Relay_TimerApply(int16_t linkMode)
{
    RelayState &rs = relay();
    if (linkMode != 2) {
        Relay_TimerOn(false);
        return;
    }
    rs.Net_RelayFirstPoll = 1;
    clearList();
    Relay_TimerOn(true);
    // Queued so that the caller returns before the FTP work begins. It must follow Relay_TimerOn,
    // which creates the timer used here as context; the call is dropped if that timer is destroyed
    // first.
    QTimer::singleShot(0, rs.timer.get(), [] { Relay_Pass(); });
}

void Relay_CommitMapPath(QByteArray &image)
{
    namespace nb = netblock;
    // An image too short to hold the path field, or one of kind 1, is left as it is.
    if (image.size() < nb::Path + nb::PathLen || image.at(nb::Kind) == 1)
        return;
    const QString raw = NetBlock_Text(image, nb::Path, nb::PathLen).trimmed();
    if (raw.isEmpty())
        return;
    // Takes either separator, whichever comes last, so "D:\shows/a.x" gives "a.x". With neither,
    // cut is -1 and the whole text is the name.
    const qsizetype cut = std::max(raw.lastIndexOf(u'\\'), raw.lastIndexOf(u'/'));
    const QString name = raw.mid(cut + 1);
    QByteArray local = Relay_NameBare(name) ? Net_TextToBytes(Relay_Folder() + name) : QByteArray();
    // The length is measured in converted bytes, not characters, since that is what the field
    // holds. A path that does not fit is blanked, not cut, as a cut one would name another file.
    if (local.isEmpty() || local.size() > nb::PathLen) {
        logRed(text(31214).arg(raw));
        local.clear();
    }
    // Writes the whole field, so no tail of a longer earlier path remains. A path of exactly
    // PathLen bytes fills it without a closing zero.
    for (int i = 0; i < nb::PathLen; ++i)
        image[nb::Path + i] = i < local.size() ? local.at(i) : '\0';
}

void Relay_Install()
{
    auto before = commandActions().Commit_Image;
    // The mode is tested at each commit, so a change of link mode takes effect without installing
    // again. In mode 2 the earlier handler is not called.
    commandActions().Commit_Image = [before](QByteArray &image) {
        if (netLink().Net_LinkMode == 2)
            Relay_CommitMapPath(image);
        else if (before)
            before(image);
    };
}

} // namespace qm::net
