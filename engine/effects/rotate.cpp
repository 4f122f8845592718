/*
 * Turns the progress of a step into one or two lines across the drawing rectangle and records each
 * as a reveal pass. Effect_RotatePlan gets the end points from Effect_RotateLines, which works
 * from its arguments alone, and Effect_RotateStep runs the finished plan. What earlier steps
 * revealed is kept in the shown pictures, so each plan has to ask for the write-back.
 */
#include "engine/effects/rotate.h"
#include "engine/effects/common.h"
#include "engine/effects/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

using effects::toInt32;

struct Pt {
    double x = 0, y = 0;
};

// Rounding waits until here, so that a reflected end is worked out from the exact point and not
// from a rounded one.
RotateLine lineOf(Pt a, Pt b)
{
    return {toInt32(a.x), toInt32(a.y), toInt32(b.x), toInt32(b.y)};
}

// The end points as exact values (whole numbers or halves) for the
// rectangle and progress of one step.
struct Walk {
    // R and B lie one past the last column and row; Cx and Cy fall on a half when W or H is odd.
    double L, T, W, H, R, B, Cx, Cy, P;

    // A line through the centre: the second end is the first reflected.
    RotateLine through(Pt a) const { return lineOf(a, {2 * Cx - a.x, 2 * Cy - a.y}); }
    // A hand from the centre.
    RotateLine hand(Pt a) const { return lineOf(a, {Cx, Cy}); }
    // A line of no length, for a progress past the sectors' sweep or an unknown variant.
    RotateLine corner() const { return lineOf({L, T}, {L, T}); }
};

} // namespace

double Effect_RotateEnd(const EffectStart &st)
{
    // The walking end covers half the edge (W + H) in a half turn. For 100 by 60 the ends are 161,
    // 321 for a full turn and 81 for the rest.
    const double wh = double(st.W) + double(st.H);
    switch (st.V) {
    case Rotate_Half:
    case Rotate_HalfBack:
        return wh + 1;
    case Rotate_Full:
    case Rotate_FullBack:
        return 2 * wh + 1;
    default: // the quarter turns and the sectors
        return wh / 2 + 1;
    }
}

int Effect_RotateLines(int32_t v, int32_t L, int32_t T, int32_t W, int32_t H, double P,
                       std::array<RotateLine, 2> &out)
{
    // Widened to double before adding, so that L + W and T + H cannot overflow 32 bits.
    Walk k{double(L),     double(T),   double(W),   double(H), double(L) + W,
           double(T) + H, L + W / 2.0, T + H / 2.0, P};
    // The distances at which a walking end turns a corner: w2 from a top middle, h2 from a side
    // middle.
    const double w2 = k.W / 2, h2 = k.H / 2, quarter = (k.W + k.H) / 2;
    switch (v) {
    // With 100 by 60 at the origin, P = 70 puts the first end at (100, 20) and the second at (60,
    // 60). At P = 80 each line lies where the other began, which closes the cross's sweep.
    case Rotate_Quarter:
        out[0] = P <= w2 ? k.through({k.Cx + P, k.T}) : k.through({k.R, k.T + P - w2});
        out[1] = P <= h2 ? k.through({k.R, k.Cy + P}) : k.through({k.R + h2 - P, k.B});
        return 2;
    case Rotate_QuarterBack:
        out[0] = P <= w2 ? k.through({k.Cx - P, k.T}) : k.through({k.L, k.T + P - w2});
        out[1] = P <= h2 ? k.through({k.R, k.Cy - P}) : k.through({k.R + h2 - P, k.T});
        return 2;
    case Rotate_Half:
        // Each branch starts where the last one ended: for 100 by 60, P = 110 gives the corner
        // (100, 60) by either formula, and P = 160 the bottom middle.
        if (P <= w2)
            out[0] = k.through({k.Cx + P, k.T});
        else if (P <= w2 + k.H)
            out[0] = k.through({k.R, k.T + P - w2});
        else
            out[0] = k.through({k.L + 1.5 * k.W + k.H - P, k.B});
        return 1;
    case Rotate_HalfBack:
        if (P <= w2)
            out[0] = k.through({k.Cx - P, k.T});
        else if (P <= w2 + k.H)
            out[0] = k.through({k.L, k.T + P - w2});
        else
            out[0] = k.through({k.L + P - w2 - k.H, k.B});
        return 1;
    case Rotate_Full:
        // Five stretches, as the top edge is walked in two halves. For 100 by 60 the corners come
        // at P = 50, 110, 210 and 270, and P = 320 is back at the top middle.
        if (P <= w2)
            out[0] = k.hand({k.Cx + P, k.T});
        else if (P <= w2 + k.H)
            out[0] = k.hand({k.R, k.T + P - w2});
        else if (P <= 1.5 * k.W + k.H)
            out[0] = k.hand({k.L + 1.5 * k.W + k.H - P, k.B});
        else if (P <= 1.5 * k.W + 2 * k.H)
            out[0] = k.hand({k.L, k.T + 1.5 * k.W + 2 * k.H - P});
        else
            out[0] = k.hand({k.L + P - 1.5 * k.W - 2 * k.H, k.T});
        return 1;
    case Rotate_FullBack:
        if (P <= w2)
            out[0] = k.hand({k.Cx - P, k.T});
        else if (P <= w2 + k.H)
            out[0] = k.hand({k.L, k.T + P - w2});
        else if (P <= 1.5 * k.W + k.H)
            out[0] = k.hand({k.L + P - w2 - k.H, k.B});
        else if (P <= 1.5 * k.W + 2 * k.H)
            out[0] = k.hand({k.R, k.T + 1.5 * k.W + 2 * k.H - P});
        else
            out[0] = k.hand({k.L + 2.5 * k.W + 2 * k.H - P, k.T});
        return 1;
    case Rotate_SectorOpen:
        if (P <= w2) {
            out[0] = k.through({k.Cx + P, k.T});
            out[1] = k.through({k.Cx - P, k.T});
        } else if (P <= quarter) {
            out[0] = k.through({k.R, k.T + P - w2});
            out[1] = k.through({k.L, k.T + P - w2});
        } else {
            // Past the quarter both lines have reached the horizontal, so the last fraction of the
            // walk gets no sweeping line.
            out[0] = out[1] = k.corner();
        }
        return 2;
    case Rotate_SectorClose:
        if (P <= h2) {
            out[0] = k.through({k.R, k.Cy - P});
            out[1] = k.through({k.L, k.Cy - P});
        } else if (P <= quarter) {
            out[0] = k.through({k.R + h2 - P, k.T});
            out[1] = k.through({k.L + P - h2, k.T});
        } else {
            out[0] = out[1] = k.corner();
        }
        return 2;
    default:
        out[0] = k.corner();
        return 1;
    }
}

void Effect_RotateDrawLine(PictureBox &pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef c)
{
    pic.line(x1, y1, x2, y2, c);
}

void Effect_RotatePlan(const EffectStep &s, EffectPlan &plan)
{
    // 1. The lines are S + 2 pixels wide (the step size stays within the
    //    16-bit line width: the frame holds it to Effect_MaxStep).
    plan.penWidth = int32_t(std::min<int32_t>(s.S, Effect_MaxStep)) + 2;
    // 2. The lines of this step.
    std::array<RotateLine, 2> lines;
    // Variants with one line leave lines[1] unset, so only the first n entries count.
    const int n = Effect_RotateLines(s.V, s.L, s.T, s.W, s.H, s.P, lines);
    // 3. One pass per line: the line cut out of the new item and laid in.
    for (int i = 0; i < n; ++i) {
        const RotateLine &ln = lines[size_t(i)];
        // Must come before shape(), which adds to the pass started last.
        plan.reveal();
        plan.shape(EffectPlan::Line, ln.x1, ln.y1, ln.x2, ln.y2);
    }
    // 4. What is revealed so far stays for the next step.
    plan.writeBack = true;
}

void Effect_RotateStep(EffectStep &s)
{
    EffectPlan plan;
    Effect_RotatePlan(s, plan);
    Effect_RunPlan(s, plan);
}

EffectFamily Effect_RotateFamily()
{
    return effects::family(Effect_Rotate, Rotate_VariantCount, Effect_RotateEnd, Effect_RotateStep,
                           Effect_RotatePlan);
}

} // namespace qm
