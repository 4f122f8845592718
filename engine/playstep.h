#pragma once
// The play step: one call per display screen and play tick. It steps the
// five layers of the screen in the order 0 (bottom background), 1 (play
// page), 2 (queue insert area), 3 (top fixed area), 4 (text notice area):
// restarts pages, switches the insert-area turns, shows and hides the
// notice windows, starts windows, loads items, runs each window's effect,
// stay or end of stay, counts and advances items, and ends pages. Nothing
// waits: what is not due returns and is done at a later call.
//
// Pacing. A step that has nothing due returns at once (it compares a few
// values with those of its last full step). A pacer need not call it every
// millisecond: QM_ZPlaying_Step_Due gives the clock reading of the next call
// that may do something; a change from outside (a request, a page move, a
// notice, a stay or page time counted down) is seen at the latest
// Step_Poll ms after the last call, or at once after QM_ZPlaying_Step_Wake.

#include <cstdint>

namespace qm::play {

// Longest time a pacer may leave a playing screen without a step.
inline constexpr uint64_t Step_Poll = 50;

} // namespace qm::play

void QM_ZPlaying_Play_Step(int16_t screen);

// Clock reading (qm::clock::tick64, ms) at which the screen's next step is
// due; at most Step_Poll ms after its last step.
uint64_t QM_ZPlaying_Step_Due(int16_t screen);
// Something outside changed the screen's play state: its next step is due at once.
void QM_ZPlaying_Step_Wake(int16_t screen);
