#pragma once
// Play start and stop of a display screen, and the close of one window's
// hosted content.

#include <cstdint>

namespace qm::play {

// The screen's play timer on (the play control, after the start) or off.
void Play_Timer(int16_t s, bool on);

// A pause, stop or no request for a screen (the play command, the play bar).
// A stop that the screen has not yet carried out is kept: a later pause or
// release does not replace it. stopMark is the pending stop mark that goes
// with a stop (2 the screen is shown again, 3 it stays black).
void Play_Request(int16_t s, int32_t request, int32_t stopMark = 0);
// True while a screen still plays with a stop request it has not carried
// out (the system timer completes a stop only once none is left).
bool Play_StopPending();

} // namespace qm::play

// Prepares the play state of a screen before its play timer is switched on.
void QM_ZPlaying_Play_Start(int16_t screen);
// mode 0 stops the screen; mode 1 clears the current play page (layer 1) only.
void QM_ZPlaying_Play_Stop(int16_t screen, int16_t mode);
// Closes the hosted content of a window by its kind (the kind's handler with -1).
void QM_ZPlaying_Window_Close(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);
