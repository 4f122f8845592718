#include "render/picturebox.h"

#include "render/fonts.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>
#include <utility>
#include <vector>

namespace qm {

// ---- colours ----------------------------------------------------------------

namespace {

// System colours 0x80000000 + index of the usual light scheme, as RGB.
const QRgb SystemColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xFFFFE1,
};

inline QRgb opaque(QRgb c)
{
    return c | 0xFF000000u;
}
inline uint32_t rgb24(QRgb c)
{
    return c & 0xFFFFFFu;
}

} // namespace

QRgb rgbFromColorRef(ColorRef c)
{
    const uint32_t u = uint32_t(c);
    if ((u >> 24) == 0x80) {
        const uint32_t idx = u & 0xFFFFFF;
        if (idx < sizeof(SystemColors) / sizeof(SystemColors[0]))
            return opaque(SystemColors[idx]);
        return opaque(0);
    }
    return qRgb(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

ColorRef colorRefFromRgb(QRgb rgb)
{
    return ColorRef(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

QColor qcolorFromColorRef(ColorRef c)
{
    if (c == Color_None)
        return QColor(Qt::transparent);
    return QColor(rgbFromColorRef(c));
}

int nearestInt(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode: halves to even
}

// ---- raster operations --------------------------------------------------------

namespace {

// The result of a ternary raster operation on 24-bit pattern, source and
// destination values: bit k of the operation's index byte is the result for
// pattern bit (k & 4), source bit (k & 2) and destination bit (k & 1).
inline uint32_t ropApply(uint32_t code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case rop::SRCCOPY:
        return s;
    case rop::SRCAND:
        return s & d;
    case rop::SRCPAINT:
        return s | d;
    case rop::SRCINVERT:
        return s ^ d;
    case rop::NOTSRCCOPY:
        return ~s & 0xFFFFFF;
    default:
        break;
    }
    const uint32_t idx = (code >> 16) & 0xFF;
    uint32_t r = 0;
    for (int k = 0; k < 8; ++k) {
        if (!((idx >> k) & 1))
            continue;
        r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return r & 0xFFFFFF;
}

// Maps every destination pixel of (dx, dy, dw, dh) inside dst to its source
// pixel of (sx, sy, sw, sh) in src (destination pixel i takes source pixel
// i * sw / dw, so that the first source row and column always show, as the
// device transfers do; negative sizes mirror)
// and hands both to f(x, y, srcPixel). Pixels whose sample lies outside the
// source picture are left alone.
template <class F>
void mapPixels(const QImage &dst, const QRegion &clip, int dx, int dy, int dw, int dh, const QImage &src,
               int sx, int sy, int sw, int sh, F f)
{
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || src.isNull() || dst.isNull())
        return;
    bool mirrorX = false, mirrorY = false;
    if (dw < 0) {
        dx = dx + dw + 1;
        dw = -dw;
        mirrorX = !mirrorX;
    }
    if (dh < 0) {
        dy = dy + dh + 1;
        dh = -dh;
        mirrorY = !mirrorY;
    }
    if (sw < 0) {
        sx = sx + sw + 1;
        sw = -sw;
        mirrorX = !mirrorX;
    }
    if (sh < 0) {
        sy = sy + sh + 1;
        sh = -sh;
        mirrorY = !mirrorY;
    }
    const int x0 = std::max(dx, 0), x1 = std::min<long long>(dx + (long long)dw, dst.width());
    const int y0 = std::max(dy, 0), y1 = std::min<long long>(dy + (long long)dh, dst.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    const bool same = dw == sw && dh == sh;
    std::vector<int> colMap(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        long long i = x - dx;
        if (mirrorX)
            i = dw - 1 - i;
        const long long s = same ? i : (i * (long long)sw) / dw;
        colMap[size_t(x - x0)] = int(sx + s);
    }
    const int srcW = src.width(), srcH = src.height();
    const bool clipped = !clip.isEmpty();
    for (int y = y0; y < y1; ++y) {
        long long j = y - dy;
        if (mirrorY)
            j = dh - 1 - j;
        const long long s = same ? j : (j * (long long)sh) / dh;
        const long long srow = sy + s;
        if (srow < 0 || srow >= srcH)
            continue;
        const QRgb *sl = reinterpret_cast<const QRgb *>(src.constScanLine(int(srow)));
        for (int x = x0; x < x1; ++x) {
            const int scol = colMap[size_t(x - x0)];
            if (scol < 0 || scol >= srcW)
                continue;
            if (clipped && !clip.contains(QPoint(x, y)))
                continue;
            f(x, y, sl[scol]);
        }
    }
}

// d[i] = op(s[i], d[i]) made opaque, for a row of n pixels of a source that
// does not share the destination's pixels (the destination was detached).
template <class Op> void combineRow(QRgb *d, const QRgb *s, size_t n, Op op)
{
    // Four pixels at a time where the compiler has vector types.
    using V4 = uint32_t __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        V4 a, b;
        std::memcpy(&a, s + i, sizeof a);
        std::memcpy(&b, d + i, sizeof b);
        const V4 r = op(a, b) | 0xFF000000u;
        std::memcpy(d + i, &r, sizeof r);
    }
    for (; i < n; ++i)
        d[i] = opaque(op(s[i], d[i]));
}

} // namespace

// ---- rows of pixels ---------------------------------------------------------------

namespace pixelrow {

namespace {
// Four pixels at a time in one vector register where the compiler has
// vector types; the tails pixel by pixel.
using V4 = uint32_t __attribute__((vector_size(16)));
using W8 = uint16_t __attribute__((vector_size(16)));
using S4 = int32_t __attribute__((vector_size(16)));

inline V4 load(const QRgb *p)
{
    V4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(QRgb *p, V4 v)
{
    std::memcpy(p, &v, sizeof v);
}
} // namespace

void keyed(QRgb *d, const QRgb *s, size_t n, QRgb key)
{
    key &= 0xFFFFFFu;
    const S4 keys = S4{} + int32_t(key);
    auto four = [&keys](V4 a, V4 b) {
        const V4 keep = (V4)((S4)(a & 0xFFFFFFu) == keys);
        return (b & keep) | ((a | 0xFF000000u) & ~keep);
    };
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const V4 r0 = four(load(s + i), load(d + i));
        const V4 r1 = four(load(s + i + 4), load(d + i + 4));
        store(d + i, r0);
        store(d + i + 4, r1);
    }
    for (; i < n; ++i)
        if ((s[i] & 0xFFFFFFu) != key)
            d[i] = s[i] | 0xFF000000u;
}

void blend(QRgb *d, const QRgb *s, size_t n, int alpha)
{
    // Each channel in a 16-bit lane: s * a + d * (255 - a) + 127 is at most
    // 255 * 255 + 127, and (x + 1 + (x >> 8)) >> 8 is x / 255 for every such
    // x, so nothing overflows the lane. The channels at the even bytes and
    // those at the odd bytes go through the lanes apart.
    const uint16_t a = uint16_t(alpha), na = uint16_t(255 - alpha);
    auto lanes = [a, na](W8 sv, W8 dv) {
        const W8 x = sv * a + dv * na + 127;
        return (W8)((x + 1 + (x >> 8)) >> 8);
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        W8 sv, dv;
        std::memcpy(&sv, s + i, sizeof sv);
        std::memcpy(&dv, d + i, sizeof dv);
        const W8 even = lanes(sv & 0xFF, dv & 0xFF);
        const W8 odd = lanes(sv >> 8, dv >> 8);
        const W8 r = even | (W8)(odd << 8);
        V4 out;
        std::memcpy(&out, &r, sizeof out);
        store(d + i, out | 0xFF000000u);
    }
    for (; i < n; ++i) {
        const uint32_t sv = s[i], dv = d[i];
        uint32_t rb = (sv & 0xFF00FFu) * a + (dv & 0xFF00FFu) * na + 0x7F007Fu;
        rb = ((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
        uint32_t g = ((sv >> 8) & 0xFFu) * a + ((dv >> 8) & 0xFFu) * na + 0x7Fu;
        g = (g + 1 + (g >> 8)) >> 8;
        d[i] = 0xFF000000u | rb | (g << 8);
    }
}

void keyedOver(QRgb *d, const QRgb *bg, const QRgb *ov, size_t n, QRgb key)
{
    key &= 0xFFFFFFu;
    const S4 keys = S4{} + int32_t(key);
    auto one = [key](QRgb b, QRgb o) { return (o & 0xFFFFFFu) != key ? o | 0xFF000000u : b; };
    auto four = [&keys](V4 a, V4 b) {
        const V4 keep = (V4)((S4)(a & 0xFFFFFFu) == keys);
        return (b & keep) | ((a | 0xFF000000u) & ~keep);
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Whole aligned blocks of four go straight to memory.
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0; ++i)
        d[i] = one(bg[i], ov[i]);
    for (; i + 4 <= n; i += 4) {
        const V4 r = four(load(ov + i), load(bg + i));
        __m128i m;
        std::memcpy(&m, &r, sizeof m);
        _mm_stream_si128(reinterpret_cast<__m128i *>(d + i), m);
    }
    _mm_sfence();
#else
    for (; i + 4 <= n; i += 4)
        store(d + i, four(load(ov + i), load(bg + i)));
#endif
    for (; i < n; ++i)
        d[i] = one(bg[i], ov[i]);
}

bool opaqueCopy(QRgb *d, const QRgb *s, size_t n)
{
    V4 seen = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const V4 a0 = load(s + i), a1 = load(s + i + 4);
        seen |= ~a0 | ~a1;
        store(d + i, a0 | 0xFF000000u);
        store(d + i + 4, a1 | 0xFF000000u);
    }
    uint32_t any = seen[0] | seen[1] | seen[2] | seen[3];
    for (; i < n; ++i) {
        any |= ~s[i];
        d[i] = s[i] | 0xFF000000u;
    }
    return (any & 0xFF000000u) != 0;
}

} // namespace pixelrow

namespace {

QImage asRgb32(const QImage &img)
{
    if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32)
        return img;
    return img.convertToFormat(QImage::Format_RGB32);
}

// The rows of a same-size transfer of dw x dh pixels from (sx, sy) of s to
// (dx, dy) of dst, cut to both pictures: row(d, sp, n) gets each row's
// destination and source spans of n pixels.
template <class Row>
void forSameSizeRows(QImage &dst, const QImage &s, int dx, int dy, int dw, int dh, int sx, int sy, Row row)
{
    const long long x0 = std::max<long long>({0, -(long long)dx, -(long long)sx});
    const long long x1 =
        std::min<long long>({(long long)dw, (long long)dst.width() - dx, (long long)s.width() - sx});
    const long long y0 = std::max<long long>({0, -(long long)dy, -(long long)sy});
    const long long y1 =
        std::min<long long>({(long long)dh, (long long)dst.height() - dy, (long long)s.height() - sy});
    if (x0 >= x1)
        return;
    const size_t n = size_t(x1 - x0);
    for (long long j = y0; j < y1; ++j)
        row(reinterpret_cast<QRgb *>(dst.scanLine(int(dy + j))) + dx + x0,
            reinterpret_cast<const QRgb *>(s.constScanLine(int(sy + j))) + sx + x0, n);
}

} // namespace

// ---- the picture box ------------------------------------------------------------

PictureBox::PictureBox() : PictureBox(1, 1) {}

PictureBox::PictureBox(int width, int height)
    : image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    image_.setDotsPerMeterX(3780); // 96 pixels per inch
    image_.setDotsPerMeterY(3780);
    image_.fill(rgbFromColorRef(backColor_));
    font_ = makeFont(fontName_, fontSize_);
}

void PictureBox::move(int left, int top)
{
    left_ = left;
    top_ = top;
}

void PictureBox::setPlace(int left, int top, int width, int height)
{
    move(left, top);
    resize(width, height);
}

void PictureBox::resize(int width, int height)
{
    // Sizes come from documents: a picture of more than 2^27 pixels (512 MB)
    // is refused as the old picture boxes refused what memory could not hold.
    constexpr qint64 maxPixels = qint64(1) << 27;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == image_.width() && height == image_.height())
        return;
    if (qint64(width) * height > maxPixels)
        throw std::runtime_error("Out of memory");
    QImage next(width, height, QImage::Format_RGB32);
    if (next.isNull())
        throw std::runtime_error("Out of memory");
    next.setDotsPerMeterX(3780);
    next.setDotsPerMeterY(3780);
    next.fill(rgbFromColorRef(backColor_));
    const int w = std::min(width, image_.width()), h = std::min(height, image_.height());
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(image_.constScanLine(y)), w,
                    reinterpret_cast<QRgb *>(next.scanLine(y)));
    image_ = std::move(next);
}

void PictureBox::setBackColor(ColorRef c)
{
    backColor_ = c;
    image_.fill(rgbFromColorRef(c));
}

void PictureBox::cls()
{
    image_.fill(rgbFromColorRef(backColor_));
    curX_ = curY_ = 0;
}

void PictureBox::setImage(const QImage &img)
{
    if (img.isNull()) {
        cls();
        return;
    }
    QImage next(img.width(), img.height(), QImage::Format_RGB32);
    next.setDotsPerMeterX(3780);
    next.setDotsPerMeterY(3780);
    if (img.hasAlphaChannel()) {
        // See-through parts show the back colour, as a loaded picture does.
        next.fill(rgbFromColorRef(backColor_));
        QPainter p(&next);
        p.drawImage(0, 0, img);
    } else {
        next = img.convertToFormat(QImage::Format_RGB32);
        next.setDotsPerMeterX(3780);
        next.setDotsPerMeterY(3780);
    }
    image_ = std::move(next);
}

void PictureBox::setFontName(const QString &windowsName)
{
    fontName_ = windowsName;
    QFont f =
        makeFont(windowsName, fontSize_, font_.bold(), font_.italic(), font_.underline(), font_.strikeOut());
    font_ = f;
}

void PictureBox::setFontSize(double points)
{
    fontSize_ = points;
    font_.setPixelSize(fontPixelSize(points));
}

// ---- text ---------------------------------------------------------------------

namespace {
QStringList splitLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}
} // namespace

int PictureBox::textWidth(const QString &text) const
{
    QFontMetrics fm(font_, &image_);
    int w = 0;
    for (const QString &l : splitLines(text))
        w = std::max(w, fm.horizontalAdvance(l));
    return w;
}

int PictureBox::textHeight(const QString &text) const
{
    QFontMetrics fm(font_, &image_);
    return fm.height() * int(splitLines(text).size());
}

void PictureBox::print(const QString &text, bool newLine)
{
    QFontMetrics fm(font_, &image_);
    const QStringList lines = splitLines(text);
    QPainter p(&image_);
    p.setFont(font_);
    p.setPen(QColor(rgbFromColorRef(foreColor_)));
    if (!clip_.isEmpty())
        p.setClipRegion(clip_);
    int x = curX_;
    int y = curY_;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &l = lines[i];
        const int w = fm.horizontalAdvance(l);
        if (!fontTransparent_)
            p.fillRect(QRect(x, y, w, fm.height()), QColor(rgbFromColorRef(backColor_)));
        if (!l.isEmpty())
            p.drawText(QPoint(x, y + fm.ascent()), l);
        if (i + 1 < lines.size()) {
            x = 0;
            y += fm.height();
        } else if (newLine) {
            x = 0;
            y += fm.height();
        } else {
            x += w;
        }
    }
    curX_ = x;
    curY_ = y;
}

// ---- pixels and pens ------------------------------------------------------------

bool PictureBox::inClip(int x, int y) const
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return false;
    return clip_.isEmpty() || clip_.contains(QPoint(x, y));
}

QRgb PictureBox::mix(QRgb pen, QRgb dst) const
{
    switch (drawMode_) {
    case Blackness:
        return opaque(0);
    case Whiteness:
        return opaque(0xFFFFFF);
    case Invert:
        return opaque(~dst & 0xFFFFFF);
    case XorPen:
        return opaque((pen ^ dst) & 0xFFFFFF);
    default:
        return opaque(pen);
    }
}

void PictureBox::plotPixel(int x, int y, QRgb c)
{
    if (!inClip(x, y))
        return;
    QRgb *px = reinterpret_cast<QRgb *>(image_.scanLine(y)) + x;
    *px = mix(c, *px);
}

void PictureBox::plotPen(int x, int y, QRgb c)
{
    const int w = drawWidth_;
    if (w <= 1) {
        plotPixel(x, y, c);
        return;
    }
    const int x0 = x - w / 2, y0 = y - w / 2;
    if (drawMode_ == CopyPen && clip_.isEmpty()) {
        // The common case: a plain square of the pen colour, cut at the edges.
        const int xa = std::max(x0, 0), xb = std::min(x0 + w, image_.width());
        const int ya = std::max(y0, 0), yb = std::min(y0 + w, image_.height());
        const QRgb col = opaque(c);
        for (int yy = ya; yy < yb; ++yy) {
            QRgb *sl = reinterpret_cast<QRgb *>(image_.scanLine(yy));
            for (int xx = xa; xx < xb; ++xx)
                sl[xx] = col;
        }
        return;
    }
    for (int j = 0; j < w; ++j)
        for (int i = 0; i < w; ++i)
            plotPixel(x0 + i, y0 + j, c);
}

void PictureBox::spanH(int x1, int x2, int y, QRgb c)
{
    if (x1 > x2)
        std::swap(x1, x2);
    for (int x = x1; x <= x2; ++x)
        plotPixel(x, y, c);
}

// Dash patterns of the thin pens, in pixels on and off.
bool PictureBox::dashOn(int step) const
{
    static constexpr int dash[] = {18, 6};
    static constexpr int dot[] = {3, 3};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    auto on = [step](const int *pat, int n) {
        int total = 0;
        for (int i = 0; i < n; ++i)
            total += pat[i];
        int s = ((step % total) + total) % total;
        for (int i = 0; i < n; ++i) {
            if (s < pat[i])
                return (i % 2) == 0;
            s -= pat[i];
        }
        return true;
    };
    if (drawWidth_ > 1)
        return true; // wide pens are always solid
    switch (drawStyle_) {
    case Dash:
        return on(dash, 2);
    case Dot:
        return on(dot, 2);
    case DashDot:
        return on(dashDot, 4);
    case DashDotDot:
        return on(dashDotDot, 6);
    case Invisible:
        return false;
    default:
        return true;
    }
}

namespace {

using Points = std::vector<std::pair<int, int>>;

// Outline points of an axis-aligned ellipse, centre (cx, cy), radii rx, ry
// (doubles), as integer pixels (possibly repeated). Rows and columns are both
// walked so that the outline is closed.
void ellipsePoints(double cx, double cy, double rx, double ry, Points &out)
{
    if (rx <= 0 && ry <= 0) {
        out.push_back({nearestInt(cx), nearestInt(cy)});
        return;
    }
    const int iy = int(std::ceil(ry));
    for (int j = -iy; j <= iy; ++j) {
        const double t = ry > 0 ? 1.0 - (double(j) * j) / (ry * ry) : 0.0;
        if (t < 0)
            continue;
        const double dx = rx * std::sqrt(t);
        out.push_back({nearestInt(cx - dx), nearestInt(cy + j)});
        out.push_back({nearestInt(cx + dx), nearestInt(cy + j)});
    }
    const int ix = int(std::ceil(rx));
    for (int i = -ix; i <= ix; ++i) {
        const double t = rx > 0 ? 1.0 - (double(i) * i) / (rx * rx) : 0.0;
        if (t < 0)
            continue;
        const double dy = ry * std::sqrt(t);
        out.push_back({nearestInt(cx + i), nearestInt(cy - dy)});
        out.push_back({nearestInt(cx + i), nearestInt(cy + dy)});
    }
}

void unique(Points &pts)
{
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
}

// The radii of Circle(x, y), radius, , , , aspect: the radius is the
// half-length of the longer axis.
void circleRadii(int radius, double aspect, double &rx, double &ry)
{
    if (radius < 0)
        radius = -radius;
    if (!(aspect > 0))
        aspect = 1.0;
    rx = radius;
    ry = radius;
    if (aspect < 1.0)
        ry = radius * aspect;
    else if (aspect > 1.0)
        rx = radius / aspect;
}

// Visits the points of the line from (x1, y1) to (x2, y2) as Bresenham
// steps them from the start, its end point left out: visit(x, y, step).
template <class Int, class Visit> void bresenham(Int x1, Int y1, Int x2, Int y2, Visit visit)
{
    const Int adx = x2 > x1 ? x2 - x1 : x1 - x2, ady = y2 > y1 ? y2 - y1 : y1 - y2;
    const Int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    Int x = x1, y = y1, err = adx - ady;
    for (int64_t step = 0; !(x == x2 && y == y2); ++step) {
        visit(x, y, step);
        const Int e2 = 2 * err;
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

// The runs of a block of pixels, columns xa .. xb and rows ya .. yb, cut to
// columns 0 .. w - 1 and rows 0 .. h - 1.
void blockRuns(int64_t xa, int64_t xb, int64_t ya, int64_t yb, int w, int h, PixelSpans &out)
{
    xa = std::max<int64_t>(xa, 0);
    xb = std::min<int64_t>(xb, w - 1);
    ya = std::max<int64_t>(ya, 0);
    yb = std::min<int64_t>(yb, h - 1);
    if (xa > xb)
        return;
    for (int64_t y = ya; y <= yb; ++y)
        out.push_back({int(y), int(xa), int(xb)});
}

// The pixels that a pen w pixels wide covers along the line from (x1, y1)
// to (x2, y2), its end point left out (the Bresenham points of the line,
// each the centre of the pen's square from c - w/2 to c - w/2 + w - 1), row
// by row, cut to columns colLo .. colHi and rows rowLo .. rowHi. x and y
// only ever move one way along a line, so the points of one row of the
// line are one run, and the squares of consecutive points overlap: each
// row of the picture is covered by one run.
void lineRuns(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int w, int64_t colLo, int64_t colHi,
              int64_t rowLo, int64_t rowHi, PixelSpans &out)
{
    const int64_t adx = std::llabs(x2 - x1), ady = std::llabs(y2 - y1);
    if ((adx == 0 && ady == 0) || colLo > colHi || rowLo > rowHi)
        return;
    const int64_t half = w / 2;
    const int64_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // Only the rows of the line whose squares reach rows rowLo .. rowHi.
    const int64_t keepLo = std::max(ymin, rowLo - w), keepHi = std::min(ymax, rowHi + w);
    if (keepLo > keepHi)
        return;
    std::vector<int64_t> lo(size_t(keepHi - keepLo + 1), INT64_MAX),
        hi(size_t(keepHi - keepLo + 1), INT64_MIN);
    bool endRow = false; // a point of the line lies in the row of its end point
    bresenham(x1, y1, x2, y2, [&](int64_t x, int64_t y, int64_t) {
        if (y == y2)
            endRow = true;
        if (y >= keepLo && y <= keepHi) {
            const size_t r = size_t(y - keepLo);
            lo[r] = std::min(lo[r], x);
            hi[r] = std::max(hi[r], x);
        }
    });
    int64_t first = ymin, last = ymax;
    if (!endRow) {
        if (y2 == ymin)
            ++first;
        else
            --last;
    }
    const int64_t rowFrom = std::max(first - half, rowLo);
    const int64_t rowTo = std::min(last - half + w - 1, rowHi);
    for (int64_t r = rowFrom; r <= rowTo; ++r) {
        // The rows of the line whose squares cover row r; their outermost
        // points are in the first and the last of them.
        const int64_t ya = std::max(first, r + half - w + 1), yb = std::min(last, r + half);
        if (ya > yb)
            continue;
        const size_t ia = size_t(ya - keepLo), ib = size_t(yb - keepLo);
        const int64_t xlo = std::min(lo[ia], lo[ib]);
        const int64_t xhi = std::max(hi[ia], hi[ib]);
        const int64_t from = std::max(xlo - half, colLo);
        const int64_t to = std::min(xhi - half + w - 1, colHi);
        if (from <= to)
            out.push_back({int(r), int(from), int(to)});
    }
}

// The most runs a wide pen's outline may take before the drawing walks its
// points one by one instead (about 12 MB).
constexpr uint64_t MaxOutlineRuns = uint64_t(1) << 20;

} // namespace

bool PictureBox::plainPen() const
{
    return drawMode_ == CopyPen && clip_.isEmpty();
}

int PictureBox::pathPoints() const
{
    if (drawWidth_ > 1)
        return 1; // wide pens are always solid
    switch (drawStyle_) {
    case Invisible:
        return 0;
    case Dash:
    case Dot:
    case DashDot:
    case DashDotDot:
        return -1;
    default:
        return 1;
    }
}

void PictureBox::fillSpans(const PixelSpans &spans, QRgb c)
{
    const QRgb col = opaque(c);
    for (const PixelSpan &sp : spans)
        std::fill_n(reinterpret_cast<QRgb *>(image_.scanLine(sp.y)) + sp.x0, sp.x1 - sp.x0 + 1, col);
}

bool PictureBox::fillBoxPixels(int x1, int y1, int x2, int y2, PixelSpans &out, QSize area) const
{
    area = areaOr(area);
    if (!plainPen())
        return false;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    blockRuns(x1, x2, y1, y2, area.width(), area.height(), out);
    return true;
}

bool PictureBox::psetPixels(int x, int y, PixelSpans &out, QSize area) const
{
    area = areaOr(area);
    if (!plainPen())
        return false;
    const int w = drawWidth_;
    const int64_t x0 = int64_t(x) - w / 2, y0 = int64_t(y) - w / 2;
    blockRuns(x0, x0 + w - 1, y0, y0 + w - 1, area.width(), area.height(), out);
    return true;
}

bool PictureBox::linePixels(int x1, int y1, int x2, int y2, PixelSpans &out, QSize area) const
{
    area = areaOr(area);
    const int points = pathPoints();
    if (!plainPen() || points < 0)
        return false;
    if (points > 0)
        lineRuns(x1, y1, x2, y2, drawWidth_, 0, area.width() - 1, 0, area.height() - 1, out);
    return true;
}

bool PictureBox::boxPixels(int x1, int y1, int x2, int y2, PixelSpans &out, QSize area) const
{
    area = areaOr(area);
    const int points = pathPoints();
    if (!plainPen() || points < 0 || fillStyle_ == FillSolid)
        return false;
    if (points == 0)
        return true;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // The pen's square along each edge, as box() walks them: the top row
    // with both corners, the right column below it, the bottom row and the
    // left column between them.
    const int64_t w = drawWidth_, h = w / 2;
    const int pw = area.width(), ph = area.height();
    blockRuns(int64_t(x1) - h, int64_t(x2) - h + w - 1, int64_t(y1) - h, int64_t(y1) - h + w - 1, pw, ph,
              out);
    if (y2 > y1)
        blockRuns(int64_t(x2) - h, int64_t(x2) - h + w - 1, int64_t(y1) + 1 - h, int64_t(y2) - h + w - 1, pw,
                  ph, out);
    if (y2 > y1 && x2 > x1)
        blockRuns(int64_t(x1) - h, int64_t(x2) - 1 - h + w - 1, int64_t(y2) - h, int64_t(y2) - h + w - 1, pw,
                  ph, out);
    if (x2 > x1 && y2 - 1 > y1)
        blockRuns(int64_t(x1) - h, int64_t(x1) - h + w - 1, int64_t(y1) + 1 - h, int64_t(y2) - 1 - h + w - 1,
                  pw, ph, out);
    return true;
}

bool PictureBox::circlePixels(int x, int y, int radius, PixelSpans &out, double aspect, QSize area) const
{
    area = areaOr(area);
    const int points = pathPoints();
    if (!plainPen() || points < 0 || fillStyle_ == FillSolid)
        return false;
    if (points == 0)
        return true;
    double rx, ry;
    circleRadii(radius, aspect, rx, ry);
    Points pts;
    ellipsePoints(x, y, rx, ry, pts);
    const int64_t w = drawWidth_, h = w / 2;
    if (uint64_t(pts.size()) * uint64_t(w) > MaxOutlineRuns)
        return false;
    const int pw = area.width(), ph = area.height();
    // The pen's square at every point, one run per row of it, sorted into
    // the rows of the picture and joined where they touch.
    std::vector<uint32_t> count(size_t(ph) + 1, 0);
    auto rowsOf = [&](const std::pair<int, int> &p, int64_t &ya, int64_t &yb, int64_t &xa, int64_t &xb) {
        xa = std::max<int64_t>(int64_t(p.first) - h, 0);
        xb = std::min<int64_t>(int64_t(p.first) - h + w - 1, pw - 1);
        ya = std::max<int64_t>(int64_t(p.second) - h, 0);
        yb = std::min<int64_t>(int64_t(p.second) - h + w - 1, ph - 1);
        return xa <= xb && ya <= yb;
    };
    for (const auto &p : pts) {
        int64_t ya, yb, xa, xb;
        if (rowsOf(p, ya, yb, xa, xb))
            for (int64_t r = ya; r <= yb; ++r)
                ++count[size_t(r) + 1];
    }
    for (size_t r = 1; r < count.size(); ++r)
        count[r] += count[r - 1];
    std::vector<std::pair<int, int>> runs(count.back());
    std::vector<uint32_t> fill(count.begin(), count.end() - 1);
    for (const auto &p : pts) {
        int64_t ya, yb, xa, xb;
        if (rowsOf(p, ya, yb, xa, xb))
            for (int64_t r = ya; r <= yb; ++r)
                runs[fill[size_t(r)]++] = {int(xa), int(xb)};
    }
    for (int r = 0; r < ph; ++r) {
        auto a = runs.begin() + count[size_t(r)], b = runs.begin() + count[size_t(r) + 1];
        if (a == b)
            continue;
        std::sort(a, b);
        PixelSpan cur{r, a->first, a->second};
        for (auto it = a + 1; it != b; ++it) {
            if (it->first <= cur.x1 + 1) {
                cur.x1 = std::max(cur.x1, it->second);
            } else {
                out.push_back(cur);
                cur = {r, it->first, it->second};
            }
        }
        out.push_back(cur);
    }
    return true;
}

void PictureBox::pset(int x, int y, ColorRef c)
{
    plotPen(x, y, rgbFromColorRef(c));
    curX_ = x;
    curY_ = y;
}

ColorRef PictureBox::point(int x, int y) const
{
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height())
        return -1;
    return colorRefFromRgb(image_.pixel(x, y));
}

void PictureBox::line(int x1, int y1, int x2, int y2, ColorRef c)
{
    const QRgb col = rgbFromColorRef(c);
    if (plainPen()) {
        // The common case: the pixels the pen covers, row by row.
        PixelSpans spans;
        if (linePixels(x1, y1, x2, y2, spans)) {
            fillSpans(spans, col);
            curX_ = x2;
            curY_ = y2;
            return;
        }
    }
    // Bresenham from the start point, the end point left out.
    bresenham(x1, y1, x2, y2, [&](int x, int y, int64_t step) {
        if (dashOn(int(step)))
            plotPen(x, y, col);
    });
    curX_ = x2;
    curY_ = y2;
}

void PictureBox::fillRect(int x, int y, int w, int h, ColorRef c)
{
    const QRgb col = opaque(rgbFromColorRef(c));
    const QRect r = QRect(x, y, w, h).intersected(image_.rect());
    if (clip_.isEmpty()) {
        for (int yy = r.top(); yy <= r.bottom() && r.width() > 0; ++yy)
            std::fill_n(reinterpret_cast<QRgb *>(image_.scanLine(yy)) + r.left(), r.width(), col);
        return;
    }
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
        QRgb *sl = reinterpret_cast<QRgb *>(image_.scanLine(yy));
        for (int xx = r.left(); xx <= r.right(); ++xx)
            if (clip_.isEmpty() || clip_.contains(QPoint(xx, yy)))
                sl[xx] = col;
    }
}

void PictureBox::fillBox(int x1, int y1, int x2, int y2, ColorRef c)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const QRgb col = rgbFromColorRef(c);
    if (drawMode_ == CopyPen && clip_.isEmpty()) {
        // The common case: whole rows of the colour, cut at the edges.
        const int xa = std::max(x1, 0), xb = std::min(x2, image_.width() - 1);
        const int ya = std::max(y1, 0), yb = std::min(y2, image_.height() - 1);
        for (int y = ya; y <= yb && xa <= xb; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(image_.scanLine(y)) + xa, xb - xa + 1, opaque(col));
    } else {
        for (int y = y1; y <= y2; ++y)
            spanH(x1, x2, y, col);
    }
    curX_ = x2;
    curY_ = y2;
}

void PictureBox::box(int x1, int y1, int x2, int y2, ColorRef c)
{
    const int ex = x2, ey = y2;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (fillStyle_ == FillSolid) {
        const QRgb fc = rgbFromColorRef(fillColor_);
        for (int y = y1 + 1; y < y2; ++y)
            spanH(x1 + 1, x2 - 1, y, fc);
    }
    const QRgb col = rgbFromColorRef(c);
    if (fillStyle_ != FillSolid && plainPen()) {
        // The common case: the pixels the pen covers along the four edges.
        PixelSpans spans;
        if (boxPixels(x1, y1, x2, y2, spans)) {
            fillSpans(spans, col);
            curX_ = ex;
            curY_ = ey;
            return;
        }
    }
    int step = 0;
    for (int x = x1; x <= x2; ++x, ++step)
        if (dashOn(step))
            plotPen(x, y1, col);
    for (int y = y1 + 1; y <= y2; ++y, ++step)
        if (dashOn(step))
            plotPen(x2, y, col);
    for (int x = x2 - 1; x >= x1 && y2 > y1; --x, ++step)
        if (dashOn(step))
            plotPen(x, y2, col);
    for (int y = y2 - 1; y > y1 && x2 > x1; --y, ++step)
        if (dashOn(step))
            plotPen(x1, y, col);
    curX_ = ex;
    curY_ = ey;
}

void PictureBox::circle(int x, int y, int radius, ColorRef c, double aspect)
{
    if (fillStyle_ != FillSolid && plainPen()) {
        // The common case: the pixels the pen covers along the outline.
        PixelSpans spans;
        if (circlePixels(x, y, radius, spans, aspect)) {
            fillSpans(spans, rgbFromColorRef(c));
            curX_ = x;
            curY_ = y;
            return;
        }
    }
    double rx, ry;
    circleRadii(radius, aspect, rx, ry);
    if (fillStyle_ == FillSolid) {
        const QRgb fc = rgbFromColorRef(fillColor_);
        const int iy = int(std::floor(ry));
        for (int j = -iy; j <= iy; ++j) {
            const double t = ry > 0 ? 1.0 - (double(j) * j) / (ry * ry) : 1.0;
            const double dx = rx * std::sqrt(std::max(t, 0.0));
            spanH(nearestInt(x - dx), nearestInt(x + dx), y + j, fc);
        }
    }
    Points pts;
    ellipsePoints(x, y, rx, ry, pts);
    if (drawMode_ != CopyPen || drawStyle_ != Solid)
        unique(pts); // each pixel once for the mixing pens and the dot patterns
    const QRgb col = rgbFromColorRef(c);
    for (const auto &[px, py] : pts)
        if (dashOn(px + py))
            plotPen(px, py, col);
    curX_ = x;
    curY_ = y;
}

void PictureBox::roundRect(int x1, int y1, int x2, int y2, int ew, int eh, ColorRef c, int penWidth,
                           int penStyle)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const int right = x2 - 1, bottom = y2 - 1; // the right and bottom edge are left out
    if (right < x1 || bottom < y1)
        return;
    const int saveWidth = drawWidth_, saveStyle = drawStyle_;
    drawWidth_ = std::max(penWidth, 1);
    drawStyle_ = penStyle;
    const QRgb col = rgbFromColorRef(c);

    const double rx = std::min(std::max(ew, 0), right - x1) / 2.0;
    const double ry = std::min(std::max(eh, 0), bottom - y1) / 2.0;
    Points pts;
    // Straight edges between the corners.
    const int sx0 = int(std::ceil(x1 + rx)), sx1 = int(std::floor(right - rx));
    for (int x = sx0; x <= sx1; ++x) {
        pts.push_back({x, y1});
        pts.push_back({x, bottom});
    }
    const int sy0 = int(std::ceil(y1 + ry)), sy1 = int(std::floor(bottom - ry));
    for (int y = sy0; y <= sy1; ++y) {
        pts.push_back({x1, y});
        pts.push_back({right, y});
    }
    if (rx > 0 || ry > 0) {
        // Quarter ellipses at the four corners.
        Points arc;
        const double cxs[2] = {x1 + rx, right - rx}, cys[2] = {y1 + ry, bottom - ry};
        for (int qx = 0; qx < 2; ++qx)
            for (int qy = 0; qy < 2; ++qy) {
                arc.clear();
                ellipsePoints(cxs[qx], cys[qy], rx, ry, arc);
                for (const auto &p : arc) {
                    const bool leftSide = p.first <= cxs[0], rightSide = p.first >= cxs[1];
                    const bool topSide = p.second <= cys[0], bottomSide = p.second >= cys[1];
                    if ((qx == 0 ? leftSide : rightSide) && (qy == 0 ? topSide : bottomSide))
                        pts.push_back(p);
                }
            }
    }
    unique(pts);
    for (const auto &[px, py] : pts)
        if (dashOn(px + py))
            plotPen(px, py, col);
    drawWidth_ = saveWidth;
    drawStyle_ = saveStyle;
}

// ---- transfers --------------------------------------------------------------------

void PictureBox::bitBlt(int dx, int dy, int w, int h, const QImage &src, int sx, int sy, uint32_t ropCode)
{
    stretchBlt(dx, dy, w, h, src, sx, sy, w, h, ropCode);
}

void PictureBox::stretchBlt(int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int sw, int sh,
                            uint32_t ropCode, bool halftone)
{
    QImage s = asRgb32(src); // shares the data; a copy into this box detaches first
    if (halftone && sw != 0 && sh != 0 && (std::abs(dw) != std::abs(sw) || std::abs(dh) != std::abs(sh))) {
        // Smooth scaling of the source part first, then a one-to-one copy.
        int nsx = sx, nsw = sw, nsy = sy, nsh = sh;
        const bool mx = nsw < 0, my = nsh < 0;
        if (mx) {
            nsx = sx + sw + 1;
            nsw = -sw;
        }
        if (my) {
            nsy = sy + sh + 1;
            nsh = -sh;
        }
        s = s.copy(QRect(nsx, nsy, nsw, nsh))
                .scaled(std::abs(dw), std::abs(dh), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        if (mx || my)
            s = s.mirrored(mx, my);
        sx = sy = 0;
        sw = s.width();
        sh = s.height();
    }
    const uint32_t pat = rgb24(rgbFromColorRef(fillColor_));
    QImage &dst = image_;
    dst.detach();
    if (dw == sw && dh == sh && dw > 0 && dh > 0 && clip_.isEmpty() && s.format() == QImage::Format_RGB32 &&
        !s.isNull() && !dst.isNull()) {
        // A same-size transfer (the effects' block transfers): whole rows at
        // once, the same pixels as below.
        forSameSizeRows(dst, s, dx, dy, dw, dh, sx, sy, [&](QRgb *d, const QRgb *sp, size_t n) {
            switch (ropCode) {
            case rop::SRCCOPY:
                std::memmove(d, sp, n * sizeof(QRgb));
                break;
            case rop::SRCAND:
                combineRow(d, sp, n, [](auto a, auto b) { return a & b; });
                break;
            case rop::SRCPAINT:
                combineRow(d, sp, n, [](auto a, auto b) { return a | b; });
                break;
            default:
                for (size_t i = 0; i < n; ++i)
                    d[i] = opaque(ropApply(ropCode, pat, rgb24(sp[i]), rgb24(d[i])));
                break;
            }
        });
        return;
    }
    if (ropCode == rop::SRCCOPY && dw == sw && dw > 0 && dh > 0 && sh > 0 && clip_.isEmpty() &&
        s.format() == QImage::Format_RGB32 && !s.isNull() && !dst.isNull()) {
        // A plain stretch along the rows only (the pattern effects' extend up
        // and down): each row a copy of the source row it samples, the same
        // pixels as below.
        const long long x0 = std::max<long long>({0, -(long long)dx, -(long long)sx});
        const long long x1 =
            std::min<long long>({(long long)dw, (long long)dst.width() - dx, (long long)s.width() - sx});
        const long long y0 = std::max<long long>(0, -(long long)dy);
        const long long y1 = std::min<long long>((long long)dh, (long long)dst.height() - dy);
        for (long long j = y0; j < y1 && x0 < x1; ++j) {
            const long long srow = sy + (j * (long long)sh) / dh;
            if (srow < 0 || srow >= s.height())
                continue;
            std::memmove(reinterpret_cast<QRgb *>(dst.scanLine(int(dy + j))) + dx + x0,
                         reinterpret_cast<const QRgb *>(s.constScanLine(int(srow))) + sx + x0,
                         size_t(x1 - x0) * sizeof(QRgb));
        }
        return;
    }
    mapPixels(dst, clip_, dx, dy, dw, dh, s, sx, sy, sw, sh, [&](int x, int y, QRgb sp) {
        QRgb *d = reinterpret_cast<QRgb *>(dst.scanLine(y)) + x;
        *d = opaque(ropApply(ropCode, pat, rgb24(sp), rgb24(*d)));
    });
}

void PictureBox::alphaBlend(int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int sw, int sh,
                            int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0)
        return;
    QImage s = asRgb32(src);
    QImage &dst = image_;
    dst.detach();
    if (dw == sw && dh == sh && dw > 0 && dh > 0 && clip_.isEmpty() && !s.isNull() && !dst.isNull()) {
        // A same-size blend (the fades): whole rows at once, the same pixels
        // as below.
        forSameSizeRows(dst, s, dx, dy, dw, dh, sx, sy,
                        [&](QRgb *d, const QRgb *sp, size_t n) { pixelrow::blend(d, sp, n, alpha); });
        return;
    }
    mapPixels(dst, clip_, dx, dy, dw, dh, s, sx, sy, sw, sh, [&](int x, int y, QRgb sp) {
        QRgb *d = reinterpret_cast<QRgb *>(dst.scanLine(y)) + x;
        const QRgb dp = *d;
        auto ch = [alpha](int sv, int dv) { return (sv * alpha + dv * (255 - alpha) + 127) / 255; };
        *d = qRgb(ch(qRed(sp), qRed(dp)), ch(qGreen(sp), qGreen(dp)), ch(qBlue(sp), qBlue(dp)));
    });
}

void PictureBox::transparentBlt(int dx, int dy, int dw, int dh, const QImage &src, int sx, int sy, int sw,
                                int sh, ColorRef key)
{
    QImage s = asRgb32(src);
    const uint32_t k = rgb24(rgbFromColorRef(key));
    QImage &dst = image_;
    dst.detach();
    if (dw == sw && dh == sh && dw > 0 && dh > 0 && clip_.isEmpty() && s.format() == QImage::Format_RGB32 &&
        !s.isNull() && !dst.isNull()) {
        // A same-size transfer (the effects' composition): whole rows at once,
        // the same pixels as below.
        forSameSizeRows(dst, s, dx, dy, dw, dh, sx, sy,
                        [&](QRgb *d, const QRgb *sp, size_t n) { pixelrow::keyed(d, sp, n, k); });
        return;
    }
    mapPixels(dst, clip_, dx, dy, dw, dh, s, sx, sy, sw, sh, [&](int x, int y, QRgb sp) {
        if (rgb24(sp) == k)
            return;
        reinterpret_cast<QRgb *>(dst.scanLine(y))[x] = opaque(sp);
    });
}

// ---- regions ------------------------------------------------------------------------

QRegion PictureBox::roundRectRegion(int x1, int y1, int x2, int y2, int ew, int eh)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0)
        return QRegion();
    ew = std::min(std::max(ew, 0), w);
    eh = std::min(std::max(eh, 0), h);
    if (ew <= 1 || eh <= 1)
        return QRegion(x1, y1, w, h);
    // Row by row: inside the corner bands each row is cut at the corner
    // ellipse; the row's centre line decides.
    const double rx = ew / 2.0, ry = eh / 2.0;
    QRegion r;
    for (int j = 0; j < h; ++j) {
        const double yc = j + 0.5;
        double inset = 0;
        double dyy = 0;
        if (yc < ry)
            dyy = ry - yc;
        else if (yc > h - ry)
            dyy = yc - (h - ry);
        if (dyy > 0) {
            const double t = 1.0 - (dyy * dyy) / (ry * ry);
            inset = rx - rx * std::sqrt(std::max(t, 0.0));
        }
        const int a = int(std::floor(inset + 0.5));
        const int left = x1 + a, right = x2 - a;
        if (right > left)
            r += QRect(left, y1 + j, right - left, 1);
    }
    return r;
}

} // namespace qm
