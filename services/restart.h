#pragma once
// The restart block through which every display program announces itself to
// the restart watchdog, and the start of the system's other programs.
//
// RestartBlock "QMPLAY_Run" + work mode, one per user of the machine (the
// user's id is in the object's name, platform/shm.h), 100 bytes (offsets
// from 0):
//   0-19 zero; 20 active flag (1/0); 21-30 main window handle as decimal text,
//   blank-padded; 31-50 program file name without extension in the ANSI code
//   page, blank-padded (cut at 20 bytes); 51-99 zero.

#include "platform/shm.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>

namespace qm {

inline constexpr int kRestartBlockSize = 100;

struct RestartState {
    QByteArray Run_Block = QByteArray(kRestartBlockSize, '\0'); // image of the last block written or read
    std::map<QString, shm::Block> blocks; // every block this program created or read, held for its lifetime
    int64_t Program_Process = 0;          // process started last by QM_ProPlay_Program_Run (0 none)
    QString programName;                  // overrides the program's own name (tests)
};

inline RestartState &restart();

// Name of the block of a work mode ("QMPLAY_Run1").
QString RestartBlockName(int32_t workMode);

} // namespace qm

// mode 0 sets (active, handle, program name), 1 clears the flag, any other
// value reads the block of the work mode into Run_Block. True when the block
// could be written or read.
bool QM_ProPlay_ShareRun_Do(int16_t mode, int32_t workMode, int32_t windowHandle);
// Starts the program at path (".exe" dropped) when it exists; true when started.
bool QM_ProPlay_Program_Run(const QString &path);
// The program's own file name without folder and extension ("qmplay").
QString QM_ProPlay_Program_Name();

#include "platform/context.h"
inline qm::RestartState &qm::restart()
{
    return qm::ctx().get<qm::RestartState>();
}
