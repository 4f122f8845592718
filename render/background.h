#pragma once
// The background fill of a picture box: a plain colour, or a gradient of up
// to five colour stops drawn over it as horizontal bands, vertical bands,
// concentric circles or concentric ellipses. The callers hand the colour,
// the gradient and the window's frame style over in WindowBackState just
// before each call.

#include "render/picturebox.h"

#include <cstdint>

namespace qm {

struct WindowBackState {
    ColorRef Back_Color = 0;      // background colour 0x00BBGGRR
    int32_t Back_GradShape = 0;   // 0 plain, 1 horizontal bands, 2 vertical bands, 3 circles, 4 ellipses
    int32_t Back_GradColors = 0;  // colour scheme 0 .. 4
    int32_t Back_GradReverse = 0; // 1 reverses the colour stops
    int32_t Win_BorderStyle = 0;  // frame style 0 .. 4 of the window: the inset of the gradient
};

WindowBackState &windowBack();

} // namespace qm

// Clears the box to Back_Color and, when a gradient shape is set, draws the
// gradient inside the frame's inset. The box keeps the pen it was drawn with
// (no fill, solid, width 1 or 3). Boxes too small for one step of the
// gradient keep the plain colour.
void QM_Program_Window_Back(qm::PictureBox &box);
