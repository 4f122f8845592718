#pragma once
// Puts the page timing dialog into the main window: the edit menu's entry 12
// and the page operations menu's entry 8 toggle it (through the window's chain
// of later commands, which keeps every command it does not take for the
// handler set before), button 3 of the dialog runs the window's tools command
// 13 (the desktop's date and time settings), the window's close requests and
// cache resets reach it beside whatever they reached before.

class QM__MDI;

namespace qm::editor {

void ModeTime_Install(QM__MDI &mdi);

} // namespace qm::editor
