/*
 * Clips a window to its rounded shape, draws its border, and records in the screen tables the
 * rectangle left inside for the contents. Both entry points also pass the border style on through
 * the shared windowBack() state. The corner size is derived from the recorded rectangle, which the
 * frame then replaces, so the order of reading and storing matters. QM_Window_FrameInset gives the
 * same inset without drawing, using the same helpers so that the two agree.
 */
#include "render/frame.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/background.h"
#include "services/globals.h"

#include <algorithm>

using namespace qm;

namespace {

// Pointers into the screen tables, not copies: storing through them changes the window's recorded
// rectangle.
struct DrawRect {
    int32_t *left, *top, *width, *height;
};

DrawRect drawRect(const WinPaintCall &c)
{
    ScreenTables &t = screenTables();
    auto at = [&c](std::vector<WinLayerTable<int32_t>> &v) -> int32_t * {
        return &v.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
    };
    return {at(t.Win_DrawLeft), at(t.Win_DrawTop), at(t.Win_DrawWidth), at(t.Win_DrawHeight)};
}

// The corner size: the larger side of the drawing rectangle as it stands
// times the corner percentage.
int cornerSize(const WinPaintCall &c, const QString &winInfo)
{
    // A rectangle of 400 by 300 with a corner of 10 percent gives 40. Once the frame has shrunk
    // the rectangle the same percentage gives less, so callers read this before storing.
    const DrawRect d = drawRect(c);
    const double pct = fieldInt(fieldText(winInfo, WinInfoCol::Corner));
    return nearestInt(std::max(*d.width, *d.height) * pct / 100.0);
}

bool screenPlays(int16_t screen)
{
    // A screen number outside the table counts as not playing.
    const auto &p = screenTables().Screen_Playing;
    return screen >= 0 && size_t(screen) < p.size() && p[size_t(screen)] > 0;
}

// The width of the frame inside the window for the styles of a known width,
// the line width w (zoomed) given, before the zoom of the inset itself.
int frameInset(int32_t style, int w)
{
    int ix = 0;
    switch (style) {
    case 1:
        ix = w;
        break;
    case 2:
        ix = w + 2;
        break;
    case 3:
        // Doubles the local copy alone; a caller that draws has to double its own width.
        w *= 2;
        ix = w;
        break;
    case 4:
        return 1;
    default:
        return 0;
    }
    // Lines of two pixels or more need one pixel more for their companion lines. Style 1 gives 1
    // for w = 1 and 3 for w = 2; style 3 with w = 1 doubles to 2 and gives 3.
    return w >= 2 ? ix + 1 : ix;
}

int lineWidth(const QString &winInfo, double zoom)
{
    return std::max(1, nearestInt(fieldInt(fieldText(winInfo, WinInfoCol::LineWidth)) * zoom));
}

} // namespace

int32_t QM_Window_FrameInset(const QString &winInfo, double zoom)
{
    const int32_t style = fieldInt(fieldText(winInfo, WinInfoCol::BorderStyle));
    if (style < 0 || style > 4)
        return -1;
    // The zoom acts twice, on the line and on the inset: style 1, line width 2, zoom 2 gives w =
    // 4, inset 5, result 10.
    return nearestInt(frameInset(style, lineWidth(winInfo, zoom)) * zoom);
}

void QM_Program_Window_Shape(WinPaintCall &c)
{
    const QString &winInfo = layout().Page_Rec(c.page, c.screen).WinInfo(c.window);
    // Set before the target is tested, so the style is handed over even when there is nothing to
    // clip.
    windowBack().Win_BorderStyle = fieldInt(fieldText(winInfo, WinInfoCol::BorderStyle));
    if (!c.target)
        return;
    const int r = cornerSize(c, winInfo);
    QRegion region = PictureBox::roundRectRegion(0, 0, c.W + 1, c.H + 1, r, r);
    c.target->setWindowRegion(region.intersected(QRect(0, 0, std::max(c.W, 0), std::max(c.H, 0))));
}

void QM_Program_Window_Frame(WinPaintCall &c)
{
    const QString &winInfo = layout().Page_Rec(c.page, c.screen).WinInfo(c.window);
    const double zoom = sys().Play_Zoom;
    const int32_t style = fieldInt(fieldText(winInfo, WinInfoCol::BorderStyle));
    windowBack().Win_BorderStyle = style;
    const DrawRect d = drawRect(c);
    const int W = c.W, H = c.H;
    // Read before any branch stores the new rectangle.
    const int r = cornerSize(c, winInfo);

    int w = lineWidth(winInfo, zoom);
    const ColorRef frameColor = readField(winInfo, WinInfoCol::BorderColour);
    const bool raised = readField(winInfo, WinInfoCol::DisplayConversion);
    const ColorRef lowerRight = raised ? 0 : 0xFFFFFF;
    const ColorRef upperLeft = raised ? 0xFFFFFF : 0;
    int penStyle = PictureBox::Solid;

    int ix = 0, iy = 0;
    switch (style) {
    case 0: {
        if (!screenPlays(c.screen) && c.templateEditing == 1 && c.target) {
            // The template gallery shows the window's outline.
            c.target->roundRect(0, 0, W, H, r > 0 ? std::max(r - 1, 0) : 0, r > 0 ? std::max(r - 1, 0) : 0,
                                0xFFFFFF - c.backColor, 1, PictureBox::Dot);
        }
        *d.left = 0;
        *d.top = 0;
        *d.width = W;
        *d.height = H;
        return;
    }
    case 1:
    case 2:
        ix = iy = frameInset(style, w);
        break;
    case 3:
        // The inset is taken before w is doubled, because frameInset doubles it itself.
        ix = iy = frameInset(style, w);
        w *= 2;
        break;
    case 4:
        penStyle = PictureBox::Dot;
        ix = iy = frameInset(style, w);
        // A dotted frame is one pixel wide whatever the layout says, so it gets no companion
        // lines.
        w = 1;
        break;
    default:
        // For other styles the rectangle's position at the start of the call serves as the inset.
        ix = c.startLeft;
        iy = c.startTop;
        break;
    }

    // The offsets 0.4 and 0.6 split the line width around its centre without meeting a rounding
    // tie: w = 3 gives a = 1, b = 1, and w = 4 gives a = 2, b = 1, so a + b is w - 1.
    const int a = nearestInt(w / 2.0 - 0.4);
    const int b = nearestInt(w / 2.0 - 0.6);
    const int e = r > 0 ? std::max(r - w, 0) : 0;
    if (c.target) {
        PictureBox &t = *c.target;
        // The companions go first, shifted apart by two pixels; the frame line is then drawn
        // between them and covers their middle.
        if (w >= 2) {
            t.roundRect(a + 2, a + 2, W - b, H - b, e, e, lowerRight, w, penStyle);
            t.roundRect(a, a, W - b - 2, H - b - 2, e, e, upperLeft, w, penStyle);
        }
        const int o = w > 1 ? 1 : 0;
        t.roundRect(a + o, a + o, W - b - o, H - b - o, e, e, frameColor, w, penStyle);
        if (style == 2) {
            t.setFillStyle(PictureBox::FillTransparent);
            // Red as a rule, white on a pure green frame.
            const ColorRef accent = frameColor == 0xFF00 ? 0xFFFFFF : 0xFF;
            const int aa = w + 1;
            t.roundRect(aa + 1, aa + 1, W - aa - 1, H - aa - 1, e, e, accent, 1, penStyle);
        }
    }
    // The known styles already got this pixel from frameInset.
    if ((style < 0 || style > 4) && w >= 2) {
        ++ix;
        ++iy;
    }
    ix = nearestInt(ix * zoom);
    iy = nearestInt(iy * zoom);
    *d.left = ix;
    *d.top = iy;
    *d.width = W - 2 * ix;
    *d.height = H - 2 * iy;
}
