#include "engine/effects/pattern.h"
#include "engine/effects/common.h"

namespace qm {

namespace {

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// A same-size plain copy of r of src to the same place of dst.
void copyIn(PictureBox &dst, const PictureBox &src, const Rect &r)
{
    if (r.empty())
        return;
    dst.bitBlt(r.x, r.y, r.w, r.h, src, r.x, r.y, rop::SRCCOPY);
}

// A plain stretch of `from` of src onto `to` of dst; an empty source or
// target changes nothing (it never mirrors).
void stretch(PictureBox &dst, const Rect &to, const PictureBox &src, const Rect &from)
{
    if (to.empty() || from.empty())
        return;
    dst.stretchBlt(to.x, to.y, to.w, to.h, src, from.x, from.y, from.w, from.h, rop::SRCCOPY);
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

void extendStep(EffectStep &s, int32_t P)
{
    const ExtendRects r = extendRects(s, P);
    const bool picture = s.picture();
    if (!picture)
        copyIn(*s.bgWork, *s.newBg, r.R);
    stretch(*s.ovWork, r.At, *s.newOv, r.As);
    if (picture)
        stretch(*s.bgWork, r.At, *s.newBg, r.As);
    stretch(*s.ovWork, r.Bt, *s.newOv, r.Bs);
    if (picture)
        stretch(*s.bgWork, r.Bt, *s.newBg, r.Bs);
}

void flowStep(EffectStep &s, int32_t P)
{
    const FlowRects r = flowRects(s, P);
    const bool picture = s.picture();
    if (!picture)
        copyIn(*s.bgWork, *s.newBg, r.R);
    copyIn(*s.ovWork, *s.newOv, r.D);
    if (picture)
        copyIn(*s.bgWork, *s.newBg, r.D);
    if (picture)
        stretch(*s.bgWork, r.F, *s.newBg, r.D);
    else
        stretch(*s.ovWork, r.F, *s.newOv, r.D);
    // The next step starts from this step's picture.
    const Rect D{s.L, s.T, s.W, s.H};
    copyIn(*s.shownBg, *s.bgWork, D);
    copyIn(*s.shownOv, *s.ovWork, D);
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

void Effect_PatternStep(EffectStep &s)
{
    if (s.W <= 0 || s.H <= 0)
        return;
    const int32_t P = nearestInt(s.P);
    if (s.V >= Pattern_ExtendUp && s.V <= Pattern_ExtendRight)
        extendStep(s, P);
    else if (s.V >= Pattern_FlowUp && s.V <= Pattern_FlowRight)
        flowStep(s, P);
    // Any other variant draws nothing.
}

EffectFamily Effect_PatternFamily()
{
    return effects::family(Effect_Pattern, Pattern_VariantCount, Effect_PatternEnd, Effect_PatternStep);
}

} // namespace qm
