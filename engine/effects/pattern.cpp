#include "engine/effects/pattern.h"
#include "engine/effects/common.h"
#include "engine/effects/plan.h"

namespace qm {

namespace {

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

using EP = EffectPlan;

// A same-size plain copy of r of a source to the same place of a layer.
void copyIn(EffectPlan &plan, EP::Layer layer, EP::Source src, const Rect &r)
{
    plan.copy(layer, src, r.x, r.y, r.w, r.h, r.x, r.y);
}

// A plain stretch of `from` of a source onto `to` of a layer; an empty
// source or target changes nothing (it never mirrors).
void stretch(EffectPlan &plan, EP::Layer layer, const Rect &to, EP::Source src, const Rect &from)
{
    plan.stretch(layer, src, to.x, to.y, to.w, to.h, from.x, from.y, from.w, from.h);
}

// The rectangles of an Extend step: R the revealed band of the new
// background, A the stretched rows or columns next to it, B the revealed
// part itself.
struct ExtendRects {
    Rect R, At, As, Bt, Bs;
};

ExtendRects extendRects(const EffectStep &s, int32_t P)
{
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    ExtendRects r;
    switch (s.V) {
    case Pattern_ExtendUp:
        r.R = {L, T + H - P, W, P};
        r.At = {L, T - P + 1, W, H};
        r.As = {L, T + H - 2 * P + 1, W, P};
        r.Bt = {L, T + H - P, W, P};
        r.Bs = {L, T + H - P, W, P};
        break;
    case Pattern_ExtendDown:
        r.R = {L, T, W, P};
        r.At = {L, T + P, W, H};
        r.As = {L, T + P, W, P + 1};
        r.Bt = {L, T, W, P};
        r.Bs = {L, T, W, P + 1};
        break;
    case Pattern_ExtendLeft:
        r.R = {L + W - P, T, P, H};
        r.At = {L - P + 1, T, W, H};
        r.As = {L + W - 2 * P + 1, T, P, H};
        r.Bt = {L + W - P, T, P, H};
        r.Bs = {L + W - P, T, P, H};
        break;
    default: // Pattern_ExtendRight
        r.R = {L, T, P, H};
        r.At = {L + P, T, W, H};
        r.As = {L + P, T, P + 1, H};
        r.Bt = {L, T, P, H};
        r.Bs = {L, T, P + 1, H};
        break;
    }
    return r;
}

// The rectangles of a Flow step: R the revealed part of the new background,
// D the band added by this step, F the part the band is smeared over.
struct FlowRects {
    Rect R, D, F;
};

FlowRects flowRects(const EffectStep &s, int32_t P)
{
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H, S = s.S;
    FlowRects r;
    switch (s.V) {
    case Pattern_FlowUp:
        r.R = {L, T + H - P, W, P};
        r.D = {L, T + H - P, W, S};
        r.F = {L, T, W, H - P};
        break;
    case Pattern_FlowDown:
        r.R = {L, T, W, P};
        r.D = {L, T + P, W, S};
        r.F = {L, T + P + S, W, H - P};
        break;
    case Pattern_FlowLeft:
        r.R = {L + W - P, T, P, H};
        r.D = {L + W - P, T, S, H};
        r.F = {L, T, W - P, H};
        break;
    default: // Pattern_FlowRight
        r.R = {L, T, P, H};
        r.D = {L + P, T, S, H};
        r.F = {L + P + S, T, W - P, H};
        break;
    }
    return r;
}

void extendPlan(const EffectStep &s, int32_t P, EffectPlan &plan)
{
    const ExtendRects r = extendRects(s, P);
    const bool picture = s.picture();
    if (!picture)
        copyIn(plan, EP::Background, EP::NewBg, r.R);
    stretch(plan, EP::Overlay, r.At, EP::NewOv, r.As);
    if (picture)
        stretch(plan, EP::Background, r.At, EP::NewBg, r.As);
    stretch(plan, EP::Overlay, r.Bt, EP::NewOv, r.Bs);
    if (picture)
        stretch(plan, EP::Background, r.Bt, EP::NewBg, r.Bs);
}

void flowPlan(const EffectStep &s, int32_t P, EffectPlan &plan)
{
    const FlowRects r = flowRects(s, P);
    const bool picture = s.picture();
    if (!picture)
        copyIn(plan, EP::Background, EP::NewBg, r.R);
    copyIn(plan, EP::Overlay, EP::NewOv, r.D);
    if (picture)
        copyIn(plan, EP::Background, EP::NewBg, r.D);
    if (picture)
        stretch(plan, EP::Background, r.F, EP::NewBg, r.D);
    else
        stretch(plan, EP::Overlay, r.F, EP::NewOv, r.D);
    // The next step starts from this step's picture.
    plan.writeBack = true;
}

} // namespace

double Effect_PatternEnd(const EffectStart &st)
{
    switch (st.V) {
    case Pattern_ExtendUp:
    case Pattern_ExtendDown:
    case Pattern_FlowUp:
    case Pattern_FlowDown:
        return double(st.H);
    default:
        return double(st.W);
    }
}

void Effect_PatternPlan(const EffectStep &s, EffectPlan &plan)
{
    if (s.W <= 0 || s.H <= 0)
        return;
    const int32_t P = nearestInt(s.P);
    if (s.V >= Pattern_ExtendUp && s.V <= Pattern_ExtendRight)
        extendPlan(s, P, plan);
    else if (s.V >= Pattern_FlowUp && s.V <= Pattern_FlowRight)
        flowPlan(s, P, plan);
    // Any other variant draws nothing.
}

void Effect_PatternStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_PatternPlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_PatternFamily()
{
    return effects::family(Effect_Pattern, Pattern_VariantCount, Effect_PatternEnd, Effect_PatternStep,
                           Effect_PatternPlan);
}

} // namespace qm
