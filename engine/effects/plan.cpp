#include "engine/effects/plan.h"

#include "engine/effects/common.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qm {

using effects::Black;
using effects::White;

// ---- writing a plan down ------------------------------------------------------------

void EffectPlan::copy(Layer layer, Source source, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                      int32_t sy)
{
    if (w <= 0 || h <= 0)
        return;
    Op op;
    op.kind = Copy;
    op.layer = layer;
    op.source = source;
    op.dx = dx;
    op.dy = dy;
    op.dw = op.sw = w;
    op.dh = op.sh = h;
    op.sx = sx;
    op.sy = sy;
    ops.push_back(op);
}

void EffectPlan::stretch(Layer layer, Source source, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh)
{
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    Op op;
    op.kind = Stretch;
    op.layer = layer;
    op.source = source;
    op.dx = dx;
    op.dy = dy;
    op.dw = dw;
    op.dh = dh;
    op.sx = sx;
    op.sy = sy;
    op.sw = sw;
    op.sh = sh;
    ops.push_back(op);
}

void EffectPlan::blend(Layer layer, Source source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t alpha)
{
    if (w <= 0 || h <= 0 || alpha <= 0)
        return;
    Op op;
    op.kind = Blend;
    op.layer = layer;
    op.source = source;
    op.dx = op.sx = x;
    op.dy = op.sy = y;
    op.dw = op.sw = w;
    op.dh = op.sh = h;
    op.alpha = std::min(alpha, 255);
    ops.push_back(op);
}

void EffectPlan::reveal()
{
    Op op;
    op.kind = Reveal;
    op.firstShape = uint32_t(shapes.size());
    ops.push_back(op);
}

void EffectPlan::shape(ShapeKind kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (ops.empty() || ops.back().kind != Reveal)
        reveal();
    shapes.push_back({kind, x1, y1, x2, y2});
    ++ops.back().shapeCount;
}

namespace {

PictureBox *target(EffectStep &s, EffectPlan::Layer layer)
{
    return layer == EffectPlan::Background ? s.bgWork : s.ovWork;
}

const PictureBox *source(const EffectStep &s, EffectPlan::Source src)
{
    switch (src) {
    case EffectPlan::ShownBg:
        return s.shownBg;
    case EffectPlan::ShownOv:
        return s.shownOv;
    case EffectPlan::NewBg:
        return s.newBg;
    default:
        return s.newOv;
    }
}

// The pen state of the step on the work pictures and the masks.
void setPen(EffectStep &s, const EffectPlan &plan)
{
    if (plan.penWidth > 0)
        for (PictureBox *p : {s.ovWork, s.bgWork, s.ovMask, s.bgMask})
            if (p)
                p->setDrawWidth(plan.penWidth);
    if (plan.maskFills) {
        s.ovWork->setFillColor(Black);
        s.bgWork->setFillColor(Black);
        s.ovMask->setFillColor(White);
        s.bgMask->setFillColor(White);
    }
}

void drawShape(PictureBox &p, const EffectPlan::Shape &sh, ColorRef c)
{
    switch (sh.kind) {
    case EffectPlan::FillBox:
        p.fillBox(sh.x1, sh.y1, sh.x2, sh.y2, c);
        break;
    case EffectPlan::Line:
        p.line(sh.x1, sh.y1, sh.x2, sh.y2, c);
        break;
    case EffectPlan::Outline:
        p.box(sh.x1, sh.y1, sh.x2, sh.y2, c);
        break;
    case EffectPlan::Circle:
        p.circle(sh.x1, sh.y1, sh.x2, c);
        break;
    case EffectPlan::Point:
        p.pset(sh.x1, sh.y1, c);
        break;
    }
}

bool shapePixels(const PictureBox &p, const EffectPlan::Shape &sh, PixelSpans &out, QSize area)
{
    switch (sh.kind) {
    case EffectPlan::FillBox:
        return p.fillBoxPixels(sh.x1, sh.y1, sh.x2, sh.y2, out, area);
    case EffectPlan::Line:
        return p.linePixels(sh.x1, sh.y1, sh.x2, sh.y2, out, area);
    case EffectPlan::Outline:
        return p.boxPixels(sh.x1, sh.y1, sh.x2, sh.y2, out, area);
    case EffectPlan::Circle:
        return p.circlePixels(sh.x1, sh.y1, sh.x2, out, 1.0, area);
    default:
        return p.psetPixels(sh.x1, sh.y1, out, area);
    }
}

} // namespace

// ---- the plan on the work pictures ----------------------------------------------------

void Effect_RunPlan(EffectStep &s, const EffectPlan &plan)
{
    setPen(s, plan);
    const int32_t L = s.L, T = s.T, W = s.W, H = s.H;
    for (const EffectPlan::Op &op : plan.ops) {
        switch (op.kind) {
        case EffectPlan::Copy:
            target(s, op.layer)
                ->bitBlt(op.dx, op.dy, op.dw, op.dh, *source(s, op.source), op.sx, op.sy, rop::SRCCOPY);
            break;
        case EffectPlan::Stretch:
            target(s, op.layer)
                ->stretchBlt(op.dx, op.dy, op.dw, op.dh, *source(s, op.source), op.sx, op.sy, op.sw, op.sh,
                             rop::SRCCOPY);
            break;
        case EffectPlan::Blend:
            target(s, op.layer)
                ->alphaBlend(op.dx, op.dy, op.dw, op.dh, *source(s, op.source), op.sx, op.sy, op.sw, op.sh,
                             op.alpha);
            break;
        case EffectPlan::Reveal: {
            // Black shapes where the new item goes, white ones on cleared
            // masks; the masks cut the new item out and lay it in.
            const EffectPlan::Shape *first = plan.shapes.data() + op.firstShape;
            const EffectPlan::Shape *end = first + op.shapeCount;
            for (PictureBox *p : {s.ovWork, s.bgWork})
                for (const EffectPlan::Shape *sh = first; sh != end; ++sh)
                    drawShape(*p, *sh, Black);
            s.ovMask->setBackColor(Black);
            s.bgMask->setBackColor(Black);
            for (PictureBox *p : {s.ovMask, s.bgMask})
                for (const EffectPlan::Shape *sh = first; sh != end; ++sh)
                    drawShape(*p, *sh, White);
            if (W > 0 && H > 0) {
                s.bgMask->bitBlt(L, T, W, H, *s.newBg, L, T, rop::SRCAND);
                s.bgWork->bitBlt(L, T, W, H, *s.bgMask, L, T, rop::SRCPAINT);
                s.ovMask->bitBlt(L, T, W, H, *s.newOv, L, T, rop::SRCAND);
                s.ovWork->bitBlt(L, T, W, H, *s.ovMask, L, T, rop::SRCPAINT);
            }
            break;
        }
        }
    }
    if (plan.writeBack && W > 0 && H > 0) {
        s.shownBg->bitBlt(L, T, W, H, *s.bgWork, L, T, rop::SRCCOPY);
        s.shownOv->bitBlt(L, T, W, H, *s.ovWork, L, T, rop::SRCCOPY);
    }
}

// ---- the plan composed straight into the window ------------------------------------------

namespace {

// Rows read in pieces from several pictures (the slats of a blind, the
// ring of a circle) are followed badly by the processor's own read-ahead,
// which follows whole rows well: each piece asks for the same columns
// `Ahead` rows further down (where the next rows' pieces most likely are)
// as it is read.
constexpr int Ahead = 2;
inline void readAhead(const QRgb *p, int n)
{
    const char *a = reinterpret_cast<const char *>(p);
    for (size_t i = 0; i < size_t(n) * sizeof(QRgb); i += 64)
        __builtin_prefetch(a + i);
}

// The columns written in a row, as runs [a, b): a handful of them, and one
// run from the first to the last column once there are more.
struct Dirty {
    static constexpr int Max = 8;
    std::pair<int, int> runs[Max];
    int count = 0;
    void add(int from, int to)
    {
        for (int i = 0; i < count; ++i) {
            auto &[a, b] = runs[i];
            if (from <= b && to >= a) { // touching or overlapping
                a = std::min(a, from);
                b = std::max(b, to);
                return;
            }
        }
        if (count < Max) {
            runs[count++] = {from, to};
            return;
        }
        for (int i = 1; i < count; ++i) {
            runs[0].first = std::min(runs[0].first, runs[i].first);
            runs[0].second = std::max(runs[0].second, runs[i].second);
        }
        runs[0] = {std::min(runs[0].first, from), std::max(runs[0].second, to)};
        count = 1;
    }
};

// One operation made ready for the rows of the drawing rectangle's part
// (x0, y0) .. (x1, y1) (exclusive) inside the pictures.
struct Ready {
    const EffectPlan::Op *op = nullptr;
    const uchar *bits = nullptr; // the source (for a reveal: the layer's new picture)
    qsizetype bpl = 0;
    int srcH = 0;
    int xa = 0, xb = 0;   // the target columns it writes, [xa, xb)
    bool sameCols = true; // source column = target column + colOffset
    int colOffset = 0;
    bool allCols = true;   // every column of [xa, xb) has its source pixel
    std::vector<int> cols; // else the source column of each target column, -1 for none
    // Reveal: its runs by row, rows y0 .. y1 - 1.
    std::vector<uint32_t> rowStart;
    std::vector<std::pair<int, int>> runs; // [x0, x1) of each run

    // The source row of target row y, -1 for none.
    int sourceRow(int y) const
    {
        if (y < op->dy || int64_t(y) >= int64_t(op->dy) + op->dh)
            return -1;
        const int64_t j = y - op->dy;
        const int64_t r = op->sy + (op->dh == op->sh ? j : j * op->sh / op->dh);
        return r >= 0 && r < srcH ? int(r) : -1;
    }
};

struct Composer {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the part of the drawing rectangle inside the pictures
    std::vector<Ready> layers[2];       // by EffectPlan::Layer
    const uchar *baseBits[2] = {};      // the shown pictures
    qsizetype baseBpl[2] = {};
    bool backward[2] = {};                       // the layer's operations only replace pixels
    std::vector<std::pair<int, int>> open, rest; // columns [a, b) of a row not yet written

    // Whether an operation writes every pixel of row y of the rectangle
    // from its source, so that nothing before it shows.
    bool covers(const Ready &r, int y) const
    {
        const EffectPlan::Kind k = r.op->kind;
        return (k == EffectPlan::Copy || k == EffectPlan::Stretch) && r.xa == x0 && r.xb == x1 && r.allCols &&
               r.sourceRow(y) >= 0;
    }

    // Row y of one layer (columns x0 .. x1 - 1): in `row`, or where one
    // source row gives the whole of it as it is, that source row; and the
    // columns that some operation wrote.
    const QRgb *layerRow(int layer, int y, QRgb *row, Dirty &dirty)
    {
        if (const QRgb *whole = wholeRow(layer, y, dirty))
            return whole;
        if (backward[layer])
            layerRowBackward(layer, y, row, dirty);
        else
            layerRowForward(layer, y, row, dirty);
        return row;
    }

    // The row of the last operation that touches row y, when it is a plain
    // copy of a whole source row, or the shown picture's row when no
    // operation touches it; else null.
    const QRgb *wholeRow(int layer, int y, Dirty &dirty) const
    {
        const std::vector<Ready> &ops = layers[layer];
        for (size_t i = ops.size(); i-- > 0;) {
            const Ready &r = ops[i];
            if (r.op->kind == EffectPlan::Reveal)
                return nullptr; // it makes the rest opaque
            const int sr = r.sourceRow(y);
            if (sr < 0 || r.xa >= r.xb)
                continue;
            if (r.op->kind == EffectPlan::Blend || !r.sameCols || !covers(r, y))
                return nullptr;
            dirty.add(x0, x1);
            const QRgb *src = reinterpret_cast<const QRgb *>(r.bits + sr * r.bpl) + x0 + r.colOffset;
            return src;
        }
        return baseRow(layer, y) + x0;
    }

    // The operations in their order, from the shown picture or from the
    // last operation that covers the row.
    void layerRowForward(int layer, int y, QRgb *row, Dirty &dirty) const
    {
        const std::vector<Ready> &ops = layers[layer];
        size_t from = ops.size();
        while (from > 0 && !covers(ops[from - 1], y))
            --from;
        if (from == 0) {
            std::memcpy(row, baseRow(layer, y) + x0, size_t(x1 - x0) * sizeof(QRgb));
        } else {
            --from; // the operation that covers the row
        }
        for (size_t i = from; i < ops.size(); ++i)
            apply(ops[i], y, row, dirty);
    }

    // The same pixels with every pixel written once, for operations that
    // only ever replace pixels: from the last operation back to the shown
    // picture, each fills what the later ones left open. A reveal pass makes
    // every pixel that it does not replace opaque, so that whatever comes
    // from before it is made opaque as it is written.
    void layerRowBackward(int layer, int y, QRgb *row, Dirty &dirty)
    {
        const std::vector<Ready> &ops = layers[layer];
        const int width = x1 - x0;
        open.assign(1, {x0, x1});
        bool opaque = false;
        for (size_t i = ops.size(); i-- > 0 && !open.empty();) {
            const Ready &r = ops[i];
            if (r.op->kind == EffectPlan::Reveal) {
                const QRgb *src = reinterpret_cast<const QRgb *>(r.bits + y * r.bpl);
                const size_t ri = size_t(y - y0);
                for (uint32_t k = r.rowStart[ri]; k < r.rowStart[ri + 1]; ++k) {
                    const auto [a, b] = r.runs[k];
                    take(a, b, [&](int pa, int pb) {
                        if (pb - pa < width && y + Ahead < r.srcH)
                            readAhead(reinterpret_cast<const QRgb *>(r.bits + (y + Ahead) * r.bpl) + pa,
                                      pb - pa);
                        pixelrow::opaqueCopy(row + (pa - x0), src + pa, size_t(pb - pa));
                        dirty.add(pa, pb);
                    });
                }
                opaque = true;
                continue;
            }
            const int sr = r.sourceRow(y);
            if (sr < 0 || r.xa >= r.xb)
                continue;
            const QRgb *src = reinterpret_cast<const QRgb *>(r.bits + sr * r.bpl);
            const int ahead = r.sourceRow(y + Ahead);
            take(r.xa, r.xb, [&](int pa, int pb) {
                QRgb *d = row + (pa - x0);
                const size_t n = size_t(pb - pa);
                if (pb - pa < width && ahead >= 0 && r.sameCols)
                    readAhead(reinterpret_cast<const QRgb *>(r.bits + ahead * r.bpl) + pa + r.colOffset,
                              pb - pa);
                if (!r.sameCols) {
                    for (size_t k = 0; k < n; ++k)
                        d[k] = src[r.cols[size_t(pa - r.xa) + k]] | 0xFF000000u;
                } else if (opaque) {
                    pixelrow::opaqueCopy(d, src + pa + r.colOffset, n);
                } else {
                    std::memcpy(d, src + pa + r.colOffset, n * sizeof(QRgb));
                }
                dirty.add(pa, pb);
            });
        }
        const QRgb *base = baseRow(layer, y);
        for (const auto &[a, b] : open) {
            if (b - a < width && y + Ahead < y1)
                readAhead(baseRow(layer, y + Ahead) + a, b - a);
            if (!opaque)
                std::memcpy(row + (a - x0), base + a, size_t(b - a) * sizeof(QRgb));
            else if (pixelrow::opaqueCopy(row + (a - x0), base + a, size_t(b - a)))
                dirty.add(a, b);
        }
    }

    // Hands f the parts of [a, b) still open and closes them.
    template <class F> void take(int a, int b, F f)
    {
        a = std::max(a, x0);
        b = std::min(b, x1);
        if (a >= b)
            return;
        rest.clear();
        for (const auto &[oa, ob] : open) {
            if (ob <= a || oa >= b) {
                rest.push_back({oa, ob});
                continue;
            }
            if (oa < a)
                rest.push_back({oa, a});
            f(std::max(oa, a), std::min(ob, b));
            if (ob > b)
                rest.push_back({b, ob});
        }
        open.swap(rest);
    }

    const QRgb *baseRow(int layer, int y) const
    {
        return reinterpret_cast<const QRgb *>(baseBits[layer] + y * baseBpl[layer]);
    }

    void apply(const Ready &r, int y, QRgb *row, Dirty &dirty) const
    {
        const EffectPlan::Op &op = *r.op;
        if (op.kind == EffectPlan::Reveal) {
            // What the mask transfers make of the whole rectangle: opaque
            // pixels, the new item's inside the shapes.
            if (pixelrow::opaqueCopy(row, row, size_t(x1 - x0)))
                dirty.add(x0, x1);
            const QRgb *src = reinterpret_cast<const QRgb *>(r.bits + y * r.bpl);
            const size_t ri = size_t(y - y0);
            for (uint32_t k = r.rowStart[ri]; k < r.rowStart[ri + 1]; ++k) {
                const auto [a, b] = r.runs[k];
                pixelrow::opaqueCopy(row + (a - x0), src + a, size_t(b - a));
                dirty.add(a, b);
            }
            return;
        }
        if (r.xa >= r.xb)
            return;
        const int sr = r.sourceRow(y);
        if (sr < 0)
            return;
        const QRgb *src = reinterpret_cast<const QRgb *>(r.bits + sr * r.bpl);
        QRgb *d = row + (r.xa - x0);
        const size_t n = size_t(r.xb - r.xa);
        if (op.kind == EffectPlan::Blend) {
            pixelrow::blend(d, src + r.xa + r.colOffset, n, op.alpha);
        } else if (r.sameCols) {
            std::memcpy(d, src + r.xa + r.colOffset, n * sizeof(QRgb));
        } else {
            // Across the columns the stretch samples pixel by pixel and
            // makes them opaque.
            for (size_t i = 0; i < n; ++i)
                if (r.cols[i] >= 0)
                    d[i] = src[r.cols[i]] | 0xFF000000u;
        }
        dirty.add(r.xa, r.xb);
    }
};

bool samePicture(const PictureBox *p, const PictureBox &box)
{
    return p && p->width() == box.width() && p->height() == box.height() &&
           p->image().format() == QImage::Format_RGB32;
}

bool samePen(const PictureBox &a, const PictureBox &b)
{
    return a.drawWidth() == b.drawWidth() && a.drawStyle() == b.drawStyle() && a.drawMode() == b.drawMode() &&
           a.fillStyle() == b.fillStyle() && a.clip().isEmpty() && b.clip().isEmpty();
}

} // namespace

bool Effect_ComposePlan(PictureBox &box, EffectStep &s, const EffectPlan &plan, ColorRef clearColor)
{
    // The pictures must be alike, so that every transfer of the other way
    // is cut to the same rectangle and reads no work picture's leftovers.
    if (!box.clip().isEmpty() || box.image().format() != QImage::Format_RGB32)
        return false;
    for (const PictureBox *p : {s.shownBg, s.shownOv, s.newBg, s.newOv})
        if (!samePicture(p, box) || p == &box)
            return false;
    // The work pictures are not drawn (whatever their size), but their clip
    // would cut the transfers into them.
    if (!s.bgWork || !s.ovWork || !s.bgWork->clip().isEmpty() || !s.ovWork->clip().isEmpty())
        return false;
    bool reveals = false, readsShown = false;
    for (const EffectPlan::Op &op : plan.ops) {
        reveals |= op.kind == EffectPlan::Reveal;
        readsShown |= op.kind != EffectPlan::Reveal &&
                      (op.source == EffectPlan::ShownBg || op.source == EffectPlan::ShownOv);
    }
    if (plan.writeBack && (readsShown || s.shownBg == s.newBg || s.shownBg == s.newOv ||
                           s.shownOv == s.newBg || s.shownOv == s.newOv || s.shownBg == s.shownOv))
        return false;
    if ((reveals || plan.penWidth > 0 || plan.maskFills) && (!s.ovMask || !s.bgMask))
        return false;
    setPen(s, plan);

    Composer c;
    c.x0 = std::max(s.L, 0);
    c.y0 = std::max(s.T, 0);
    c.x1 = int(std::min<int64_t>(int64_t(s.L) + std::max(s.W, 0), box.width()));
    c.y1 = int(std::min<int64_t>(int64_t(s.T) + std::max(s.H, 0), box.height()));
    const bool empty = s.W <= 0 || s.H <= 0 || c.x0 >= c.x1 || c.y0 >= c.y1;

    // The runs of the reveal passes, drawn with the work pictures' pen.
    std::vector<PixelSpans> revealRuns;
    if (reveals) {
        const PictureBox &pen = *s.ovWork;
        if (!samePen(pen, *s.bgWork) || !samePen(pen, *s.ovMask) || !samePen(pen, *s.bgMask))
            return false;
        for (const EffectPlan::Op &op : plan.ops) {
            if (op.kind != EffectPlan::Reveal)
                continue;
            PixelSpans runs;
            for (uint32_t k = 0; k < op.shapeCount; ++k)
                if (!shapePixels(pen, plan.shapes[op.firstShape + k], runs, QSize(box.width(), box.height())))
                    return false;
            revealRuns.push_back(std::move(runs));
        }
    }
    if (empty)
        return true;

    // From here on the pictures are written: each gets its own pixels first.
    box.image().detach();
    if (plan.writeBack) {
        s.shownBg->image().detach();
        s.shownOv->image().detach();
    }
    const PictureBox *base[2] = {s.shownBg, s.shownOv};
    for (int l = 0; l < 2; ++l) {
        c.baseBits[l] = base[l]->image().constBits();
        c.baseBpl[l] = base[l]->image().bytesPerLine();
    }
    size_t nextReveal = 0;
    for (const EffectPlan::Op &op : plan.ops) {
        if (op.kind == EffectPlan::Reveal) {
            const PixelSpans &runs = revealRuns[nextReveal++];
            for (int l = 0; l < 2; ++l) {
                Ready r;
                r.op = &op;
                const QImage &img = (l == EffectPlan::Background ? s.newBg : s.newOv)->image();
                r.bits = img.constBits();
                r.bpl = img.bytesPerLine();
                r.srcH = img.height();
                const size_t rows = size_t(c.y1 - c.y0);
                r.rowStart.assign(rows + 1, 0);
                auto cut = [&c](const PixelSpan &sp, int &a, int &b) {
                    a = std::max(sp.x0, c.x0);
                    b = std::min(sp.x1 + 1, c.x1);
                    return sp.y >= c.y0 && sp.y < c.y1 && a < b;
                };
                int a, b;
                for (const PixelSpan &sp : runs)
                    if (cut(sp, a, b))
                        ++r.rowStart[size_t(sp.y - c.y0) + 1];
                for (size_t k = 1; k <= rows; ++k)
                    r.rowStart[k] += r.rowStart[k - 1];
                r.runs.resize(r.rowStart[rows]);
                std::vector<uint32_t> fill(r.rowStart.begin(), r.rowStart.end() - 1);
                for (const PixelSpan &sp : runs)
                    if (cut(sp, a, b))
                        r.runs[fill[size_t(sp.y - c.y0)]++] = {a, b};
                c.layers[l].push_back(std::move(r));
            }
            continue;
        }
        Ready r;
        r.op = &op;
        const QImage &img = source(s, op.source)->image();
        r.bits = img.constBits();
        r.bpl = img.bytesPerLine();
        r.srcH = img.height();
        const int srcW = img.width();
        int64_t xa = std::max<int64_t>(op.dx, c.x0), xb = std::min<int64_t>(int64_t(op.dx) + op.dw, c.x1);
        r.sameCols = op.dw == op.sw;
        if (r.sameCols) {
            // Target column x reads source column x + (sx - dx), cut to the source.
            r.colOffset = op.sx - op.dx;
            xa = std::max<int64_t>(xa, int64_t(op.dx) - op.sx);
            xb = std::min<int64_t>(xb, int64_t(op.dx) - op.sx + srcW);
        }
        r.xa = int(std::min(xa, xb));
        r.xb = int(xb);
        if (!r.sameCols && r.xa < r.xb) {
            r.cols.resize(size_t(r.xb - r.xa));
            for (int x = r.xa; x < r.xb; ++x) {
                const int64_t col = op.sx + (int64_t(x) - op.dx) * op.sw / op.dw;
                const bool ok = col >= 0 && col < srcW;
                r.cols[size_t(x - r.xa)] = ok ? int(col) : -1;
                r.allCols &= ok;
            }
        }
        c.layers[op.layer].push_back(std::move(r));
    }

    for (int l = 0; l < 2; ++l) {
        c.backward[l] = true;
        for (const Ready &r : c.layers[l])
            c.backward[l] &= r.op->kind != EffectPlan::Blend && (r.sameCols || r.allCols);
    }

    // Row by row: the background and the overlay rows beside each other,
    // written back where they changed, then the overlay laid over the
    // background into the window's row.
    const QRgb key = rgbFromColorRef(clearColor) & 0xFFFFFFu;
    QImage &boxImg = box.image();
    uchar *boxBits = boxImg.bits();
    const qsizetype boxBpl = boxImg.bytesPerLine();
    uchar *shownBits[2] = {};
    qsizetype shownBpl[2] = {};
    if (plan.writeBack) {
        PictureBox *shown[2] = {s.shownBg, s.shownOv};
        for (int l = 0; l < 2; ++l) {
            shownBits[l] = shown[l]->image().bits();
            shownBpl[l] = shown[l]->image().bytesPerLine();
        }
        c.baseBits[0] = shownBits[0];
        c.baseBits[1] = shownBits[1];
    }
    const size_t n = size_t(c.x1 - c.x0);
    std::vector<QRgb> rows(2 * n);
    QRgb *layer[2] = {rows.data(), rows.data() + n};
    for (int y = c.y0; y < c.y1; ++y) {
        Dirty dirty[2];
        const QRgb *row[2];
        for (int l = 0; l < 2; ++l)
            row[l] = c.layerRow(l, y, layer[l], dirty[l]);
        if (plan.writeBack)
            for (int l = 0; l < 2; ++l)
                for (int k = 0; k < dirty[l].count; ++k) {
                    const auto [a, b] = dirty[l].runs[k];
                    std::memcpy(reinterpret_cast<QRgb *>(shownBits[l] + y * shownBpl[l]) + a,
                                row[l] + (a - c.x0), size_t(b - a) * sizeof(QRgb));
                }
        pixelrow::keyedOver(reinterpret_cast<QRgb *>(boxBits + y * boxBpl) + c.x0, row[0], row[1], n, key);
    }
    return true;
}

} // namespace qm
