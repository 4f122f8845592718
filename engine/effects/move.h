#pragma once
// The move family of the entry effects (codes 100 to 103: up, down, left,
// right). The new item pushes the picture the window shows out of the
// window: both travel by the same distance at each step, the new item
// entering at the edge opposite to the direction of travel.
//
// Two refinements: for a grid item with a moving body (the rows below its
// fixed title rows) up and down move only the body rows, the new rows
// following directly behind the old rows' end; and a moving text item may
// stop short, its end value reduced by the distance its next part has
// already moved in (Win_EffectVal(0)), which the frame keeps on the window.
//
// Every step redraws from the unchanged shown pictures with a fixed number
// of same-size plain copies: three for an item that is not a picture (the
// revealed band of the new background, the shown overlay, the new overlay),
// four for a picture item (both pictures move; no band of the new
// background runs ahead of the new picture).

#include "engine/effectframe.h"

namespace qm {

// The variants of the move family.
enum : int32_t { Move_Up = 0, Move_Down = 1, Move_Left = 2, Move_Right = 3, Move_VariantCount = 4 };

// The end value of a move: up and down H + 1 - m - body bottom, left
// W + 1 - m - body right, right W + 1 - body right.
double Effect_MoveEnd(const EffectStart &start);
// One step of a move, written down (engine/effects/plan.h), and run into
// the work pictures (the shown pictures are not changed).
void Effect_MovePlan(const EffectStep &step, EffectPlan &plan);
void Effect_MoveStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_MoveFamily();

} // namespace qm
