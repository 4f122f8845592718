/*
 * Sends one task, a layout with its files or a bare command, to the selected players, or only
 * checks which files they lack. QM_ZNet_NetSend_Run validates the task, builds the player and file
 * lists and starts a pass; pump fills free slots, and a player moves through startPlayer,
 * checkNext, copyNext, complete and endPlayer on link callbacks. They share the RunState of
 * netRun(), whose generation makes late callbacks of an ended run drop out. Once no slot is
 * active, pump starts another pass for failed players or calls tail, which ends in finishRun. In
 * relay mode RelayRun_Start takes over instead of pump.
 */
#include "net/controller/run.h"

#include "mainwin/startup.h"
#include "net/controller/check.h"
#include "net/controller/ctlstate.h"
#include "net/controller/relayrun.h"
#include "net/link/frame.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "queue/fileslist.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace qm::netctl {

namespace runshare {

QString clockTag()
{
    return QLatin1Char('(') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(") ");
}

// Keeps the last meaningful line as the program-wide message. Blank lines and rules made only of
// '=' or '-' are skipped, so the 58 dashes that endPlayer adds after a player do not wipe out that
// player's result.
void noteMessage(const QString &line)
{
    const QString t = line.trimmed();
    const bool rule = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'=' || c == u'-'; });
    if (!rule && !t.isEmpty())
        sys().Net_Message = line;
}

// The run's own Net_Message takes every line, rules and blanks included; only the copy in sys() is
// filtered by noteMessage. The Log hook replaces the network log, it does not add to it.
void logLine(int16_t kind, const QString &line)
{
    RunState &r = netRun();
    r.Net_Message = line;
    noteMessage(line);
    if (r.hooks.Log)
        r.hooks.Log(kind, line);
    else
        mainwin::QM_Net_Info(0, kind, line);
}

void progress(float f, const QString &t)
{
    RunState &r = netRun();
    if (r.hooks.Progress)
        r.hooks.Progress(f, t);
    else
        net::QM_Net_Progress(f, t);
}

// Writes to the grid row of the task being run, so Net_RunTask must be set before the first call.
// Without a hook the text is dropped; unlike progress and logLine there is no fallback, and status
// behaves the same way.
void gridCell(const QString &t)
{
    RunState &r = netRun();
    if (r.hooks.Grid_Cell)
        r.hooks.Grid_Cell(r.Net_RunTask, t);
}

void status(int panel, const QString &t)
{
    RunState &r = netRun();
    if (r.hooks.Status)
        r.hooks.Status(panel, t);
}

QString kb(qint64 bytes)
{
    return Fmt_Grouped(double(bytes) / 1024.0) + QStringLiteral(" KB");
}

// Groups count from 1 and entries from 0. A reference outside the lists yields a blank record of
// full width instead of an error, so the column cuts made from it come out blank and the player
// fails later like one that cannot be reached.
QString stationOf(int16_t group, int16_t entry)
{
    const net::GroupState &g = net::groups();
    if (group < 1 || size_t(group) >= g.Net_Group.size() || entry < 0 ||
        entry >= g.Net_Group[size_t(group)].Count ||
        size_t(entry) >= g.Net_Group[size_t(group)].StationInfo.size())
        return QString(net::StationInfo_Width, u' ');
    return net::Net_Fixed(g.Net_Group[size_t(group)].StationInfo[size_t(entry)], net::StationInfo_Width);
}

// A group outside the list leaves groupAddress empty, and a port that is blank or not a number
// becomes 0.
net::NetEntryRef entryRef(int16_t group, int16_t entry, const QString &station)
{
    net::NetEntryRef e;
    e.group = group;
    e.entry = entry;
    e.name = net::Net_Field(station, net::station_col::Name);
    e.address = net::Net_Field(station, net::station_col::Address);
    const net::GroupState &g = net::groups();
    if (group >= 1 && size_t(group) < g.Net_Group.size())
        e.groupAddress = net::Net_Field(g.Net_Group[size_t(group)].GroupInfo, net::group_col::Address);
    e.port = net::Net_Field(station, net::station_col::Port).trimmed().toInt();
    return e;
}

// The key by which pump recognises two entries as the same receiver. It takes the group's address
// when the entry has none, and lower case makes "Studio" and "studio" with port 7000 both give
// "studio:7000".
QString hostPortOf(const net::NetEntryRef &e)
{
    QString host = e.address.trimmed();
    if (host.isEmpty())
        host = e.groupAddress.trimmed();
    return host.toLower() + u':' + QString::number(e.port);
}

} // namespace runshare

namespace {

using namespace runshare;

using net::NetFileEntry;

const QString CRLF = QStringLiteral("\r\n");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

QString clock()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

qint64 nowMs()
{
    return net::Net_NowMs();
}

// OK, failed and a third number chosen by the caller: 3 good and 1 failed of 5 players reads
// "3/1/5".
QString counts3(const RunState &r, int32_t third)
{
    return QStringLiteral("%1/%2/%3").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(third);
}

// Used when no Files_List hook is set. The lister reports through the shared filesList() state, so
// both counters are cleared first, and the copy loop is bounded by the count as well as the real
// vector size. The return value is the number of missing files; the found ones are appended to
// out.
int32_t defaultFilesList(int16_t screen, const QString &path, int16_t copyMode,
                         std::vector<NetFileEntry> &out)
{
    queue::FilesListState &fl = queue::filesList();
    fl.Files_Count = 0;
    fl.Files_MissCount = 0;
    QM_ProPlay_Page_Files_List(0, screen, path, copyMode);
    for (int32_t i = 0; i < fl.Files_Count && size_t(i) < fl.Files_List.size(); ++i) {
        const queue::FileListRecord &f = fl.Files_List[size_t(i)];
        NetFileEntry e;
        e.Mark = f.Mark;
        e.Path = f.Path;
        e.Size = f.Size;
        e.FileDate = f.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        out.push_back(e);
    }
    return fl.Files_MissCount;
}

// The entry's 200 columns, its address and port.
bool current(uint64_t gen, size_t i)
{
    RunState &r = netRun();
    return r.generation == gen && i < r.runSlots.size() && r.runSlots[i].active;
}

// A link that is no longer Busy counts as a stop too, so a player whose link was closed from
// elsewhere ends at its next answer even though the run itself goes on.
bool stopped(const RunSlot &s)
{
    return netRun().stopping || net::Net_LinkAt(s.slot).Busy == 0;
}

void schedulePump();
void endPlayer(size_t i);
void checkNext(size_t i);
void copyNext(size_t i);
void complete(size_t i);

// Lines are collected per slot and not logged at once; endPlayer writes them out together, so the
// reports of players running side by side do not mix.
void add(RunSlot &s, int16_t kind, const QString &line)
{
    s.lines.emplace_back(kind, line);
}

// Puts selection entry k (from 1) into slot element i, whose link number is i + 1, because link 0
// is not used by the run. Opening, verification and the file check follow as nested callbacks.
// Only the success paths clear failed; every error path just calls endPlayer, which relies on a
// fresh RunSlot starting out as failed.
void startPlayer(size_t i, int32_t k)
{
    RunState &r = netRun();
    RunSlot &s = r.runSlots[i];
    const auto [group, entry] = r.players[size_t(k - 1)];
    s = RunSlot{};
    s.active = true;
    s.slot = int(i) + 1;
    s.k = k;
    s.group = group;
    s.entry = entry;
    s.station = stationOf(group, entry);
    const net::NetEntryRef ref = entryRef(group, entry, s.station);
    s.hostPort = hostPortOf(ref);
    s.startMs = nowMs();
    s.step = 1;
    // Counted when the player starts, not when it ends, so the percentage shows players begun: the
    // third of 8 gives 3/8, or 37.5 %. In a further pass the count resumes from the players
    // already OK.
    r.Send_Count[0] += 1;
    const int p = int(r.players.size());
    const double f = double(r.Send_Count[0]) / double(std::max(1, p));
    progress(float(f), Fmt_Percent(f) + u' ');
    gridCell(
        QStringLiteral("%1/%2/%3 %4 ").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(p).arg(Fmt_Percent(f)));
    const uint64_t gen = r.generation;
    // Set again before each open and cleared only in finishRun, so it holds for the whole run.
    net::netLink().Net_OpenQuiet = 1;
    net::QM_Net_Open(s.slot, int(k), ref, [gen, i](bool ok) {
        if (!current(gen, i))
            return;
        RunSlot &sl = netRun().runSlots[i];
        net::NetLink &l = net::Net_LinkAt(sl.slot);
        sl.label = l.Name;
        add(sl, 3, sl.label + net::netLink().Net_Result + CRLF);
        if (!ok || stopped(sl)) {
            endPlayer(i);
            return;
        }
        sl.step = 2;
        const QString user = net::Net_Field(sl.station, net::station_col::User);
        const QString pass = net::Net_Field(sl.station, net::station_col::Password);
        const bool paired = !net::Net_PairSecret_Of(sl.station).isEmpty();
        const QString who = QStringLiteral("%1-%2").arg(sl.group).arg(sl.entry);
        // Logged for a player that has a user or password but no pair secret. The "group-entry"
        // key in warnedPlain keeps it to one line per player and run, so further passes do not
        // repeat it.
        if (!paired && !(user.isEmpty() && pass.isEmpty()) && !netRun().warnedPlain.contains(who)) {
            netRun().warnedPlain.insert(who);
            add(sl, 2, sl.label + text(32100) + CRLF);
        }
        net::Net_HandshakeStation(sl.slot, sl.station, [gen, i](const net::HandshakeOutcome &o) {
            if (!current(gen, i))
                return;
            RunSlot &s2 = netRun().runSlots[i];
            if (!o.ok || stopped(s2)) {
                add(s2, 2,
                    s2.label + (o.unmarkedRefused ? text(32101) : net::Handshake_CodeText(o.code)) + CRLF);
                endPlayer(i);
                return;
            }
            // Needed before checkNext, which builds the target paths from the folder the player
            // named in its verification answer.
            s2.peerFolder = o.copyFolder;
            s2.step = 3;
            s2.index = 0;
            checkNext(i);
        });
    });
}

// The file check: one question per distinct file.
void checkNext(size_t i)
{
    RunState &r = netRun();
    RunSlot &s = r.runSlots[i];
    // A command has no files to ask about. When sending it goes straight to complete; in a mere
    // check the player counts as OK once it was opened and verified.
    if (r.commandTask) {
        s.step = r.Net_SendMode == 1 ? 4 : 0;
        if (r.Net_SendMode == 1)
            complete(i);
        else {
            s.failed = false;
            endPlayer(i);
        }
        return;
    }
    // Every question has been answered. The time in this line runs from the start of the run,
    // whereas endPlayer reports the player's own time. A check alone ends here as a success; a
    // send starts the copy with index back at 0, now counting through sendList instead of
    // Net_Files.
    if (s.index >= size_t(r.Net_FileDistinct)) {
        QString line = text(2820) + clockTag() + QString::number(s.sendList.size()) + text(2818) +
                       kb(s.byteTotal) + u' ' + Fmt_Seconds(nowMs() - r.Net_RunStart);
        if (s.fileError) {
            add(s, 2, line + QStringLiteral(" X ") + text(1077) + CRLF);
            endPlayer(i);
            return;
        }
        add(s, 1, line + CRLF);
        if (r.Net_SendMode != 1) {
            s.failed = false;
            endPlayer(i);
            return;
        }
        s.step = 4;
        s.index = 0;
        s.byteSent = 0;
        s.copied = 0;
        copyNext(i);
        return;
    }
    // Relies on the first Net_FileDistinct entries of Net_Files being the distinct files, as only
    // these are asked about.
    const NetFileEntry &f = r.Net_Files[s.index];
    const double frac = double(s.index + 1) / double(r.Net_FileDistinct);
    progress(float(frac), Fmt_Percent(frac) + u' ');
    const QString target = Send_TargetPath(r.copyMode, false, s.peerFolder, f.Path);
    status(2, QString::number(s.index + 1) + u'.' + Send_FileName(f.Path));
    const uint64_t gen = r.generation;
    net::QM_Net_SendPacket(s.slot, net::Net_ModeRequest, Send_CheckText(target, f.Size, f.FileDate),
                           [gen, i, target](int16_t code) {
                               if (!current(gen, i))
                                   return;
                               RunState &rr = netRun();
                               RunSlot &sl = rr.runSlots[i];
                               const NetFileEntry &fe = rr.Net_Files[sl.index];
                               // Code 0 marks the player as faulty but the remaining files are
                               // still asked, so the log names every file with a problem before
                               // the player fails at the end. Code 1 puts the file on the list to
                               // copy. Other codes add nothing, so the file is not sent.
                               if (code == 0) {
                                   add(sl, 0,
                                       QStringLiteral("%1.").arg(sl.index + 1, 2, 10, QLatin1Char('0')) +
                                           fe.Path + u' ' + kb(fe.Size) + u' ' + text(2808) + CRLF);
                                   sl.fileError = true;
                               } else if (code == 1) {
                                   NetFileEntry e = fe;
                                   e.Mark = QString(20, u' ');
                                   e.Target = target;
                                   sl.sendList.push_back(e);
                                   sl.byteTotal += fe.Size;
                               }
                               if (stopped(sl)) {
                                   endPlayer(i);
                                   return;
                               }
                               // Moves on only after the answer, so one question at a time is open
                               // on a slot. The callback reads Net_Files[sl.index] and would name
                               // the wrong file if the index advanced earlier.
                               ++sl.index;
                               checkNext(i);
                           });
}

// The copy of the files the player lacks.
void copyNext(size_t i)
{
    RunState &r = netRun();
    RunSlot &s = r.runSlots[i];
    // With an empty sendList this is reached at once, 0 copied of 0 is no error, and the player
    // gets the completion without any copying. If one of 5 files failed, 4 < 5 ends the player as
    // failed and the completion is never sent, so it is not told to play an incomplete layout.
    if (s.index >= s.sendList.size()) {
        const bool error = s.copied < int32_t(s.sendList.size());
        QString line = text(2822) + clockTag() + QString::number(s.copied) + text(2815) + kb(s.byteTotal) +
                       u' ' + Fmt_Seconds(nowMs() - r.Net_RunStart);
        if (error) {
            // A file that did not arrive (the layout document among them)
            // fails this player only; the others go on.
            add(s, 2, line + QStringLiteral(" X ") + text(1077) + CRLF);
            endPlayer(i);
            return;
        }
        add(s, 1, line + CRLF);
        s.step = 5;
        complete(i);
        return;
    }
    const NetFileEntry &f = s.sendList[s.index];
    net::NetSendJob job;
    job.slot = s.slot;
    job.source = f.Path;
    job.target = f.Target;
    job.fileDate = f.FileDate;
    // The chunk size of the settings is what an original receiver takes at
    // most. Our own receivers (their answer to the verification says so)
    // take frames of any length the frame allows: with the small chunk each
    // player costs the controller a wake-up and a round trip per 6 KB, and
    // eight players at once wait on the controller's one thread.
    job.chunkLen = net::Net_LinkAt(s.slot).OriginalPeer ? net::netSettings().Net_ChunkSize : Run_OwnPeerChunk;
    job.runSize = s.byteTotal;
    job.runSent = s.byteSent;
    // With several players the prepared chunks of a file are held for reuse. The set ensures one
    // hold per path however many players send it, matching the single release in releaseFrames.
    if (r.parallel > 1 && !r.heldFrames.contains(f.Path)) {
        r.heldFrames.insert(f.Path);
        net::Net_ChunkFramesHold(f.Path);
    }
    const uint64_t gen = r.generation;
    // Lets a transfer already under way notice a stop or the end of its run; it captures only the
    // generation, so it stays valid after the slot is reused.
    job.goOn = [gen] { return netRun().generation == gen && !netRun().stopping; };
    const int count = int(s.sendList.size());
    const size_t index = s.index;
    job.progress = [gen, i, index, count, source = f.Path](qint64 sent, qint64 size, int filePct,
                                                           int runPct) {
        if (!current(gen, i))
            return;
        // Several players send at once: the progress line follows each at
        // most every 100 ms (and at the end of each file), not every chunk.
        RunSlot &sl = netRun().runSlots[i];
        const qint64 now = nowMs();
        // An update 40 ms after the last one is dropped, but the one with sent equal to size
        // always passes, so a file's line ends on its final figures.
        if (sent < size && now - sl.progressMs < 100)
            return;
        sl.progressMs = now;
        progress(float(runPct) / 100.0f,
                 net::Net_SendProgressText(int(index), count, filePct, source, sent, size, runPct));
    };
    net::Net_SendFileAsync(job, [gen, i](const net::NetSendOutcome &o) {
        if (!current(gen, i))
            return;
        RunSlot &sl = netRun().runSlots[i];
        const NetFileEntry &fe = sl.sendList[sl.index];
        // Advanced whatever the outcome, because the next job takes it as runSent. Only copied
        // tells how many files arrived, and a failed file does not keep the rest of the list from
        // being tried.
        sl.byteSent += o.size;
        if (o.ok) {
            ++sl.copied;
        } else {
            add(sl, 2,
                QString::number(sl.index + 1) + u'.' + fe.Path + u' ' + Fmt_Grouped(double(fe.Size)) +
                    QStringLiteral(" Byte ") + text(2821) + CRLF);
            if (!o.error.isEmpty())
                add(sl, 2, text(2808) + o.error + u' ' + fe.Path + CRLF);
        }
        if (stopped(sl)) {
            endPlayer(i);
            return;
        }
        ++sl.index;
        copyNext(i);
    });
}

// The completion: the play-control block that tells the player what to play.
void complete(size_t i)
{
    RunState &r = netRun();
    RunSlot &s = r.runSlots[i];
    s.step = 5;
    QString playFile;
    if (!r.commandTask)
        playFile = r.copyMode == 1 ? Send_WindowsPath(r.task.TaskPath)
                                   : s.peerFolder + Send_FileName(r.task.TaskPath);
    // Each completion starts from a clean image: a command never carries the
    // file name of a layout sent before it.
    r.ShareNet_Buf = QByteArray(Send_BlockSize, '\0');
    const BlockBuild b = Send_BuildBlock(r.task.TaskInfo, playFile, r.ShareNet_Buf);
    if (!b.ok) {
        add(s, 2, text(2808) + text(32105) + CRLF);
        endPlayer(i);
        return;
    }
    const QByteArray packet = Send_CommitPacket(r.ShareNet_Buf);
    const uint64_t gen = r.generation;
    net::QM_Net_SendPacket(s.slot, net::Net_ModeCommand, packet, [gen, i](int16_t code) {
        if (!current(gen, i))
            return;
        RunSlot &sl = netRun().runSlots[i];
        QString msg = text(2823) + clockTag();
        if (code == 0)
            msg += text(2819);
        // Only code 1 arriving while no stop is pending makes the player a success; any other code
        // leaves failed set, and the player is tried again if passes remain.
        if (code == 1 && !netRun().stopping)
            sl.failed = false;
        progress(1.0f, msg);
        endPlayer(i);
    });
}

// The single exit of every player, good or bad. It records the result in done and Send_Count,
// closes the link, writes the collected lines as one block and frees the slot. The slot must be
// inactive before the pump runs, or it would neither be refilled nor let the run end.
void endPlayer(size_t i)
{
    RunState &r = netRun();
    RunSlot &s = r.runSlots[i];
    // A stop overrides a result already reached, so players still in a slot at that moment count
    // as failed.
    if (r.stopping)
        s.failed = true;
    const size_t k = size_t(s.k - 1);
    if (s.failed) {
        r.done[k] = 0;
        r.Send_Count[2] += 1;
        add(s, 2,
            s.label + QStringLiteral("X ") + text(1077) + u'(' + clock() + QStringLiteral(") ") +
                Fmt_Seconds(nowMs() - s.startMs) + CRLF);
    } else {
        r.done[k] = 1;
        r.Send_Count[1] += 1;
        QString line = s.label + text(1078);
        if (!r.commandTask)
            line += Fmt_Grouped(double(s.byteTotal)) + QStringLiteral(" Byte ");
        add(s, 1, line + u'(' + clock() + QStringLiteral(") ") + Fmt_Seconds(nowMs() - s.startMs) + CRLF);
    }
    add(s, 0, QString(58, u'-') + CRLF);
    net::QM_Net_Close(s.slot);
    for (const auto &[kind, line] : s.lines)
        logLine(kind, line);
    s.lines.clear();
    s.active = false;
    s.step = 0;
    const int p = int(r.players.size());
    const double f = double(r.Send_Count[0]) / double(std::max(1, p));
    status(2, counts3(r, p) + u' ' + Fmt_Percent(f) + u' ' + u'(' + Fmt_Elapsed(nowMs() - r.Net_RunStart) +
                  u')');
    schedulePump();
}

// Gives back each hold taken in copyNext exactly once; clearing the set makes a second call
// harmless, which matters since both the start and the end of a run call it.
void releaseFrames(RunState &r)
{
    for (const QString &path : std::as_const(r.heldFrames))
        net::Net_ChunkFramesRelease(path);
    r.heldFrames.clear();
}

// Undoes the settings made for the run (message boxes off, quiet opening, the running flag) and
// raises the generation so queued pumps and late answers are ignored. Run_End comes last, when
// both running flags are clear, so a run started from the hook is not taken for a stop.
void finishRun(bool result)
{
    RunState &r = netRun();
    releaseFrames(r);
    logLine(3, QString(68, u'=') + CRLF + CRLF);
    msgBox().MsgBox_Off = 0;
    net::netLink().Net_OpenQuiet = 0;
    netCtl().Net_Running = 0;
    r.Send_Blink = {};
    r.active = false;
    r.result = result;
    ++r.generation;
    if (r.hooks.Run_End)
        r.hooks.Run_End(result);
}

// The summary, reached after the last pass and after a stop alike; both end with finishRun(true),
// so the result says that a summary was written, not that every player succeeded.
void tail()
{
    RunState &r = netRun();
    const bool send = r.Net_SendMode == 1;
    const QString totals = text(send ? 2823 : 2820) + clockTag() + Fmt_Seconds(nowMs() - r.Net_RunStart) +
                           u' ' + text(1083) + QString::number(r.Send_Count[1]) + QStringLiteral(", ") +
                           text(1082) + QString::number(r.Send_Count[2]) + QStringLiteral(", ") + text(1084) +
                           QString::number(r.Send_Count[0]) + CRLF;
    logLine(send ? 1 : 3, totals);
    if (r.viewEnded)
        logLine(3, text(34500) + CRLF);
    if (r.Net_FileMissing > 0)
        logLine(2, text(2808) + text(1084) + u' ' + QString::number(r.Net_FileMissing) + text(2813) + CRLF);
    // The notes after them leave the totals the run's last message.
    noteMessage(totals);
    // The grid mark is the success text if all handled players were OK, an X if all failed, else
    // the figures, such as "3/1/4". A run stopped before its first player has 0 equal to 0 in the
    // second test and shows the X.
    QString mark;
    if (r.Send_Count[1] >= 1 && r.Send_Count[0] == r.Send_Count[1])
        mark = text(2889);
    else if (r.Send_Count[0] == r.Send_Count[2])
        mark = QStringLiteral("X ") + text(1077);
    else
        mark = QStringLiteral("%1/%2/%3").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(r.Send_Count[0]);
    gridCell(mark);
    progress(1.0f, totals);
    status(1, totals);
    finishRun(true);
}

// Queues the players not yet done. With 5 players of which 3 are OK, handled restarts at 3 and
// failed at 0; the two repeats bring handled back to 5, so nobody is counted twice.
void startPass()
{
    RunState &r = netRun();
    r.Send_Count[0] = r.Send_Count[1];
    r.Send_Count[2] = 0;
    r.pending.clear();
    for (int32_t k = 1; k <= int32_t(r.players.size()); ++k)
        if (r.done[size_t(k - 1)] == 0)
            r.pending.push_back(k);
}

// Decides what comes next whenever a player ended, a pass began or a stop was asked for. Extra
// calls do no harm: busy slots are passed over, and after finishRun the changed generation
// discards those still queued.
void pump()
{
    RunState &r = netRun();
    if (!r.active)
        return;
    if (!r.stopping) {
        // Entries with the same address and port run one after another. With two slots and the
        // waiting list A, A, B, the slots take A and B, and the second A waits until the first has
        // ended. If nobody fits this slot the loop stops, as the same addresses are taken for the
        // slots after it.
        for (size_t i = 0; i < r.runSlots.size() && !r.pending.empty(); ++i) {
            if (r.runSlots[i].active)
                continue;
            // The first waiting player whose address and port no other slot uses.
            auto it = std::find_if(r.pending.begin(), r.pending.end(), [&](int32_t k) {
                const auto [g, e] = r.players[size_t(k - 1)];
                const QString key = hostPortOf(entryRef(g, e, stationOf(g, e)));
                return std::none_of(r.runSlots.begin(), r.runSlots.end(),
                                    [&](const RunSlot &s) { return s.active && s.hostPort == key; });
            });
            if (it == r.pending.end())
                break;
            const int32_t k = *it;
            r.pending.erase(it);
            startPlayer(i, k);
        }
    }
    // A pass or a stop is settled only when every slot is idle. After a stop the cancelled players
    // must first go through endPlayer, so that their lines and counts are in the summary.
    for (const RunSlot &s : r.runSlots)
        if (s.active)
            return;
    if (r.stopping) {
        tail();
        return;
    }
    // With all slots idle no address is taken, so players can be left over only if those just
    // started have already ended. Another turn goes on with the rest.
    if (!r.pending.empty()) {
        schedulePump();
        return;
    }
    // The pass is over.
    if (r.Send_Count[1] >= r.Send_Count[0]) {
        tail();
        return;
    }
    // Counts the extra passes: with retries 2, pass becomes 1 and then 2 and both run, and 3 ends
    // the run, making three passes with the first. With 0 there is no repeat.
    r.pass += 1;
    if (r.pass > r.retries) {
        tail();
        return;
    }
    logLine(2, text(2829) + QStringLiteral(" (%1) ").arg(r.pass) + text(1082) +
                   QStringLiteral("(%1) ").arg(r.Send_Count[2]) + QString(45, u'=') + CRLF);
    startPass();
    schedulePump();
}

// Runs the pump from the event loop instead of from inside the link callback that ended a player,
// so that callback has returned before the slot is used again and players failing at once do not
// nest ever deeper.
void schedulePump()
{
    const uint64_t gen = netRun().generation;
    QTimer::singleShot(0, [gen] {
        if (netRun().generation == gen)
            pump();
    });
}

// Ends a run that was already marked active, so it has to go through finishRun to reset the flags;
// Run_End therefore hears of a refusal too, with false.
void refuse(const QString &line)
{
    logLine(2, line);
    logLine(2, text(2809) + CRLF);
    finishRun(false);
}

} // namespace

RunState &netRun()
{
    return ctx().get<RunState>();
}

int Net_ParallelRead()
{
    const int n = ini::getInt(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("NetParallel"),
                              Net_ParallelDefault);
    return std::clamp(n, 1, Net_ParallelMax);
}

// Numbers outside 0 to 5 are treated as 0. The result is the number and its caption, so 2 gives
// "2." followed by text 2794.
QString Send_CommandText(int32_t n)
{
    static constexpr int32_t texts[] = {2793, 2786, 2794, 2795, 110, 111};
    if (n < 0 || n > 5)
        n = 0;
    return QString::number(n) + u'.' + text(texts[n]);
}

// Mode 1 sends, any other value only checks. True means the run has started and its end comes
// through Run_End; false means a refusal or that this call stopped a run instead. The flags are
// set before the checks, so every refusal has to leave through refuse.
bool QM_ZNet_NetSend_Run(int16_t mode, const RunTask &task)
{
    RunState &r = netRun();
    // Both flags are tested because a stop clears Net_Running at once while active stays set until
    // the summary. A start in between is then treated as another stop and does not overlap the run
    // that is ending.
    if (netCtl().Net_Running != 0 || r.active) {
        NetSend_CloseDo(1);
        return false;
    }
    r.viewEnded = r.hooks.View_End && r.hooks.View_End();
    ++r.generation;
    releaseFrames(r);
    netCtl().Net_Running = 1;
    r.active = true;
    r.stopping = false;
    msgBox().MsgBox_Off = 1;
    status(2, QString());
    r.task = task;
    // Padded or cut to exactly 100 characters, so the fixed column cuts below stay inside the text
    // even for a short record.
    r.task.TaskInfo = task.TaskInfo.leftJustified(100, u' ', true);
    r.Net_RunTask = task.index;
    r.Net_FileCount = 0;
    r.Net_FileDistinct = 0;
    r.Net_FileMissing = 0;
    r.Net_ByteTotal = 0;
    r.Net_Files.clear();
    r.Send_Count = {};
    r.pass = 0;
    r.warnedPlain.clear();
    progress(0.0f, text(2735));
    gridCell(QString());
    r.Net_SendMode = mode == 1 ? 1 : 0;
    QString head = text(r.Net_SendMode == 1 ? 2736 : 2810) + u'(' +
                   QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                   QStringLiteral(") ");
    r.headTag = QStringLiteral("{%1.").arg(task.index) + r.task.TaskInfo.mid(22, 10).trimmed() +
                QStringLiteral(" } ");
    r.Net_RunStart = nowMs();
    r.runStartTime = QDateTime::currentDateTime();
    r.copyMode = net::netSettings().Net_CopyRule;
    if (r.copyMode < 0 || r.copyMode > 2)
        r.copyMode = 0;

    r.commandTask = r.task.TaskInfo.mid(32, 1) == QStringLiteral("1");
    QString fileText;
    QString path = r.task.TaskPath;
    if (r.commandTask) {
        fileText = Send_CommandText(Send_ColumnValue(r.task.TaskInfo, 62, 63));
    } else {
        if (path.trimmed().isEmpty()) {
            refuse(head + r.headTag + text(2811) + text(2812) + CRLF);
            return false;
        }
        // A bare file name is taken from the program folder; a path with either kind of slash is
        // left as it is. The full path is stored back because complete builds the player's file
        // name from it.
        if (!path.contains(u'/') && !path.contains(u'\\'))
            path = mainwin::startup().Sys_AppPath + path;
        r.task.TaskPath = path;
        if (!QFileInfo(path).isFile()) {
            refuse(head + r.headTag + text(2811) + path + text(2813) + CRLF);
            return false;
        }
        fileText = path;
    }
    // The selection is a three-digit count followed by four digits per player, two for the group
    // and two for the entry. "00201000203" has 11 characters, so p is (11 - 3) / 4 = 2 and the
    // players are 1/0 and 2/3. The leading count only has to be at least 1; the number of players
    // comes from the length, and an incomplete group of digits at the end is dropped.
    const QString sel = task.TaskPlayers;
    const int c = sel.left(3).toInt();
    const int p = sel.size() >= 3 ? int((sel.size() - 3) / 4) : 0;
    if (c < 1 || p < 1) {
        refuse(text(2811) + text(2806));
        return false;
    }
    r.players.clear();
    for (int k = 1; k <= p; ++k) {
        const QString e = sel.mid(4 * k - 1, 4);
        r.players.emplace_back(int16_t(e.left(2).toInt()), int16_t(e.mid(2, 2).toInt()));
    }
    r.done.assign(size_t(p), 0);
    r.screen = int16_t(Send_ColumnValue(r.task.TaskInfo, 65, 67));
    const QString screenName = r.hooks.Screen_Name ? r.hooks.Screen_Name(r.screen) : QString();
    logLine(r.Net_SendMode == 1 ? 1 : 3, head + r.headTag + text(1084) + QStringLiteral("(%1) ").arg(p) +
                                             screenName + u' ' + fileText + CRLF);
    const int32_t count = Send_ColumnValue(r.task.TaskInfo, 35, 37);
    if (!r.commandTask && count > Send_PlayCountMax)
        logLine(2, text(32102).arg(count) + CRLF);

    if (!r.commandTask) {
        if (r.hooks.Play_Stop && sys().Play_State != 0)
            r.hooks.Play_Stop();
        std::vector<NetFileEntry> files;
        const auto lister = r.hooks.Files_List ? r.hooks.Files_List : defaultFilesList;
        r.Net_FileMissing = lister(r.screen, path, int16_t(r.copyMode), files);
        r.Net_FileCount = int32_t(files.size());
        r.Net_FileDistinct = Send_Distinct(files, r.Net_ByteTotal);
        r.Net_Files = std::move(files);
        logLine(0, text(2814) + QString::number(r.Net_FileCount) + text(2815) + text(2817) +
                       QString::number(r.Net_FileDistinct) + text(2818) + kb(r.Net_ByteTotal) + CRLF);
    }
    r.retries = net::Net_SettingNumber(net::Net_SettingFixed(sys().Net_Setting), net::setting_col::Retries);
    // Branches off before the slots and the first pass are set up, so the pump plays no part in
    // starting a relay run.
    if (net::netLink().Net_LinkMode == 2)
        return RelayRun_Start(); // one player after the other over the relay
    r.parallel = Net_ParallelRead();
    // No more slots than players: a limit of 8 with 3 players gives 3. The vector keeps this size
    // for the run, since the steps hold references to its elements.
    r.runSlots.assign(size_t(std::min(r.parallel, p)), RunSlot{});
    net::Net_Link_Dim();
    startPass();
    schedulePump();
    return true;
}

bool QM_ZNet_NetSend_Do(int16_t mode)
{
    NetCtlState &c = netCtl();
    // The inner max keeps the upper bound at 1 or more when the list is empty, since std::clamp
    // needs a range that is not reversed.
    const int32_t cur = std::clamp(c.Net_TaskCur, 1, std::max(1, c.Net_TaskCount));
    const NetTask &t = Net_TaskAt(cur);
    RunTask rt;
    rt.index = cur;
    rt.TaskInfo = t.TaskInfo;
    rt.TaskPath = t.TaskPath;
    rt.TaskPlayers = t.TaskPlayers;
    return QM_ZNet_NetSend_Run(mode, rt);
}

// Asks for the stop and returns without waiting for it. The relay wait is ended even if no run is
// active. stopping has to be set before the links are cancelled, so that the callbacks this
// triggers end their players as failed and the pump starts no new ones.
void NetSend_CloseDo(int16_t fromRun)
{
    Q_UNUSED(fromRun);
    RunState &r = netRun();
    netCtl().Net_Running = 0;
    r.Send_Blink = {};
    RelayRun_WaitEnd();
    if (!r.active)
        return;
    r.stopping = true;
    if (RelayRun_Stop())
        return; // the relay branch sees the stop at its next step
    for (const RunSlot &s : r.runSlots)
        if (s.active)
            net::Net_Cancel(s.slot);
    // Needed when no slot was active, since then no endPlayer would bring the run to its summary.
    schedulePump();
}

} // namespace qm::netctl
