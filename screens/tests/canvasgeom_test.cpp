// The canvas geometry: press hits, hover handles, moves and resizes with
// their clamps, the template lines and the status panels.
#include "screens/canvasgeom.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qm;
using namespace qm::screens;

namespace {

// Builds a page for the tables below. Window rectangles and the screen size are in display pixels;
// the zoom turns them into canvas pixels. The current window defaults to 0 and the screen to 800 x
// 600.
CanvasPage page(double zoom, std::vector<CanvasWin> wins, int cur = 0, int32_t sw = 800, int32_t sh = 600)
{
    CanvasPage p;
    p.zoom = zoom;
    p.screenWidth = sw;
    p.screenHeight = sh;
    p.wins = std::move(wins);
    p.curWin = cur;
    return p;
}

// Arguments go left, top, width, height, in the order of CanvasWin's members.
CanvasWin win(int32_t l, int32_t t, int32_t w, int32_t h, bool locked = false)
{
    return CanvasWin{l, t, w, h, locked};
}

} // namespace

// Each of the four values of a rectangle is rounded by itself: at zoom 0.5 the width 9 is 4.5 and
// becomes 4, the height 11 is 5.5 and becomes 6.
TEST(CanvasGeom, RoundsHalvesToEvenAndHoldsThirtyTwoBits)
{
    EXPECT_EQ(Canvas_R(2.5), 2);
    EXPECT_EQ(Canvas_R(3.5), 4);
    EXPECT_EQ(Canvas_R(-2.5), -2);
    // Values outside 32 bits are held at the nearest limit, and a value that is no number becomes
    // 0, because converting such doubles directly to an integer is undefined in C++.
    EXPECT_EQ(Canvas_R(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Canvas_R(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Canvas_R(std::nan("")), 0);
    // At zoom 0.5 the left 5 is 2 and the left 7 is 4 on the canvas.
    EXPECT_EQ(Canvas_ZoomRect(0.5, 5, 7, 9, 11), (ZoomRect{2, 4, 4, 6}));
    // A zoom that is no positive number counts as 1.
    EXPECT_EQ(Canvas_ZoomRect(0.0, 5, 7, 9, 11), (ZoomRect{5, 7, 9, 11}));
    // NaN needs its own case: a test such as zoom <= 0 is false for it and would let it through.
    EXPECT_EQ(Canvas_ZoomRect(std::nan(""), 5, 7, 9, 11), (ZoomRect{5, 7, 9, 11}));
}

TEST(CanvasGeom, PressHitTable)
{
    // Window 0 and window 1 overlap in 100 .. 200.
    const std::vector<CanvasWin> two{win(0, 0, 200, 200), win(100, 100, 200, 200)};
    struct Case {
        const char *name;
        CanvasPage pg;
        double x, y;
        bool curWinOnly;
        int hit;
    };
    // Where windows overlap the higher index wins, but a point exactly on an edge is outside: x
    // 100 lies on the left edge of window 1, so window 0 gets the press. At zoom 0.5 window 1
    // spans 50 to 150 on the canvas, which holds 120 but not 160. At zoom 2 the window at 20000
    // spans 40000 to 40200 across.
    const Case cases[] = {
        {"overlap picks the higher index", page(1, two), 150, 150, false, 1},
        {"only window 0 there", page(1, two), 50, 50, false, 0},
        {"edges are outside (strict)", page(1, two), 100, 150, false, 0},
        {"left edge of window 0 is outside", page(1, two), 0, 50, false, -1},
        {"empty canvas", page(1, two), 350, 350, false, -1},
        {"current window only skips the higher one", page(1, two, 0), 150, 150, true, 0},
        {"current window only: the others are not hit", page(1, two, 0), 250, 250, true, -1},
        {"zoom 0.5 halves the rectangles", page(0.5, two), 120, 120, false, 1},
        {"zoom 0.5: beyond window 1 on the canvas", page(0.5, two), 160, 160, false, -1},
        // A 16-bit test would wrap here; 32 bits find the window.
        {"a window beyond 32767 pixels", page(1, {win(40000, 40000, 100, 100)}, 0, 80000, 80000), 40050,
         40050, false, 0},
        {"beyond 32767 pixels at zoom 2", page(2, {win(20000, 0, 100, 100)}), 40100, 50, false, 0},
        {"no windows", page(1, {}), 10, 10, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Canvas_PressHit(c.pg, c.x, c.y, c.curWinOnly), c.hit);
    }
}

TEST(CanvasGeom, LockedAndWholeScreenWindowsStayBehind)
{
    // Window 0 is the ordinary one, window 1 differs from it only by its lock, window 2 covers the
    // screen, and window 3 has the screen's size but starts at 50, 50.
    const CanvasPage pg = page(
        1, {win(10, 10, 100, 100), win(10, 10, 100, 100, true), win(0, 0, 800, 600), win(50, 50, 800, 600)});
    EXPECT_TRUE(Canvas_PressToFront(pg, 0));
    EXPECT_FALSE(Canvas_PressToFront(pg, 1)) << "locked";
    EXPECT_FALSE(Canvas_PressToFront(pg, 2)) << "whole screen";
    // The size alone decides, not the position.
    EXPECT_FALSE(Canvas_PressToFront(pg, 3)) << "the screen's size anywhere";
    // An index past the list answers false and reads no window.
    EXPECT_FALSE(Canvas_PressToFront(pg, 7)) << "no such window";
}

TEST(CanvasGeom, HoverOrderWithTwoPixelMargins)
{
    const ZoomRect r{10, 20, 100, 50}; // right 110, bottom 70
    struct Case {
        const char *name;
        double x, y;
        int16_t hit;
        CanvasPointer pointer;
    };
    // Corners are tried before edges and edges before the inside, each with a margin of 2 on both
    // sides. With the bottom at 70 the corner starts at y 68, so 110, 68 is the corner and 110, 67
    // the right edge. The point 13, 23 is 3 inside both edges and so counts as inside.
    const Case cases[] = {
        {"bottom-right corner", 110, 70, Hit_BottomRight, CanvasPointer::SizeFDiag},
        {"bottom-right at the margin", 112, 72, Hit_BottomRight, CanvasPointer::SizeFDiag},
        {"beyond the margin", 113, 70, Hit_None, CanvasPointer::Default},
        {"top-left corner", 10, 20, Hit_TopLeft, CanvasPointer::SizeFDiag},
        {"top-left outside by 2", 8, 18, Hit_TopLeft, CanvasPointer::SizeFDiag},
        {"bottom-left", 10, 70, Hit_BottomLeft, CanvasPointer::SizeBDiag},
        {"top-right", 110, 20, Hit_TopRight, CanvasPointer::SizeBDiag},
        {"right edge", 110, 40, Hit_Right, CanvasPointer::SizeHor},
        {"right edge near the bottom is the corner first", 110, 68, Hit_BottomRight,
         CanvasPointer::SizeFDiag},
        {"right edge just above the corner", 110, 67, Hit_Right, CanvasPointer::SizeHor},
        {"right edge at the top goes to the corner", 110, 21, Hit_TopRight, CanvasPointer::SizeBDiag},
        {"left edge", 10, 40, Hit_Left, CanvasPointer::SizeHor},
        {"bottom edge", 50, 70, Hit_Bottom, CanvasPointer::SizeVer},
        {"top edge", 50, 20, Hit_Top, CanvasPointer::SizeVer},
        {"top edge wins over inside at y 22", 50, 22, Hit_Top, CanvasPointer::SizeVer},
        {"inside", 50, 40, Hit_Inside, CanvasPointer::Default},
        {"inside near the top-left", 13, 23, Hit_Inside, CanvasPointer::Default},
        {"left of the window", 5, 40, Hit_None, CanvasPointer::Default},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t hit = Canvas_HoverHit(r, c.x, c.y);
        EXPECT_EQ(hit, c.hit);
        // The pointer shape follows from the hit code alone, so each row checks both functions
        // with one point.
        EXPECT_EQ(Canvas_HoverPointer(hit), c.pointer);
    }
}

// A move adds the pointer's step since mouseX, mouseY to the window's place on the canvas, holds
// the result on the screen and turns it back into display pixels. The fields nl and nt are canvas
// values, recLeft and recTop the values for the record.
TEST(CanvasGeom, MoveTable)
{
    struct Case {
        const char *name;
        CanvasPage pg;
        double x, y;
        int32_t mouseX, mouseY;
        bool changed;
        int32_t nl, nt, recLeft, recTop;
    };
    // In the first row the step is 60 - 50 = 10 and 45 - 40 = 5, so 10, 20 becomes 20, 25. The far
    // limit is the screen less the window: 800 - 100 = 700 and 600 - 50 = 550. At zoom 0.5 the
    // window sits at 50, 50 on the canvas; a step of 11 gives 61, stored as 61 / 0.5 = 122.
    const Case cases[] = {
        {"by the pointer's step", page(1, {win(10, 20, 100, 50)}), 60, 45, 50, 40, true, 20, 25, 20, 25},
        {"held at the left and top", page(1, {win(10, 20, 100, 50)}), 0, 0, 50, 40, true, 0, 0, 0, 0},
        {"held at the right and bottom", page(1, {win(10, 20, 100, 50)}), 800, 600, 0, 0, true, 700, 550, 700,
         550},
        {"no step, no change", page(1, {win(10, 20, 100, 50)}), 50, 40, 50, 40, false, 0, 0, 0, 0},
        {"a window covering the screen stays", page(1, {win(0, 0, 800, 600)}), 100, 100, 0, 0, false, 0, 0, 0,
         0},
        {"zoom 0.5 writes display pixels", page(0.5, {win(100, 100, 200, 100)}), 71, 60, 60, 60, true, 61, 50,
         122, 100},
        {"current window 1", page(1, {win(0, 0, 10, 10), win(300, 300, 10, 10)}, 1), 5, 5, 0, 0, true, 305,
         305, 305, 305},
        {"no current window", page(1, {win(0, 0, 10, 10)}, 4), 5, 5, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MoveResult m = Canvas_Move(c.pg, c.x, c.y, c.mouseX, c.mouseY);
        EXPECT_EQ(m.changed, c.changed);
        // Without a change the places are not compared; the zeros in those rows only fill the
        // columns.
        if (!c.changed)
            continue;
        EXPECT_EQ(m.nl, c.nl);
        EXPECT_EQ(m.nt, c.nt);
        EXPECT_EQ(m.recLeft, c.recLeft);
        EXPECT_EQ(m.recTop, c.recTop);
    }
}

// A resize moves the edges named by the hit code and leaves the opposite ones. A left or top edge
// also sets the record's left or top. Sizes are held to at least 8 canvas pixels and, for the
// right and bottom edges, to the room left on the screen.
TEST(CanvasGeom, ResizeTable)
{
    const CanvasPage z1 = page(1, {win(10, 20, 100, 50)});
    const CanvasPage half = page(0.5, {win(100, 100, 200, 100)}); // canvas 50, 50, 100, 50
    struct Case {
        const char *name;
        const CanvasPage &pg;
        int16_t hit;
        double x, y;
        int32_t mouseX, mouseY;
        bool leftSet, topSet;
        int32_t recLeft, recTop;
        bool wChanged, hChanged;
        int32_t nw, nh, recWidth, recHeight;
    };
    // Window z1 spans 10 to 110 across and 20 to 70 down. Dragging its top-left corner to 5, 10
    // gives 110 - 5 = 105 by 70 - 10 = 60. The right edge stops at 800 - 10 = 790 wide, the bottom
    // at 600 - 20 = 580 high. At zoom 0.5 a step of 10 turns 100 into 110 on the canvas and 220 in
    // the record; the minimum of 8 is stored as 8 / 0.5 = 16.
    const Case cases[] = {
        {"top-left", z1, Hit_TopLeft, 5, 10, 10, 20, true, true, 5, 10, true, true, 105, 60, 105, 60},
        {"top", z1, Hit_Top, 50, 30, 50, 20, false, true, 0, 30, false, true, 100, 40, 100, 40},
        {"top-right", z1, Hit_TopRight, 115, 30, 110, 20, false, true, 0, 30, true, true, 105, 40, 105, 40},
        {"right", z1, Hit_Right, 130, 40, 110, 40, false, false, 0, 0, true, false, 120, 50, 120, 50},
        {"bottom-right", z1, Hit_BottomRight, 120, 90, 110, 70, false, false, 0, 0, true, true, 110, 70, 110,
         70},
        {"bottom", z1, Hit_Bottom, 50, 60, 50, 70, false, false, 0, 0, false, true, 100, 40, 100, 40},
        {"bottom-left", z1, Hit_BottomLeft, 20, 80, 10, 70, true, false, 20, 0, true, true, 90, 60, 90, 60},
        {"left", z1, Hit_Left, 0, 40, 10, 40, true, false, 0, 0, true, false, 110, 50, 110, 50},
        {"width held at 8", z1, Hit_Right, 11, 40, 110, 40, false, false, 0, 0, true, false, 8, 50, 8, 50},
        {"height held at 8", z1, Hit_Top, 50, 69, 50, 20, false, true, 0, 69, false, true, 100, 8, 100, 8},
        {"width held at the screen's right edge", z1, Hit_Right, 2000, 40, 110, 40, false, false, 0, 0, true,
         false, 790, 50, 790, 50},
        {"height held at the screen's bottom", z1, Hit_Bottom, 50, 2000, 50, 70, false, false, 0, 0, false,
         true, 100, 580, 100, 580},
        {"zoom 0.5: right edge in display pixels", half, Hit_Right, 160, 60, 150, 60, false, false, 0, 0,
         true, false, 110, 50, 220, 100},
        {"zoom 0.5: the minimum of 8 stores 16", half, Hit_Right, 51, 60, 150, 60, false, false, 0, 0, true,
         false, 8, 50, 16, 100},
        {"zoom 0.5: the height's minimum stores 16", half, Hit_Bottom, 60, 51, 60, 100, false, false, 0, 0,
         false, true, 100, 8, 200, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ResizeResult r = Canvas_Resize(c.pg, c.hit, c.x, c.y, c.mouseX, c.mouseY);
        EXPECT_EQ(r.leftSet, c.leftSet);
        EXPECT_EQ(r.topSet, c.topSet);
        // The record's left and top are compared only where the edge sets them; elsewhere the
        // zeros in the row carry no expectation.
        if (c.leftSet) {
            EXPECT_EQ(r.recLeft, c.recLeft);
        }
        if (c.topSet) {
            EXPECT_EQ(r.recTop, c.recTop);
        }
        EXPECT_EQ(r.widthChanged, c.wChanged);
        EXPECT_EQ(r.heightChanged, c.hChanged);
        EXPECT_EQ(r.nw, c.nw);
        EXPECT_EQ(r.nh, c.nh);
        EXPECT_EQ(r.recWidth, c.recWidth);
        EXPECT_EQ(r.recHeight, c.recHeight);
        // Each row above changes at least one size, so the record must count as changed
        // throughout.
        EXPECT_TRUE(r.recordChanged);
    }
    // A left edge dragged while the width stays at its minimum still moves the
    // record's left: the screen is modified.
    const CanvasPage small = page(1, {win(10, 20, 8, 8)});
    // The step of 20 would leave 8 - 20 = -12, which is held at 8, the old width. So the width
    // reports no change while the left still goes from 10 to 30, and a caller must not judge by
    // the size flags alone.
    const ResizeResult left = Canvas_Resize(small, Hit_Left, 30, 24, 10, 24);
    EXPECT_FALSE(left.widthChanged);
    EXPECT_TRUE(left.leftSet);
    EXPECT_EQ(left.recLeft, 30);
    EXPECT_TRUE(left.recordChanged);
    // A window beyond the screen's right edge keeps its size.
    const CanvasPage beyond = page(1, {win(900, 20, 100, 50)});
    // The room to the right is 800 - 900 = -100. Holding the width to it would give a negative
    // size, so the old 100 stays.
    const ResizeResult r2 = Canvas_Resize(beyond, Hit_Right, 1200, 40, 1000, 40);
    EXPECT_FALSE(r2.widthChanged);
    EXPECT_EQ(r2.nw, 100);
    // A step that changes nothing leaves the record as it is.
    const ResizeResult none = Canvas_Resize(z1, Hit_Right, 110, 40, 110, 40);
    EXPECT_FALSE(none.recordChanged);
    // The inside is no resize handle, so it leaves the record alone as well.
    EXPECT_FALSE(Canvas_Resize(z1, Hit_Inside, 110, 40, 110, 40).recordChanged);
}

TEST(CanvasGeom, ClampToTheCanvas)
{
    // Both limits belong to the canvas: -5 becomes 0, and 900 becomes 600 itself, not 599.
    const CanvasPos p = Canvas_Clamp(-5, 900, 800, 600);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 600);
    const CanvasPos q = Canvas_Clamp(12.5, 7.25, 800, 600);
    // A position within the limits passes through with its fraction; nothing is rounded here.
    EXPECT_EQ(q.x, 12.5);
    EXPECT_EQ(q.y, 7.25);
}

TEST(CanvasGeom, TemplateEdgesAndLineJump)
{
    const CanvasPage pg = page(1, {win(100, 100, 200, 100), win(400, 100, 100, 100)});
    struct Case {
        const char *name;
        double x, y;
        int16_t hit;
        int win;
    };
    // The margin is 3 on either side of an edge, so x 97 hits the left edge at 100 and x 96 does
    // not; y 103 and y 197 still hit from inside the window. Left is tried before top, which
    // settles the corner at 100, 100. The result also names the window, or -1 with no hit.
    const Case cases[] = {
        {"left edge", 100, 150, Hit_Left, 0},
        {"left edge, 3 outside", 97, 150, Hit_Left, 0},
        {"right edge", 300, 150, Hit_Right, 0},
        {"top edge", 200, 103, Hit_Top, 0},
        {"bottom edge", 200, 197, Hit_Bottom, 0},
        {"the corner: left wins over top", 100, 100, Hit_Left, 0},
        {"second window's right edge", 500, 150, Hit_Right, 1},
        {"inside", 200, 150, Hit_None, -1},
        {"beyond the margin", 96, 150, Hit_None, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EdgeHit e = Canvas_TemplateEdge(pg, c.x, c.y);
        EXPECT_EQ(e.hit, c.hit);
        EXPECT_EQ(e.win, c.win);
    }

    // A left edge dragged past the right edge jumps back 8 inside it.
    CanvasPos p = Canvas_LineJump(pg, 0, Hit_Left, 350, 150);
    // The right edge is 100 + 200 = 300, and 8 inside it is 292. Only the axis across the dragged
    // line changes, so y stays 150.
    EXPECT_EQ(p.x, 292);
    EXPECT_EQ(p.y, 150);
    EXPECT_EQ(Canvas_LineJump(pg, 0, Hit_Left, 250, 150).x, 250) << "inside: no jump";
    // The other edges mirror this: the right line stops at 100 + 8 = 108, the top line at 200 - 8
    // = 192 and the bottom line at 100 + 8 = 108.
    EXPECT_EQ(Canvas_LineJump(pg, 0, Hit_Right, 50, 150).x, 108);
    EXPECT_EQ(Canvas_LineJump(pg, 0, Hit_Top, 200, 250).y, 192);
    EXPECT_EQ(Canvas_LineJump(pg, 0, Hit_Bottom, 200, 50).y, 108);
    // At zoom 0.5 the window is 50, 50, 100, 50 and e = R(4) = 4.
    const CanvasPage half = page(0.5, {win(100, 100, 200, 100)});
    // The gap of 8 is in display pixels and shrinks with the zoom: the right edge is 50 + 100 =
    // 150 on the canvas, less 4.
    EXPECT_EQ(Canvas_LineJump(half, 0, Hit_Left, 200, 60).x, 146);
    // At zoom 0.3125 e = R(2.5) = 2 (halves to even).
    const CanvasPage odd = page(0.3125, {win(320, 320, 320, 320)}); // 100, 100, 100, 100
    // The right edge is 200 on the canvas; rounding 2.5 upward would give 197 here.
    EXPECT_EQ(Canvas_LineJump(odd, 0, Hit_Left, 250, 150).x, 198);
}

TEST(CanvasGeom, StatusPanelTexts)
{
    // The expected texts are English, so the shared language state is set before a panel text is
    // built.
    lang().Sys_Lang[0] = 1033;
    lang().Sys_LangNo = 1;
    // The file index counts from 0 and is shown one higher, while the page number is shown as
    // given.
    EXPECT_EQ(Canvas_FilePanel(0, 3, 1, 5), QStringLiteral("File 1/3 ,Page 1/5"));
    // The window index also counts from 0. Numbers are padded to three digits; longer ones such as
    // 1234 stay whole, and the minus sign comes in front of the three digits, as in -005.
    EXPECT_EQ(Canvas_WinPanel(1, 4, 10, 20, 320, 240), QStringLiteral("Window 2/4, 010, 020, 320, 240"));
    EXPECT_EQ(Canvas_WinPanel(0, 1, -5, 1234, 0, 7), QStringLiteral("Window 1/1, -005, 1234, 000, 007"));
}

TEST(CanvasGeom, PageFromTheLayoutHoldsWildCounts)
{
    // This is the shared layout state, not a copy, so what the test writes stays there after it
    // ends.
    LayoutState &st = layout();
    st.Page_WinCount(1, 1) = 3;
    PageRecord &p = st.Page_Rec(1, 1);
    p.WinLeft(0) = 10;
    p.WinWidth(0) = 20;
    // The fourth column carries the lock: "0001" locks window 1 and "0000" leaves window 2 free.
    // Window 0, whose text is not set here, is expected to be free too.
    p.WinInfo(1) = QStringLiteral("0001");
    p.WinInfo(2) = QStringLiteral("0000");
    CanvasPage pg = Canvas_PageOf(st, 1, 1, 1.0, 800, 600);
    // An ASSERT and not an EXPECT, because the lines below index the list and would read past its
    // end if it were shorter.
    ASSERT_EQ(pg.wins.size(), 3u);
    EXPECT_EQ(pg.wins[0].left, 10);
    EXPECT_FALSE(pg.wins[0].locked);
    EXPECT_TRUE(pg.wins[1].locked);
    EXPECT_FALSE(pg.wins[2].locked);

    // A count above the slots is held to WinSlots, and a negative one gives no windows. Indexes
    // out of range give an empty page too, so callers get a usable page whatever the stored values
    // are.
    st.Page_WinCount(1, 1) = 999;
    EXPECT_EQ(Canvas_PageOf(st, 1, 1, 1.0, 800, 600).wins.size(), size_t(WinSlots));
    st.Page_WinCount(1, 1) = -7;
    EXPECT_TRUE(Canvas_PageOf(st, 1, 1, 1.0, 800, 600).wins.empty());
    EXPECT_TRUE(Canvas_PageOf(st, 1, 999, 1.0, 800, 600).wins.empty());
    EXPECT_TRUE(Canvas_PageOf(st, -3, 1, 1.0, 800, 600).wins.empty());
}

// Runs each combination of odd zoom, extreme rectangle and hit code through the geometry
// functions. Most results are thrown away: the calls only have to finish, which matters most in a
// build that traps signed overflow.
TEST(CanvasGeom, WildRectanglesNeverWrap)
{
    constexpr int32_t Max = std::numeric_limits<int32_t>::max(), Min = std::numeric_limits<int32_t>::min();
    // The last three zooms are no positive numbers and must count as 1, or turning canvas values
    // back into display pixels would divide by zero or by NaN.
    const double zooms[] = {1.0, 2.0, 0.1, 0.0, -1.0, std::nan("")};
    // These cover edges at both ends of the range, negative sizes, and a window at the largest
    // left whose right edge no longer fits 32 bits.
    const CanvasWin wild[] = {win(Min, Min, Max, Max), win(Max, Max, Max, Max), win(0, 0, Min, Min),
                              win(Max, 0, 10, 10), win(-100, -100, -50, -50)};
    for (double z : zooms)
        for (const CanvasWin &w : wild)
            for (int16_t hit = -1; hit <= 8; ++hit) {
                // The screen itself is extreme too, with the largest width and a negative height,
                // so the limits derived from it are also under test.
                const CanvasPage pg = page(z, {w}, 0, Max, Min);
                const ZoomRect r = pg.rect(0);
                (void)Canvas_PressHit(pg, 5, 5, false);
                (void)Canvas_HoverHit(r, 5, 5);
                (void)Canvas_TemplateEdge(pg, 5, 5);
                (void)Canvas_LineJump(pg, 0, hit, 5, 5);
                // The pointer is far outside 32 bits and the earlier position sits at the limits,
                // so the step between them does not fit 32 bits either.
                const MoveResult m = Canvas_Move(pg, 1e12, -1e12, Max, Min);
                (void)m;
                const ResizeResult rs = Canvas_Resize(pg, hit, 1e12, -1e12, Min, Max);
                // A wrapped subtraction would show up as a zero or negative size. Unchanged sizes
                // are not checked, since the rectangles may start out negative.
                if (rs.widthChanged) {
                    EXPECT_GE(rs.nw, 1);
                }
                if (rs.heightChanged) {
                    EXPECT_GE(rs.nh, 1);
                }
            }
}
