#pragma once
// What the system room fills in the windows of the program that plays: the
// counting devices' report on the main window's status bar, the match
// console's serial slot closed when its hardware console is switched, and
// the working copy of the screen table that the screen test's frames show.
// Once a run, at start.

class QM__MDI;

namespace qm::system {

void Sys_MainHooks_Install(QM__MDI &mdi);

} // namespace qm::system
