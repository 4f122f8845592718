#include "engine/effects/move.h"

#include "engine/effects/plan.h"

namespace qm {

namespace {

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};
struct Point {
    int32_t x = 0, y = 0;
};

// The rectangles of one step: R the revealed band of the new background,
// A where the shown picture goes and where it comes from, N where the new
// item goes and where it comes from.
struct MoveRects {
    Rect R, A;
    Point As;
    Rect N;
    Point Ns;
};

MoveRects moveRects(const EffectStep &s, int32_t P)
{
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    const int32_t BH1 = s.bodyHeight[1], BH2 = s.bodyHeight[2], BB1 = s.bodyBottom[1];
    const int32_t Off = s.bodyOffset;
    MoveRects r;
    switch (s.V) {
    case Move_Up:
        r.R = {L, T + H - P, W, P};
        r.A = {L, T + BH1, W, H - P - BB1};
        r.As = {L, T + P + BH1};
        r.N = {L, T + H - P - BH2 - Off, W, P};
        r.Ns = {L, T + BH1 - Off};
        break;
    case Move_Down:
        r.R = {L, T, W, P};
        r.A = {L, T + P + BH1 - Off, W, H - P - BB1};
        r.As = {L, T + BH1 - Off};
        r.N = {L, T + BH1, W, P};
        r.Ns = {L, T + H - P - BH2};
        break;
    case Move_Left:
        r.R = {L + W - P, T, P, H};
        r.A = {L, T, W - P, H};
        r.As = {L + P, T};
        r.N = {L + W - P, T, P, H};
        r.Ns = {L, T};
        break;
    default: // Move_Right
        r.R = {L, T, P, H};
        r.A = {L + P, T, W - P, H};
        r.As = {L, T};
        r.N = {L, T, P, H};
        r.Ns = {L + W - P, T};
        break;
    }
    return r;
}

} // namespace

double Effect_MoveEnd(const EffectStart &st)
{
    switch (st.V) {
    case Move_Up:
    case Move_Down:
        return double(st.H) - st.moved - st.bodyBottom + 1;
    case Move_Left:
        return double(st.W) - st.moved - st.bodyRight + 1;
    default: // Move_Right
        return double(st.W) - st.bodyRight + 1;
    }
}

void Effect_MovePlan(const EffectStep &s, EffectPlan &plan)
{
    const int32_t P = nearestInt(s.P);
    const MoveRects r = moveRects(s, P);
    const bool picture = s.picture();
    using EP = EffectPlan;
    // 1. The new background is revealed in place (a picture moves instead).
    if (!picture)
        plan.copy(EP::Background, EP::NewBg, r.R.x, r.R.y, r.R.w, r.R.h, r.R.x, r.R.y);
    // 2. The shown picture moves on.
    plan.copy(EP::Overlay, EP::ShownOv, r.A.x, r.A.y, r.A.w, r.A.h, r.As.x, r.As.y);
    if (picture)
        plan.copy(EP::Background, EP::ShownBg, r.A.x, r.A.y, r.A.w, r.A.h, r.As.x, r.As.y);
    // 3. The new item comes in behind it.
    plan.copy(EP::Overlay, EP::NewOv, r.N.x, r.N.y, r.N.w, r.N.h, r.Ns.x, r.Ns.y);
    if (picture)
        plan.copy(EP::Background, EP::NewBg, r.N.x, r.N.y, r.N.w, r.N.h, r.Ns.x, r.Ns.y);
}

void Effect_MoveStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_MovePlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_MoveFamily()
{
    EffectFamily f;
    f.code = Effect_Move;
    f.variantCount = Move_VariantCount;
    f.endValue = Effect_MoveEnd;
    f.step = Effect_MoveStep;
    f.plan = Effect_MovePlan;
    return f;
}

} // namespace qm
