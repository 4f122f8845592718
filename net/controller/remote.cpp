/*
 * Sends single commands to the selected players and shows their screens in the monitoring picture.
 * A command run works on several slots from 1 upwards: pump() fills free slots, startPlayer()
 * chains open, verification and packet through callbacks, and endPlayer() counts the result and
 * queues pump() again. Monitoring uses slot 0 and is driven by TimerLook_Timer, which asks for a
 * cell, waits for its frame, draws it and moves on. Each part has its own generation number, and
 * callbacks and queued steps compare it before they touch the shared RemoteState. A command chosen
 * during monitoring waits in Look_Pending until the cycle can give way to it.
 */
#include "net/controller/remote.h"

#include "mainwin/startup.h"
#include "net/controller/check.h"
#include "net/controller/ctlstate.h"
#include "net/controller/lookgrid.h"
#include "net/controller/run.h"
#include "net/controller/schedule.h"
#include "net/link/commands.h"
#include "net/link/dispatcher.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/monitor.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <QTimer>

#include <algorithm>

namespace qm::netctl {

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int Look_TickMs = 5;

using runshare::entryRef;
using runshare::hostPortOf;
using runshare::stationOf;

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

// The line is kept in the state and passed to the shared run message in either case; a Log hook
// replaces only the default log output.
void logLine(int16_t kind, const QString &line)
{
    RemoteState &r = netRemote();
    r.Net_Message = line;
    runshare::noteMessage(line);
    if (r.hooks.Log)
        r.hooks.Log(kind, line);
    else
        mainwin::QM_Net_Info(0, kind, line);
}

void status(int panel, const QString &t)
{
    RemoteState &r = netRemote();
    if (r.hooks.Status)
        r.hooks.Status(panel, t);
}

// The entries of a selection text ("ccc" + "GGEE" each); empty when its
// count or its entries are below 1.
std::vector<std::pair<int16_t, int16_t>> selectionOf(const QString &sel)
{
    std::vector<std::pair<int16_t, int16_t>> out;
    const int c = sel.left(3).toInt();
    // The number of entries comes from the text's length, while the leading count is only tested
    // for being at least 1. "00201020315" has (11 - 3) / 4 = 2 entries, read at positions 3 and 7
    // as (1, 2) and (3, 15).
    const int n = sel.size() >= 3 ? int((sel.size() - 3) / 4) : 0;
    if (c < 1 || n < 1)
        return out;
    for (int k = 1; k <= n; ++k) {
        const QString e = sel.mid(4 * k - 1, 4);
        out.emplace_back(int16_t(e.left(2).toInt()), int16_t(e.mid(2, 2).toInt()));
    }
    return out;
}

// Monitoring's mode, also where the clock timer's indicator reads it.
void setRunMode(int16_t mode)
{
    netRemote().Look_RunMode = mode;
    schedule().Look_RunMode = mode;
}

// A mask without any "1" means that no choice was made; startPass() then takes the whole
// selection.
bool anyTicked(const QString &mask)
{
    return mask.contains(u'1');
}

// Creates the link table on first use; false means there is still no slot to work with.
bool linkReady()
{
    if (net::netLink().Net_Link.empty())
        net::Net_Link_Dim();
    return !net::netLink().Net_Link.empty();
}

// ---- the command run ------------------------------------------------------

void schedulePump();

// Callbacks may come after their run has ended or their slot was given up. The generation is
// compared first, because a new run fills runSlots afresh and the index would then mean another
// player.
bool current(uint64_t gen, size_t i)
{
    RemoteState &r = netRemote();
    return r.generation == gen && i < r.runSlots.size() && r.runSlots[i].active;
}

bool stopped(const RemoteSlot &s)
{
    return netRemote().stopping || net::Net_LinkAt(s.slot).Busy == 0;
}

// Lines are collected per slot and written out together by endPlayer(), so that players handled in
// parallel do not mix in the log.
void add(RemoteSlot &s, int16_t kind, const QString &line)
{
    s.lines.emplace_back(kind, line);
}

// The one way out for a started player, whatever step it reached. It counts the result, closes the
// link, writes the collected lines and frees the slot for the next pump().
void endPlayer(size_t i)
{
    RemoteState &r = netRemote();
    RemoteSlot &s = r.runSlots[i];
    // During a stop even a player that answered well is counted as failed.
    if (r.stopping)
        s.failed = true;
    const size_t k = size_t(s.k - 1);
    QString line = s.label + u'(' + clock() + QStringLiteral(") [") + r.caption + QStringLiteral("] ");
    if (s.failed) {
        r.done[k] = 0;
        r.Send_Count[2] += 1;
        line += QStringLiteral("X ") + text(1077);
    } else {
        r.done[k] = 1;
        r.Send_Count[1] += 1;
        line += text(1078);
    }
    add(s, s.failed ? 2 : 1, line + Fmt_Seconds(nowMs() - r.Net_LoopStart) + u' ' + CRLF);
    net::QM_Net_Close(s.slot);
    for (const auto &[kind, l] : s.lines)
        logLine(kind, l);
    s.lines.clear();
    // Frees the slot for pump() and makes current() refuse late callbacks for it.
    s.active = false;
    status(2, QStringLiteral("%1/%2/%3").arg(r.Send_Count[1]).arg(r.Send_Count[2]).arg(r.players.size()));
    schedulePump();
}

// Puts player k (counted from 1) on free slot i. The callbacks carry the generation and the index
// instead of a reference, since the slot's contents may be replaced before they run.
void startPlayer(size_t i, int32_t k)
{
    RemoteState &r = netRemote();
    RemoteSlot &s = r.runSlots[i];
    const std::pair<int16_t, int16_t> who = r.players[size_t(k - 1)];
    s = RemoteSlot{};
    s.active = true;
    // Index 0 becomes slot 1; slot 0 is left to monitoring.
    s.slot = int(i) + 1;
    s.k = k;
    s.group = who.first;
    s.entry = who.second;
    s.station = stationOf(s.group, s.entry);
    const net::NetEntryRef ref = entryRef(s.group, s.entry, s.station);
    // pump() compares this key to keep two slots from opening the same address and port at once.
    s.hostPort = hostPortOf(ref);
    // Serves until the link has a name of its own, which the open callback takes over.
    s.label = net::Net_MakeLabel(int(k), ref, QTime::currentTime());
    r.Send_Count[0] += 1;
    const uint64_t gen = r.generation;
    net::netLink().Net_OpenQuiet = 1;
    net::QM_Net_Open(s.slot, int(k), ref, [gen, i](bool ok) {
        if (!current(gen, i))
            return;
        RemoteSlot &sl = netRemote().runSlots[i];
        sl.label = net::Net_LinkAt(sl.slot).Name;
        if (!ok || stopped(sl)) {
            add(sl, 2, sl.label + net::netLink().Net_Result + CRLF);
            endPlayer(i);
            return;
        }
        const QString user = net::Net_Field(sl.station, net::station_col::User);
        const QString pass = net::Net_Field(sl.station, net::station_col::Password);
        const bool paired = !net::Net_PairSecret_Of(sl.station).isEmpty();
        // For an unpaired station that has a user or a password; logged in the first pass only, so
        // retries do not repeat it.
        if (!paired && !(user.isEmpty() && pass.isEmpty()) && netRemote().pass == 0)
            add(sl, 2, sl.label + text(32100) + CRLF);
        net::Net_HandshakeStation(sl.slot, sl.station, [gen, i](const net::HandshakeOutcome &o) {
            if (!current(gen, i))
                return;
            RemoteSlot &s2 = netRemote().runSlots[i];
            if (!o.ok || stopped(s2)) {
                add(s2, 2, s2.label + (o.unmarkedRefused ? text(32101) : net::Handshake_CodeText(o.code)) + CRLF);
                endPlayer(i);
                return;
            }
            RemoteState &rr = netRemote();
            // A negative screen is raised to 0, because -1 would become 65535 in the unsigned
            // field.
            const QByteArray packet = net::NetCmd_Payload(uint8_t(rr.code), uint16_t(std::max<int16_t>(0, rr.screen)));
            net::QM_Net_SendPacket(s2.slot, net::Net_ModeCommand, packet, [gen, i](int16_t answer) {
                if (!current(gen, i))
                    return;
                RemoteSlot &s3 = netRemote().runSlots[i];
                // Only answer 1 is a success. The earlier exits never set this flag, so they
                // depend on the value a fresh RemoteSlot starts with.
                s3.failed = answer != 1;
                if (answer == 0)
                    add(s3, 2, s3.label + text(2807) + CRLF);
                endPlayer(i);
            });
        });
    });
}

void finishRun(bool result)
{
    RemoteState &r = netRemote();
    logLine(3, QString(68, u'=') + CRLF + CRLF);
    msgBox().MsgBox_Off = 0;
    net::netLink().Net_OpenQuiet = 0;
    netCtl().Net_Running = 0;
    r.active = false;
    r.stopping = false;
    r.result = result;
    // Pumps still queued for this run are dropped from here on.
    ++r.generation;
    status(1, r.Net_Message);
    // Last, because the hook set in NetRemote_Install lets the timed distribution go on, which
    // needs the running flags cleared.
    if (r.hooks.Run_End)
        r.hooks.Run_End(result);
}

void startPass()
{
    RemoteState &r = netRemote();
    // Handled players are counted on from the successes: with 3 of 5 done a retry starts at 3, and
    // its two players bring the count back to 5.
    r.Send_Count[0] = r.Send_Count[1];
    r.Send_Count[2] = 0;
    r.pending.clear();
    const bool ticks = anyTicked(r.mask);
    for (int32_t k = 1; k <= int32_t(r.players.size()); ++k) {
        if (r.done[size_t(k - 1)] != 0)
            continue;
        // The mask has one character per player: "101" takes players 1 and 3 and leaves out 2.
        if (ticks && r.mask.mid(k - 1, 1) != QStringLiteral("1"))
            continue;
        r.pending.push_back(k);
    }
}

// Starts waiting players on free slots and decides, once no slot is busy, between another pass and
// the end. It reads everything from the state each time, so an extra call does no harm.
void pump()
{
    RemoteState &r = netRemote();
    if (!r.active)
        return;
    // A stop begins no further player; the active slots are still allowed to finish.
    if (!r.stopping) {
        for (size_t i = 0; i < r.runSlots.size() && !r.pending.empty(); ++i) {
            if (r.runSlots[i].active)
                continue;
            // The first waiting player whose address and port no other slot uses.
            auto it = std::find_if(r.pending.begin(), r.pending.end(), [&r](int32_t k) {
                const std::pair<int16_t, int16_t> who = r.players[size_t(k - 1)];
                const QString key = hostPortOf(entryRef(who.first, who.second, stationOf(who.first, who.second)));
                return std::none_of(r.runSlots.begin(), r.runSlots.end(),
                                    [&key](const RemoteSlot &s) { return s.active && s.hostPort == key; });
            });
            // Every waiting player shares its address with a busy slot. The end of that slot
            // queues pump() again.
            if (it == r.pending.end())
                break;
            const int32_t k = *it;
            r.pending.erase(it);
            startPlayer(i, k);
        }
    }
    // While a slot is active the run cannot be judged; its endPlayer() brings control back here.
    for (const RemoteSlot &s : r.runSlots)
        if (s.active)
            return;
    if (r.stopping) {
        logLine(2, text(2809) + CRLF);
        finishRun(false);
        return;
    }
    // Players can still be waiting with no slot active when the started ones ended at once inside
    // startPlayer().
    if (!r.pending.empty()) {
        schedulePump();
        return;
    }
    // With 2 retries the pass number goes from 0 to 2, so a failing player is tried up to three
    // times.
    if (r.Send_Count[1] < r.Send_Count[0] && r.pass < r.retries) {
        r.pass += 1;
        logLine(2, text(2829) + QStringLiteral(" (%1) ").arg(r.pass) + text(1082) +
                       QStringLiteral("(%1) ").arg(r.Send_Count[2]) + QString(45, u'=') + CRLF);
        startPass();
        schedulePump();
        return;
    }
    logLine(1, text(2823) + u'(' + clock() + QStringLiteral(") ") + Fmt_Seconds(nowMs() - r.Net_RunStart) + u' ' +
                   text(1084) + QString::number(r.Send_Count[0]) + QStringLiteral(", ") + text(1083) +
                   QString::number(r.Send_Count[1]) + QStringLiteral(", ") + text(1082) +
                   QString::number(r.Send_Count[2]) + CRLF);
    finishRun(true);
}

// Queued instead of called directly, so that a link callback has returned before its slot is used
// for another player.
void schedulePump()
{
    const uint64_t gen = netRemote().generation;
    QTimer::singleShot(0, [gen] {
        if (netRemote().generation == gen)
            pump();
    });
}

// ---- monitoring -----------------------------------------------------------

void lookFailed(const QString &line)
{
    RemoteState &r = netRemote();
    r.lookAsking = false;
    // State 2 makes the next tick ask again, so a failing player does not hold up the others.
    r.Look_State = 2;
    if (!line.isEmpty())
        logLine(2, line);
}

void lookStop()
{
    RemoteState &r = netRemote();
    if (r.TimerLook)
        r.TimerLook->stop();
    // Answers still on their way to the ended monitoring no longer match and are ignored.
    ++r.lookGeneration;
    r.lookAsking = false;
    // The link is closed: the next monitoring connects and verifies again.
    r.Look_KeepLink = 0;
    if (!net::netLink().Net_Link.empty())
        net::QM_Net_Close(0);
}

// Ends any earlier monitoring first, then asks for a rebuild of the cells and players through
// Look_Restart.
void lookStart(int16_t code)
{
    RemoteState &r = netRemote();
    lookStop();
    r.Look_Restart[1] = 1;
    r.Look_State = 2;
    r.lookFrameMs = nowMs();
    // The timer is made once and kept; later starts only run it again.
    if (!r.TimerLook) {
        r.TimerLook = std::make_unique<QTimer>();
        r.TimerLook->setInterval(Look_TickMs);
        QObject::connect(r.TimerLook.get(), &QTimer::timeout, [] { TimerLook_Timer(); });
    }
    // The first request goes out at once instead of waiting for a tick.
    QM_ZNet_NetLook_One(code);
    r.TimerLook->start();
}

void lookDraw()
{
    RemoteState &r = netRemote();
    NetCtlState &c = netCtl();
    QImage *target = Look_Target();
    // With no picture to draw on the frame is skipped; the cycle goes on, as the timer has already
    // moved the state forward.
    if (!target)
        return;
    QString error;
    const LookGrid g = Look_GridOf(c.Net_LookCells);
    if (!Look_DrawFrame(*target, g, r.Look_Cell, QSize(r.Look_CellWidth, r.Look_CellHeight), r.lookFrame,
                        c.Net_LookColor == 2, &error)) {
        sys().Net_Message = error;
        logLine(2, net::Net_LinkAt(0).Name + error + CRLF);
        return;
    }
    const qint64 now = nowMs();
    // Shows the time since the last drawn frame, or since the start for the first one: 1500 ms
    // gives "1.5s".
    c.LabLook = QString::number(double(now - r.lookFrameMs) / 1000.0, 'f', 1) + u's';
    r.lookFrameMs = now;
    Look_Paint();
}

} // namespace

RemoteState::RemoteState() = default;
// Defined where QTimer is a complete type, which the unique_ptr in TimerLook needs to delete it.
RemoteState::~RemoteState() = default;

RemoteState &netRemote()
{
    return ctx().get<RemoteState>();
}

// Turns a menu choice into a command code, or -1 when the choice is no command. 11 gives 0, 12 to
// 15 give 2 to 5, and 20 to 26 give 10 to 16; code 1 is not reachable from here.
int16_t NetLook_ChoiceCode(int32_t choice)
{
    switch (choice) {
    case 11:
        return 0;
    case 12:
        return 2;
    case 13:
        return 3;
    case 14:
        return 4;
    case 15:
        return 5;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        return int16_t(choice - 10);
    default:
        return -1;
    }
}

QString NetLook_Caption(int16_t code)
{
    // Codes outside one byte get a fixed text, since the cast below would turn 256 into 0.
    if (code < 0 || code > 255)
        return text(2896);
    return net::NetCmd_Label(uint8_t(code));
}

void NetLook_PlayChoose(int32_t choice)
{
    RemoteState &r = netRemote();
    // Choices 1 and 2 work as a switch: while monitoring is on, either of them ends it and does
    // not change to the other mode.
    if ((choice == 1 || choice == 2) && r.Look_RunMode != 0) {
        NetLook_CloseDo(0);
        return;
    }
    if (choice == 1 || choice == 2) {
        // The mode is set before the start, because the timer ignores its ticks while it is 0.
        setRunMode(choice == 1 ? Look_CodeLook : Look_CodeShow);
        QM_ZNet_NetLook_Do(r.Look_RunMode);
        return;
    }
    if (choice == 3) {
        NetLook_CloseDo(0);
        return;
    }
    const int16_t code = NetLook_ChoiceCode(choice);
    if (code < 0)
        return;
    // These three codes, choices 24 to 26, need a Yes first. With neither question hook set the
    // answer stays No and the command is not sent.
    if (code >= 14 && code <= 16) {
        const int32_t q = code == 14 ? 2826 : code == 15 ? 2827 : 2828;
        bool yes = false;
        if (r.hooks.Ask)
            yes = r.hooks.Ask(q);
        else if (netCtlHooks().Question_YesNo)
            yes = netCtlHooks().Question_YesNo(text(q), text(7));
        if (!yes)
            return;
    }
    if (r.Look_RunMode == Look_CodeLook || r.Look_RunMode == Look_CodeShow) {
        // Play (code 0) is a command like any other: the queue holds code + 1.
        r.Look_Pending = int16_t(code + 1);
        return;
    }
    r.Look_Pending = 0;
    QM_ZNet_NetLook_Do(code);
}

// Starts monitoring or a command run. True means that a command run has begun; starting monitoring
// also returns false.
bool QM_ZNet_NetLook_Do(int16_t code)
{
    RemoteState &r = netRemote();
    // If a run of any kind is going on, the call works as a stop and starts nothing itself.
    if (netCtl().Net_Running != 0 || r.active || netRun().active) {
        NetLook_CloseDo(0);
        return false;
    }
    const bool look = code == Look_CodeLook || code == Look_CodeShow;
    const std::vector<std::pair<int16_t, int16_t>> players = selectionOf(netCtl().Net_TreeSel[1]);
    if (players.empty()) {
        logLine(2, text(2806) + CRLF);
        QM_ProPlay_MsgBox_Info(text(2806), MB_Warning, text(1));
        logLine(2, text(2809) + CRLF);
        logLine(3, QString(68, u'=') + CRLF + CRLF);
        // Nothing to monitor: the choice does not leave monitoring half on.
        if (look)
            setRunMode(0);
        return false;
    }
    // Tested before the link mode, so the refusal below applies to commands only.
    if (look) {
        lookStart(code);
        return false;
    }
    if (net::netLink().Net_LinkMode == 2) {
        logLine(2, text(32103) + CRLF);
        logLine(2, text(2809) + CRLF);
        logLine(3, QString(68, u'=') + CRLF + CRLF);
        return false;
    }
    // A new number, so that a pump left over from an earlier run cannot act on this one.
    ++r.generation;
    netCtl().Net_Running = 1;
    r.active = true;
    r.stopping = false;
    r.code = code;
    r.caption = NetLook_Caption(code);
    // Without a Screen hook the command goes to screen 1.
    r.screen = r.hooks.Screen ? r.hooks.Screen() : int16_t(1);
    r.players = players;
    r.mask = netCtl().Net_ListMask[1];
    // done runs parallel to players; entry k - 1 belongs to player k.
    r.done.assign(players.size(), 0);
    r.Send_Count = {};
    r.pass = 0;
    r.Net_RunStart = nowMs();
    msgBox().MsgBox_Off = 1;
    logLine(1, text(2736) + u'(' + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) +
                   QStringLiteral(") ") + text(1084) + QStringLiteral("(%1) ").arg(players.size()) + r.caption + CRLF);
    r.Net_LoopStart = nowMs();
    r.retries = net::Net_SettingNumber(net::Net_SettingFixed(sys().Net_Setting), net::setting_col::Retries);
    // Never more slots than players: 8 parallel links for 3 players give 3 slots.
    r.runSlots.assign(size_t(std::min<int>(Net_ParallelRead(), int(players.size()))), RemoteSlot{});
    linkReady();
    startPass();
    schedulePump();
    return true;
}

// Stops whatever is going on: monitoring, a command run and a distribution run. The flag makes no
// difference.
void NetLook_CloseDo(int16_t flag)
{
    Q_UNUSED(flag);
    RemoteState &r = netRemote();
    setRunMode(0);
    r.Look_Pending = 0;
    netCtl().Net_RelayWait = 0;
    lookStop();
    // A command run is not ended here. Its links are cancelled and the next pump() closes it
    // through finishRun() once the slots are free.
    if (r.active && !r.stopping) {
        r.stopping = true;
        for (const RemoteSlot &s : r.runSlots)
            if (s.active)
                net::Net_Cancel(s.slot);
        schedulePump();
    }
    if (netRun().active)
        NetSend_CloseDo(0);
    // An active command run keeps the flag until finishRun() clears it, so nothing new starts on
    // its slots.
    if (!r.active)
        netCtl().Net_Running = 0;
}

// Ends monitoring alone and leaves runs untouched, unlike NetLook_CloseDo. The result tells
// whether it was on.
bool NetLook_ViewEnd()
{
    RemoteState &r = netRemote();
    if (r.Look_RunMode == 0)
        return false;
    setRunMode(0);
    r.Look_Pending = 0;
    lookStop();
    return true;
}

// Sends the request for the next cell on slot 0 and returns before the answer is in. False means
// that nothing was sent: a request is still out, there is no link table, or the selection is
// empty.
bool QM_ZNet_NetLook_One(int16_t code)
{
    RemoteState &r = netRemote();
    NetCtlState &c = netCtl();
    if (r.lookAsking || !linkReady())
        return false;
    const std::vector<std::pair<int16_t, int16_t>> players = selectionOf(c.Net_TreeSel[1]);
    if (players.empty())
        return false;
    // Look_Restart[1] is 1 when a rebuild is wanted, 2 while its first request is out, and 0 after
    // the answer.
    if (r.Look_Restart[1] == 1) {
        r.Look_Restart[1] = 2;
        // The cells are laid out before the player list is cut to Look_CellCount.
        LIST_Init_Draw(c.Net_LookFull);
        const QString &mask = c.Net_ListMask[1];
        r.Look_Players.clear();
        // The list holds positions in the selection, counted from 0. Mask "0101" gives 1 and 3 if
        // there are at least two cells; an empty mask takes players in order.
        for (int32_t b = 0; b < int32_t(players.size()) && int32_t(r.Look_Players.size()) < r.Look_CellCount; ++b)
            if (mask.isEmpty() || mask.mid(b, 1) == QStringLiteral("1"))
                r.Look_Players.push_back(b);
        r.Look_PlayerCount = int32_t(r.Look_Players.size());
        r.Look_Cell = 0;
        r.Look_KeepLink = 0;
        r.lookFull.clear();
        net::QM_Net_Close(0);
    }
    // Goes round the cells: with three players 1, 2, 3 and again 1. With none ticked it stays at 1
    // and the first selected player is shown.
    r.Look_Cell += 1;
    if (r.Look_Cell > std::max(1, r.Look_PlayerCount))
        r.Look_Cell = 1;
    int32_t b = r.Look_PlayerCount > 0 ? r.Look_Players[size_t(r.Look_Cell - 1)] : 0;
    // The selection may have become shorter since the list was built; the first player is taken
    // then.
    if (b < 0 || b >= int32_t(players.size()))
        b = 0;
    const int16_t group = players[size_t(b)].first;
    const int16_t entry = players[size_t(b)].second;
    const QString station = stationOf(group, entry);
    net::netLink().Net_CurGroup = group;
    net::netLink().Net_CurEntry = entry;
    r.lookAsking = true;
    const uint64_t gen = r.lookGeneration;
    const int32_t cell = r.Look_Cell;
    auto ask = [gen, code, cell] {
        RemoteState &rr = netRemote();
        // A cell gets the full settings on its first request and after a restart; later requests
        // carry only the short form.
        const bool full = rr.Look_Restart[1] != 0 || !rr.lookFull.contains(cell);
        QByteArray payload;
        if (full) {
            const NetCtlState &cc = netCtl();
            net::MonitorSettings s;
            s.Net_LookCell = uint8_t(cell);
            s.Net_LookCells = uint8_t(std::clamp<int>(cc.Net_LookCells, 0, 5));
            s.Net_LookWidth = uint16_t(std::max(0, rr.Look_CellWidth));
            s.Net_LookHeight = uint16_t(std::max(0, rr.Look_CellHeight));
            s.Net_LookNormal = uint8_t(cc.Net_LookNormal);
            s.Net_LookFull = uint8_t(cc.Net_LookFull);
            s.Net_LookColor = uint8_t(cc.Net_LookColor);
            s.Net_LookQuality = uint8_t(cc.Net_LookQuality);
            payload = net::NetMon_FirstPayload(s);
        } else {
            payload = net::NetMon_NextPayload(uint8_t(cell));
            if (code == Look_CodeShow)
                payload[1] = char(22);
        }
        // Cleared before sending, because the frame can arrive ahead of the answer and must then
        // be noticed.
        rr.lookFrameReady = false;
        net::QM_Net_SendPacket(0, net::Net_ModeCommand, payload, [gen, code, cell, full](int16_t answer) {
            RemoteState &r3 = netRemote();
            if (r3.lookGeneration != gen)
                return;
            r3.lookAsking = false;
            if (answer == 0) {
                // The link is dropped: the next request connects again.
                r3.Look_KeepLink = 0;
                lookFailed(net::Net_LinkAt(0).Name + text(2807) + CRLF);
                return;
            }
            // A restart asked for while this request was out stays for the next one.
            if (r3.Look_Restart[1] == 2)
                r3.Look_Restart[1] = 0;
            // Recorded only once answered, so a lost full request is sent in full again.
            if (full)
                r3.lookFull.insert(cell);
            r3.lookAskedMs = nowMs();
            // A short "show" request only records the cell: no frame follows.
            // The frame may have come before the answer was handed on.
            r3.Look_State = r3.lookFrameReady ? 1 : (!full && code == Look_CodeShow) ? 2 : 0;
        });
    };
    // With a kept link that is still connected, opening and verification are skipped.
    if (r.Look_KeepLink != 0 && net::Net_Transport().state(0) == net::Net_StateConnected) {
        ask();
        return true;
    }
    r.Look_KeepLink = 0;
    const net::NetEntryRef ref = entryRef(group, entry, station);
    net::netLink().Net_OpenQuiet = 1;
    net::QM_Net_Open(0, int(cell), ref, [gen, station, ask](bool ok) {
        if (netRemote().lookGeneration != gen)
            return;
        if (!ok) {
            lookFailed(net::Net_LinkAt(0).Name + net::netLink().Net_Result + CRLF);
            return;
        }
        net::Net_HandshakeStation(0, station, [gen, ask](const net::HandshakeOutcome &o) {
            RemoteState &r2 = netRemote();
            if (r2.lookGeneration != gen)
                return;
            if (!o.ok) {
                net::QM_Net_Close(0);
                lookFailed(net::Net_LinkAt(0).Name +
                           (o.unmarkedRefused ? text(32101) : net::Handshake_CodeText(o.code)) + CRLF);
                return;
            }
            // The link is kept only for a single player. With several, slot 0 has to be opened to
            // another station for each cell.
            if (r2.Look_PlayerCount <= 1)
                r2.Look_KeepLink = -1;
            ask();
        });
    });
    return true;
}

void NetLook_Restart()
{
    netRemote().Look_Restart[1] = 1;
}

// One tick of the monitoring cycle. State 0 waits for a frame, 1 has one to draw, and the default,
// 2, is free to ask for the next cell or to start a queued command.
void TimerLook_Timer()
{
    RemoteState &r = netRemote();
    if (r.Look_RunMode == 0 || r.lookAsking)
        return;
    // A queued command run goes on: the cycle waits for its end.
    if (r.active || netCtl().Net_Running != 0)
        return;
    switch (r.Look_State) {
    case 0:
        // A frame that never comes: the cycle goes on after the link's time-out.
        if (nowMs() - r.lookAskedMs > net::netLink().Net_TimeOut) {
            r.Look_KeepLink = 0;
            net::QM_Net_Close(0);
            lookFailed(net::Net_LinkAt(0).Name + text(2807) + CRLF);
        }
        break;
    case 1:
        // Moved on before drawing, so a frame that cannot be drawn does not stop the cycle.
        r.Look_State = 2;
        lookDraw();
        break;
    default:
        if (r.Look_Pending != 0) {
            // The queue holds code + 1, so that 0 can mean empty; a stored 1 is command 0.
            const int16_t code = int16_t(r.Look_Pending - 1);
            r.Look_Pending = 0;
            // The command run uses slots of its own; the monitoring link is
            // closed for it and opened again afterwards.
            r.Look_KeepLink = 0;
            net::QM_Net_Close(0);
            QM_ZNet_NetLook_Do(code);
            return;
        }
        QM_ZNet_NetLook_One(r.Look_RunMode);
        break;
    }
}

void NetLook_FrameArrived(int slot, const QString &path)
{
    RemoteState &r = netRemote();
    // Frames from other slots, frames after the end, and a second one for the same request are
    // dropped.
    if (slot != 0 || r.Look_RunMode == 0 || r.lookFrameReady)
        return;
    // No request is out and no frame is awaited, so this one came too late.
    if (!r.lookAsking && r.Look_State != 0)
        return;
    r.lookFrame = path;
    r.lookFrameReady = true;
    // While the answer is still awaited only the ready flag is set; the answer's callback turns it
    // into state 1.
    if (!r.lookAsking)
        r.Look_State = 1;
}

// Connects the link layer, the screens and the distribution run to the functions above.
void NetRemote_Install()
{
    net::dispatchHooks().Picture = [](int slot, const QByteArray &payload) { net::QM_Net_Picture(slot, payload); };
    net::monitorState().hooks.Picture_Arrived = [](int slot, const QString &path) { NetLook_FrameArrived(slot, path); };
    screens::ScreensState &sc = screens::screens();
    sc.Net_LookFullScreen = [] { return netCtl().Net_LookFull == 1; };
    sc.ZNet_LIST_Init_Draw = [](int16_t target) { LIST_Init_Draw(target); };
    RemoteHooks &h = netRemote().hooks;
    // A command run's end lets the next due task of the timed distribution start.
    h.Run_End = [](bool) { Net_Schedule_RunEnded(); };
    // A distribution run ends the screen view first; the relay poll ends a
    // relay command run through the controller's stop.
    netRun().hooks.View_End = [] { return NetLook_ViewEnd(); };
    netCtlHooks().NetLook_CloseDo = [](int16_t flag) { NetLook_CloseDo(flag); };
    // Test switches: QM_TEST_NETYES answers the questions Yes; QM_TEST_NETLOOK
    // <file> gets the monitoring picture (PNG) each time it is drawn.
    if (!qEnvironmentVariableIsEmpty("QM_TEST_NETYES"))
        h.Ask = [](int32_t) { return true; };
    const QString look = qEnvironmentVariable("QM_TEST_NETLOOK");
    if (!look.isEmpty())
        h.Painted = [look](const QImage &picture) {
            // Written under another name first, so that a reader does not find a half-written
            // picture. QFile::rename does not replace an existing file, hence the removal before
            // it.
            const QString temp = look + QStringLiteral(".tmp.png");
            if (picture.save(temp, "PNG")) {
                QFile::remove(look);
                QFile::rename(temp, look);
            }
        };
}

} // namespace qm::netctl
