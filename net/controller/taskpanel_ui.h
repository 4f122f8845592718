#pragma once
// The task panel, the task grid and the player trees attached to the
// controller's window: the panel's controls show TaskPanelState and send
// what the operator does to the panel's handlers (taskpanel.h); the grid
// shows netCtl().Net_Grid; the window's questions and task-file dialogs
// answer the controller's hooks. The panel and the name-list editor move
// with a drag on their surface.

namespace qm::netctl {

class QM_ZNet;
void ZNet_InstallTaskPanel(QM_ZNet &w);

// The panel's controls from TaskPanelState (no handler runs).
void ZNet_TaskPanelShow();
// The choices' entries in the current language (after a language switch).
void ZNet_TaskPanelCaptions();

} // namespace qm::netctl
