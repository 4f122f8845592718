#pragma once
// The end of the process from outside: SIGTERM, SIGINT and SIGHUP, turned
// into an event of the Qt event loop (a self-pipe), and the end of the
// desktop session. Both run the shut-down that needs nobody to answer.

namespace qmplay {

// Installs the signal handlers and the session hand-over on the running
// application. Call once, after the application object exists.
void Signals_Install();

} // namespace qmplay
