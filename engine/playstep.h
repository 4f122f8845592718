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
//
// One step at a time: a step asked for while another runs is not run (and
// counted in PlayState::Step_Nested); nothing under a step runs the event
// loop, so that never happens. Every run of the event loop inside a part
// of the play path (PlayPath below) is counted in PlayState::Loop_Nested.
//
// Undrawn steps. While presents are paced (render/controls.h
// Present_Paced: the windows repaint at most once a display frame), an
// effect step that a later step of the same effect supersedes before any
// frame shows it need not compose the window's picture. The play step then
// moves the effect's progress and step time on exactly as the effect step
// would, and leaves the pictures to QM_ZPlaying_Present_Draw, which the
// frame timer calls before each present, or to the effect's next drawn step.
// Such a window needs a step only at the first display frame at or after
// its next step (or at its last step): the steps that fell due in between
// are taken at the start of that step, as calls at their own moments would
// have taken them. This holds only for the families that draw every step
// from the window's pictures and the progress alone (move, display, cover,
// special); the families that build each step on the one before (rotate,
// pattern, blind and shape) draw every step, and so do the first and the
// last step of every effect, clocks (they draw their time at each step) and
// the text console's moves (counted by the pixels drawn).

#include <cstdint>

namespace qm::play {

// Longest time a pacer may leave a playing screen without a step.
inline constexpr uint64_t Step_Poll = 50;
// How often a window whose item is not ready yet asks again (ms).
inline constexpr uint64_t Wait_Poll = 20;

// Marks a part of the play path while it runs: a play step, the frame's
// drawing, a tick of the engine's timers, the rest of an item's first show
// taken up by a timer. The play path returns to the event loop and never
// runs it itself: every run of the event loop while a part runs is counted
// in PlayState::Loop_Nested and logged with the outermost part's name
// (what, a text that lives as long as the program).
class PlayPath {
public:
    explicit PlayPath(const char *what);
    ~PlayPath();
    PlayPath(const PlayPath &) = delete;
    PlayPath &operator=(const PlayPath &) = delete;
};

} // namespace qm::play

void QM_ZPlaying_Play_Step(int16_t screen);

// Clock reading (qm::clock::tick64, ms) at which the screen's next step is
// due; at most Step_Poll ms after its last step.
uint64_t QM_ZPlaying_Step_Due(int16_t screen);
// Something outside changed the screen's play state: its next step is due at once.
void QM_ZPlaying_Step_Wake(int16_t screen);
// Draws the pictures of the undrawn effect steps of every screen (see
// above), as their own steps would have drawn them; the play state is left
// as it is. An error is reported as the play step reports its own.
void QM_ZPlaying_Present_Draw();
