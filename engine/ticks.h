#pragma once
// The engine's share of the main window's service timers, one screen per
// call: what the 500 ms media timer and the 1 s page timer count in the play
// state. The timers themselves (and the hosted items' checks of the media
// timer) belong to the play control and the hosted media; they call these
// for every enabled screen of the play range.
//
// A pause of one screen holds only that screen; the bottom background area
// is served by the switches of the page that has the turn, never by the
// editor's current page.

#include <cstdint>

namespace qm::play {
// Whether the 500 ms timer serves layer L of screen s now (the layer without
// the turn and a top or bottom area that the active page has off are not).
bool Half_Serves(int16_t s, int16_t L);
} // namespace qm::play

// The 500 ms share for screen s: the end of a timed insert turn, the stays
// counted down by one half second, and the clocks redrawn: while the system
// plays, the clocks of a playing screen that stay (in place); while nothing
// plays, every clock of the screen's pages on the editor's canvas (drawn
// afresh). While the system plays a screen with a stop request, a pause
// already carried out or a pending page move is passed over; a screen whose
// controls were just built is passed over once.
void QM_ZPlaying_Timer_Half(int16_t screen);
// The 1 s share for screen s: the seconds of a page in seconds mode and the
// hold seconds after a page's rounds (the layer without the turn keeps its
// times).
void QM_ZPlaying_Timer_Second(int16_t screen);
