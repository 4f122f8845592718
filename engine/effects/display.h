#pragma once
// The display family of the entry effects (codes 200 to 211). The new item
// is wiped in over the picture the window shows, in place: neither picture
// moves. One or two filled boxes grow from an edge, a corner, two opposite
// edges or the centre line of the drawing rectangle; inside them the window
// shows the new item, outside them the old picture.
//
// Every step redraws the whole revealed area from the unchanged shown
// pictures: the boxes are drawn black into both work pictures and white
// into both masks, the masks are ANDed with the new item and ORed into the
// work pictures (four block transfers over each box's part of the drawing
// rectangle: elsewhere the masks are black and would change nothing).

#include "engine/effectframe.h"

namespace qm {

// The variants of the display family.
enum : int32_t {
    Display_Up = 0,        // from the bottom edge upward
    Display_Down = 1,      // from the top edge downward
    Display_Left = 2,      // from the right edge leftward
    Display_Right = 3,     // from the left edge rightward
    Display_LeftUp = 4,    // from the bottom-right corner
    Display_RightDown = 5, // from the top-left corner
    Display_LeftDown = 6,  // from the top-right corner
    Display_RightUp = 7,   // from the bottom-left corner
    Display_TopMid = 8,    // from the top and bottom edges to the middle
    Display_LeftMid = 9,   // from the left and right edges to the middle
    Display_MidTop = 10,   // from the middle line up and down
    Display_MidLeft = 11,  // from the middle line left and right
    Display_VariantCount = 12
};

// The end value: H + 1 or W + 1 (the corner variants by the axis their
// progress runs along), H / 2 + 1 or W / 2 + 1 for the two-box variants
// (with their fraction).
double Effect_DisplayEnd(const EffectStart &start);
// One step, written down (engine/effects/plan.h), and run into the work
// pictures (the masks serve within the step; the shown pictures are not
// changed).
void Effect_DisplayPlan(const EffectStep &step, EffectPlan &plan);
void Effect_DisplayStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_DisplayFamily();

} // namespace qm
