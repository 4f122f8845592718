#pragma once
// The restart block through which every display program announces itself to
// the restart watchdog, and the start of the system's other programs.
//
// RestartBlock "QMPLAY_Run" + work mode, one per user of the machine (the
// user's id is in the object's name, platform/shm.h), 100 bytes (offsets
// from 0):
//   0-19 zero; 20 active flag (1/0); 21-30 the process id as decimal text,
//   blank-padded; 31-50 program file name without extension in the ANSI code
//   page, blank-padded (cut at 20 bytes); 51-55 zero; 56-63 the heartbeat:
//   CLOCK_MONOTONIC milliseconds, 64-bit little-endian; 64-71 the process's
//   start time (clock ticks since boot, /proc/<pid>/stat field 22), 64-bit
//   little-endian; 72-99 zero.
// While the flag is 1 the program's event loop stores a new beat (bytes 56-63
// only) every 250 ms: a program whose loop hangs stops beating, and the
// watchdog knows it by the pid, the start time and the beat.

#include "platform/shm.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>

class QTimer;

namespace qm {

inline constexpr int kRestartBlockSize = 100;
// Field offsets and lengths of the block.
inline constexpr int kRunFlag = 20;
inline constexpr int kRunPid = 21, kRunPidLen = 10;
inline constexpr int kRunName = 31, kRunNameLen = 20;
inline constexpr int kRunBeat = 56;
inline constexpr int kRunStart = 64;
inline constexpr int kRunBeatMs = 250; // interval of the heartbeat

struct RestartState {
    QByteArray Run_Block = QByteArray(kRestartBlockSize, '\0'); // image of the last block written or read
    std::map<QString, shm::Block> blocks; // every block this program created or read, held for its lifetime
    int64_t Program_Process = 0;          // process started last by QM_ProPlay_Program_Run (0 none)
    QString programName;                  // overrides the program's own name (tests)
    QString beatBlock;                    // block the heartbeat goes to (set by mode 0, emptied by mode 1)
    std::shared_ptr<QTimer> beatTimer;    // the event loop's heartbeat timer (kRunBeatMs)
};

inline RestartState &restart();

// Name of the block of a work mode ("QMPLAY_Run1").
QString RestartBlockName(int32_t workMode);
// CLOCK_MONOTONIC in milliseconds: the clock of the heartbeat, one for every
// process of the machine (never the virtual clock of the tests).
uint64_t RestartBeatNow();
// 64-bit little-endian numbers of the block (beat, start time).
uint64_t RestartBlockNumber(const QByteArray &image, int offset);
void RestartBlockSetNumber(QByteArray &image, int offset, uint64_t value);

} // namespace qm

// mode 0 sets (active, process id, program name, beat, start time) and starts
// the heartbeat, 1 clears the flag and stops it, any other value reads the
// block of the work mode into Run_Block. True when the block could be
// written or read.
bool QM_ProPlay_ShareRun_Do(int16_t mode, int32_t workMode);
// Starts the program at path (".exe" dropped) when it exists; true when started.
bool QM_ProPlay_Program_Run(const QString &path);
// The program's own file name without folder and extension ("qmplay").
QString QM_ProPlay_Program_Name();

#include "platform/context.h"
inline qm::RestartState &qm::restart()
{
    return qm::ctx().get<qm::RestartState>();
}
