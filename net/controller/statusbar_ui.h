#pragma once
// The status bar's hot zones on the controller window: the pointer over the
// bar picks the hot panel (status.h) and shows the hand pointer there; a
// left press on panel 2 or 3 acts only inside its zone: panel 2 the
// network parameters (the system menu's groups item, after the operator
// check) or the update demo, panel 3 the about box. The panels' texts come
// from the status model (Bar_PanelSet), which the controller's status hook
// writes too; the clock tick's displays come from the timed distribution's
// state (schedule.h).

namespace qm::netctl {

class QM_ZNet;
void ZNet_InstallStatusBar(QM_ZNet &w);
// What the clock tick computed, drawn: the panels' texts, the clock, the
// run and monitoring indicators (beside the clock and in panels 1 and 2),
// the timed-distribution button's face, the monitoring label and the run
// cells of the task grid.
void ZNet_StatusDraw(QM_ZNet &w);

} // namespace qm::netctl
