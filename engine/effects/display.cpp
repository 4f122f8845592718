#include "engine/effects/display.h"
#include "engine/effects/common.h"
#include "engine/effects/plan.h"

#include <cmath>

namespace qm {

namespace {

using effects::proportional;
using effects::toInt32;

struct Box {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The boxes of one step (one, or two for the variants from 8 on).
int boxes(const EffectStep &s, int32_t P, Box out[2])
{
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    const int32_t M = toInt32(T + H / 2.0), C = toInt32(L + W / 2.0);
    int32_t a = 0, b = 0;
    switch (s.V) {
    case Display_Up:
        out[0] = {L, T + H, L + W, T + H - P};
        return 1;
    case Display_Down:
        out[0] = {L, T, L + W, T + P};
        return 1;
    case Display_Left:
        out[0] = {L + W, T, L + W - P, T + H};
        return 1;
    case Display_Right:
        out[0] = {L, T, L + P, T + H};
        return 1;
    case Display_LeftUp:
        a = P;
        b = proportional(W, P, H);
        out[0] = {L + W, T + H, L + W - b, T + H - a};
        return 1;
    case Display_RightDown:
        a = P;
        b = proportional(W, P, H);
        out[0] = {L, T, L + b, T + a};
        return 1;
    case Display_LeftDown:
        b = P;
        a = proportional(H, P, W);
        out[0] = {L + W, T, L + W - b, T + a};
        return 1;
    case Display_RightUp:
        b = P;
        a = proportional(H, P, W);
        out[0] = {L, T + H, L + b, T + H - a};
        return 1;
    case Display_TopMid:
        out[0] = {L, T, L + W, T + P};
        out[1] = {L, T + H, L + W, T + H - P};
        return 2;
    case Display_LeftMid:
        out[0] = {L, T, L + P, T + H};
        out[1] = {L + W, T, L + W - P, T + H};
        return 2;
    case Display_MidTop:
        out[0] = {L, M, L + W, M - P};
        out[1] = {L, M, L + W, M + P};
        return 2;
    default: // Display_MidLeft
        out[0] = {C, T, C - P, T + H};
        out[1] = {C, T, C + P, T + H};
        return 2;
    }
}

} // namespace

double Effect_DisplayEnd(const EffectStart &st)
{
    switch (st.V) {
    case Display_Up:
    case Display_Down:
    case Display_LeftUp:
    case Display_RightDown:
        return double(st.H) + 1;
    case Display_Left:
    case Display_Right:
    case Display_LeftDown:
    case Display_RightUp:
        return double(st.W) + 1;
    case Display_TopMid:
    case Display_MidTop:
        return st.H / 2.0 + 1;
    default: // Display_LeftMid, Display_MidLeft
        return st.W / 2.0 + 1;
    }
}

void Effect_DisplayPlan(const EffectStep &s, EffectPlan &plan)
{
    // 1. Black fill on the work pictures, white fill on the masks (cleared
    //    to black by the reveal).
    plan.maskFills = true;
    // 2. and 3. The boxes, black where the new item goes and white on the
    //    masks, which cut the new item out and lay it into the black boxes.
    Box bx[2];
    const int n = boxes(s, toInt32(s.P), bx);
    plan.reveal();
    for (int i = 0; i < n; ++i)
        plan.shape(EffectPlan::FillBox, bx[i].x1, bx[i].y1, bx[i].x2, bx[i].y2);
}

void Effect_DisplayStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_DisplayPlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_DisplayFamily()
{
    return effects::family(Effect_Display, Display_VariantCount, Effect_DisplayEnd, Effect_DisplayStep,
                           Effect_DisplayPlan);
}

} // namespace qm
