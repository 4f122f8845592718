/*
 * Slides the new item into the window as one or two bands that grow with the progress value. The
 * end value sets how far progress runs, the band calculation turns the current progress into
 * rectangles, and the plan turns each rectangle into one overlay copy and one background copy. The
 * step function runs that same plan, so both routes share one geometry. Bands depend on the
 * current progress alone, not on what an earlier step left.
 */
#include "engine/effects/cover.h"
#include "engine/effects/common.h"
#include "engine/effects/plan.h"

#include <cmath>

namespace qm {

namespace {

using effects::proportional;
using effects::toInt32;

// One sliding band: where it goes, where the new overlay (and a picture)
// comes from, and where the new background is revealed from.
struct Band {
    // The one size serves the target and both sources, so a band is moved but not scaled.
    int32_t x = 0, y = 0, w = 0, h = 0; // target
    int32_t sx = 0, sy = 0;             // source
    int32_t bx = 0, by = 0;             // background source
};

// Fills out and returns how many entries are valid; with 1, out[1] keeps its zeros and must not be
// drawn.
int bands(const EffectStep &s, double P, Band out[2])
{
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    const int32_t BH1 = s.bodyHeight[1], BH2 = s.bodyHeight[2];
    const int32_t BW1 = s.bodyWidth[1], BW2 = s.bodyWidth[2];
    const int32_t Off = s.bodyOffset;
    const int32_t p = toInt32(P);
    // a is the vertical extent, b the horizontal one; straight slides use just one of them.
    int32_t a = p, b = p;
    switch (s.V) {
    case Cover_LeftUp:
    case Cover_RightDown:
        // Height drives here: W 400, H 200 and P 50 give a = 50, b = 100, keeping the corner on
        // the diagonal.
        b = proportional(W, P, H);
        break;
    case Cover_LeftDown:
    case Cover_RightUp:
        a = proportional(H, P, W);
        break;
    default:
        break;
    }
    switch (s.V) {
    case Cover_Up:
        // Off shifts target and source alike, so it changes which rows are copied but not the
        // item's displacement.
        out[0] = {L, T + H - a - BH2 - Off, W, a, L, T + BH1 - Off, L, T + H - a};
        return 1;
    case Cover_Down:
        out[0] = {L, T + BH1, W, a, L, T + H - a - BH2, L, T};
        return 1;
    case Cover_Left:
        out[0] = {L + W - b + BW2, T, b, H, L + BW1, T, L + W - b, T};
        return 1;
    case Cover_Right:
        out[0] = {L, T, b, H, L + W - b, T, L, T};
        return 1;
    case Cover_LeftUp:
        out[0] = {L + W - b, T + H - a, b, a, L, T, L + W - b, T + H - a};
        return 1;
    case Cover_RightDown:
        out[0] = {L, T, b, a, L + W - b, T + H - a, L, T};
        return 1;
    case Cover_LeftDown:
        out[0] = {L + W - b, T, b, a, L, T + H - a, L + W - b, T};
        return 1;
    case Cover_RightUp:
        out[0] = {L, T + H - a, b, a, L + W - b, T, L, T + H - a};
        return 1;
    case Cover_TopMid:
        out[0] = {L, T, W, a, L, toInt32(T + H / 2.0 - a), L, T};
        out[1] = {L, T + H - a, W, a, L, toInt32(T + H / 2.0), L, T + H - a};
        return 2;
    case Cover_LeftMid:
        out[0] = {L, T, b, H, toInt32(L + W / 2.0 - b), T, L, T};
        out[1] = {L + W - b, T, b, H, toInt32(L + W / 2.0), T, L + W - b, T};
        return 2;
    case Cover_MidTop: {
        // Both halves start at the centre line and move apart, the upper showing its top rows
        // first.
        const int32_t y1 = toInt32(T + H / 2.0 - a), y2 = toInt32(T + H / 2.0);
        out[0] = {L, y1, W, a, L, T, L, y1};
        out[1] = {L, y2, W, a, L, T + H - a, L, y2};
        return 2;
    }
    default: { // Cover_MidLeft
        const int32_t x1 = toInt32(L + W / 2.0 - b), x2 = toInt32(L + W / 2.0);
        out[0] = {x1, T, b, H, L, T, x1, T};
        out[1] = {x2, T, b, H, L + W - b, T, x2, T};
        return 2;
    }
    }
}

} // namespace

double Effect_CoverEnd(const EffectStart &st)
{
    switch (st.V) {
    case Cover_Up:
    case Cover_Down:
    case Cover_LeftUp:
    case Cover_RightDown:
        // Must follow the side that drives the diagonal in bands(): height here, width below.
        return double(st.H) + 1 - st.bodyBottom;
    case Cover_Left:
    case Cover_Right:
    case Cover_LeftDown:
    case Cover_RightUp:
        return double(st.W) + 1 - st.bodyRight;
    case Cover_TopMid:
    case Cover_MidTop:
        return st.H / 2.0 + 1;
    default: // Cover_LeftMid, Cover_MidLeft
        return st.W / 2.0 + 1;
    }
}

void Effect_CoverPlan(const EffectStep &s, EffectPlan &plan)
{
    Band bd[2];
    const int n = bands(s, s.P, bd);
    const bool picture = s.picture();
    using EP = EffectPlan;
    for (int i = 0; i < n; ++i) {
        const Band &b = bd[i];
        plan.copy(EP::Overlay, EP::NewOv, b.x, b.y, b.w, b.h, b.sx, b.sy);
        // A picture's background travels with its overlay; other kinds uncover theirs in place.
        if (picture)
            plan.copy(EP::Background, EP::NewBg, b.x, b.y, b.w, b.h, b.sx, b.sy);
        else
            plan.copy(EP::Background, EP::NewBg, b.x, b.y, b.w, b.h, b.bx, b.by);
    }
}

void Effect_CoverStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_CoverPlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_CoverFamily()
{
    return effects::family(Effect_Cover, Cover_VariantCount, Effect_CoverEnd, Effect_CoverStep,
                           Effect_CoverPlan);
}

} // namespace qm
