#pragma once
// The restart watchdog QMPLAY_Run: once a pass it looks at the restart
// blocks "QMPLAY_Run1" .. "QMPLAY_Run30" (services/restart.h), leaves a
// display program alone while it beats, ends one that no longer beats
// (SIGTERM and SIGCONT, SIGKILL 5 s later) and starts it again from the
// watchdog's own folder, with a line in qmdata/QMPLAY_Run.log.
//
// A block is outside input: whatever it holds, only an identified process is
// ever signalled (the block's pid alive with the block's start time, its
// program file the block's program in the watchdog's folder), and only the
// five display programs are ever started, each only after a pass of this
// watchdog has seen it alive.
//
// The pass is a pure decision (RunAuto_Decide: block bytes, what /proc says,
// what earlier passes saw and the time give the next action) and the I/O
// around it (QM_RunAuto_Watch): tests and the fuzzer drive the decision
// without processes.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace qm::watchdog {

inline constexpr int kRunBlockFirst = 1, kRunBlockLast = 30; // block numbers looked at
inline constexpr int64_t kBeatFreshMs = 1000;                // a beat at most this old: alive
inline constexpr int64_t kBeatRenewMs = 1000;                // a stale beat renewed within this: alive
inline constexpr int64_t kTermGraceMs = 5000;                // SIGKILL when SIGTERM has not ended it by then
inline constexpr int64_t kStartGraceMs = 120000; // a started program's time to write its block (two passes)
inline constexpr int kRestartsMax = 3;           // restarts without a new process before a block is given up
inline constexpr int64_t kLookMs = 15000;        // longest look at one block within a pass
inline constexpr int64_t kPollMs = 50;           // interval of the looks again within a pass
inline constexpr int kPassMs = 60000;            // pass period (QM_WATCHDOG_PASS_MS in the tests)

// The programs the watchdog may start: qmplay, qmshow, qmtext, qmnet, qmnetnet.
bool RunAuto_NameAllowed(const QByteArray &name);

// The fields of a block, read as outside input.
struct RunBlock {
    bool active = false;    // byte 20 not 0; when false nothing else is read
    int64_t pid = 0;        // bytes 21-30: decimal digits, blank-padded
    QByteArray name;        // bytes 31-50, blanks trimmed: one of the five
    uint64_t beat = 0;      // bytes 56-63: CLOCK_MONOTONIC ms, little-endian
    uint64_t startTime = 0; // bytes 64-71: the process's start time, little-endian, not 0
};
// The block's fields; nothing when it is malformed (size, digits, name, start time).
std::optional<RunBlock> RunAuto_Parse(const QByteArray &bytes);

// What /proc says of one process id.
struct RunProc {
    uint64_t startTime = 0; // /proc/<pid>/stat field 22; 0: no such process (or a zombie)
    bool exeKnown = false;  // /proc/<pid>/exe could be read
    QString exe;            // the program file it runs
};

// The /proc facts that one decision uses (RunAuto_Pids says of which ids).
struct RunFacts {
    RunProc block;   // the pid in the block
    RunProc ending;  // the hung process being ended (RunSeen::endPid)
    RunProc started; // the process that the last restart started (RunSeen::startedPid)
};

// What earlier passes and looks of this watchdog saw of one block.
struct RunSeen {
    bool aliveSeen = false;    // a pass saw its program alive (only then is it started again)
    int64_t alivePid = 0;      // the program seen alive last
    uint64_t aliveStart = 0;   //   and its start time
    int64_t staleSince = -1;   // when this look found the beat stale (-1: not stale)
    uint64_t staleBeat = 0;    //   and the beat it found then
    QByteArray name;           // the program being ended or started again
    int64_t endPid = 0;        // the hung process being ended (0: none)
    uint64_t endStart = 0;     //   and its start time
    int64_t termAt = -1;       //   when it got SIGTERM
    bool killed = false;       //   it got SIGKILL
    int restarts = 0;          // restarts since its program was last seen alive
    int64_t oldPid = 0;        // the process the last restart replaced (or the one given up on)
    uint64_t oldStart = 0;     //   and its start time
    int64_t startedAt = -1;    // when the last restart started a program (-1: none pending)
    int64_t startedPid = 0;    //   the process it started (0: none)
    uint64_t startedStart = 0; //  and its start time
    bool givenUp = false;      // its restarts brought nothing: left alone, not active
};

enum class RunDo {
    Skip,     // nothing to do; not active
    Alive,    // its program is alive; active
    Wait,     // look again shortly (a stale beat, a process being ended); active
    Starting, // a program started for it has not written its block yet; active
    Term,     // SIGTERM and SIGCONT to the identified process; active
    Kill,     // SIGKILL to the identified process; active
    Start,    // start the program, log " RESET "; active
    GiveUp,   // log " STOP "; not active
};

struct RunStep {
    RunDo what = RunDo::Skip;
    bool active = false;    // the block keeps the watchdog running
    int64_t pid = 0;        // Term, Kill: the process
    uint64_t startTime = 0; //   its start time
    QString exe;            //   its program file
    QByteArray name;        // Start, GiveUp: the program
    RunSeen seen;           // what has been seen of the block from now on
};

// The ids whose /proc facts a decision on these bytes needs: the block's pid,
// the process being ended and the one started last (0 where there is none).
std::array<int64_t, 3> RunAuto_Pids(const QByteArray *block, const RunSeen &seen);

// One decision on block n. block: its 100 bytes (nullptr when there is no
// such block); now: CLOCK_MONOTONIC ms; runPath: the watchdog's folder
// ending in "/"; lookStart: the first decision of this block in a pass.
RunStep RunAuto_Decide(const QByteArray *block, const RunFacts &facts, const RunSeen &seen, int64_t now,
                       const QString &runPath, bool lookStart);
// After a Start: the process it started (pid 0 when none) and its start time.
void RunAuto_Started(RunSeen &seen, int64_t pid, uint64_t startTime);

// The log line of a restart (word "RESET") or a block given up ("STOP"):
// local date in the system's short format, a blank, time in its long format,
// the word between blanks, the name, CR LF.
QString RunAuto_LogLine(const QDateTime &at, const QString &word, const QString &name);

// Module state of QM_RunAuto.
struct RunAutoState {
    QString Run_Path;                            // the watchdog's own folder, ending in "/"
    int32_t Run_Miss = 0;                        // passes in a row without an active block
    std::array<RunSeen, kRunBlockLast + 1> Seen; // per block number, what earlier passes saw
    int64_t Run_Passes = 0;                      // passes run so far (the trace's numbers)
    QString Run_Trace;                           // QM_WATCHDOG_TRACE: a line per action and pass (tests)
};

inline RunAutoState &runAuto();

} // namespace qm::watchdog

// Sets Run_Path to the program's folder, Run_Miss to 0 and the trace file
// from QM_WATCHDOG_TRACE.
void QM_RunAuto_Load();
// One pass over the blocks; true when it found an active block.
bool QM_RunAuto_Watch();
// True once two passes in a row found no active block: the watchdog ends.
bool QM_RunAuto_Ended();
// Appends the text, in the code page, to Run_Path + "qmdata/QMPLAY_Run.log"
// (nothing creates the folder; a failure loses the line).
void QM_RunAuto_Log_Add(const QString &text);
// The watchdog's message routine: shows nothing.
void QM_RunAuto_MsgBox(const QString &text, int32_t style, const QString &title);

#include "platform/context.h"
inline qm::watchdog::RunAutoState &qm::watchdog::runAuto()
{
    return qm::ctx().get<qm::watchdog::RunAutoState>();
}
