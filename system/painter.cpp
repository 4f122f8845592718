#include "system/painter.h"

#include "platform/context.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <stdexcept>
#include <vector>

namespace qm::system {

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb split(int32_t c)
{
    return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

int32_t join(const Rgb &c)
{
    return c.r + 256 * c.g + 65536 * c.b;
}

QRgb toQRgb(int32_t c)
{
    const Rgb p = split(c);
    return qRgb(p.r, p.g, p.b);
}

// Nearest integer, halves to the even one.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// A line from a towards b, b excluded, on a picture that only ever sees
// horizontal, vertical and 45-degree lines: written straight into the rows.
void span(QImage &p, int x0, int y0, int dx, int dy, int count, QRgb colour)
{
    const int w = p.width(), h = p.height();
    // Clip the run of `count` pixels (x0 + k dx, y0 + k dy) to the picture.
    int from = 0, to = count; // k in [from, to)
    auto clip = [&](int start, int step, int limit) {
        if (step == 0) {
            if (start < 0 || start >= limit)
                to = from;
            return;
        }
        int lo, hi; // k with 0 <= start + k step < limit
        if (step > 0) {
            lo = start >= 0 ? 0 : -start;
            hi = limit - start;
        } else {
            lo = start < limit ? 0 : start - limit + 1;
            hi = start + 1;
        }
        from = std::max(from, lo);
        to = std::min(to, hi);
    };
    clip(x0, dx, w);
    clip(y0, dy, h);
    if (dy == 0 && to > from) {
        auto *row = reinterpret_cast<QRgb *>(p.scanLine(y0));
        std::fill(row + x0 + from, row + x0 + to, colour);
        return;
    }
    for (int k = from; k < to; ++k)
        reinterpret_cast<QRgb *>(p.scanLine(y0 + k * dy))[x0 + k * dx] = colour;
}

QRgb *rowOf(QImage &p, int y)
{
    return reinterpret_cast<QRgb *>(p.bits() + qsizetype(y) * p.bytesPerLine());
}

// Whole rows are written with streaming stores where the processor has them:
// the picture is far larger than the caches and is not read back here.
void rowFill(QRgb *row, int w, QRgb colour)
{
    int x = 0;
#ifdef __SSE2__
    while (x < w && (reinterpret_cast<uintptr_t>(row + x) & 15) != 0)
        row[x++] = colour;
    const __m128i v = _mm_set1_epi32(int(colour));
    for (; x + 4 <= w; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(row + x), v);
#endif
    for (; x < w; ++x)
        row[x] = colour;
}

void rowCopy(QRgb *row, const QRgb *from, int w)
{
    int x = 0;
#ifdef __SSE2__
    while (x < w && (reinterpret_cast<uintptr_t>(row + x) & 15) != 0) {
        row[x] = from[x];
        ++x;
    }
    for (; x + 4 <= w; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(row + x),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + x)));
#endif
    for (; x < w; ++x)
        row[x] = from[x];
}

void rowsDone()
{
#ifdef __SSE2__
    _mm_sfence();
#endif
}

// Every pixel is written: even rows carry a dot in every even column, odd
// rows are black.
void drawDots(QImage &p, QRgb colour)
{
    const int w = p.width(), h = p.height();
    const QRgb black = qRgb(0, 0, 0);
    std::vector<QRgb> dotted(size_t(w), black);
    for (int x = 0; x < w; x += 2)
        dotted[size_t(x)] = colour;
    for (int y = 0; y < h; ++y) {
        QRgb *row = rowOf(p, y);
        if (y % 2 == 0)
            rowCopy(row, dotted.data(), w);
        else
            rowFill(row, w, black);
    }
    rowsDone();
}

int modulo(long long a, int m)
{
    const long long r = a % m;
    return int(r < 0 ? r + m : r);
}

// The grid, row by row; every pixel is written. Lines from a towards b with
// b excluded:
//   horizontal (0, y) .. (W, y) for y = phase, phase + spacing ... <= H;
//   vertical (x, 0) .. (x, H) for x = phase ... <= W;
//   rising (0, y) .. (W, y - W) for y = phase ... <= W + H;
//   falling (0, y) .. (W, y + W) for y = start ... <= W + H, where start =
//   phase - (W div spacing) x spacing.
// A row of the picture meets the vertical and diagonal lines at columns that
// repeat with the spacing, so the rows that differ only by a multiple of the
// spacing are alike, except for the first rows, where the falling lines begin
// right of the left edge.
void drawGrid(QImage &p, const TestState &t, int spacing, QRgb colour)
{
    const int w = p.width(), h = p.height();
    const QRgb black = qRgb(0, 0, 0);
    const bool none = std::none_of(t.Test_Lines.begin(), t.Test_Lines.end(), [](bool b) { return b; });
    auto on = [&](int i) { return none || t.Test_Lines[static_cast<size_t>(i)]; };
    const bool horizontal = on(0), vertical = on(1), rising = on(2), falling = on(3);
    const long long phase = t.Test_Phase;
    const long long start = phase - (long long)(w / spacing) * spacing;

    // Columns lit in row y, falling lines up to column `fallingTo` only.
    auto paintRow = [&](QRgb *row, int y, long long fallingTo) {
        std::fill_n(row, w, black);
        if (vertical)
            for (long long x = modulo(phase, spacing); x < w; x += spacing)
                row[x] = colour;
        if (rising)
            for (long long x = modulo(phase - y, spacing); x < w; x += spacing)
                row[x] = colour;
        if (falling)
            for (long long x = modulo(y - start, spacing); x < w && x <= fallingTo; x += spacing)
                row[x] = colour;
    };

    std::vector<std::vector<QRgb>> alike; // by row modulo the spacing, made when first needed
    if (spacing <= h)
        alike.resize(size_t(spacing));
    for (int y = 0; y < h; ++y) {
        QRgb *row = rowOf(p, y);
        if (horizontal && y >= phase && (y - phase) % spacing == 0) {
            rowFill(row, w, colour);
            continue;
        }
        const long long fallingTo = y - start; // the falling lines' last column in this row
        if (fallingTo < w - 1 || alike.empty()) {
            paintRow(row, y, fallingTo);
            continue;
        }
        std::vector<QRgb> &same = alike[size_t(y % spacing)];
        if (same.empty()) {
            same.resize(size_t(w));
            paintRow(same.data(), y, fallingTo);
        }
        rowCopy(row, same.data(), w);
    }
    rowsDone();
}

void drawGradient(QImage &p, const TestState &t, int mode)
{
    const int32_t black = 0, white = 0xFFFFFF, red = 0x0000FF, yellow = 0x00FFFF, green = 0x00FF00,
                  blue = 0xFF0000, magenta = 0xFF00FF;
    std::array<int32_t, 11> stops{};
    const int32_t c = t.Test_ColorNow;
    int segments = 1;
    switch (t.Test_Sequence) {
    case 1:
        stops[0] = white, stops[1] = c;
        break;
    case 2:
        segments = 2, stops[0] = white, stops[1] = c, stops[2] = black;
        break;
    case 3:
        segments = 2, stops[0] = red, stops[1] = yellow, stops[2] = green;
        break;
    case 4:
        segments = 3, stops[0] = red, stops[1] = yellow, stops[2] = green, stops[3] = blue,
        stops[4] = magenta;
        break;
    default:
        stops[0] = c, stops[1] = black;
        break;
    }
    if (t.Test_Reverse == 1)
        for (int i = 0; 2 * i < segments; ++i)
            std::swap(stops[static_cast<size_t>(i)], stops[static_cast<size_t>(segments - i)]);

    const int w = p.width(), h = p.height();
    int n = 0, cx = 0, cy = 0;
    if (mode == 1) {
        n = h - 1;
    } else if (mode == 2) {
        n = w - 1;
    } else {
        cx = roundEven(w / 2.0 - 1), cy = roundEven(h / 2.0 - 1);
        n = mode == 3 ? roundEven(std::sqrt(double(cx) * cx + double(cy) * cy)) : cx + cy;
    }
    // A picture a few pixels wide gives a segment shorter than one pixel:
    // each segment takes at least one line.
    const int len = std::max(1, roundEven(double(n) / segments));
    size_t seg = 1;
    Rgb from = split(stops[0]), to = split(stops[1]);

    QPainter painter;
    if (mode >= 3) {
        painter.begin(&p);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
    }
    const double aspect = w > 0 ? double(h) / w : 1.0;
    for (int e = 0; e <= n; ++e) {
        const int rem = e % len;
        if (e == len * static_cast<int>(seg)) {
            from = to;
            seg = std::min<size_t>(seg + 1, stops.size() - 1);
            to = split(stops[seg]);
        }
        auto part = [&](int a, int b) {
            return std::clamp(roundEven(double(b - a) * rem / len + a), 0, 255);
        };
        const QRgb colour = qRgb(part(from.r, to.r), part(from.g, to.g), part(from.b, to.b));
        switch (mode) {
        case 1:
            span(p, 0, e, 1, 0, w, colour);
            break;
        case 2:
            span(p, e, 0, 0, 1, h, colour);
            break;
        default: {
            painter.setPen(QPen(QColor(colour), 3));
            const double r = std::max(e, 1);
            double rx = r, ry = r;
            if (mode == 4) {
                if (aspect < 1)
                    ry = r * aspect;
                else
                    rx = r / aspect;
            }
            painter.drawEllipse(QPointF(cx, cy), rx, ry);
            break;
        }
        }
    }
}

// The step of the cycle, taken once per run.
void step(TestState &t, int spacing)
{
    if (t.Test_Running != 1) {
        t.Test_ColorNow = t.Test_Color;
        t.Test_Phase = 0;
        return;
    }
    if (t.Test_Kind == 2) {
        t.Test_ColorNow = t.Test_Color;
        if (t.Test_Restart == 1) {
            t.Test_Restart = 0;
            t.Test_Phase = -spacing;
        } else if (++t.Test_Phase >= 0) {
            t.Test_Phase = 0;
            t.Test_Restart = 1;
        }
        return;
    }
    if (t.Test_Restart == 1) {
        t.Test_Restart = 0;
        t.Test_ColorNow = t.Test_Color;
        return;
    }
    Rgb c = split(t.Test_ColorNow);
    for (int *v : {&c.r, &c.g, &c.b})
        if (*v > 0)
            --*v;
    t.Test_ColorNow = join(c);
    if (t.Test_ColorNow == 0)
        t.Test_Restart = 1;
}

} // namespace

TestState &testState()
{
    return ctx().get<TestState>();
}

QString Test_LabelText(int32_t colour)
{
    const Rgb c = split(colour);
    return QStringLiteral("R=%1 G=%2 B=%3").arg(c.r).arg(c.g).arg(c.b);
}

int32_t Test_GridSpacing(double setting)
{
    if (!std::isfinite(setting) || setting < 8)
        return 8;
    return std::min(roundEven(setting), 1 << 20);
}

TestDrawResult QM_SysTest_Test_Draw(TestState &t, const std::vector<QImage *> &pictures)
{
    TestDrawResult out;
    if (t.Test_Painting)
        return out;
    t.Test_Painting = true;
    out.ran = true;
    const bool grid = t.Test_Kind == 2;
    const int spacing = grid ? Test_GridSpacing(t.Test_Spacing) : 1;
    int mode = grid ? 0 : t.Test_Mode;
    int dots = t.Test_Dots == 1 && !grid && mode <= 0 ? 1 : 0;
    if (t.Test_Running == 1 && !grid)
        mode = 0;
    if (mode < 0 || mode > 4)
        mode = 0;
    try {
        step(t, spacing);
        const QRgb colour = toQRgb(t.Test_ColorNow);
        for (QImage *p : pictures) {
            if (!p || p->isNull()) {
                ++out.painted;
                continue;
            }
            if (p->format() != QImage::Format_RGB32)
                *p = p->convertToFormat(QImage::Format_RGB32);
            if (mode == 0 && !grid && dots == 0) {
                p->fill(colour);
            } else if (mode == 0 && grid) {
                drawGrid(*p, t, spacing, colour);
            } else if (mode == 0) {
                drawDots(*p, colour);
            } else {
                p->fill(Qt::black);
                drawGradient(*p, t, mode);
            }
            ++out.painted;
        }
        out.label = Test_LabelText(t.Test_ColorNow);
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
    }
    t.Test_Painting = false;
    return out;
}

void QM_SysTest_Test_Switch(TestState &t)
{
    if (t.Test_Running == 1) {
        t.Test_Running = 0;
    } else {
        t.Test_Running = 1;
        t.Test_Restart = 1;
    }
}

} // namespace qm::system
