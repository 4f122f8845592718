#pragma once
// The cover family of the entry effects (codes 300 to 311). The new item
// slides in over the picture the window shows, which stays where it is:
// from an edge, from a corner, from two opposite edges towards the middle,
// or out of the middle line towards two opposite edges. Only the new
// overlay slides; the new background is revealed in place under it, except
// for a picture item, whose picture slides in as a whole.
//
// For a grid item with a moving body (the rows below its fixed title rows)
// up, down and left place the sliding band by the body's offsets, and up
// also shifts it by the body offset, as the move family does.
//
// Every step redraws from the unchanged shown pictures with two same-size
// plain copies per band (one band, two for the variants from 8 on).

#include "engine/effectframe.h"

namespace qm {

// The variants of the cover family.
enum : int32_t {
    Cover_Up = 0,        // from the bottom edge, the item's top rows first
    Cover_Down = 1,      // from the top edge
    Cover_Left = 2,      // from the right edge
    Cover_Right = 3,     // from the left edge
    Cover_LeftUp = 4,    // the item's top-left corner in at the bottom-right corner
    Cover_RightDown = 5, // its bottom-right corner in at the top-left corner
    Cover_LeftDown = 6,  // its bottom-left corner in at the top-right corner
    Cover_RightUp = 7,   // its top-right corner in at the bottom-left corner
    Cover_TopMid = 8,    // the halves in from the top and bottom edges
    Cover_LeftMid = 9,   // the halves in from the left and right edges
    Cover_MidTop = 10,   // the halves out of the middle line up and down
    Cover_MidLeft = 11,  // the halves out of the middle line left and right
    Cover_VariantCount = 12
};

// The end value: H + 1 or W + 1 less the body's bottom or right part (the
// corner variants by the axis their progress runs along), H / 2 + 1 or
// W / 2 + 1 for the two-band variants (with their fraction).
double Effect_CoverEnd(const EffectStart &start);
// One step, written down (engine/effects/plan.h), and run into the work
// pictures (the shown pictures are not changed).
void Effect_CoverPlan(const EffectStep &step, EffectPlan &plan);
void Effect_CoverStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_CoverFamily();

} // namespace qm
