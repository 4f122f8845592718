#pragma once
// The pattern family of the entry effects (codes 500 to 507).
//
// Four "Extend" variants (up, down, left, right) bring the new item in from
// one edge: the part already revealed shows the new item at its own size
// and the rows or columns next to it are stretched over the rest of the
// window. Every Extend step redraws the whole revealed state from the new
// item; the shown pictures stay untouched.
//
// Four "Flow" variants reveal the new item from one edge one band per step
// and smear the band at the front over the part still to come. They keep
// their partial picture from step to step in the shown pictures (play
// buffers 0 and 1), so each step adds one band instead of redrawing them
// all.
//
// Every transfer is a plain copy or a plain stretch (nearest pixel: an
// enlargement repeats rows or columns, a reduction drops them); an empty
// source or target changes nothing.

#include "engine/effectframe.h"

namespace qm {

enum : int32_t {
    Pattern_ExtendUp = 0,
    Pattern_ExtendDown = 1,
    Pattern_ExtendLeft = 2,
    Pattern_ExtendRight = 3,
    Pattern_FlowUp = 4,
    Pattern_FlowDown = 5,
    Pattern_FlowLeft = 6,
    Pattern_FlowRight = 7,
    Pattern_VariantCount = 8
};

// The end value: H for the variants moving up or down, W for the others.
double Effect_PatternEnd(const EffectStart &start);
// One step, written down (engine/effects/plan.h), and run into the work
// pictures (and, for the Flow variants, back into the shown pictures).
void Effect_PatternPlan(const EffectStep &step, EffectPlan &plan);
void Effect_PatternStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_PatternFamily();

} // namespace qm
