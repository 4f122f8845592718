#pragma once
// The distribution run: one task's layout and files (or its play command)
// to every ticked player. Each player goes through open, verification, file
// check, copy and completion on a link slot of its own; up to NetParallel
// players (section "Linux" of qmplay.ini, default 8; 1 keeps the players
// strictly one after the other) are handled at once, on slots 1 ..
// NetParallel (slot 0 serves monitoring). Every step is moved by an answer,
// a time-out or a stop; nothing waits in a loop of its own. A stop clears
// the busy flag of every slot in use: each player then fails at its current
// step, closes and the run reports its counts.
//
// Two players whose entries name the same address and port never run at
// once. A player's log lines go out as one block when it ends. Players that
// fail are tried again in further passes, up to the retry count of the
// network settings (columns 120-121).
//
// Test mode (0) verifies and checks; send mode (1) copies and completes too.
// In the FTP relay mode (link mode 2) the players go one after the other
// through the relay server (relayrun.h).

#include "net/link/files.h"
#include "net/link/slots.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qm::netctl {

inline constexpr int Net_ParallelDefault = 8;
inline constexpr int Net_ParallelMax = 100;
// Bytes per file chunk toward a receiver of ours (an original receiver
// gets the chunk size of the network settings).
inline constexpr int Run_OwnPeerChunk = 60 * 1024;

// The task the run sends (its row in the task table and its four texts).
struct RunTask {
    int32_t index = 1;
    QString TaskInfo;    // 100 columns
    QString TaskPath;    // layout document
    QString TaskPlayers; // "ccc" + "ggpp" per player
};

// What the run needs of the window and of the rooms around it. Every hook
// has a default that does without a window.
struct RunHooks {
    // The layout's files (document last) for a screen; returns how many
    // named files were missing. Default: the file lister of the layout.
    std::function<int32_t(int16_t screen, const QString &path, int16_t copyMode,
                          std::vector<net::NetFileEntry> &files)>
        Files_List;
    // One line of the log box in its colour (0 black, 1 green, 2 red, 3
    // blue). Unset, as in the program: the network log writer.
    std::function<void(int16_t kind, const QString &text)> Log;
    std::function<void(float fraction, const QString &text)> Progress;
    // The run's cell of the task grid (column 1 of the task's row).
    std::function<void(int32_t row, const QString &text)> Grid_Cell;
    // Status bar panel 1 or 2.
    std::function<void(int panel, const QString &text)> Status;
    // The name of a screen (entry screen - 1 of the screen choice).
    std::function<QString(int16_t screen)> Screen_Name;
    // The local player stops before the layout is loaded for its file list.
    std::function<void()> Play_Stop;
    // Ends the screen view before the run's players connect (a receiver
    // admits one controller connection per entry): true when a view was
    // running. Unset: no view runs beside the run.
    std::function<bool()> View_End;
    // The run has ended (its result).
    std::function<void(bool result)> Run_End;
};

// One player on its slot.
struct RunSlot {
    bool active = false;
    int slot = 0;  // link slot
    int32_t k = 0; // entry of the selection (1-based)
    int16_t group = 1;
    int16_t entry = 0;
    QString station;    // the entry's 200 columns
    QString hostPort;   // "host:port" of the entry, lower case
    QString label;      // the player's label with the time of its attempt
    int step = 0;       // 0 idle, 1 open, 2 verify, 3 check, 4 copy, 5 complete
    QString peerFolder; // the player's copy folder
    std::vector<net::NetFileEntry> sendList;
    size_t index = 0;     // file in work (check: of the distinct files; copy: of the send list)
    qint64 byteTotal = 0; // bytes of the send list
    qint64 byteSent = 0;
    int32_t copied = 0;
    bool fileError = false;
    bool failed = true;
    qint64 startMs = 0;
    qint64 progressMs = -1000;                      // when its progress line was shown last
    std::vector<std::pair<int16_t, QString>> lines; // the player's block of log lines
};

// Net_Running is the controller's (netCtl()); the rest of the run's values live here.
struct RunState {
    int16_t Net_SendMode = 0; // 0 test, 1 send
    int32_t Net_RunTask = 0;  // the task's row
    qint64 Net_RunStart = 0;  // monotonic ms at the start
    QDateTime runStartTime;
    std::array<int32_t, 3> Send_Count{}; // handled, OK, failed in this pass
    std::array<int16_t, 3> Send_Blink{};
    std::vector<net::NetFileEntry> Net_Files; // the distinct files, the document last
    int32_t Net_FileCount = 0;                // files the lister gave
    int32_t Net_FileDistinct = 0;
    int32_t Net_FileMissing = 0;
    qint64 Net_ByteTotal = 0; // bytes of the distinct files
    QString Net_Message;      // the last line built

    // The machine.
    bool active = false; // slots still at work (also while a stop unwinds)
    bool stopping = false;
    bool commandTask = false;
    RunTask task;
    QString headTag; // "{3.Name } "
    int16_t screen = 1;
    int32_t copyMode = 0;
    int32_t retries = 0;
    int32_t pass = 0;
    int parallel = Net_ParallelDefault;
    std::vector<std::pair<int16_t, int16_t>> players; // group, entry per selection entry
    std::vector<int16_t> done;     // per selection entry (0-based): 1 OK in an earlier pass
    std::vector<int32_t> pending;  // entries of the current pass not yet started
    std::vector<RunSlot> runSlots; // slots 1 .. parallel (element i is slot i + 1)
    QSet<QString> warnedPlain;     // players told once that their password travels readable
    uint64_t generation = 0;       // a later run's answers never reach an earlier one
    bool result = false;
    bool viewEnded = false;  // the run ended the screen view at its start
    QByteArray ShareNet_Buf; // the block image of the last completion (each starts from zeros)
    RunHooks hooks;
    // Files whose sealed chunks the run keeps for all its players.
    QSet<QString> heldFrames;
};

RunState &netRun();

// Players handled at once: "NetParallel" of section "Linux" of qmplay.ini,
// 1 to 100 (default 8).
int Net_ParallelRead();

// Starts a run of a task (mode 0 test, 1 send). While a run is in progress
// the call is a stop request instead (false). False also for a refused task
// (no file, a missing file, no player) and an unreachable relay server; true when the run
// started: its end comes through Run_End.
bool QM_ZNet_NetSend_Run(int16_t mode, const RunTask &task);
// The same for the current task of the task table (Net_TaskCur).
bool QM_ZNet_NetSend_Do(int16_t mode);

// The stop: every slot of the run stops at its current step. fromRun 0 when
// the stop comes from outside the run (the menu, the timed distribution).
void NetSend_CloseDo(int16_t fromRun);

// The play-command entries of the task panel ("0." + play ... "5." + next page).
QString Send_CommandText(int32_t n);

// Small pieces the run's branches (direct, relay) and the remote-control run
// share: the entry's 200 columns, its reference and "host:port", the log's
// clock tag, and the run's log, progress, grid cell and status panel through
// the run's hooks.
namespace runshare {
QString stationOf(int16_t group, int16_t entry);
net::NetEntryRef entryRef(int16_t group, int16_t entry, const QString &station);
QString hostPortOf(const net::NetEntryRef &e);
QString clockTag();
void logLine(int16_t kind, const QString &line);
// The last message of a run (sys().Net_Message, which the link's shared
// lines show in status panel 1): every line but a rule of "=" or "-",
// which closes a block and leaves the message before it (the totals stay).
void noteMessage(const QString &line);
void progress(float f, const QString &t);
void gridCell(const QString &t);
void status(int panel, const QString &t);
QString kb(qint64 bytes);
} // namespace runshare

} // namespace qm::netctl
