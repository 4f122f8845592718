#pragma once
// The end of a program from outside: SIGTERM, SIGINT and SIGHUP turned into
// an event of the Qt event loop (a self-pipe), and the end of the desktop
// session. Both run the program's own exit that needs nobody to answer; any
// other way out of the event loop still runs the quiet shut-down
// (IDD_EXIT_Quiet: the configuration, the run-log line, a cleared restart
// block).

#include <functional>

namespace qm::mainwin {

// Installs the handlers on the running application: once, after the
// application object exists. onEnd runs on the interface thread. It also
// ends what StartFailure_Install began.
void EndSignals_Install(std::function<void()> onEnd);

// Called before the application object is made: a fatal error of Qt while it
// is made (no display answers at the start, no platform plugin) ends the
// program with status 1 after Qt's own message, in place of an abort and its
// core dump at every start; a restart watchdog tries again later.
void StartFailure_Install();

} // namespace qm::mainwin
