#pragma once
// The rotate family of the entry effects (codes 400 to 407). The new item
// comes into view along straight lines that turn about the centre of the
// drawing rectangle and leave the new item behind them: a cross turning a
// quarter turn, one line through the centre turning a half turn, one hand
// from the centre turning a full turn, or two lines opening or closing like
// a fan. No trigonometry: the moving ends of the lines walk S pixels along
// the edge of the drawing rectangle at every step (S the step size), and
// each line is drawn S + 2 pixels wide so that neighbouring steps overlap.
//
// The revealed area builds up from step to step in the shown pictures: each
// step cuts its lines out of the new item (black lines on the work
// pictures, white lines on the masks, the masks ANDed with the new item and
// ORed into the work pictures) and writes the work pictures back into the
// shown pictures.

#include "engine/effectframe.h"

#include <array>

namespace qm {

// The variants of the rotate family.
enum : int32_t {
    Rotate_Quarter = 0,     // "  90 angle": a cross turning clockwise
    Rotate_QuarterBack = 1, // " -90 angle": the cross turning counter-clockwise
    Rotate_Half = 2,        // " 180 angle": one line through the centre, clockwise
    Rotate_HalfBack = 3,    // "-180 angle"
    Rotate_Full = 4,        // " 360 angle": one hand from the centre, clockwise
    Rotate_FullBack = 5,    // "-360 angle"
    Rotate_SectorOpen = 6,  // two lines from the vertical out to the horizontal
    Rotate_SectorClose = 7, // two lines from the horizontal in to the vertical
    Rotate_VariantCount = 8
};

// A line of one step: its two end points.
struct RotateLine {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const RotateLine &) const = default;
};

// The end value: (W + H) / 2 + 1 for the quarter turns and the sectors,
// W + H + 1 for the half turns, 2 (W + H) + 1 for the full turns (exact).
double Effect_RotateEnd(const EffectStart &start);
// The lines of variant v at progress P in the drawing rectangle (L, T, W,
// H): one, or two (A then B) for the cross and the sectors; the count is
// returned. End points are worked out exactly and then rounded, halves to
// even.
int Effect_RotateLines(int32_t v, int32_t L, int32_t T, int32_t W, int32_t H, double P,
                       std::array<RotateLine, 2> &lines);
// The picture boxes' line drawing in the box's line width and colour
// (PictureBox::line, which sweeps a wide pen's square along the line row by
// row).
void Effect_RotateDrawLine(PictureBox &pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef c);
// One step, written down (engine/effects/plan.h), and run into the work
// pictures, written back into the shown pictures.
void Effect_RotatePlan(const EffectStep &step, EffectPlan &plan);
void Effect_RotateStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_RotateFamily();

} // namespace qm
