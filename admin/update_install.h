#pragma once
// The remote update in the main window: the help menu's and the status
// bar's openers, the advertising window of customer variant 2 (its status
// panel and the first system tick), the desktop's opener of a verified
// archive, the program's end with cause 2 and the run log.

class QM__MDI;

namespace qm::admin {

void Update_Install(QM__MDI &mdi);
// The core's hooks alone: the desktop's opener (QDesktopServices) of a
// verified archive, the shut-down with the cause, the run log.
void Update_DesktopHooks();

} // namespace qm::admin
