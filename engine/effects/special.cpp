/*
 * Fades a new item in or out by blending it at an opacity taken from the step's progress. The plan
 * asks for no write-back, so each step blends afresh over the unchanged shown pictures and
 * opacities do not build up.
 */
#include "engine/effects/special.h"
#include "engine/effects/common.h"
#include "engine/effects/plan.h"

#include <algorithm>
#include <cmath>

namespace qm {

double Effect_SpecialEnd(const EffectStart &st)
{
    if (st.V == Special_Still)
        return double(st.H) + 1;
    return 255;
}

int32_t Effect_FadeOpacity(const EffectStep &s)
{
    // At P = 100 with E = 255, fading in gives 100 and fading out 155.
    const double v = s.V == Special_FadeOut ? s.E - s.P : s.P;
    if (std::isnan(v))
        return 0;
    // Every drawn step has P below E = 255; the clamp only guards the blend.
    return std::clamp(nearestInt(std::clamp(v, -1.0, 256.0)), 0, 255);
}

void Effect_SpecialPlan(const EffectStep &s, EffectPlan &plan)
{
    // Other variants and empty rectangles leave the plan without operations.
    if ((s.V != Special_FadeIn && s.V != Special_FadeOut) || s.W <= 0 || s.H <= 0)
        return;
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    const int32_t alpha = Effect_FadeOpacity(s);
    const bool picture = s.picture();
    using EP = EffectPlan;
    if (!picture)
        plan.copy(EP::Background, EP::NewBg, L, T, W, H, L, T);
    // An alpha of 0 adds no blend, though the background copy above still stands.
    plan.blend(EP::Overlay, EP::NewOv, L, T, W, H, alpha);
    if (picture)
        plan.blend(EP::Background, EP::NewBg, L, T, W, H, alpha);
}

void Effect_SpecialStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_SpecialPlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_SpecialFamily()
{
    return effects::family(Effect_Special, Special_VariantCount, Effect_SpecialEnd, Effect_SpecialStep,
                           Effect_SpecialPlan);
}

} // namespace qm
