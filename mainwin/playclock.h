#pragma once
// The play clock: the player's side of the play-control block
// (services/netblock.h). The main window's 500 ms system timer calls
// QM__MDI_Play_Clock on every tick outside the network programs; each call
// reads the block and, by its state, carries an entry out through the
// command records (services/cmdrecord.h), answers a timed entry and waits for
// its start time, ends a limited play, or replaces the screen table, and
// writes the next state back.
//
// States it acts on (byte 10):
//   20, 21  carry the entry out now
//   30      take the start time (bytes 38-45): answer 31 at once
//   31      carry the entry out once the time of day is in the start time's
//           minute, from its second on (a start time passed waits for the
//           next day's)
//   40, 41  a file plays for a number of passes, or until its end: once
//           that is over, the layout the player played before it plays again
//           without a limit (bytes 200-299), or the screens stop when none
//           was kept; state 0
//   60      a new screen table (bytes 400-1000)
// After an entry: 0, 40 (passes, while the queue player's queue runs) or 41
// (a duration). The entry becomes a command record: column 33 byte 13,
// column 34 byte 15, columns 62-63 byte 14, 65-67 byte 11, 68-70 byte 12.
//
// The block is input from another program, so this program holds it to
// these rules of its own:
// - A state it does not know leaves the block unchanged and does nothing;
//   an unknown command code adds its log row only (the command records).
// - A start time (state 30) or a duration (mode 1) that is not "HH:MM:SS"
//   with hours 00-23 and minutes and seconds 00-59, a screen count above 15
//   or a screen rectangle that is not a number (or not at least one pixel
//   wide and high): nothing is carried out, state 0 is written back and the
//   network status line (Net_Message) says why (texts 30040 to 30043).
// - The file path (bytes 100-199) ends at its first 0 or at byte 199; it is
//   made native (platform/paths.h) and a bare name is a file of the copy
//   folder (Sys_PathCopy); a missing file, or one that is no regular file,
//   is reported as text 2813 + the path, the screens play on untouched and
//   state 0 is written back (no limit is kept for a play that did not start).
// - The player writes back only byte 10 and bytes 200-299, and only while
//   the block still holds the state it read (QM_ProPlay_ShareNet_WriteBack):
//   an entry written meanwhile is kept and taken at the next tick.
// - A duration ends at a deadline of the millisecond clock (now + the
//   duration), so a play that crosses midnight lasts its time and a change
//   of the PC's clock does not move its end. Passes are counted per screen
//   that the entry plays on: each of them plays its passes, a screen the
//   entry does not address is never counted nor stopped.
// - A command entry never keeps a limit (state 0 after it whatever its play
//   mode); codes 14, 15 and 16 write state 0 before they are carried out,
//   from any state, since they may end the program.
// - The layout kept in bytes 200-299 is the addressed screen's own document
//   for an entry for one screen, the current document (Sys_FileName) for all;
//   a new limited entry during a limited play keeps the layout of before the
//   first.
// - The queue player (Sys_EditMode 3) writes its configuration after each
//   entry or screen-table change (exit cause 3: the program goes on), then
//   the cause is 0 again.
// - A tick that falls inside a running call (the reads, waits and boxes
//   yield) does nothing. Play_CmdSource is 1 while an entry or a table is
//   carried out and 0 after, also after an error; an error is trapped into
//   Net_Message and, outside work mode 5, the message box (text 1, warning),
//   and state 0 is written back so that the entry is not tried again and
//   again.
//
// PlayClock_Decide makes every decision of a tick from the block image and
// the time alone (no shared memory, no screens), for the tests and the fuzz
// target; QM__MDI_Play_Clock carries it out.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm::mainwin {

// What the play clock needs of windows and modules that come later.
struct PlayClockHooks {
    // A play-out window raised to the front of the desktop (the window
    // system's side; it is created before through the play control).
    std::function<void(int16_t screen)> Playing_Raise;
    // The queue manager's exit (work mode 3); without it the main window's.
    std::function<void()> Queue_Exit;
};

PlayClockHooks &playClockHooks();

// One screen of a new screen table.
struct ClockScreen {
    QString info; // columns 1-40 of its ScreenInfo
    QRect rect;   // left, top, width, height
};

// The play clock's values (Net_BlockState and Net_PeerInfo are the block's,
// services/netblock.h).
struct PlayClockState {
    int32_t Net_EntryKind = 0;   // byte 13 of the entry carried out last (1 a command)
    QString Net_StartTime;       // "HH:MM:SS" of a timed entry (state 31)
    int32_t Net_PlayMode = 0;    // byte 16 of the entry carried out last: 0 passes, 1 duration, 2 endless
    int32_t Net_PlayCount = 0;   // passes each addressed screen plays (state 40); -1 endless
    uint64_t Net_EndTime = 0;    // end of a limited play, clock::tick64 ms (state 41)
    int16_t Net_LimitOn = 0;     // 1 while this player keeps the limit of state 40 or 41
    int16_t Net_LimitScreen = 0; // byte 11 of the limited entry (0 all)
    std::vector<int32_t> Net_PassesLeft; // by screen: passes still to play, -1 not counted
    QString Net_SavedLayout;             // the layout kept in bytes 200-299 for the limited play
    int16_t Clock_Running = 0;           // 1 while a call runs (a tick inside it does nothing)
    // A new screen table that waits for the screens to stop (they were told
    // to): taken at the first tick at or after Table_Due; the clock reads
    // nothing else meanwhile.
    bool Table_Waiting = false;
    uint64_t Table_Due = 0;
    std::vector<ClockScreen> Table_Pending;
    bool Clock_Installed = false;        // PlayClock_Install ran (the pass end is chained once)
};

PlayClockState &playClock();

// ---- the decision ---------------------------------------------------------------

enum class ClockAct : uint8_t {
    None,        // nothing to do: no state to act on yet, or a state not known
    Answer,      // state 30 taken: 31 written back
    Entry,       // carry the entry out (record, path), then the next state
    LimitEnd,    // the limit is over: the kept layout plays again, or the screens stop
    ScreenTable, // replace the screen table by screens (none: nothing changed)
    Refuse       // bad input: state 0 and the status text
};

// What a tick reads besides the block.
struct ClockInput {
    QTime time;                       // the time of day (clock::wallNow)
    uint64_t tick = 0;                // the millisecond clock
    int16_t Screen_Count = 1;         // screens of the table now
    int16_t Queue_Running = 0;        // TimersState::Queue_Running as this tick read it (no copy is kept)
    QString Sys_PathCopy;             // the copy folder, trailing "/"
    QString Sys_FileName;             // the current document
    std::vector<QString> Screen_File; // by screen: its document (the screen record's file)
    bool limitOn = false;             // the player keeps a limit (Net_LimitOn)
    bool passesUsedUp = false;        // every counted screen has played its passes
    uint64_t endTime = 0;             // deadline of state 41
    QString savedLayout;              // layout kept by a limited play that runs (Net_SavedLayout)
};

struct ClockDecision {
    ClockAct act = ClockAct::None;
    int16_t state = 0;  // byte 10 as read
    bool write = false; // write back: byte 10 = next and bytes 200-299 of image
    int16_t next = 0;
    QByteArray image; // the block image with the bytes to write back

    // Entry and LimitEnd.
    bool command = false;    // a command record (else a file record)
    int16_t code = -1;       // its code
    bool closeFirst = false; // codes 14-16: state 0 is written before the command
    QString record;          // the 150-column record
    QString path;            // the file of a file record, native
    QString startTime;       // state 30: the start time taken
    int32_t mode = 0;        // play mode after the rules (a zero duration counts as 0)
    int32_t count = 0;       // passes (mode 0), -1 endless
    uint64_t durationMs = 0; // mode 1
    QString saved;           // layout kept in bytes 200-299 (file entries)

    // ScreenTable.
    std::vector<ClockScreen> screens;

    // Refuse: the status text's number and its argument.
    int32_t status = 0;
    QString statusArg;
};

// Every decision of one tick (above), without side effects.
ClockDecision PlayClock_Decide(const QByteArray &image, const ClockInput &in);
// The command record of the entry in an image (150 columns).
QString PlayClock_Record(const QByteArray &image);
// Seconds of the day of "HH:MM:SS" (hours 00-23, minutes and seconds
// 00-59); -1 when the text is not one.
int32_t PlayClock_TimeText(const QString &text);
// The status text of a refusal (Net_Message).
QString PlayClock_StatusText(const ClockDecision &d);

// ---- the player's side ------------------------------------------------------------

// One tick: reads the block and carries out what PlayClock_Decide says.
void QM__MDI_Play_Clock();

// Installs the play clock and the play log into their neighbours: the
// system timer's call of the play clock, the play timer's start records and
// the play control's end records (mainwin/timers.h, playcontrol.h), the
// engine's pass end (state 40), the play log's view of the screens and the
// operator (services/playlog.h) and the command records' hooks
// (services/cmdrecord.h). Once per program run, beside PlayControl_Install.
void PlayClock_Install();

} // namespace qm::mainwin
