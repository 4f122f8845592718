/*
 * Carries a distribution run through the relay server, one player per turn of the event loop.
 * RelayRun_Start connects and queues nextPlayer, which hands a player to handlePlayer, counts the
 * result and queues itself again until the passes are used up or a stop is seen. tail then stores
 * the manifest and either ends the run or leaves it waiting for answers, a wait that
 * RelayRun_WaitEnd closes. Progress is shared through netRun() and relayRun(), and a generation
 * number keeps steps queued by an ended run from acting on a later one.
 */
#include "net/controller/relayrun.h"

#include "mainwin/startup.h"
#include "net/controller/check.h"
#include "net/controller/ctlstate.h"
#include "net/controller/run.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/relayctl.h"
#include "net/link/relaylink.h"
#include "net/link/secrets.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QTime>
#include <QTimer>

#include <algorithm>

namespace qm::netctl {

namespace {

using net::NetFileEntry;

const QString CRLF = QStringLiteral("\r\n");
constexpr int32_t kTextWaiting = 32220; // "waiting for the players' answers ..."
constexpr int32_t kTextNoRelayStep = 32221;

using namespace runshare;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

void timerFtp(bool on)
{
    const auto &h = net::relayCtl().hooks.TimerFTP_Enable;
    if (h)
        h(on);
}

// A stop can arrive in two ways: the run's own flag, or the slot's Busy cleared by RelayRun_Stop.
// The steps ask here between files and after network calls.
bool stopped()
{
    const RelayRunState &rr = relayRun();
    return netRun().stopping || net::Net_LinkAt(rr.slot).Busy == 0;
}

void schedule();

// The end of every path: the flags clear; a run that waits for the relay
// keeps Net_Running and reports its end when the wait is over.
void finish(bool result, bool wait)
{
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    logLine(3, QString(68, u'=') + CRLF + CRLF);
    msgBox().MsgBox_Off = 0;
    net::netLink().Net_OpenQuiet = 0;
    rr.Net_RelayStage = 0;
    rr.running = false;
    net::Net_LinkAt(rr.slot).Busy = 0;
    r.Send_Blink = {};
    r.active = false;
    r.result = result;
    // Steps that schedule() queued under the old number now do nothing.
    ++r.generation;
    // While waiting, active is already false but Net_Running stays set, which is what still marks
    // the controller as occupied. RelayRun_WaitEnd clears it later.
    rr.waiting = wait;
    if (wait)
        return;
    netCtl().Net_Running = 0;
    // Called last, so that the handler finds the run's flags already cleared.
    if (r.hooks.Run_End)
        r.hooks.Run_End(result);
}

// The file check against the relay server: what the server lacks goes to
// the send list.
bool checkFiles()
{
    // The list and byte sum start from nothing, because the check runs again with another player
    // when the copy or completion failed.
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    rr.sendList.clear();
    rr.sendBytes = 0;
    rr.lastManifest.reset();
    // Without a readable manifest lastManifest stays empty, Relay_FileSkip then refuses to leave
    // anything out, and the whole list is sent.
    if (net::QM_Net_FtpGetBuffer(QString::fromLatin1(net::Relay_ManifestName)))
        rr.lastManifest = net::Relay_ManifestRead(net::ftp().Ftp_Buffer);
    const int32_t n = r.Net_FileDistinct;
    for (int32_t i = 0; i < n && size_t(i) < r.Net_Files.size(); ++i) {
        NetFileEntry &f = r.Net_Files[size_t(i)];
        const QString name = Send_FileName(f.Path);
        const double frac = double(i + 1) / double(n);
        progress(float(frac), Fmt_Percent(frac) + u' ');
        status(2, QString::number(i + 1) + u'.' + name);
        const bool last = i == n - 1;
        // The last file is sent in any case, so the server is not asked for its size.
        const int16_t answer = last ? int16_t(0) : net::QM_Net_FtpSize(name);
        if (Relay_FileSkip(f, last, answer, net::ftp().Ftp_Size,
                           rr.lastManifest ? &*rr.lastManifest : nullptr)) {
            // Only the first character of the mark changes; the rest of it is kept.
            f.Mark = QStringLiteral("X") + f.Mark.mid(1);
        } else {
            // The send list holds copies with a blank mark and the bare server name, so the run's
            // own entry is left untouched.
            NetFileEntry e = f;
            e.Mark = QString(20, u' ');
            e.Target = name;
            rr.sendList.push_back(e);
            rr.sendBytes += f.Size;
        }
        if (stopped())
            return false;
    }
    logLine(1, text(2820) + clockTag() + QString::number(rr.sendList.size()) + text(2818) + kb(rr.sendBytes) +
                   u' ' + Fmt_Seconds(net::Net_NowMs() - r.Net_RunStart) + CRLF);
    return true;
}

// A failed file does not end the loop; the others are still tried and the count decides at the
// end. With 4 of 5 files stored the result is false and the next player starts again from
// checkFiles. Files that the old manifest does not list are then sent once more, as the new
// manifest is not written before tail().
bool copyFiles()
{
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    const auto &send = net::relayLinkHooks().Send_File;
    int32_t copied = 0;
    for (size_t i = 0; i < rr.sendList.size(); ++i) {
        const NetFileEntry &f = rr.sendList[i];
        progress(float(i + 1) / float(rr.sendList.size()), QString::number(i + 1) + u'.' + f.Path);
        // Without a Send_File hook a file counts as not copied, so the step fails instead of
        // passing silently.
        if (send && send(QStringLiteral("FG"), f.Path))
            ++copied;
        else
            logLine(2, QString::number(i + 1) + u'.' + f.Path + u' ' + Fmt_Grouped(double(f.Size)) +
                           QStringLiteral(" Byte ") + text(2821) + CRLF);
        if (stopped())
            return false;
    }
    const QString line = text(2822) + clockTag() + QString::number(copied) + text(2815) + kb(rr.sendBytes) + u' ' +
                         Fmt_Seconds(net::Net_NowMs() - r.Net_RunStart);
    if (copied < int32_t(rr.sendList.size())) {
        logLine(2, line + QStringLiteral(" X ") + text(1077) + CRLF);
        return false;
    }
    logLine(1, line + CRLF);
    return true;
}

// The completion packet stored on the relay server.
bool completeRun()
{
    // A command task has no play file, so the block is built with an empty name.
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    const QString playFile = r.commandTask ? QString() : Send_FileName(r.task.TaskPath);
    r.ShareNet_Buf = QByteArray(Send_BlockSize, '\0');
    if (!Send_BuildBlock(r.task.TaskInfo, playFile, r.ShareNet_Buf).ok) {
        logLine(2, text(2808) + text(32105) + CRLF);
        return false;
    }
    // The callback writes to this local variable, so the answer has to come before
    // QM_Net_SendPacket returns. The starting 0 stands for no answer; only 1 counts as success,
    // and a stop seen by then still makes the step fail.
    int16_t code = 0;
    net::QM_Net_SendPacket(rr.slot, net::Net_ModeCommand, Send_CommitPacket(r.ShareNet_Buf),
                           [&code](int16_t c) { code = c; });
    QString msg = text(2823) + clockTag();
    if (code == 0)
        msg += text(2819);
    progress(1.0f, msg);
    return code == 1 && !stopped();
}

// One player: open, verification and, for the player that carries the
// run, the check, copy and completion. True when it succeeded.
bool handlePlayer(int32_t k, QString &label)
{
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    // k counts from 1, as the verified list and the log labels do; the vector counts from 0.
    const auto [group, entry] = r.players[size_t(k - 1)];
    net::NetLinkState &ln = net::netLink();
    ln.Net_CurGroup = group;
    ln.Net_CurEntry = entry;
    const QString station = stationOf(group, entry);
    bool opened = false;
    net::QM_Net_Open(rr.slot, int(k), entryRef(group, entry, station), [&opened](bool ok) { opened = ok; });
    // Taken before the result is tested, because nextPlayer needs the label for its failure line
    // as well.
    label = net::Net_LinkAt(rr.slot).Name;
    if (!opened || stopped())
        return false;
    bool verified = false, answered = false;
    net::QM_Net_Handshake(rr.slot, [&](bool ok) {
        verified = ok;
        answered = true;
    });
    if (!answered) {
        // The relay's verification answers at once; anything else is a link without its relay.
        logLine(2, label + text(kTextNoRelayStep) + CRLF);
        return false;
    }
    if (!verified || stopped()) {
        if (!sys().Net_Message.isEmpty())
            logLine(2, sys().Net_Message + CRLF);
        return false;
    }
    // Entered before the files are handled. If that work fails, nextPlayer takes the player out
    // again.
    rr.verified.push_back(k);
    // The server already has this run's content, so a later player is finished after its
    // verification.
    if (rr.Net_RelayStage >= 2)
        return true;
    if (!r.commandTask && !checkFiles())
        return false;
    // In other modes the run is a check: nothing is copied and no completion packet is stored, yet
    // the stage below still moves to 2.
    if (r.Net_SendMode == 1) {
        if (!r.commandTask && !copyFiles())
            return false;
        if (!completeRun())
            return false;
    }
    // Reached only when the steps above succeeded; after a failure the stage stays at 1 and the
    // next player repeats them.
    rr.Net_RelayStage = 2;
    return true;
}

// Closes the player part of the run, after the last pass or on a stop. The order matters: the
// manifest is stored first, then the totals are shown, and the wait is opened last.
void tail()
{
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    const bool send = r.Net_SendMode == 1;
    const bool wasStopped = r.stopping;
    net::RelayCtlState &rc = net::relayCtl();
    const int16_t headByte1 = int16_t(Send_ColumnValue(r.task.TaskInfo, 33, 33));
    // Verified players alone are not enough; without stage 2 the server has nothing for them to
    // answer to.
    const bool anyone = !rr.verified.empty() && rr.Net_RelayStage >= 2;
    // The manifest is what the players fetch by: it goes before the wait begins.
    if (anyone && !wasStopped && send && !r.commandTask &&
        !net::Relay_ManifestUpload(r.Net_Files, r.Net_FileDistinct, r.Net_ByteTotal, rr.hashes)) {
        logLine(2, text(2808) + sys().Net_Message + CRLF);
        finish(false, false);
        return;
    }
    const QString totals = text(send ? 2823 : 2820) + clockTag() +
                           Fmt_Seconds(net::Net_NowMs() - r.Net_RunStart) + u' ' + text(1083) +
                           QString::number(r.Send_Count[1]) + QStringLiteral(", ") + text(1082) +
                           QString::number(r.Send_Count[2]) + QStringLiteral(", ") + text(1084) +
                           QString::number(r.Send_Count[0]) + CRLF;
    logLine(send ? 1 : 3, totals);
    if (r.Net_FileMissing > 0)
        logLine(2, text(2808) + text(1084) + u' ' + QString::number(r.Net_FileMissing) + text(2813) + CRLF);
    QString mark;
    // Send_Count holds handled, succeeded and failed players. 3/3/0 gives the success text, 3/0/3
    // the X mark, and 3/2/1 is shown as "2/1/3". A run stopped before its first player has 0
    // handled and 0 failed, so it gets the X mark too.
    if (r.Send_Count[1] >= 1 && r.Send_Count[0] == r.Send_Count[1])
        mark = text(2889);
    else if (r.Send_Count[0] == r.Send_Count[2])
        mark = QStringLiteral("X ") + text(1077);
    else
        mark = QStringLiteral("%1/%2/%3").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(r.Send_Count[0]);
    gridCell(mark);
    progress(1.0f, totals);
    status(1, totals);
    if (!anyone || wasStopped) {
        // Nobody to wait for (every verification failed, or the run was stopped).
        finish(true, false);
        return;
    }
    // The wait: the verified players' answers come through the relay poll;
    // those that failed here are counted as failed already.
    const int32_t failed = int32_t(r.players.size()) - int32_t(rr.verified.size());
    net::Relay_RunBegin(r.Net_SendMode == 1 ? net::Relay_KindSend : net::Relay_KindTest,
                        int32_t(rr.verified.size()), send ? headByte1 : 0);
    // The order here is total, succeeded, failed, while Net_RelayCounts holds succeeded, failed,
    // total. With 5 players of whom 4 were verified the two become 5, 0, 1 and 0, 1, 5.
    rc.Net_FtpCount = {int32_t(r.players.size()), 0, failed};
    // Raised to 0 first, as a negative time would turn into a huge unsigned number.
    rc.Net_RunTime = uint64_t(std::max<qint64>(0, r.Net_RunStart));
    NetCtlState &c = netCtl();
    r.Send_Count[1] = 0;
    c.Net_RelayCounts = {0, failed, int32_t(r.players.size())};
    c.Net_RelayDone = 0;
    const QString counts = QStringLiteral("0/%1/%2").arg(failed).arg(r.players.size());
    status(2, counts);
    gridCell(counts);
    logLine(2, QString(20, u' ') + text(2823) + text(kTextWaiting) + clockTag() + CRLF);
    c.Net_RelayWait = 1;
    c.Net_RelayWaitStart = net::Net_NowMs();
    // The poll starts once the counts and the wait flag are in place for it.
    timerFtp(true);
    finish(true, true);
}

// One step of the run: it handles a single player, or closes a pass, and then gives control back
// to the event loop.
void nextPlayer()
{
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    if (!rr.running)
        return;
    if (stopped()) {
        tail();
        return;
    }
    const int p = int(r.players.size());
    while (rr.cursor < size_t(p) && r.done[rr.cursor] != 0)
        ++rr.cursor;
    // The pass number is raised only when players failed. Counting from 0 with 2 retries, a
    // failing player is tried in three passes: the number reaches 1, then 2, and at 3 the run goes
    // to tail().
    if (rr.cursor >= size_t(p)) {
        // The pass is over.
        if (r.Send_Count[1] >= r.Send_Count[0] || ++r.pass > r.retries) {
            tail();
            return;
        }
        logLine(2, text(2829) + QStringLiteral(" (%1) ").arg(r.pass) + text(1082) +
                       QStringLiteral("(%1) ").arg(r.Send_Count[2]) + QString(45, u'=') + CRLF);
        // The next pass counts on from the successes. After 3 of 5 it starts at 3 handled and 0
        // failed, and two good retries bring it to 5 of 5; done[] keeps the first three from being
        // handled again.
        r.Send_Count[0] = r.Send_Count[1];
        r.Send_Count[2] = 0;
        rr.cursor = 0;
        schedule();
        return;
    }
    const int32_t k = int32_t(rr.cursor) + 1;
    // Moved on before the player is handled, so a failure cannot hold the pass at the same entry.
    ++rr.cursor;
    r.Send_Count[0] += 1;
    const double f = double(r.Send_Count[0]) / double(std::max(1, p));
    progress(float(f), Fmt_Percent(f) + u' ');
    gridCell(QStringLiteral("%1/%2/%3 %4 ").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(p).arg(Fmt_Percent(f)));
    const qint64 start = net::Net_NowMs();
    // A later run's verification never counts a player of this pass twice.
    rr.verified.erase(std::remove(rr.verified.begin(), rr.verified.end(), k), rr.verified.end());
    QString label;
    // A success that arrives during a stop is counted as a failure.
    const bool ok = handlePlayer(k, label) && !r.stopping;
    const QString tag = u'(' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(") ") +
                        Fmt_Seconds(net::Net_NowMs() - start) + CRLF;
    if (ok) {
        r.done[size_t(k - 1)] = 1;
        r.Send_Count[1] += 1;
        QString line = label + text(1078);
        if (!r.commandTask)
            line += Fmt_Grouped(double(rr.sendBytes)) + QStringLiteral(" Byte ");
        logLine(1, line + tag);
    } else {
        r.done[size_t(k - 1)] = 0;
        r.Send_Count[2] += 1;
        // handlePlayer may have entered the player before its file work failed; left in, it would
        // be waited for and asked by the poll.
        rr.verified.erase(std::remove(rr.verified.begin(), rr.verified.end(), k), rr.verified.end());
        logLine(2, label + QStringLiteral("X ") + text(1077) + tag);
    }
    status(2, QStringLiteral("%1/%2/%3 ").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(p) + Fmt_Percent(f) +
                  QStringLiteral(" (") + Fmt_Elapsed(net::Net_NowMs() - r.Net_RunStart) + u')');
    logLine(0, QString(58, u'-') + CRLF);
    // The players share one slot, so it is closed before the next one is opened.
    net::QM_Net_Close(rr.slot);
    schedule();
}

// The zero timer returns to the event loop between players, which lets the window and stop
// requests be served.
void schedule()
{
    const uint64_t gen = netRun().generation;
    QTimer::singleShot(0, [gen] {
        if (netRun().generation == gen)
            nextPlayer();
    });
}

} // namespace

RelayRunState &relayRun()
{
    return ctx().get<RelayRunState>();
}

bool Relay_FileSkip(const NetFileEntry &file, bool last, int16_t sizeResult, qint64 serverSize,
                    const net::RelayManifest *manifest)
{
    // The size alone would miss a file changed without a change of length: 1000 bytes before and
    // after, but with a new date, has to be sent.
    if (last || sizeResult != 1 || serverSize != file.Size || !manifest)
        return false;
    const QString name = Send_FileName(file.Path);
    return std::any_of(manifest->files.begin(), manifest->files.end(), [&](const net::RelayManifestFile &m) {
        return m.name == name && m.size == file.Size && m.fileDate == file.FileDate;
    });
}

bool RelayRun_Start()
{
    RunState &r = netRun();
    RelayRunState &rr = relayRun();
    // Clears the verified list, cursor and hashes of the run before; the slot is chosen after this
    // and not earlier.
    rr = RelayRunState{};
    net::NetLinkState &ln = net::netLink();
    if (ln.Net_Link.empty())
        net::Net_Link_Dim();
    // Slot 0 belongs to monitoring, so it is replaced by 1, as is an invalid number.
    rr.slot = net::Net_SlotValid(ln.Net_Slot) && ln.Net_Slot > 0 ? ln.Net_Slot : 1;
    if (!net::relayLinkHooks().Handshake)
        net::RelayCtl_Install();
    net::relayCtl().Net_FtpHead[0] = r.Net_SendMode;
    // Ends the polling of an earlier wait before this run uses the relay.
    timerFtp(false);
    netCtl().Net_RelayWait = 0;
    // One paired player in the selection is enough to turn the hashes on.
    for (const auto &[g, e] : r.players)
        rr.hashes = rr.hashes || !net::Net_PairSecret_Of(stationOf(g, e)).isEmpty();
    if (!net::QM_Net_FtpConnect(0)) {
        logLine(2, text(2809) + CRLF);
        status(1, sys().Net_Message);
        // The caller gets false and the Run_End hook is called as well. finish() clears Busy on
        // rr.slot, so the slot must be set by now.
        finish(false, false);
        return false;
    }
    rr.Net_RelayStage = 1;
    rr.running = true;
    // Has to be set before the first step, because stopped() reads 0 as a request to stop.
    net::Net_LinkAt(rr.slot).Busy = 1;
    schedule();
    return true;
}

bool RelayRun_Stop()
{
    RelayRunState &rr = relayRun();
    if (!rr.running)
        return false;
    // Only asks for the end: the step in progress sees the cleared flag, and nextPlayer then goes
    // to tail(). A run that is already waiting is not stopped here, since running is false by
    // then.
    if (net::Net_SlotValid(rr.slot))
        net::Net_LinkAt(rr.slot).Busy = 0;
    return true;
}

void RelayRun_WaitEnd()
{
    RelayRunState &rr = relayRun();
    NetCtlState &c = netCtl();
    c.Net_RelayWait = 0;
    if (!rr.waiting)
        return;
    // Cleared before the report, so a second call returns above and the end is reported once.
    rr.waiting = false;
    timerFtp(false);
    c.Net_Running = 0;
    const net::RelayCtlState &rc = net::relayCtl();
    c.Net_RelayCounts = {rc.Net_FtpCount[1], rc.Net_FtpCount[2], rc.Net_FtpCount[0]};
    // Limited to 32767, the largest value an int16_t holds.
    c.Net_RelayDone = int16_t(std::min(rc.Net_FtpCount[1] + rc.Net_FtpCount[2], 32767));
    // Reported after the poll that ended the wait has finished its pass.
    const uint64_t gen = netRun().generation;
    QTimer::singleShot(0, [gen] {
        RunState &r = netRun();
        // If another run has begun in the meantime, the old end is not reported.
        if (r.generation == gen && !r.active && r.hooks.Run_End)
            r.hooks.Run_End(true);
    });
}

QString RelayRun_Players()
{
    const RelayRunState &rr = relayRun();
    const RunState &r = netRun();
    // Numbers are padded with zeros to a fixed width: group 1 entry 2 and group 3 entry 15 give
    // "002", "0102" and "0315", joined as "00201020315".
    QString out = QStringLiteral("%1").arg(rr.verified.size(), 3, 10, QLatin1Char('0'));
    for (const int32_t k : rr.verified) {
        if (k < 1 || size_t(k) > r.players.size())
            continue;
        const auto [g, e] = r.players[size_t(k - 1)];
        out += QStringLiteral("%1%2").arg(g, 2, 10, QLatin1Char('0')).arg(e, 2, 10, QLatin1Char('0'));
    }
    return out;
}

} // namespace qm::netctl
