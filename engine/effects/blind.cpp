#include "engine/effects/blind.h"
#include "engine/effects/common.h"

#include <cmath>

namespace qm {

namespace {

using effects::Black;
using effects::White;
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

// Draws one step's shapes of variant v in colour c on a picture (its line
// width already set).
void drawShapes(PictureBox &pic, ColorRef c, const EffectStep &s)
{
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    const double P = s.P, E = s.E;
    const int32_t Pi = toInt32(P);
    const int32_t CX = toInt32(W / 2.0 + L), CY = toInt32(H / 2.0 + T);
    switch (s.V) {
    case Blind_Horizontal:
        for (int j = 0; j <= 9; ++j) {
            const int32_t x = toInt32(j * E + L);
            pic.fillBox(x, T, x + Pi, T + H, c);
        }
        break;
    case Blind_Vertical:
        for (int j = 0; j <= 9; ++j) {
            const int32_t y = toInt32(j * E + T);
            pic.fillBox(L, y, L + W, y + Pi, c);
        }
        break;
    case Blind_RoundIn: {
        const int32_t r = toInt32(E - P);
        if (r > 0)
            pic.circle(CX, CY, r, c);
        break;
    }
    case Blind_RoundOut:
        if (Pi > 0)
            pic.circle(CX, CY, Pi, c);
        pic.pset(CX, CY, c);
        break;
    case Blind_TenIn: {
        const Extents e = extents(P, W, H);
        pic.fillBox(L, T, L + e.b, T + e.a, c);
        pic.fillBox(L + W, T, L + W - e.b, T + e.a, c);
        pic.fillBox(L, T + H, L + e.b, T + H - e.a, c);
        pic.fillBox(L + W, T + H, L + W - e.b, T + H - e.a, c);
        break;
    }
    case Blind_TenOut: {
        const Extents e = extents(P, W, H);
        pic.fillBox(L, CY - e.a, L + W, CY + e.a, c);
        pic.fillBox(CX - e.b, T, CX + e.b, T + H, c);
        break;
    }
    case Blind_DiamondIn:
    case Blind_DiamondOut: {
        const Extents e = extents(s.V == Blind_DiamondIn ? E - P : P, W, H);
        pic.line(CX - e.b, CY, CX, CY - e.a, c);
        pic.line(CX + e.b, CY, CX, CY - e.a, c);
        pic.line(CX - e.b, CY, CX, CY + e.a, c);
        pic.line(CX + e.b, CY, CX, CY + e.a, c);
        break;
    }
    case Blind_RectangleIn: {
        const Extents e = extents(P, W, H);
        pic.box(L + e.b, T + e.a, L + W - e.b, T + H - e.a, c);
        break;
    }
    case Blind_RectangleOut: {
        const Extents e = extents(P, W, H);
        pic.box(CX - e.b, CY - e.a, CX + e.b, CY + e.a, c);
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

void Effect_BlindStep(EffectStep &s)
{
    if (s.V < 0 || s.V >= Blind_VariantCount || s.W <= 0 || s.H <= 0)
        return;
    PictureBox *const pics[] = {s.ovWork, s.bgWork, s.ovMask, s.bgMask};
    // 1. The pen: S + 2 wide for the outlines, 1 for the filled shapes. The
    // frame holds S to at most 32765, so the width fits its 16 bits.
    const int width = outlineVariant(s.V) ? s.S + 2 : 1;
    for (PictureBox *p : pics)
        p->setDrawWidth(width);
    // 2. Black holes in the work pictures.
    drawShapes(*s.ovWork, Black, s);
    drawShapes(*s.bgWork, Black, s);
    // 3. The same shapes in white on cleared masks.
    s.ovMask->setBackColor(Black);
    s.bgMask->setBackColor(Black);
    drawShapes(*s.ovMask, White, s);
    drawShapes(*s.bgMask, White, s);
    // 4. The new item's pixels into the holes, over the drawing rectangle.
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    s.bgMask->bitBlt(L, T, W, H, *s.newBg, L, T, rop::SRCAND);
    s.bgWork->bitBlt(L, T, W, H, *s.bgMask, L, T, rop::SRCPAINT);
    s.ovMask->bitBlt(L, T, W, H, *s.newOv, L, T, rop::SRCAND);
    s.ovWork->bitBlt(L, T, W, H, *s.ovMask, L, T, rop::SRCPAINT);
    // 5. The outlines drawn so far stay revealed.
    if (outlineVariant(s.V)) {
        s.shownBg->bitBlt(L, T, W, H, *s.bgWork, L, T, rop::SRCCOPY);
        s.shownOv->bitBlt(L, T, W, H, *s.ovWork, L, T, rop::SRCCOPY);
    }
}

EffectFamily Effect_BlindFamily()
{
    return effects::family(Effect_Blind, Blind_VariantCount, Effect_BlindEnd, Effect_BlindStep);
}

} // namespace qm
