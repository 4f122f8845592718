#pragma once
// Installs the table editor (kinds "14" and "19") and the database editor
// ("16"): their entries in the item-editor chooser, the windows' calls of
// each other (tableedit.h: LIST_UpDn, Tab_Select), the renderer's grid box
// (which loads the window hidden on first use), the table builder's reset of
// the editor (which needs the window loaded) and its row label, and, with the
// main window, the table menu's entry that turns the open editor to its
// property tab.

#include "editor/table/tableedit.h"

class QM__MDI;

namespace qm::editor::table {

class TableEditorWindow;

// Registers both editors and fills the hooks; without a widget application
// the grid boxes stand alone (no window is made).
void TableEditors_Install();
// The same, and the main window's table menu: its entry 0 (IDD_FILE_TABLE)
// turns the open editor to its property tab (chained in front of the main
// window's Command_Later).
void TableEditors_Install(QM__MDI &mdi);

// The window (made and loaded when make and a widget application runs).
TableEditorWindow *TableEditor_Window(GridWin w, bool make = true);

} // namespace qm::editor::table
