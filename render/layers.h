#pragma once
// The layer display of a screen: QM_Program_Screen_Show, the one operation
// that redraws a screen. The editor, the menus, the consoles and the play
// control call it after anything that changes what a screen shows.
//
// Five pages of a screen are shown at once, one per layer, stacked from
// layer 0 (bottom background area) through layer 1 (play page), 2 (queue
// insert area) and 3 (top fixed area) to layer 4 (text notice area) on top;
// within a layer a higher window number lies above a lower one. While the
// screen does not play every seen window is drawn on the editor canvas;
// while it plays the display only hides what must not be seen and restores
// the stacking, and the play engine draws.

#include <cstdint>

namespace qm {

// Whether layer L of screen s is seen now (layers 0, 2, 3 and 4; layer 1 is
// seen whenever the current page is a play page).
bool Screen_LayerSeen(int16_t screen, int16_t layer);

} // namespace qm

// Rebuilds the screen's window controls, shows or hides the function layers,
// stacks the seen windows and, while the screen does not play, draws them.
void QM_Program_Screen_Show(int16_t screen);
