#pragma once
// The queue player's parts in the rooms below it: the start actions' queue
// start, the queue tables sized at start-up, the engine's pass end (beside
// the play clock's count of state 40) and the program's exit through the
// queue manager, the current layout document in the queue manager's status
// bar, the queue manager's screen list following the main window's, the
// timed power's queue start and stop. (The USB-disk package play comes with
// the program modules that the queue player shares with the editor.)
//
// Call once, after the main window's Hooks_Install and the program's wiring
// (the play clock may be installed before or after: either keeps the
// other's pass end).

namespace qm::queue {

void Queue_Install();

// The per-screen queue tables at start-up (QM_Global_Screen_Redim of the
// queue player): every screen's state cleared, the queue one empty entry.
void Queue_Rec_Dim();

} // namespace qm::queue
