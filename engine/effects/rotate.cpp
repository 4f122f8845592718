#include "engine/effects/rotate.h"
#include "engine/effects/common.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qm {

namespace {

using effects::Black;
using effects::White;
using effects::toInt32;

struct Pt {
    double x = 0, y = 0;
};

RotateLine lineOf(Pt a, Pt b)
{
    return {toInt32(a.x), toInt32(a.y), toInt32(b.x), toInt32(b.y)};
}

// The end points as exact values (whole numbers or halves) for the
// rectangle and progress of one step.
struct Walk {
    double L, T, W, H, R, B, Cx, Cy, P;

    // A line through the centre: the second end is the first reflected.
    RotateLine through(Pt a) const { return lineOf(a, {2 * Cx - a.x, 2 * Cy - a.y}); }
    // A hand from the centre.
    RotateLine hand(Pt a) const { return lineOf(a, {Cx, Cy}); }
    RotateLine corner() const { return lineOf({L, T}, {L, T}); }
};

} // namespace

double Effect_RotateEnd(const EffectStart &st)
{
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
    Walk k{double(L),     double(T),   double(W),   double(H), double(L) + W,
           double(T) + H, L + W / 2.0, T + H / 2.0, P};
    const double w2 = k.W / 2, h2 = k.H / 2, quarter = (k.W + k.H) / 2;
    switch (v) {
    case Rotate_Quarter:
        out[0] = P <= w2 ? k.through({k.Cx + P, k.T}) : k.through({k.R, k.T + P - w2});
        out[1] = P <= h2 ? k.through({k.R, k.Cy + P}) : k.through({k.R + h2 - P, k.B});
        return 2;
    case Rotate_QuarterBack:
        out[0] = P <= w2 ? k.through({k.Cx - P, k.T}) : k.through({k.L, k.T + P - w2});
        out[1] = P <= h2 ? k.through({k.R, k.Cy - P}) : k.through({k.R + h2 - P, k.T});
        return 2;
    case Rotate_Half:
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

namespace {

// One row of the pixels a line covers: columns x0 .. x1 of row y.
struct Span {
    int y, x0, x1;
};

// The pixels that a pen w pixels wide covers along the line from (x1, y1)
// to (x2, y2), its end point left out, row by row, cut to the columns
// colLo .. colHi and the rows rowLo .. rowHi. The pen's square at a point
// (x, y) of the line covers x - w/2 .. x - w/2 + w - 1 and the same rows;
// x and y only ever move one way along a line, so the points of a row of
// the line are one run, and the squares of consecutive points overlap: each
// row of the picture is covered by one span.
std::vector<Span> lineSpans(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int w, int64_t colLo,
                            int64_t colHi, int64_t rowLo, int64_t rowHi)
{
    std::vector<Span> out;
    const int64_t ady = std::llabs(int64_t(y2) - y1), adx = std::llabs(int64_t(x2) - x1);
    if (adx == 0 && ady == 0)
        return out;
    const int64_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    std::vector<int64_t> lo(size_t(ymax - ymin + 1), INT64_MAX), hi(size_t(ymax - ymin + 1), INT64_MIN);
    {
        int64_t x = x1, y = y1, err = adx - ady;
        const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        while (!(x == x2 && y == y2)) {
            const size_t r = size_t(y - ymin);
            lo[r] = std::min(lo[r], x);
            hi[r] = std::max(hi[r], x);
            const int64_t e2 = 2 * err;
            if (e2 > -ady) {
                err -= ady;
                x += sx;
            }
            if (e2 < adx) {
                err += adx;
                y += sy;
            }
        }
    }
    // The end row has no point when the line leaves the row of its start.
    int64_t first = ymin, last = ymax;
    if (lo[size_t(y2 - ymin)] == INT64_MAX) {
        if (y2 == ymin)
            ++first;
        else
            --last;
    }
    const int64_t half = w / 2;
    const int64_t rowFrom = std::max(first - half, rowLo);
    const int64_t rowTo = std::min(last - half + w - 1, rowHi);
    for (int64_t r = rowFrom; r <= rowTo; ++r) {
        const int64_t ya = std::max(first, r + half - w + 1), yb = std::min(last, r + half);
        if (ya > yb)
            continue;
        const int64_t xlo = std::min(lo[size_t(ya - ymin)], lo[size_t(yb - ymin)]);
        const int64_t xhi = std::max(hi[size_t(ya - ymin)], hi[size_t(yb - ymin)]);
        const int64_t from = std::max(xlo - half, colLo);
        const int64_t to = std::min(xhi - half + w - 1, colHi);
        if (from <= to)
            out.push_back({int(r), int(from), int(to)});
    }
    return out;
}

} // namespace

void Effect_RotateDrawLine(PictureBox &pic, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ColorRef c)
{
    const int w = pic.drawWidth();
    if (w <= 1 || pic.drawMode() != PictureBox::CopyPen || !pic.clip().isEmpty()) {
        pic.line(x1, y1, x2, y2, c);
        return;
    }
    for (const Span &sp : lineSpans(x1, y1, x2, y2, w, 0, pic.width() - 1, 0, pic.height() - 1))
        pic.fillRect(sp.x0, sp.y, sp.x1 - sp.x0 + 1, 1, c);
    pic.setCurrentX(x2);
    pic.setCurrentY(y2);
}

void Effect_RotateStep(EffectStep &s)
{
    PictureBox &bgWork = *s.bgWork, &ovWork = *s.ovWork;
    PictureBox &bgMask = *s.bgMask, &ovMask = *s.ovMask;
    // 1. The lines are S + 2 pixels wide (the step size stays within the
    //    16-bit line width: the frame holds it to Effect_MaxStep).
    const int width = int(std::min<int32_t>(s.S, Effect_MaxStep)) + 2;
    for (PictureBox *p : {&ovWork, &ovMask, &bgWork, &bgMask})
        p->setDrawWidth(width);
    // 2. The lines of this step.
    std::array<RotateLine, 2> lines;
    const int n = Effect_RotateLines(s.V, s.L, s.T, s.W, s.H, s.P, lines);
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    // 3. One pass per line: the line cut out of the new item and laid in.
    for (int i = 0; i < n; ++i) {
        const RotateLine &ln = lines[size_t(i)];
        Effect_RotateDrawLine(ovWork, ln.x1, ln.y1, ln.x2, ln.y2, Black);
        Effect_RotateDrawLine(bgWork, ln.x1, ln.y1, ln.x2, ln.y2, Black);
        ovMask.setBackColor(Black);
        bgMask.setBackColor(Black);
        Effect_RotateDrawLine(ovMask, ln.x1, ln.y1, ln.x2, ln.y2, White);
        Effect_RotateDrawLine(bgMask, ln.x1, ln.y1, ln.x2, ln.y2, White);
        // Over the drawing rectangle; outside the line the masks are black
        // and the transfers change nothing, so they run over the line's
        // rows and columns inside the rectangle only.
        for (const Span &sp :
             lineSpans(ln.x1, ln.y1, ln.x2, ln.y2, width, L, int64_t(L) + W - 1, T, int64_t(T) + H - 1)) {
            const int x = sp.x0, y = sp.y, w = sp.x1 - sp.x0 + 1;
            bgMask.bitBlt(x, y, w, 1, *s.newBg, x, y, rop::SRCAND);
            bgWork.bitBlt(x, y, w, 1, bgMask, x, y, rop::SRCPAINT);
            ovMask.bitBlt(x, y, w, 1, *s.newOv, x, y, rop::SRCAND);
            ovWork.bitBlt(x, y, w, 1, ovMask, x, y, rop::SRCPAINT);
        }
    }
    // 4. What is revealed so far stays for the next step.
    if (W > 0 && H > 0) {
        s.shownBg->bitBlt(L, T, W, H, bgWork, L, T, rop::SRCCOPY);
        s.shownOv->bitBlt(L, T, W, H, ovWork, L, T, rop::SRCCOPY);
    }
}

EffectFamily Effect_RotateFamily()
{
    return effects::family(Effect_Rotate, Rotate_VariantCount, Effect_RotateEnd, Effect_RotateStep);
}

} // namespace qm
