#include "engine/effects/display.h"
#include "engine/effects/common.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

using effects::Black;
using effects::White;
using effects::toInt32;
using effects::proportional;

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

void Effect_DisplayStep(EffectStep &s)
{
    PictureBox &bgWork = *s.bgWork, &ovWork = *s.ovWork;
    PictureBox &bgMask = *s.bgMask, &ovMask = *s.ovMask;
    // 1. Black fill on the work pictures, both masks cleared to black, white
    //    fill on the masks.
    ovWork.setFillColor(Black);
    bgWork.setFillColor(Black);
    ovMask.setBackColor(Black);
    bgMask.setBackColor(Black);
    ovMask.setFillColor(White);
    bgMask.setFillColor(White);
    // 2. The boxes: black where the new item goes, white on the masks.
    Box bx[2];
    const int n = boxes(s, toInt32(s.P), bx);
    for (int i = 0; i < n; ++i) {
        const Box &b = bx[i];
        ovWork.fillBox(b.x1, b.y1, b.x2, b.y2, Black);
        bgWork.fillBox(b.x1, b.y1, b.x2, b.y2, Black);
        ovMask.fillBox(b.x1, b.y1, b.x2, b.y2, White);
        bgMask.fillBox(b.x1, b.y1, b.x2, b.y2, White);
    }
    // 3. The new item cut out by the masks and laid into the black boxes,
    //    over the drawing rectangle. Outside the boxes the masks are black,
    //    so the transfers change nothing there: they run over each box's
    //    part of the rectangle only (twice over an overlap, which gives the
    //    same pixels again).
    const QRect D(s.L, s.T, s.W, s.H);
    for (int i = 0; i < n; ++i) {
        const Box &b = bx[i];
        const QRect r = QRect(QPoint(std::min(b.x1, b.x2), std::min(b.y1, b.y2)),
                              QPoint(std::max(b.x1, b.x2), std::max(b.y1, b.y2)))
                            .intersected(D);
        if (r.isEmpty())
            continue;
        bgMask.bitBlt(r.x(), r.y(), r.width(), r.height(), *s.newBg, r.x(), r.y(), rop::SRCAND);
        bgWork.bitBlt(r.x(), r.y(), r.width(), r.height(), bgMask, r.x(), r.y(), rop::SRCPAINT);
        ovMask.bitBlt(r.x(), r.y(), r.width(), r.height(), *s.newOv, r.x(), r.y(), rop::SRCAND);
        ovWork.bitBlt(r.x(), r.y(), r.width(), r.height(), ovMask, r.x(), r.y(), rop::SRCPAINT);
    }
}

EffectFamily Effect_DisplayFamily()
{
    return effects::family(Effect_Display, Display_VariantCount, Effect_DisplayEnd, Effect_DisplayStep);
}

} // namespace qm
