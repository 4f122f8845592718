/*
 * Carries out the commands and commits a controller sends, by writing them to the net block and
 * answering with the outcome. QM_Net_Command and QM_Net_Commit check a payload and queue it by
 * slot; only the front entry of a slot is worked on, and finish starts the next. While the block
 * is busy an entry is tried again by timer until its delay has passed, then written or refused.
 * Timers hold weak pointers, and the entry's flags decide which of them still acts.
 * Commands_Install has to run first, as it connects the dispatcher and the replies. The payload
 * builders at the top serve the sending side.
 */
#include "net/link/commands.h"

#include "mainwin/shutdown.h"
#include "net/link/dispatcher.h"
#include "net/link/netlog.h"
#include "net/link/slots.h"
#include "net/link/timeset.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/netblock.h"
#include "services/restart.h"

#include <QTimeZone>
#include <QTimer>

#include <limits>

namespace qm::net {

namespace {

// A connection number that no slot ever has: the answer of a dropped entry.
constexpr uint64_t kDropped = std::numeric_limits<uint64_t>::max();

// char may be signed, so the byte is made unsigned before any arithmetic: 0xC8 must read as 200,
// not -56.
uint8_t byteAt(const QByteArray &b, int i)
{
    return uint8_t(b.at(i));
}

// High byte first: 0x07 0xE8 reads as 7 * 256 + 232 = 2024. The caller has checked the length.
uint16_t wordAt(const QByteArray &b, int i)
{
    return uint16_t((byteAt(b, i) << 8) | byteAt(b, i + 1));
}

// The reverse of wordAt, high byte first: 258 is written as the bytes 1 and 2.
void putWord(QByteArray &b, uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

} // namespace

// ---------------------------------------------------------------- the table

NetCmdEntry NetCmd_Entry(uint8_t code)
{
    // Each row gives the label's text number, the code written to the block, and what else this
    // program does itself. Command codes and block codes are two different sets of numbers.
    switch (code) {
    case NetCmd_Play:
        return {2793, 0, NetCmdAction::None};
    case NetCmd_Pause:
        return {2786, 1, NetCmdAction::None};
    case NetCmd_Stop:
        return {2794, 2, NetCmdAction::None};
    case NetCmd_Dark:
        return {2795, 3, NetCmdAction::None};
    case NetCmd_PagePrev:
        return {110, 4, NetCmdAction::None};
    case NetCmd_PageNext:
        return {111, 5, NetCmdAction::None};
    case NetCmd_Clock:
        return {2798, 10, NetCmdAction::SetClock};
    case NetCmd_ScreenOn:
        return {2799, 11, NetCmdAction::None};
    case NetCmd_ScreenOff:
        return {2800, 12, NetCmdAction::None};
    case NetCmd_PlayerOpen:
        // Has the same block code as play: the player is started and then finds a play command in
        // the block.
        return {2801, 0, NetCmdAction::StartPlayer};
    case NetCmd_PlayerClose:
        return {2802, 14, NetCmdAction::None};
    case NetCmd_PowerOff:
        // Shares block code 14 with closing the player and with the restart; only the action tells
        // the three apart on this side.
        return {2803, 14, NetCmdAction::PowerOff};
    case NetCmd_Restart:
        return {2804, 14, NetCmdAction::Restart};
    default:
        // An unknown command is not refused: its code goes into the block unchanged, under a
        // general label.
        return {2896, code, NetCmdAction::None};
    }
}

QString NetCmd_Label(uint8_t code)
{
    return QM_ProPlay_Lang_Text(NetCmd_Entry(code).labelText);
}

QDateTime NetClockTime::toLocal() const
{
    // The fields come unchecked from the payload, so 31 February or hour 24 is caught here and
    // gives an invalid QDateTime, which the caller must test for.
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return {};
    QDateTime at(d, t, Qt::LocalTime);
    // A time skipped by a change to summer time does not exist here.
    if (!at.isValid() || at.date() != d || at.time() != t)
        return {};
    return at;
}

QString NetClockTime::text() const
{
    // Built from the raw fields, so an impossible time can be shown in the error line too. Nothing
    // is padded: 5 March 2024, 07:08:09 gives "2024-3-5 7:8:9".
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(year)
        .arg(month)
        .arg(day)
        .arg(hour)
        .arg(minute)
        .arg(second);
}

// ---------------------------------------------------------------- payloads

NetCmdRead NetCmd_Read(const QByteArray &payload, NetCommand &out)
{
    // The letter is at 0, the code at 1, the screen at 2 and 3, the spare word at 4 and 5. Bytes
    // beyond the expected size are ignored. A wrong letter is reported as Short as well.
    if (payload.size() < NetCmd_Size || payload.at(0) != NetCmd_Letter)
        return NetCmdRead::Short;
    NetCommand c;
    c.code = byteAt(payload, 1);
    c.screen = wordAt(payload, 2);
    c.spare = wordAt(payload, 4);
    if (c.code == NetCmd_Clock) {
        // The time takes bytes 6 to 12, so a clock command needs 13 bytes. This second check keeps
        // the reads below inside the payload.
        if (payload.size() < NetCmd_ClockSize)
            return NetCmdRead::Short;
        c.clock.year = wordAt(payload, 6);
        c.clock.month = byteAt(payload, 8);
        c.clock.day = byteAt(payload, 9);
        c.clock.hour = byteAt(payload, 10);
        c.clock.minute = byteAt(payload, 11);
        c.clock.second = byteAt(payload, 12);
    }
    // Filled for a screen out of range too, so the caller can name the number in its message;
    // after Short it is untouched.
    out = c;
    return c.screen > NetCmd_MaxScreen ? NetCmdRead::ScreenRange : NetCmdRead::Ok;
}

QByteArray NetCmd_Payload(uint8_t code, uint16_t screen, const QDateTime &now)
{
    QByteArray p;
    p.append(NetCmd_Letter);
    p.append(char(code));
    putWord(p, screen);
    // The spare word, sent as zero.
    putWord(p, 0);
    if (code == NetCmd_Clock) {
        // Without a valid time given, this machine's own clock is sent. The receiver takes the
        // fields as its local time, with no zone sent along.
        const QDateTime at = now.isValid() ? now.toLocalTime() : clock::wallNow();
        putWord(p, uint16_t(at.date().year()));
        p.append(char(at.date().month()));
        p.append(char(at.date().day()));
        p.append(char(at.time().hour()));
        p.append(char(at.time().minute()));
        p.append(char(at.time().second()));
    }
    return p;
}

QByteArray NetCmd_CommitPayload(const QByteArray &image)
{
    QByteArray p("FP", 2);
    // Two zero bytes complete the head of four. The receiver reads the image from
    // NetCmd_CommitHead on, so the two lengths must agree.
    p.append('\0');
    p.append('\0');
    // Cut or filled with zeros to exactly kNetBlockSize, as a longer payload is refused on the
    // other side.
    p.append(image.left(kNetBlockSize).leftJustified(kNetBlockSize, '\0'));
    return p;
}

void NetCmd_ApplyToImage(QByteArray &image, uint8_t blockCode, uint8_t screen)
{
    // Brings the image to full size first, so that the fixed places written below exist. All its
    // other bytes stay as they were.
    if (image.size() != kNetBlockSize)
        image = image.leftJustified(kNetBlockSize, '\0', true);
    image[netblock::State] = char(21);
    image[netblock::Screen] = char(screen);
    // Kind 1 marks the entry as a command; NetCmd_WaitingText then reads Code instead of the path.
    image[netblock::Kind] = char(1);
    image[netblock::Code] = char(blockCode);
    image[netblock::Mode] = char(0);
    image[netblock::Count] = char(1);
}

QString NetCmd_WaitingText(const QByteArray &block)
{
    // Places beyond the end read as 0, so a short block needs no checks further on.
    const auto at = [&](int i) { return i < block.size() ? uint8_t(block.at(i)) : uint8_t(0); };
    QString t;
    if (at(netblock::Kind) == 1) {
        t = QLatin1Char('[') + NetCmd_Label(at(netblock::Code)) + QLatin1Char(']');
    } else {
        QByteArray file = block.mid(netblock::Path, netblock::PathLen);
        // The path field has a fixed length and is closed by a zero byte. It is cut there before
        // the conversion, so leftovers behind the zero do not show.
        const qsizetype end = file.indexOf('\0');
        if (end >= 0)
            file.truncate(end);
        t = cp::fromAnsi(file).trimmed();
    }
    // In state 30 the entry has a start time, which is added after the name.
    if (at(netblock::State) == 30)
        t += QLatin1Char(' ') + cp::fromAnsi(block.mid(netblock::StartTime, netblock::TimeLen)).trimmed();
    return t;
}

bool NetCmd_CommitToImage(QByteArray &image, const QByteArray &payload)
{
    // On a wrong head or too long a payload the image is left untouched.
    if (payload.size() < NetCmd_CommitHead || payload.at(0) != 'F' || payload.at(1) != 'P' ||
        payload.size() > NetCmd_CommitHead + kNetBlockSize)
        return false;
    if (image.size() != kNetBlockSize)
        image = image.leftJustified(kNetBlockSize, '\0', true);
    // A short payload is allowed: with 10 bytes behind the head only places 0 to 9 are written,
    // and the rest of the image stays.
    const int n = int(payload.size()) - NetCmd_CommitHead;
    for (int i = 0; i < n; ++i) {
        // The peer field is not taken from the controller; the image keeps its own.
        if (i >= netblock::Peer && i < netblock::Peer + netblock::PeerLen)
            continue;
        image[i] = payload.at(NetCmd_CommitHead + i);
    }
    return true;
}

// ---------------------------------------------------------------- receiver

CommandsState &commands()
{
    return ctx().get<CommandsState>();
}

CommandLink &commandLink()
{
    return commands().link;
}

CommandActions &commandActions()
{
    return commands().actions;
}

QString Commands_PlayerPath()
{
    // The name is appended directly, so appPath has to bring its closing separator.
    return path::appPath() + QStringLiteral("qmshow");
}

namespace {

void later(int ms, std::function<void()> fn)
{
    CommandsState &s = commands();
    // The Later hook, when set, takes over all the delays of this code, so the steps can be run
    // without real timers.
    if (s.actions.Later) {
        s.actions.Later(ms, std::move(fn));
        return;
    }
    if (!s.timerOwner)
        s.timerOwner = std::make_unique<QObject>();
    // The timers are bound to timerOwner: once it is destroyed, those still pending do not fire.
    QTimer::singleShot(ms, s.timerOwner.get(), std::move(fn));
}

bool peekBlock(QByteArray &block)
{
    CommandActions &a = commandActions();
    return a.Block_Peek ? a.Block_Peek(block) : NetBlock_Peek(block);
}

bool writeBlock()
{
    CommandActions &a = commandActions();
    return a.Block_Write ? a.Block_Write() : QM_ProPlay_ShareNet_Write();
}

uint64_t connectionOf(int slot)
{
    CommandLink &l = commandLink();
    return l.Slot_Connection ? l.Slot_Connection(slot) : 0;
}

void status(const QString &line, int16_t colour)
{
    // The message is stored even when no Net_Info hook is there to show it.
    sys().Net_Message = line;
    if (commandLink().Net_Info)
        commandLink().Net_Info(line, colour);
}

void sendReply(int slot, const PendingCommand &p, uint8_t code)
{
    if (p.connection == kDropped || connectionOf(slot) != p.connection)
        return; // the connection it came on has ended
    // The answer is three bytes: "Q", 1 and the outcome, which the callers give as 1 for written
    // and 2 for not.
    if (commandLink().Send_Reply) {
        QByteArray r("Q", 1);
        r.append(char(1));
        r.append(char(code));
        commandLink().Send_Reply(slot, r);
    }
}

// The command's log line: link text, time, label, outcome.
QString commandLine(int slot, const NetCommand &c, bool ok, const QString &why = {})
{
    const QString label = commandLink().Link_Label ? commandLink().Link_Label(slot) : QString();
    QString line = label + QLatin1Char('(') + clock::wallNow().toString(QStringLiteral("HH:mm:ss")) +
                   QStringLiteral(") [") + NetCmd_Label(c.code) + QStringLiteral("] ") +
                   QM_ProPlay_Lang_Text(ok ? 1078 : 1077);
    if (!why.isEmpty())
        line += QLatin1Char(' ') + why;
    return line;
}

QString commitLine(int slot, bool ok, const QString &why = {})
{
    const QString name = commandLink().Slot_Name ? commandLink().Slot_Name(slot) : QString();
    QString line = name + QM_ProPlay_Lang_Text(ok ? 1078 : 1077);
    if (!why.isEmpty())
        line += QLatin1Char(' ') + why;
    return line;
}

std::deque<std::shared_ptr<PendingCommand>> *queueOf(int slot)
{
    // Looks without creating an entry for the slot. finish erases a queue once it is empty, so
    // null is the usual answer for an idle slot.
    auto &q = commands().queues;
    auto it = q.find(slot);
    return it == q.end() ? nullptr : &it->second;
}

bool isCommit(const PendingCommand *p)
{
    return p->commit;
}

// Declared ahead because the calls run in a circle: finish starts the next entry, and starting an
// entry can finish it at once.
void startFront(int slot);

// The entry in hand is done: the next of the slot starts.
void finish(int slot, const std::shared_ptr<PendingCommand> &p)
{
    if (p->finished)
        return;
    // Set before anything else, so a timer or a clock answer that comes later finds the entry done
    // and cannot move the queue on twice.
    p->finished = true;
    auto *q = queueOf(slot);
    if (!q || q->empty() || q->front() != p)
        return;
    q->pop_front();
    if (q->empty()) {
        // q points into the map and is not usable after this.
        commands().queues.erase(slot);
        return;
    }
    startFront(slot);
}

// One attempt at the block write; `last`: the delay has passed, a busy block
// now refuses the entry. Returns true when the entry is settled (written or
// refused).
bool tryWrite(int slot, const std::shared_ptr<PendingCommand> &p, bool last)
{
    // An entry is settled once; a later call must not write the block again.
    if (p->written || p->failed)
        return true;
    QByteArray block;
    const bool commit = isCommit(p.get());
    QString replaced; // the waiting entry a commit writes over
    // A block that cannot be peeked, or is too short to hold a state, does not count as busy. The
    // write is then tried and decides the outcome.
    const bool busy = peekBlock(block) && block.size() > netblock::State &&
                      !NetCmd_BlockFree(uint8_t(block.at(netblock::State)));
    if (busy && !last)
        return false;
    // Only a commit, and only on its last attempt, may replace an entry that still waits. In the
    // other busy cases the text stays null, and null is what refuses the entry below.
    if (busy && commit && NetCmd_BlockWaiting(uint8_t(block.at(netblock::State))))
        replaced = NetCmd_WaitingText(block);
    if (busy && replaced.isNull()) {
        p->failed = true;
        const QString why = QM_ProPlay_Lang_Text(30845);
        status(commit ? commitLine(slot, false, why) : commandLine(slot, p->cmd, false, why), 2);
        return true;
    }
    NetBlockState &b = netBlock();
    if (commit) {
        // The result can be ignored: QM_Net_Commit has made the same checks before queueing the
        // payload. writeBlock is given no image, so Net_Block has to be complete before it is
        // called.
        NetCmd_CommitToImage(b.Net_Block, p->payload);
        if (commandActions().Commit_Image)
            commandActions().Commit_Image(b.Net_Block);
    } else {
        const NetCmdEntry e = NetCmd_Entry(p->cmd.code);
        // The block has one byte for the screen; NetCmd_Read has already refused numbers above
        // NetCmd_MaxScreen.
        NetCmd_ApplyToImage(b.Net_Block, e.blockCode, uint8_t(p->cmd.screen));
    }
    if (writeBlock()) {
        p->written = true;
        if (commandLink().Set_Reply)
            commandLink().Set_Reply(slot, 1);
        // When a waiting entry was written over, the success line names it.
        const QString why = replaced.isNull() ? QString() : QM_ProPlay_Lang_Text(34400).arg(replaced);
        status(commit ? commitLine(slot, true, why) : commandLine(slot, p->cmd, true), 1);
    } else {
        p->failed = true;
        status(commit ? commitLine(slot, false) : commandLine(slot, p->cmd, false), 2);
    }
    return true;
}

void answerCommand(int slot, const std::shared_ptr<PendingCommand> &p)
{
    if (p->finished)
        return;
    // As the last attempt this always settles the entry. If an earlier try has written or refused
    // it, nothing is written and only the answer is still to come.
    tryWrite(slot, p, true);
    sendReply(slot, *p, p->written ? 1 : 2);
    const NetCmdAction action = NetCmd_Entry(p->cmd.code).action;
    if (action == NetCmdAction::PowerOff || action == NetCmdAction::Restart) {
        const int16_t cause = action == NetCmdAction::PowerOff ? 10 : 12;
        // Follows Cmd_ExitMs after the answer, whether or not the block took the entry. The lambda
        // holds only the cause, so it does not depend on the entry, which is finished right away.
        later(commands().Cmd_ExitMs, [cause] {
            mainwin::exitState().Sys_ExitAction = cause;
            CommandActions &a = commandActions();
            if (a.Receiver_Exit)
                a.Receiver_Exit(cause);
            else
                mainwin::IDD_EXIT_Click();
        });
    }
    finish(slot, p);
}

// Re-checks of a busy block until the entry is settled or its delay passed.
void retry(int slot, std::weak_ptr<PendingCommand> weak)
{
    later(commands().Cmd_RetryMs, [slot, weak] {
        auto p = weak.lock();
        // With answerDue set, the last attempt belongs to the delay timer or to the end of the
        // clock change, so the re-checks stop.
        if (!p || p->finished || p->written || p->failed || p->answerDue)
            return;
        if (tryWrite(slot, p, false)) {
            // A commit is answered as soon as it is settled. A command stays at the front until
            // its delay has passed, and answerCommand replies then.
            if (isCommit(p.get())) {
                sendReply(slot, *p, p->written ? 1 : 2);
                finish(slot, p);
            }
            return;
        }
        retry(slot, weak);
    });
}

void writeOrWait(int slot, const std::shared_ptr<PendingCommand> &p)
{
    // True when the delay ran out while the clock was being set: the answer was held back and is
    // given now, together with the last attempt.
    if (p->answerDue) {
        answerCommand(slot, p);
        return;
    }
    if (!tryWrite(slot, p, false))
        retry(slot, p);
}

void startCommand(int slot, const std::shared_ptr<PendingCommand> &p)
{
    std::weak_ptr<PendingCommand> weak = p;
    // The delay runs from the start of the command, before any clock change, so time spent on the
    // change is part of it.
    later(commands().Cmd_AnswerMs, [slot, weak] {
        auto q = weak.lock();
        if (!q || q->finished)
            return;
        q->answerDue = true;
        // While the clock is being set the outcome is not known yet. Only the flag is left behind,
        // and writeOrWait answers when the change is done.
        if (!q->clockBusy)
            answerCommand(slot, q);
    });
    CommandActions &a = commandActions();
    switch (NetCmd_Entry(p->cmd.code).action) {
    case NetCmdAction::SetClock: {
        const QDateTime at = p->cmd.clock.toLocal();
        auto done = [slot, weak](const QString &error) {
            auto q = weak.lock();
            if (!q || q->finished)
                return;
            q->clockBusy = false;
            if (!error.isEmpty()) {
                // The clock stays as it was: no block write, no answer.
                status(error, 2);
                finish(slot, q);
                return;
            }
            writeOrWait(slot, q);
        };
        // A time that does not exist is reported and the entry ends with no block write and no
        // reply.
        if (!at.isValid()) {
            status(QM_ProPlay_Lang_Text(30843).arg(QM_ProPlay_Lang_Text(30842) + QStringLiteral(" (") +
                                                   p->cmd.clock.text() + QLatin1Char(')')),
                   2);
            finish(slot, p);
            return;
        }
        // Set before the call, because done may run inside it. Set afterwards, it would stay true
        // for good, the delay timer would hold back the answer and the slot's queue would stop.
        p->clockBusy = true;
        if (a.Set_Clock)
            a.Set_Clock(at, done);
        else
            TimeSet_Set(at, done);
        // done goes on with the write, so the common path below must not run as well.
        return;
    }
    case NetCmdAction::StartPlayer:
        // Whether a player runs already is not asked; a missing one starts nothing.
        if (a.Program_Run)
            a.Program_Run(Commands_PlayerPath());
        else
            QM_ProPlay_Program_Run(Commands_PlayerPath());
        break;
    default:
        break;
    }
    writeOrWait(slot, p);
}

void startCommit(int slot, const std::shared_ptr<PendingCommand> &p)
{
    std::weak_ptr<PendingCommand> weak = p;
    CommandActions &a = commandActions();
    // The files come first: when they fail, the block is not touched and the answer is 2 at once.
    // Without the hook this step is passed over.
    if (a.Commit_Files && !a.Commit_Files(slot)) {
        p->failed = true;
        status(commitLine(slot, false, QM_ProPlay_Lang_Text(30847)), 2);
        sendReply(slot, *p, 2);
        finish(slot, p);
        return;
    }
    // With a free block the commit is written, or fails, right here and needs no timer.
    if (tryWrite(slot, p, false)) {
        sendReply(slot, *p, p->written ? 1 : 2);
        finish(slot, p);
        return;
    }
    // The block is busy: re-checked until the delay has passed.
    later(commands().Cmd_AnswerMs, [slot, weak] {
        auto q = weak.lock();
        if (!q || q->finished)
            return;
        // The flag stops the re-checks; this last attempt may replace a waiting entry, and the
        // answer follows either way.
        q->answerDue = true;
        tryWrite(slot, q, true);
        sendReply(slot, *q, q->written ? 1 : 2);
        finish(slot, q);
    });
    retry(slot, weak);
}

void startFront(int slot)
{
    auto *q = queueOf(slot);
    if (!q || q->empty())
        return;
    // A copy of the shared pointer, not a reference: the entry may be finished and popped from the
    // queue during the call and has to live until it returns.
    std::shared_ptr<PendingCommand> p = q->front();
    if (isCommit(p.get()))
        startCommit(slot, p);
    else
        startCommand(slot, p);
}

void enqueue(int slot, std::shared_ptr<PendingCommand> p)
{
    auto &q = commands().queues[slot];
    // The queue holds the entry in hand and NetCmd_MaxQueued behind it. One more is dropped with a
    // status line, and the controller gets no reply for it.
    if (int(q.size()) > NetCmd_MaxQueued) {
        status(QM_ProPlay_Lang_Text(30848), 2);
        return;
    }
    q.push_back(p);
    // A size of 1 means nothing was in hand. Otherwise finish starts the entry when its turn
    // comes. q may be gone after the call, so nothing may use it from here on.
    if (q.size() == 1)
        startFront(slot);
}

} // namespace

void QM_Net_Command(int slot, const QByteArray &payload)
{
    NetCommand c;
    // A payload that cannot be used ends in a status line only; it is not queued and not answered.
    switch (NetCmd_Read(payload, c)) {
    case NetCmdRead::Short:
        status(QM_ProPlay_Lang_Text(30841).arg(payload.size()), 2);
        return;
    case NetCmdRead::ScreenRange:
        status(QM_ProPlay_Lang_Text(30840).arg(c.screen), 2);
        return;
    case NetCmdRead::Ok:
        break;
    }
    auto p = std::make_shared<PendingCommand>();
    p->cmd = c;
    // Noted on arrival. sendReply compares it later, so a controller that has taken over the slot
    // does not get the answer to an earlier one's command.
    p->connection = connectionOf(slot);
    enqueue(slot, p);
}

void QM_Net_Commit(int slot, const QByteArray &payload)
{
    // The same conditions as in NetCmd_CommitToImage, tested here so that a bad payload never
    // takes a place in the queue.
    if (payload.size() < NetCmd_CommitHead || payload.at(0) != 'F' || payload.at(1) != 'P' ||
        payload.size() > NetCmd_CommitHead + kNetBlockSize) {
        status(QM_ProPlay_Lang_Text(30846).arg(payload.size()), 2);
        return;
    }
    auto p = std::make_shared<PendingCommand>();
    p->commit = true;
    p->payload = payload;
    p->connection = connectionOf(slot);
    enqueue(slot, p);
}

void Commands_Drop(int slot)
{
    auto *q = queueOf(slot);
    if (!q)
        return;
    // The one in hand settles without an answer; those behind it go.
    while (q->size() > 1)
        q->pop_back();
    // The front entry may be waiting for a timer or the clock, so it stays and runs to its end.
    // Its block write still counts; only the reply is left out.
    if (!q->empty())
        q->front()->connection = kDropped;
}

bool Commands_Busy(int slot)
{
    auto *q = queueOf(slot);
    // True from the moment an entry is queued until the last one of the slot is finished, the
    // answer delay included.
    return q && !q->empty();
}

void Commands_Install()
{
    DispatchHooks &d = dispatchHooks();
    d.Command = [](int slot, const QByteArray &payload) { QM_Net_Command(slot, payload); };
    d.Commit = [](int slot, const QByteArray &payload) { QM_Net_Commit(slot, payload); };
    CommandLink &l = commandLink();
    l.Send_Reply = [](int slot, const QByteArray &payload) { Net_SendReply(slot, payload); };
    l.Set_Reply = [](int slot, int16_t reply) {
        // The slot is checked inside each of these lambdas, as they can be called from a timer
        // after the slot has changed.
        if (Net_SlotValid(slot))
            Net_LinkAt(slot).Reply = reply;
    };
    l.Link_Label = [](int slot) {
        const QString own = Net_SlotValid(slot) ? Net_LinkAt(slot).Label : QString();
        // A slot without a label of its own shows the first common one.
        return own.isEmpty() ? netLink().Net_Label[0] : own;
    };
    l.Slot_Name = [](int slot) { return Net_SlotValid(slot) ? Net_LinkAt(slot).Name : QString(); };
    l.Slot_Connection = [](int slot) -> uint64_t {
        if (!Net_SlotValid(slot) || Net_Transport().state(slot) != Net_StateConnected)
            return 0;
        const NetLink &k = Net_LinkAt(slot);
        // Commands are answered to a verified controller only: a new
        // connection is unverified until it verifies. The moment the
        // connection was accepted, with its peer, names it.
        if (k.Net_Verified != 1)
            return 0;
        const uint64_t at = k.ConnectedAt.isValid() ? uint64_t(k.ConnectedAt.toMSecsSinceEpoch()) : 0;
        // The time counts in milliseconds. The product may wrap round, but the factor is odd, so
        // two different times still give different products in 64 bits: the same peer connecting
        // again later gets another number.
        return (at * 1000003u) ^ uint64_t(qHash(k.PeerAddress)) ^ 1u;
    };
    l.Net_Info = [](const QString &line, int16_t colour) {
        Net_Info(0, colour, line + QStringLiteral("\r\n"));
        sys().Net_Message = line; // the status line without its line end
    };
}

} // namespace qm::net
