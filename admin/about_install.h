#pragma once
// The about box in the main window: the menus' opening, and the start-up
// splash (mainwin/startup.h).

class QM__MDI;

namespace qm::admin {

void About_Install(QM__MDI &mdi);

} // namespace qm::admin
