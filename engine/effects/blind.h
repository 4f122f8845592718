#pragma once
// The blind and shape family of the entry effects (codes 600 to 609): ten
// blind slats that open across or down, a circle, a cross, a diamond or a
// rectangle that closes in from the edges or opens out from the centre.
//
// Each step draws its shapes in black on the two work pictures and in white
// on the two masks (cleared to black first); the masks then cut the
// matching pixels out of the new item (AND) and those are laid into the
// black shapes (OR), over the drawing rectangle only. The slat, corner and
// cross variants draw their whole revealed area at every step; the outline
// variants (circles, diamonds, rectangles) draw one outline S + 2 pixels
// wide per step and keep what they revealed in the shown pictures.
//
// The longer side of the window drives the cross, diamond and rectangle
// shapes by the step size, the shorter side follows in proportion.

#include "engine/effectframe.h"

namespace qm {

enum : int32_t {
    Blind_Horizontal = 0, // ten vertical slats opening to the right
    Blind_Vertical = 1,   // ten horizontal slats opening downward
    Blind_RoundIn = 2,
    Blind_RoundOut = 3,
    Blind_TenIn = 4,  // from the four corners
    Blind_TenOut = 5, // a cross from the centre lines
    Blind_DiamondIn = 6,
    Blind_DiamondOut = 7,
    Blind_RectangleIn = 8,
    Blind_RectangleOut = 9,
    Blind_VariantCount = 10
};

// The end value: W/10, H/10, 2M/3 + 1, M/2 + 1 or M (M the longer side),
// unrounded.
double Effect_BlindEnd(const EffectStart &start);
// One step, written down (engine/effects/plan.h), and run into the work
// pictures and the masks (and, for the outline variants, back into the
// shown pictures).
void Effect_BlindPlan(const EffectStep &step, EffectPlan &plan);
void Effect_BlindStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_BlindFamily();

} // namespace qm
