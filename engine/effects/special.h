#pragma once
// The special family of the entry effects (codes 700 to 703).
//
// "Fade In" and "Fade Out" blend the new item over the picture the window
// shows with one constant opacity for the whole drawing rectangle: the
// progress itself for the fade in, the end (255) less the progress for the
// fade out. An item that is not a picture gets its new background at once;
// a picture item blends its new picture over the shown background. Every
// step blends against the unchanged shown pictures.
//
// Variant 2 draws nothing: the window keeps its picture until the progress
// passes the window's height, then the frame shows the new item. Variant 3
// has neither a drawing nor an end value of its own; it is left out of the
// family's range, so the frame shows its item at the end picture at once.

#include "engine/effectframe.h"

namespace qm {

enum : int32_t {
    Special_FadeIn = 0,
    Special_FadeOut = 1,
    Special_Still = 2,       // no drawing, ends after H + 1
    Special_VariantCount = 3 // variant 3 has no drawing and no end value
};

// The end value: 255 for the fades, H + 1 for variant 2.
double Effect_SpecialEnd(const EffectStart &start);
// The opacity of a fade step, 0 .. 255.
int32_t Effect_FadeOpacity(const EffectStep &step);
// One step, written down (engine/effects/plan.h), and run into the work
// pictures (the shown pictures are not changed).
void Effect_SpecialPlan(const EffectStep &step, EffectPlan &plan);
void Effect_SpecialStep(EffectStep &step);
// The family's entry of the family table.
EffectFamily Effect_SpecialFamily();

} // namespace qm
