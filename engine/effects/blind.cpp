#include "engine/effects/blind.h"
#include "engine/effects/common.h"
#include "engine/effects/plan.h"

#include <cmath>

namespace qm {

namespace {

using effects::toInt32;

bool outlineVariant(int32_t v)
{
    return v == Blind_RoundIn || v == Blind_RoundOut || v == Blind_DiamondIn || v == Blind_DiamondOut ||
           v == Blind_RectangleIn || v == Blind_RectangleOut;
}

// The extents of the cross, diamond and rectangle shapes from a driving
// value: the longer side moves by it, the shorter in proportion.
struct Extents {
    int32_t a = 0; // vertical
    int32_t b = 0; // horizontal
};

Extents extents(double V, int32_t W, int32_t H)
{
    Extents e;
    if (W < H) {
        e.b = toInt32(V * W / H);
        e.a = toInt32(V);
    } else {
        e.b = toInt32(V);
        e.a = toInt32(V * H / W);
    }
    return e;
}

// The shapes of one step of variant v, added to the plan's reveal pass.
void addShapes(EffectPlan &plan, const EffectStep &s)
{
    using EP = EffectPlan;
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    const double P = s.P, E = s.E;
    const int32_t Pi = toInt32(P);
    const int32_t CX = toInt32(W / 2.0 + L), CY = toInt32(H / 2.0 + T);
    switch (s.V) {
    case Blind_Horizontal:
        for (int j = 0; j <= 9; ++j) {
            const int32_t x = toInt32(j * E + L);
            plan.shape(EP::FillBox, x, T, x + Pi, T + H);
        }
        break;
    case Blind_Vertical:
        for (int j = 0; j <= 9; ++j) {
            const int32_t y = toInt32(j * E + T);
            plan.shape(EP::FillBox, L, y, L + W, y + Pi);
        }
        break;
    case Blind_RoundIn: {
        const int32_t r = toInt32(E - P);
        if (r > 0)
            plan.shape(EP::Circle, CX, CY, r);
        break;
    }
    case Blind_RoundOut:
        if (Pi > 0)
            plan.shape(EP::Circle, CX, CY, Pi);
        plan.shape(EP::Point, CX, CY);
        break;
    case Blind_TenIn: {
        const Extents e = extents(P, W, H);
        plan.shape(EP::FillBox, L, T, L + e.b, T + e.a);
        plan.shape(EP::FillBox, L + W, T, L + W - e.b, T + e.a);
        plan.shape(EP::FillBox, L, T + H, L + e.b, T + H - e.a);
        plan.shape(EP::FillBox, L + W, T + H, L + W - e.b, T + H - e.a);
        break;
    }
    case Blind_TenOut: {
        const Extents e = extents(P, W, H);
        plan.shape(EP::FillBox, L, CY - e.a, L + W, CY + e.a);
        plan.shape(EP::FillBox, CX - e.b, T, CX + e.b, T + H);
        break;
    }
    case Blind_DiamondIn:
    case Blind_DiamondOut: {
        const Extents e = extents(s.V == Blind_DiamondIn ? E - P : P, W, H);
        plan.shape(EP::Line, CX - e.b, CY, CX, CY - e.a);
        plan.shape(EP::Line, CX + e.b, CY, CX, CY - e.a);
        plan.shape(EP::Line, CX - e.b, CY, CX, CY + e.a);
        plan.shape(EP::Line, CX + e.b, CY, CX, CY + e.a);
        break;
    }
    case Blind_RectangleIn: {
        const Extents e = extents(P, W, H);
        plan.shape(EP::Outline, L + e.b, T + e.a, L + W - e.b, T + H - e.a);
        break;
    }
    case Blind_RectangleOut: {
        const Extents e = extents(P, W, H);
        plan.shape(EP::Outline, CX - e.b, CY - e.a, CX + e.b, CY + e.a);
        break;
    }
    default:
        break;
    }
}

} // namespace

double Effect_BlindEnd(const EffectStart &st)
{
    const double M = st.W < st.H ? st.H : st.W;
    switch (st.V) {
    case Blind_Horizontal:
        return st.W / 10.0;
    case Blind_Vertical:
        return st.H / 10.0;
    case Blind_RoundIn:
    case Blind_RoundOut:
        return 2 * M / 3 + 1;
    case Blind_DiamondIn:
    case Blind_DiamondOut:
        return M;
    default: // ten in and out, rectangle in and out
        return M / 2 + 1;
    }
}

void Effect_BlindPlan(const EffectStep &s, EffectPlan &plan)
{
    if (s.V < 0 || s.V >= Blind_VariantCount || s.W <= 0 || s.H <= 0)
        return;
    // 1. The pen: S + 2 wide for the outlines, 1 for the filled shapes. The
    // frame holds S to at most 32765, so the width fits its 16 bits.
    plan.penWidth = outlineVariant(s.V) ? s.S + 2 : 1;
    // 2. to 4. Black holes in the work pictures, the same shapes in white on
    // cleared masks, and the new item's pixels into the holes over the
    // drawing rectangle.
    plan.reveal();
    addShapes(plan, s);
    // 5. The outlines drawn so far stay revealed.
    plan.writeBack = outlineVariant(s.V);
}

void Effect_BlindStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_BlindPlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_BlindFamily()
{
    return effects::family(Effect_Blind, Blind_VariantCount, Effect_BlindEnd, Effect_BlindStep,
                           Effect_BlindPlan);
}

} // namespace qm
