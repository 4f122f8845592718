#pragma once
// What the editors ask of the live media of the current window: fit it to
// the window's new drawing rectangle after a resize, and set the volume of
// its music or video.
//
// Mended here: a video is fitted through its own graph (it has no media
// string alias to address).

#include <cstdint>

// Fits the current window's live media to its drawing rectangle (video and
// music, Flash and web page controls), re-sets the rich-text margin of a
// picture-text item whose window got wider, and marks the layout changed for
// the stage-text console. The caller sets Win_ResizeMark (hosted/hoststate.h)
// first; it is cleared here.
void QM_ProPlay_Mci_Window_Put();
// The volume 0 .. 100 (0 = mute) of the current window's live music or video.
void QM_ProPlay_Mci_Audio_Set(int32_t &level);
