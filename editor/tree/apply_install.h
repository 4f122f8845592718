#pragma once
// Puts the batch apply dialog into the main window: the edit menu's entry 11
// and the window list menu's entry 6 (IDD_QM_Apply, also pressed by the
// property dialog's tool bar) show it through the window's chain of later
// commands, which keeps every command it does not take for the handler set
// before; the window's close requests (play starts, an item is added,
// another page is shown) reach it beside whatever they reached before; its
// page refresh runs after each apply and undo.

class QM__MDI;

namespace qm::editor {

void Apply_Install(QM__MDI &mdi);

} // namespace qm::editor
