#pragma once
// The item adder in the main window: the item tool bar's buttons 1 to 20 and
// the add-item menu's entries 0 to 19 add items of that kind
// (editor/tree/adder.h), and the adder's open dialog becomes the platform's
// file dialog over the main window. Other commands go on to the handler the
// window had before.

class QM__MDI;

namespace qm::editor {

// Chains the window's Command_Later; installs the open dialog unless one is set.
void Adder_Install(QM__MDI &mdi);

} // namespace qm::editor
