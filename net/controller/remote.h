#pragma once
// Remote control and monitoring of the players ticked in the remote-control
// tree (the selection Net_TreeSel[1] with its list mask Net_ListMask[1]).
//
// A command run sends one command ('P', code, screen) to every selected
// player, up to NetParallel at once on slots 1 .. NetParallel, each through
// open, verification, the command and its answer; every step is moved by an
// answer, a time-out or a stop, never by a wait of its own. A player's lines
// go out as one block when it ends; failed players are tried again in
// further passes (columns 120-121 of the network settings). A stop clears
// everything: the command run, the monitoring, a distribution run.
//
// Monitoring runs on slot 0: round robin over the chosen players (at most
// one per cell), each asked for one frame with its own cell number; a
// player that has not yet answered a full request since the grid was laid
// out gets the full one ('E' 1 with the settings), later ones the short
// one. A frame that does not come within the link's time-out counts as
// "operate fail!" and the cycle goes on with the next player. Command
// choices made while it runs wait for the cycle's next turn, run as a whole
// command run, and the cycle goes on after it.

#include <QImage>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTimer;

namespace qm::netctl {

inline constexpr int16_t Look_CodeLook = 69; // 'E': monitoring chosen as "look"
inline constexpr int16_t Look_CodeShow = 70; // 'F': as "show" (short requests only record the cell)

// The command code of a choice (-1: a choice that is no command).
int16_t NetLook_ChoiceCode(int32_t choice);
// The caption of a command code in the log lines.
QString NetLook_Caption(int16_t code);

struct RemoteHooks {
    // One log line in its colour (1 green, 2 red, 3 blue). Unset, as in
    // the program: the network log (QM_Net_Info).
    std::function<void(int16_t kind, const QString &line)> Log;
    // Status-bar panel 1 or 2.
    std::function<void(int panel, const QString &text)> Status;
    // The question before close player, shut down and reboot (text number,
    // title text 7): true goes on. Default: NetCtlHooks::Question_YesNo,
    // else No.
    std::function<bool(int32_t textNo)> Ask;
    // The screen the commands name (the screen box's line + 1).
    std::function<int16_t()> Screen;
    // A command run ended (true when it reached its summary).
    std::function<void(bool result)> Run_End;
    // The monitoring picture was drawn (after NetCtlHooks::Look_Paint).
    std::function<void(const QImage &picture)> Painted;
};

struct RemoteSlot {
    bool active = false;
    int slot = 0;
    int32_t k = 0; // selection entry, from 1
    int16_t group = 1;
    int16_t entry = 0;
    QString station;
    QString hostPort;
    QString label;
    bool failed = true;
    std::vector<std::pair<int16_t, QString>> lines;
};

struct RemoteState {
    // ---- choices ----
    int16_t Look_RunMode = 0; // 0, or 69 / 70 while monitoring runs
    int16_t Look_Pending = 0; // a command waiting for the monitoring cycle (code + 1; 0 none)

    // ---- the command run ----
    bool active = false;
    bool stopping = false;
    int16_t code = 0;
    QString caption;
    int16_t screen = 1;
    int32_t retries = 0;
    int32_t pass = 0;
    std::array<int32_t, 3> Send_Count{}; // handled, OK, failed
    qint64 Net_RunStart = 0;
    qint64 Net_LoopStart = 0;
    std::vector<std::pair<int16_t, int16_t>> players; // group, entry of each selection entry
    QString mask;                                     // the list's ticks, one '1' or '0' per entry
    std::vector<int16_t> done;
    std::vector<int32_t> pending;
    std::vector<RemoteSlot> runSlots; // element i is slot i + 1
    uint64_t generation = 0;
    bool result = false;
    QString Net_Message;

    // ---- monitoring (slot 0) ----
    std::array<int16_t, 3> Look_Restart{};
    std::vector<int32_t> Look_Players; // selection lines (from 0) per cell
    int32_t Look_PlayerCount = 0;
    int32_t Look_Cell = 0;
    int16_t Look_KeepLink = 0;
    int16_t Look_State = 0; // 0 a frame is awaited, 1 one came, 2 the next request is due
    int32_t Look_CellCount = 1;
    int32_t Look_CellWidth = 0;
    int32_t Look_CellHeight = 0;
    QSet<int32_t> lookFull;  // cells whose player answered a full request since the layout
    bool lookAsking = false; // open, verification or request in flight
    qint64 lookAskedMs = 0;  // when the frame wait began
    qint64 lookFrameMs = 0;  // the last frame drawn (LabLook)
    QString lookFrame;       // the frame file that came
    bool lookFrameReady = false; // it came for the request in hand
    uint64_t lookGeneration = 0;
    std::unique_ptr<QTimer> TimerLook;

    RemoteHooks hooks;
    RemoteState();
    ~RemoteState();
};

RemoteState &netRemote();

// A choice of the remote-control menus and tool bar: 1 look, 2 show,
// 3 stop, 11-15 play commands, 20-26 PC commands. Look and show while the
// view runs stop it: the button that starts the view ends it.
void NetLook_PlayChoose(int32_t choice);
// Runs a command (0-16) over the selected players, or starts monitoring
// (69, 70). While any run goes on it stops everything instead (false).
// True when a command run started (its end comes through Run_End).
bool QM_ZNet_NetLook_Do(int16_t code);
// Stops whatever runs: command run, monitoring, distribution run.
void NetLook_CloseDo(int16_t flag);
// Ends the screen view alone (its link closed, no command waits); true
// when one ran. A distribution run calls it before its players connect.
bool NetLook_ViewEnd();

// One monitoring request on slot 0 (69 or 70); false when it could not go
// out at once (a request already in flight, no player).
bool QM_ZNet_NetLook_One(int16_t code);
// A monitoring setting changed, the list was clicked or the window resized:
// the next request lays the grid out again, rebuilds the cells' players and
// sends the full request.
void NetLook_Restart();
// One tick of the monitoring cycle (TimerLook).
void TimerLook_Timer();
// The link stored a whole frame from a slot.
void NetLook_FrameArrived(int slot, const QString &path);

// Wires the remote control into the program: the link's frame store, the
// play-out windows' monitoring view, the test switches.
void NetRemote_Install();

} // namespace qm::netctl
