/*
 * Works out which window or edge of a page the pointer touches, and what a move or resize gives in
 * canvas pixels for the container and display pixels for the record. Canvas_PageOf copies the
 * layout into a CanvasPage; the hit tests and drags read that copy and return results, leaving the
 * writing to the caller. Zoomed rectangles go through Canvas_ZoomRect, so tests and drags agree on
 * the same rounded edges. Nothing is kept between calls: the previous pointer position of a drag
 * comes in as mouseX and mouseY.
 */
#include "screens/canvasgeom.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "services/lang.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::screens {

namespace {

// Reach on either side of an edge, so an edge at 100 is caught from 98 to 102.
constexpr int HoverMargin = 2;
constexpr int EdgeMargin = 3;

// Within [lo, hi], bounds included.
bool within(double v, int64_t lo, int64_t hi)
{
    // A NaN coordinate fails both comparisons and so hits nothing.
    return v >= double(lo) && v <= double(hi);
}

// A 64-bit sum held within 32 bits.
int32_t clamp32(int64_t v)
{
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A number with at least three digits, zero-padded; a negative one keeps its
// sign in front of its digits.
QString threeDigits(int32_t v)
{
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart in
    // 32 bits. -5 gives "-005".
    if (v < 0)
        return QLatin1Char('-') + QString::number(-qint64(v)).rightJustified(3, u'0');
    return QString::number(v).rightJustified(3, u'0');
}

} // namespace

int32_t Canvas_R(double v)
{
    // Tested first: NaN fails both range checks below and would reach the cast, which is undefined
    // for it.
    if (std::isnan(v))
        return 0;
    const double r = roundHalfEven(v);
    // The limits are compared as doubles, which hold them exactly, before the cast; casting an
    // out-of-range double is undefined.
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

double Canvas_Zoom(double zoom)
{
    // The zoom is also a divisor in the drags, so zero, negative, infinite and NaN values must all
    // be replaced here.
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
}

ZoomRect Canvas_ZoomRect(double zoom, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const double z = Canvas_Zoom(zoom);
    // Each value is rounded by itself, so L + W can differ from the rounded right edge: at zoom
    // 0.5 a left of 1 and a width of 1 both give 0, while the display edge 2 would give 1.
    return {Canvas_R(z * left), Canvas_R(z * top), Canvas_R(z * width), Canvas_R(z * height)};
}

ZoomRect CanvasPage::rect(int w) const
{
    if (w < 0 || size_t(w) >= wins.size())
        return {};
    const CanvasWin &c = wins[size_t(w)];
    return Canvas_ZoomRect(zoom, c.left, c.top, c.width, c.height);
}

int32_t CanvasPage::G() const
{
    // Rounded just as the window widths are, so a window of the screen's width gets exactly G:
    // 1366 at 0.75 is 1024.5 and gives 1024 for both. coversCanvas relies on this equality.
    return Canvas_R(Canvas_Zoom(zoom) * screenWidth);
}

int32_t CanvasPage::K() const
{
    return Canvas_R(Canvas_Zoom(zoom) * screenHeight);
}

bool CanvasPage::wholeScreen(int w) const
{
    if (w < 0 || size_t(w) >= wins.size())
        return false;
    // Compares display sizes and ignores the place, unlike coversCanvas, which compares rounded
    // canvas values. At zoom 0.1 a width of 1918 on a 1920 screen rounds to 192 for both, so it
    // passes there but not here.
    return wins[size_t(w)].width == screenWidth && wins[size_t(w)].height == screenHeight;
}

bool CanvasPage::coversCanvas(int w) const
{
    const ZoomRect r = rect(w);
    return r.W == G() && r.H == K() && r.L == 0 && r.T == 0;
}

CanvasPage Canvas_PageOf(const LayoutState &st, int16_t screen, int16_t page, double zoom,
                         int32_t screenWidth, int32_t screenHeight)
{
    CanvasPage pg;
    pg.zoom = Canvas_Zoom(zoom);
    pg.screenWidth = screenWidth;
    pg.screenHeight = screenHeight;
    pg.curWin = st.Cur_Win;
    // The page returned here has no windows but keeps curWin, so the current index must be checked
    // against the list before use, as the drags do.
    if (screen < 0 || screen >= ScreenSlots || page < 0 || page >= PageSlots || !st.hasScreen(screen))
        return pg;
    const int n = std::clamp<int>(st.Page_WinCount(page, screen), 0, WinSlots);
    const PageRecord &rec = st.Page_Rec(page, screen);
    pg.wins.reserve(size_t(n));
    for (int w = 0; w < n; ++w) {
        CanvasWin c;
        c.left = rec.WinLeft(w);
        c.top = rec.WinTop(w);
        c.width = rec.WinWidth(w);
        c.height = rec.WinHeight(w);
        c.locked = readField(rec.WinInfo(w), WinInfoCol::Locked);
        pg.wins.push_back(c);
    }
    return pg;
}

int Canvas_PressHit(const CanvasPage &pg, double x, double y, bool curWinOnly)
{
    // The size becomes an int before 1 is taken off; an empty list then starts at -1 and the loop
    // does not run.
    for (int w = int(pg.wins.size()) - 1; w >= 0; --w) {
        if (curWinOnly && w != pg.curWin)
            continue;
        const ZoomRect r = pg.rect(w);
        // Strict bounds leave a point on the shared edge of two adjoining windows to neither of
        // them.
        if (x > double(r.L) && x < double(int64_t(r.L) + r.W) && y > double(r.T) &&
            y < double(int64_t(r.T) + r.H))
            return w;
    }
    return -1;
}

bool Canvas_PressToFront(const CanvasPage &pg, int w)
{
    if (w < 0 || size_t(w) >= pg.wins.size())
        return false;
    return !pg.wholeScreen(w) && !pg.wins[size_t(w)].locked;
}

int16_t Canvas_HoverHit(const ZoomRect &r, double x, double y)
{
    const int64_t L = r.L, T = r.T, R = int64_t(r.L) + r.W, B = int64_t(r.T) + r.H;
    const int m = HoverMargin;
    struct Box {
        int16_t hit;
        int64_t x0, x1, y0, y1;
    };
    // The order decides, because the boxes overlap and the first match wins. The side boxes run
    // into the corner ones, so corners must precede them, and Inside shares its border with the
    // sides. On a window 3 pixels wide the left and right boxes overlap too, and bottom-right is
    // tried before the other corners.
    const Box boxes[] = {
        {Hit_BottomRight, R - m, R + m, B - m, B + m}, {Hit_TopLeft, L - m, L + m, T - m, T + m},
        {Hit_BottomLeft, L - m, L + m, B - m, B + m},  {Hit_TopRight, R - m, R + m, T - m, T + m},
        {Hit_Right, R - m, R + m, T, B - m},           {Hit_Left, L - m, L + m, T, B - m},
        {Hit_Bottom, L, R - m, B - m, B + m},          {Hit_Top, L, R - m, T - m, T + m},
        {Hit_Inside, L + m, R - m, T + m, B - m},
    };
    for (const Box &b : boxes)
        if (within(x, b.x0, b.x1) && within(y, b.y0, b.y1))
            return b.hit;
    return Hit_None;
}

CanvasPointer Canvas_HoverPointer(int16_t hit)
{
    switch (hit) {
    case Hit_BottomRight:
    case Hit_TopLeft:
        return CanvasPointer::SizeFDiag;
    case Hit_BottomLeft:
    case Hit_TopRight:
        return CanvasPointer::SizeBDiag;
    case Hit_Right:
    case Hit_Left:
        return CanvasPointer::SizeHor;
    case Hit_Bottom:
    case Hit_Top:
        return CanvasPointer::SizeVer;
    default:
        return CanvasPointer::Default;
    }
}

MoveResult Canvas_Move(const CanvasPage &pg, double x, double y, int32_t mouseX, int32_t mouseY)
{
    MoveResult m;
    const int w = pg.curWin;
    if (w < 0 || size_t(w) >= pg.wins.size() || pg.coversCanvas(w))
        return m;
    const ZoomRect r = pg.rect(w);
    const int64_t G = pg.G(), K = pg.K();
    // The old place plus the pointer's travel since the previous position: left 100, previous 50
    // and now 57 give 107.
    int64_t nl = Canvas_R(x + double(r.L) - double(mouseX));
    int64_t nt = Canvas_R(y + double(r.T) - double(mouseY));
    if (nl < 0)
        nl = 0;
    else if (nl > G - r.W)
        nl = G - r.W;
    if (nt < 0)
        nt = 0;
    else if (nt > K - r.H)
        nt = K - r.H;
    // Compared after the limits, so pushing a window further against the screen's edge reports no
    // change and leaves the record alone.
    if (nl == r.L && nt == r.T)
        return m;
    m.changed = true;
    m.nl = clamp32(nl);
    m.nt = clamp32(nt);
    // Derived from the limited canvas place: 107 at zoom 0.5 gives 214. The division uses pg.zoom
    // directly and so needs a usable zoom, as Canvas_PageOf stores.
    m.recLeft = Canvas_R(double(m.nl) / pg.zoom);
    m.recTop = Canvas_R(double(m.nt) / pg.zoom);
    return m;
}

ResizeResult Canvas_Resize(const CanvasPage &pg, int16_t hit, double x, double y, int32_t mouseX,
                           int32_t mouseY)
{
    ResizeResult res;
    const int w = pg.curWin;
    // Only the eight edge and corner handles resize; Hit_Inside (-1) and Hit_None (0) return an
    // empty result.
    if (w < 0 || size_t(w) >= pg.wins.size() || hit < Hit_TopLeft || hit > Hit_Left)
        return res;
    const CanvasWin &rec = pg.wins[size_t(w)];
    const ZoomRect r = pg.rect(w);
    const double L = r.L, T = r.T, W = r.W, H = r.H;
    // The width from the left edge or from the right one; the same for the height.
    const bool fromLeft = hit == Hit_TopLeft || hit == Hit_BottomLeft || hit == Hit_Left;
    const bool fromRight = hit == Hit_TopRight || hit == Hit_Right || hit == Hit_BottomRight;
    const bool fromTop = hit == Hit_TopLeft || hit == Hit_Top || hit == Hit_TopRight;
    const bool fromBottom = hit == Hit_BottomRight || hit == Hit_Bottom || hit == Hit_BottomLeft;
    // Starting from the present size lets an edge handle leave the other axis as it is, apart from
    // the limits below, which both sizes pass.
    int64_t nw = r.W, nh = r.H;
    if (fromLeft) {
        // The right edge stays put, so the width is the distance from the pointer to it: left 100,
        // width 200 and x 120 give 180.
        nw = Canvas_R(L + W - x);
        res.leftSet = true;
        res.contLeft = Canvas_R(x);
        res.recLeft = Canvas_R(x / pg.zoom);
    } else if (fromRight) {
        // The left edge stays put and the width grows by the pointer's travel: 200 wide, moved
        // from 300 to 310, gives 210. Using the travel keeps the offset at which the handle was
        // grabbed.
        nw = Canvas_R(x + W - double(mouseX));
    }
    if (fromTop) {
        nh = Canvas_R(T + H - y);
        res.topSet = true;
        res.contTop = Canvas_R(y);
        res.recTop = Canvas_R(y / pg.zoom);
    } else if (fromBottom) {
        nh = Canvas_R(y + H - double(mouseY));
    }
    const int64_t G = pg.G(), K = pg.K();
    if (nw < Canvas_MinSize)
        nw = Canvas_MinSize;
    else if (nw > G - r.L)
        nw = G - r.L;
    if (nh < Canvas_MinSize)
        nh = Canvas_MinSize;
    else if (nh > K - r.T)
        nh = K - r.T;
    // A window that lies beyond the screen's right or bottom edge (a damaged
    // document) leaves no room: its size stays.
    if (nw < 1)
        nw = r.W;
    if (nh < 1)
        nh = r.H;
    res.nw = clamp32(nw);
    res.nh = clamp32(nh);
    res.widthChanged = res.nw != r.W;
    res.heightChanged = res.nh != r.H;
    // An unchanged size keeps the record's own value, since a trip through the zoom can lose a
    // pixel: 101 at zoom 0.5 is 50.5, rounds to 50 and would come back as 100.
    res.recWidth = res.widthChanged ? Canvas_R(double(res.nw) / pg.zoom) : rec.width;
    res.recHeight = res.heightChanged ? Canvas_R(double(res.nh) / pg.zoom) : rec.height;
    // The places are compared with the record in display pixels, so a left or top handle that
    // lands on the recorded value does not by itself mark a change.
    res.recordChanged = res.widthChanged || res.heightChanged || (res.leftSet && res.recLeft != rec.left) ||
                        (res.topSet && res.recTop != rec.top);
    return res;
}

CanvasPos Canvas_Clamp(double x, double y, int32_t innerWidth, int32_t innerHeight)
{
    // NaN would pass both limits below unchanged, as its comparisons are false.
    if (std::isnan(x))
        x = 0;
    if (std::isnan(y))
        y = 0;
    CanvasPos p;
    p.x = x < 0 ? 0 : (x > innerWidth ? double(innerWidth) : x);
    p.y = y < 0 ? 0 : (y > innerHeight ? double(innerHeight) : y);
    return p;
}

EdgeHit Canvas_TemplateEdge(const CanvasPage &pg, double x, double y)
{
    const int m = EdgeMargin;
    for (int w = 0; w < int(pg.wins.size()); ++w) {
        const ZoomRect r = pg.rect(w);
        const int64_t L = r.L, T = r.T, R = int64_t(r.L) + r.W, B = int64_t(r.T) + r.H;
        // Both tests run, and the second overwrites the first near a corner: on a window from (0,
        // 0), the point (1, 1) is first top, then left. The margin widens only the tested edge,
        // not its ends, so (-1, -1) finds nothing. For an edge shared by two windows the lower
        // index answers.
        int16_t hit = Hit_None;
        if (within(x, L, R)) {
            if (within(y, T - m, T + m))
                hit = Hit_Top;
            else if (within(y, B - m, B + m))
                hit = Hit_Bottom;
        }
        if (within(y, T, B)) {
            if (within(x, L - m, L + m))
                hit = Hit_Left;
            else if (within(x, R - m, R + m))
                hit = Hit_Right;
        }
        if (hit != Hit_None)
            return {hit, w};
    }
    return {};
}

CanvasPos Canvas_LineJump(const CanvasPage &pg, int win, int16_t edge, double x, double y)
{
    CanvasPos p{x, y};
    if (win < 0 || size_t(win) >= pg.wins.size())
        return p;
    const ZoomRect r = pg.rect(win);
    const double L = r.L, T = r.T, R = double(r.L) + r.W, B = double(r.T) + r.H;
    // The step back scales with the zoom: at 0.5 it is 4 canvas pixels, so a top line dragged
    // below a bottom edge at 200 returns to 196. A line exactly on the opposite edge stays, and
    // the other coordinate is never altered.
    const double e = Canvas_R(8.0 * pg.zoom);
    if (edge == Hit_Top && y > B)
        p.y = B - e;
    else if (edge == Hit_Bottom && y < T)
        p.y = T + e;
    else if (edge == Hit_Right && x < L)
        p.x = L + e;
    else if (edge == Hit_Left && x > R)
        p.x = R - e;
    return p;
}

QString Canvas_FilePanel(int32_t file, int32_t fileCount, int32_t page, int32_t pageCount)
{
    // The file index counts from 0 and is widened before 1 is added, so it cannot overflow; the
    // page number is shown as passed.
    return QM_ProPlay_Lang_Text(611) + QLatin1Char(' ') + QString::number(int64_t(file) + 1) +
           QLatin1Char('/') + QString::number(fileCount) + QM_ProPlay_Lang_Text(232) + QLatin1Char(' ') +
           QString::number(page) + QLatin1Char('/') + QString::number(pageCount);
}

QString Canvas_WinPanel(int32_t win, int32_t winCount, int32_t left, int32_t top, int32_t width,
                        int32_t height)
{
    // No separators are added between the four measures, so any must be part of the language texts
    // themselves.
    return QM_ProPlay_Lang_Text(227) + QLatin1Char(' ') + QString::number(int64_t(win) + 1) +
           QLatin1Char('/') + QString::number(winCount) + QM_ProPlay_Lang_Text(228) + threeDigits(left) +
           QM_ProPlay_Lang_Text(229) + threeDigits(top) + QM_ProPlay_Lang_Text(230) + threeDigits(width) +
           QM_ProPlay_Lang_Text(231) + threeDigits(height);
}

} // namespace qm::screens
