#pragma once
// The property dialog in the editor: its window made on first use inside the
// main window's workspace, and the hooks through which the main window, the
// start-up and shut-down and the effect and place menus reach it.
//
// What it fills: ViewState Opt_Mode_LIST_UpDn, Opt_Mode_Visible and
// Opt_Caches_Reset (chained); LaterHooks Opt_Mode_Show, Opt_Mode_Visible and
// Opt_Mode_Place; MenuCmdHooks ToolbarMode_Move_Caption and TextWin_Set
// (chained); the main window's Command_Later for IDD_QM_Opt_Mode (menus,
// tool bar, a double click on the workspace, scroll button 2) and
// I_EDIT_Page 2-4 (the arrangement), handing every other command to the
// handler that was there before; and the dialog's own hooks that the main
// window answers (menu captions and pop-ups, window place and size menus,
// play control, batch apply, page timing through I_OPT_MODE 8, page
// templates). Left to their windows: the colour picker (LIST_Show), the
// help window (Help_Info) and the page tree window (PageNode_Text).

#include <QPointer>

class QM__MDI;
class QM_Opt_Mode;

namespace qm::editor {

struct OptModeUi {
    QPointer<QM__MDI> mdi;        // the main window the dialog lives in
    QPointer<QM_Opt_Mode> window; // the dialog, once made
};

OptModeUi &optModeUi();

// The dialog, made (hidden, docked) on first use when create is true.
QM_Opt_Mode *Opt_Mode_Window(bool create = true);
// The main window's IDD_QM_Opt_Mode: hides the dialog when it is visible,
// else shows it and loads the selection.
void IDD_QM_Opt_Mode();
// Shows the dialog and loads the selection (start-up).
void Opt_Mode_Show();

void OptMode_Install(QM__MDI &mdi);

} // namespace qm::editor
