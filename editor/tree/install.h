#pragma once
// Puts the tree editor into the main window: the hooks through which the
// main window, the start-up, the layout reader and the structure commands
// reach the trees, and the menu entries that the tree editor carries out
// (chained in front of the main window's Command_Later).
//
// Entries taken: I_EDIT 3, 4, 5 (tool bar commands 1, 2, 4); I_OPT_MODE 3
// delete, 4 copy of the current page, 5 its paste as a new page; I_WIN_LIST
// 0 the item editor of the current item (while OptToolsHooks::Win_Opt_Tools
// is installed), 8 delete, 9 copy of the current item (selection level 2) or
// window, 10 its paste as a new last item or window. Every other entry goes
// on to the handler that was installed before.
//
// What stays for the modules around it (OptToolsHooks, editor/tree/opttools.h):
// the canvas's item-editor chooser and refresh, the restart of the window's
// state text, and the help window.

class QM__MDI;

#include <cstdint>

namespace qm::editor {

// Once, after the main window's own hooks and the play control's.
void OptTools_Install(QM__MDI &mdi);

// A menu entry that the tree editor carries out; false when it is not one
// of its entries (or its hook is missing).
bool OptTools_Command(const char *array, int16_t index);

} // namespace qm::editor
