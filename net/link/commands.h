#pragma once
// Remote commands ('P') and the commit of a distribution ('F' 'P'), both
// sides of the link.
//
// Command payload (two-byte numbers big-endian): 'P', code, screen (2 bytes,
// 0 every screen), 0, 0; code 10 adds year (2 bytes), month, day, hour,
// minute, second. The controller sends 6 bytes, 13 for code 10.
// Commit payload: 'F', 'P', 0, 0, then the 1001 bytes of a block image.
//
// On the receiver a command goes into the play-control block (see
// services/netblock.h) as state 21, screen, command flag 1, the block code,
// play mode 0 and count 1; the other bytes of the receiver's image keep their
// values. Codes the receiver carries out itself first: 10 sets the clock, 13
// starts the queue player beside this program (the block asks it to play),
// 15 and 16 end this program two seconds after the answer with the exit
// causes 10 and 12 (the block asks the player to close).
//
// One entry at a time. A command or commit is written only while the
// block's state is 0 (the last one was taken) or 31 (a timed entry waits for
// its start time), so that an entry the player has not taken yet is never
// replaced. While the state is another, the write is tried again by a timer
// within the answer delay; once that has passed, or when the write itself
// fails, the entry is refused: answer 'Q' 1 2. A command is answered one
// second after its arrival ('Q' 1 1 written), a commit as soon as it was
// written. Nothing here waits in a nested event loop: delays are timers.
//
// A slot's commands are carried out in their order of arrival; an answer due
// to a connection that has since closed (or been replaced) is dropped.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace qm::net {

inline constexpr char NetCmd_Letter = 'P';
inline constexpr int NetCmd_Size = 6;       // payload of a command
inline constexpr int NetCmd_ClockSize = 13; // payload of code 10
inline constexpr int NetCmd_CommitHead = 4; // 'F', 'P', 0, 0 before the image
inline constexpr int NetCmd_MaxScreen = 255;
inline constexpr int NetCmd_MaxQueued = 8; // commands waiting on one slot beyond the one in hand

// Command codes.
enum : uint8_t {
    NetCmd_Play = 0,
    NetCmd_Pause = 1,
    NetCmd_Stop = 2,
    NetCmd_Dark = 3,
    NetCmd_PagePrev = 4,
    NetCmd_PageNext = 5,
    NetCmd_Clock = 10,
    NetCmd_ScreenOn = 11,
    NetCmd_ScreenOff = 12,
    NetCmd_PlayerOpen = 13,
    NetCmd_PlayerClose = 14,
    NetCmd_PowerOff = 15,
    NetCmd_Restart = 16,
};

// What the receiver does itself besides the block.
enum class NetCmdAction { None, SetClock, StartPlayer, PowerOff, Restart };

// One row of the code table.
struct NetCmdEntry {
    int32_t labelText = 2896; // text number of the log line's label
    uint8_t blockCode = 0;    // command code written to block byte 14
    NetCmdAction action = NetCmdAction::None;
};

// The row of a code (codes outside the table: label 2896, the code itself).
NetCmdEntry NetCmd_Entry(uint8_t code);
// The label of a code in the current language.
QString NetCmd_Label(uint8_t code);

// The date and time of code 10 as sent (numbers unchecked).
struct NetClockTime {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // As local time of this PC; invalid when no such date or time exists.
    QDateTime toLocal() const;
    // "year-month-day hour:minute:second", numbers without leading zeros.
    QString text() const;
};

// A command payload as read.
struct NetCommand {
    uint8_t code = 0;
    uint16_t screen = 0;
    uint16_t spare = 0; // bytes 4-5, not used
    NetClockTime clock; // code 10 only
};

enum class NetCmdRead {
    Ok,
    Short,      // fewer bytes than the code needs, or not a command
    ScreenRange // screen above 255
};

// Reads a command payload ('P' first).
NetCmdRead NetCmd_Read(const QByteArray &payload, NetCommand &out);

// The controller's command payload; for code 10 the date and time of `now`
// (its own clock when invalid).
QByteArray NetCmd_Payload(uint8_t code, uint16_t screen, const QDateTime &now = {});
// The controller's commit payload for its block image (cut or padded to 1001
// bytes).
QByteArray NetCmd_CommitPayload(const QByteArray &image);

// The bytes a command writes into a block image (screen 0-255).
void NetCmd_ApplyToImage(QByteArray &image, uint8_t blockCode, uint8_t screen);
// The bytes a commit writes into a block image: payload bytes 4 on from image
// byte 0, but never bytes 70-99 (the receiver's own link text). False (image
// unchanged) when the payload is no commit or longer than 4 + 1001 bytes.
bool NetCmd_CommitToImage(QByteArray &image, const QByteArray &payload);

// The state-byte rule: a new entry may be written over this state.
inline bool NetCmd_BlockFree(uint8_t state)
{
    return state == 0 || state == 31;
}
// An entry the player has not taken yet (carry out now, or at a start
// time): a commit that found it still there when its delay passed replaces
// it. Nothing else is written over: a screen list (60) would be lost half
// taken, and a limited play (40, 41) is the player's own.
inline bool NetCmd_BlockWaiting(uint8_t state)
{
    return state == 20 || state == 21 || state == 30;
}
// What a waiting entry of a block asks: "[label]" of its command, or its
// layout file (bytes 100-199), with the start time of a state 30.
QString NetCmd_WaitingText(const QByteArray &block);

// What the commands need of the link; Commands_Install fills it from the
// link's slots and reply sender, tests with fakes. Unset members do nothing.
struct CommandLink {
    // Sends a reply payload on a slot now.
    std::function<void(int slot, const QByteArray &payload)> Send_Reply;
    // Sets the slot's reply code (1 after a command was handed over).
    std::function<void(int slot, int16_t reply)> Set_Reply;
    // The verified link's text without time (the label before the time).
    std::function<QString(int slot)> Link_Label;
    // The slot's log name (the label with its connection time).
    std::function<QString(int slot)> Slot_Name;
    // The present connection of a slot: a number that changes with every
    // new connection (0: none). An answer goes out only to the connection
    // its request came on.
    std::function<uint64_t(int slot)> Slot_Connection;
    // A status line for the log (colour 1 green, 2 red), after Net_Message
    // was set to it.
    std::function<void(const QString &line, int16_t colour)> Net_Info;
};

// What the receiver carries out besides the block; defaults as noted.
struct CommandActions {
    // Sets the PC's clock; calls done with an empty text on success, else
    // with the error's text. Default: timedated's SetTime (timeset.h).
    std::function<void(const QDateTime &local, std::function<void(const QString &error)> done)> Set_Clock;
    // Starts a program file when it exists. Default: QM_ProPlay_Program_Run.
    std::function<bool(const QString &path)> Program_Run;
    // The receiver's exit with a cause (10 power off, 12 restart), called
    // with Sys_ExitAction already set to it. Default: the main window's
    // IDD_EXIT_Click.
    std::function<void(int16_t cause)> Receiver_Exit;
    // The file part of a commit (moving the received files into place),
    // before its block write; false refuses the commit. Default: true.
    std::function<bool(int slot)> Commit_Files;
    // The commit's image before it is written: the layout path taken to
    // this PC's folders. Default: the image as it came.
    std::function<void(QByteArray &image)> Commit_Image;
    // Runs fn after ms milliseconds on the event loop. Default: a QTimer
    // owned by the module state.
    std::function<void(int ms, std::function<void()> fn)> Later;
    // Block access. Defaults: NetBlock_Peek and QM_ProPlay_ShareNet_Write.
    std::function<bool(QByteArray &block)> Block_Peek;
    std::function<bool()> Block_Write;
};

// One command or commit in hand or waiting on a slot.
struct PendingCommand {
    bool commit = false; // a commit (payload kept), else a command (cmd)
    NetCommand cmd;
    QByteArray payload;      // the commit's payload
    uint64_t connection = 0; // the connection it came on
    bool written = false;    // handed over to the block
    bool failed = false;     // refused (block busy past the delay, or the write failed)
    bool clockBusy = false;  // code 10: the clock is being set
    bool answerDue = false;  // the answer delay has passed
    bool finished = false;
};

// Module state of the commands.
struct CommandsState {
    CommandLink link;
    CommandActions actions;
    int32_t Cmd_AnswerMs = 1000; // answer delay of a command (and the time a busy block is waited for)
    int32_t Cmd_RetryMs = 100;   // interval of the block's re-checks while it is busy
    int32_t Cmd_ExitMs = 2000;   // from the answer of 15 or 16 to the exit
    // Per slot: the command in hand (front) and those waiting behind it.
    std::map<int, std::deque<std::shared_ptr<PendingCommand>>> queues;
    std::unique_ptr<QObject> timerOwner; // owns the default timers: they end with the state
};

CommandsState &commands();
CommandLink &commandLink();
CommandActions &commandActions();

// Receiver entries (the dispatcher's rows; the slot is verified).
// A command payload ('P' ...).
void QM_Net_Command(int slot, const QByteArray &payload);
// A commit payload ('F' 'P' ...).
void QM_Net_Commit(int slot, const QByteArray &payload);
// Drops what is in hand or waiting for a slot (its connection ended): no
// answer goes out for it; a block write already made stays.
void Commands_Drop(int slot);
// True while a command or commit of the slot is in hand.
bool Commands_Busy(int slot);

// The program file of the queue player beside this program.
QString Commands_PlayerPath();

// Fills the dispatcher's Command and Commit rows with the entries above and
// the link members of CommandLink from the link slots: replies through the
// dispatcher's reply sender, the slot's Reply, label and name, its
// connection by the time it was made, the log through the network log.
void Commands_Install();

} // namespace qm::net
