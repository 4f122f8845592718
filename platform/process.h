#pragma once
// Starting other programs: QProcess with an argument list, never a shell.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qm::process {

// Starts the program detached with its working folder set to the program's own
// folder. "\" is read as "/", a bare name is looked up on PATH, and "x.exe"
// starts "x" when only that exists. Returns its process id (> 0), or 0 when it
// could not be started.
int64_t start(const QString &program, const QStringList &arguments = {});

// Ends (SIGTERM) a process that this run started; ids not started by this run,
// and processes that have ended since (their id perhaps reused), are refused.
bool terminateStarted(int64_t pid);

// Start time of a live process in clock ticks since boot (/proc/<pid>/stat
// field 22): with the pid it names one process for good. 0 when there is
// none (gone, or a zombie).
uint64_t startTimeOf(int64_t pid);

} // namespace qm::process
