// Dragging a division line: the worked drags, and every edge of every
// template moving only its row's windows and keeping the least size.

#include "editor/templates/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace qm::editor::templates;

namespace {

Settings settings(bool centre, int G, int E)
{
    // A full default text with only the centre flag, the gap and the style replaced, so the tests
    // go through the same parser as stored settings. The gap has to fill exactly two columns,
    // since a third digit would shift the style and the colours.
    QString s = QStringLiteral("      1000000FF00000001     ");
    s[2] = centre ? u'1' : u'0';
    s.replace(3, 2, QString::number(G).rightJustified(2, u'0'));
    s[6] = QChar(u'0' + E);
    return parseSettings(s);
}

// The codes that drag and dragRule take for an edge. Other numbers name no edge: the cases with 0
// and 3 expect the layout back unchanged.
constexpr int Top = 2, Right = 4, Bottom = 6, Left = 8;

// A drag of edge e of window k to page position X, Y on a freshly applied layout. Only the
// coordinate across the line matters, X for Left and Right and Y for Top and Bottom, so the rows
// leave the other at 0. An empty want list means that the drag must change nothing.
struct DragCase {
    const char *name;
    int t, W, H, G;
    bool centre;
    int E;
    int e, k, X, Y;
    std::vector<std::pair<int, WinRect>> want; // slot, rectangle after the drag
    std::vector<int> unchanged;                // slots that keep their rectangle
};

// Has to stay in DragCase's namespace, where GoogleTest looks it up, so that failures show the
// case's name and not its bytes.
void PrintTo(const DragCase &c, std::ostream *os)
{
    *os << c.name;
}

class WorkedDrags : public ::testing::TestWithParam<DragCase> {};

TEST_P(WorkedDrags, MoveTheWindowsOfTheLine)
{
    const DragCase &c = GetParam();
    const Settings S = settings(c.centre, c.G, c.E);
    const ApplyResult laid = apply(c.t, c.W, c.H, S);
    ASSERT_EQ(laid.outcome, ApplyOutcome::Laid);
    // The drag returns new rectangles and the laid ones stay as the state before it, which the
    // unchanged slots are compared with below. The last argument is the least size in page pixels
    // that a moved window must keep.
    const DragResult r = drag(c.t, c.e, c.k, c.X, c.Y, S, laid.rects, c.W, c.H, 8);
    ASSERT_EQ(r.rects.size(), laid.rects.size());
    // None of the worked drags comes near a limit, so a held result would mean that the line
    // stopped short of the position asked for.
    EXPECT_FALSE(r.held);
    for (const auto &[slot, rect] : c.want) {
        const WinRect &g = r.rects[slot];
        EXPECT_EQ(g, rect) << "slot " << slot << ": " << g.left << ", " << g.top << ", " << g.width << ", "
                           << g.height;
    }
    for (int slot : c.unchanged)
        EXPECT_EQ(r.rects[slot], laid.rects[slot]) << "slot " << slot;
    // Ties the flag to the table: a drag with no wanted rectangles must also report that nothing
    // changed.
    EXPECT_EQ(r.changed, !c.want.empty());
}

// The dragged edge lands on the position, and the windows across the line are set off by the whole
// gap G, not by the G - E - 1 of a fresh layout. T1RightOfWindow0 ends window 0 at 300 and starts
// window 1 at 310, 490 wide, so its far side stays at 800. T1LeftOfWindow1 drags the same line
// from its other side, so 310 gives the same result. The windows sharing the line move together:
// in T16RightOfWindow2, windows 1, 2 and 4 all end at 600.
const DragCase DragCases[] = {
    {"T1RightOfWindow0",
     1,
     800,
     600,
     10,
     false,
     1,
     Right,
     0,
     300,
     0,
     {{0, {0, 0, 300, 600}}, {1, {310, 0, 490, 600}}},
     {}},
    {"T1LeftOfWindow1",
     1,
     800,
     600,
     10,
     false,
     1,
     Left,
     1,
     310,
     0,
     {{0, {0, 0, 300, 600}}, {1, {310, 0, 490, 600}}},
     {}},
    {"T1TopOfWindow0",
     1,
     800,
     600,
     10,
     false,
     1,
     Top,
     0,
     0,
     20,
     {{0, {0, 20, 395, 580}}, {1, {403, 20, 397, 580}}},
     {}},
    {"T1TopOfWindow1",
     1,
     800,
     600,
     10,
     false,
     1,
     Top,
     1,
     0,
     20,
     {{0, {0, 20, 395, 580}}, {1, {403, 20, 397, 580}}},
     {}},
    {"T10TopOfWindow2",
     10,
     800,
     600,
     10,
     true,
     1,
     Top,
     2,
     0,
     300,
     {{0, {10, 10, 385, 280}}, {1, {403, 10, 387, 280}}, {2, {10, 300, 385, 290}}, {3, {403, 300, 387, 290}}},
     {}},
    {"T10TopOfWindow3",
     10,
     800,
     600,
     10,
     true,
     1,
     Top,
     3,
     0,
     300,
     {{0, {10, 10, 385, 280}}, {1, {403, 10, 387, 280}}, {2, {10, 300, 385, 290}}, {3, {403, 300, 387, 290}}},
     {}},
    {"T12RightOfWindow0",
     12,
     1920,
     1080,
     4,
     false,
     1,
     Right,
     0,
     700,
     0,
     {{0, {0, 0, 700, 538}}, {3, {0, 540, 700, 540}}, {1, {704, 0, 574, 538}}, {4, {704, 540, 574, 540}}},
     {2, 5}},
    {"T12LeftOfWindow4",
     12,
     1920,
     1080,
     4,
     false,
     1,
     Left,
     4,
     700,
     0,
     {{0, {0, 0, 696, 538}}, {3, {0, 540, 696, 540}}, {1, {700, 0, 578, 538}}, {4, {700, 540, 578, 540}}},
     {2, 5}},
    {"T16RightOfWindow2",
     16,
     640,
     480,
     0,
     false,
     0,
     Right,
     2,
     600,
     0,
     {{1, {319, 0, 281, 161}}, {2, {0, 160, 600, 161}}, {4, {319, 320, 281, 160}}},
     {0, 3}},
    {"T18RightOfWindow3",
     18,
     640,
     480,
     10,
     true,
     0,
     Right,
     3,
     300,
     0,
     {{3, {10, 167, 290, 148}}, {4, {310, 167, 320, 148}}},
     {0, 1, 2, 5, 6, 7}},
    {"T19LeftOfWindow4",
     19,
     640,
     480,
     10,
     true,
     1,
     Left,
     4,
     300,
     0,
     {{1, {300, 10, 120, 148}},
      {4, {300, 166, 120, 148}},
      {7, {300, 322, 120, 148}},
      {0, {10, 10, 280, 148}},
      {3, {10, 166, 280, 148}},
      {6, {10, 322, 280, 148}}},
     {2, 5, 8}},
    {"T1Window2IsNotInTheTemplate", 1, 800, 600, 10, false, 1, Right, 2, 300, 0, {}, {0, 1}},
    {"T16Window5IsNotInTheTemplate", 16, 640, 480, 0, false, 0, Right, 5, 300, 0, {}, {0, 1, 2, 3, 4}},
    {"T16WindowBelow0", 16, 640, 480, 0, false, 0, Left, -1, 300, 0, {}, {0, 1, 2, 3, 4}},
    {"T1NoEdge", 1, 800, 600, 10, false, 1, 0, 0, 300, 0, {}, {0, 1}},
    {"T1EdgeCode3", 1, 800, 600, 10, false, 1, 3, 0, 300, 0, {}, {0, 1}},
};

// The name field becomes the test's suffix, so two rows with the same name or a name with a blank
// would not register.
INSTANTIATE_TEST_SUITE_P(Templates, WorkedDrags, ::testing::ValuesIn(DragCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TemplateDrag, CanvasPositionsComeBackToPagePixels)
{
    // The position is divided by the second argument, 301 / 0.5 = 602, and halves go to the even
    // number, as in the layouts.
    EXPECT_EQ(pagePixel(301, 0.5), 602);
    EXPECT_EQ(pagePixel(301, 1.0), 301);
    EXPECT_EQ(pagePixel(5, 2.0), 2); // 2.5 to even
    EXPECT_EQ(pagePixel(7, 2.0), 4); // 3.5 to even
    // The quotient is far beyond the range of int and must come back as the largest int, not wrap
    // round.
    EXPECT_EQ(pagePixel(INT_MAX, 1e-9), INT_MAX);
    EXPECT_EQ(dragMinimum(1.0), 8);
    EXPECT_EQ(dragMinimum(0.5), 8);
    // A factor of 0 must still give a usable least size, here the same 8 as at full size.
    EXPECT_EQ(dragMinimum(0.0), 8);
    // Whatever the factor, the least size must not fall to 0, or a window could be dragged away to
    // nothing.
    EXPECT_GE(dragMinimum(0.01), 1);
}

TEST(TemplateDrag, IsHeldSoThatEveryWindowOfTheListsKeepsTheLeastSizeOnScreen)
{
    // Not centred, so the outer limits in these cases are the screen edges, and the gap of 10 is
    // what separates the two windows of a stopped line.
    const Settings S = settings(false, 10, 1);
    struct Case {
        const char *name;
        int t, e, k, X, Y;
        std::vector<std::pair<int, WinRect>> want;
    } cases[] = {
        // Window 1 of template 1 (800 x 600) ends at 800: the line stops 8 before.
        {"far right", 1, Right, 0, 5000, 0, {{0, {0, 0, 782, 600}}, {1, {792, 0, 8, 600}}}},
        {"far left", 1, Right, 0, -5000, 0, {{0, {0, 0, 8, 600}}, {1, {18, 0, 782, 600}}}},
        {"left edge past the right", 1, Left, 1, 900, 0, {{0, {0, 0, 782, 600}}, {1, {792, 0, 8, 600}}}},
        {"outer right off the screen", 0, Right, 0, 5000, 0, {{0, {0, 0, 800, 600}}}},
        {"outer top off the screen", 0, Top, 0, 0, -100, {{0, {0, 0, 800, 600}}}},
        {"outer bottom above the top", 0, Bottom, 0, 0, -100, {{0, {0, 0, 800, 8}}}},
    };
    // The line stops where the narrowest listed window still has 8 pixels. Dragged far right,
    // window 1 keeps 792 to 800, and window 0 then ends a gap earlier at 782. Dragged far left,
    // window 0 keeps 8 and window 1 starts at 18. An outer edge stops at the screen instead, at
    // 800 or at 0.
    for (const Case &c : cases) {
        const ApplyResult laid = apply(c.t, 800, 600, S);
        ASSERT_EQ(laid.outcome, ApplyOutcome::Laid);
        const DragResult r = drag(c.t, c.e, c.k, c.X, c.Y, S, laid.rects, 800, 600, 8);
        for (const auto &[slot, rect] : c.want) {
            const WinRect &g = r.rects[slot];
            EXPECT_EQ(g, rect) << c.name << " slot " << slot << ": " << g.left << ", " << g.top << ", "
                               << g.width << ", " << g.height;
        }
    }
    // When no position keeps every window of the lists, nothing changes.
    std::vector<WinRect> narrow = {{790, 0, 5, 600}, {795, 0, 5, 600}};
    // Window 0 would need the line at 798 or beyond to be 8 wide, which would start window 1 at
    // 808, while window 1 must start by 792 to keep its own 8. No position meets both, so the drag
    // is given up whole.
    const DragResult r = drag(1, Right, 0, 300, 0, S, narrow, 800, 600, 8);
    EXPECT_EQ(r.rects, narrow);
    // Held without changed is how a caller can tell a blocked drag from one that moved the line,
    // even if not all the way.
    EXPECT_TRUE(r.held);
    EXPECT_FALSE(r.changed);
    // List entries beyond the page's windows are passed over.
    std::vector<WinRect> one = {{0, 0, 395, 600}};
    // The lists of template 1 name window 1 as well, but the page has only one rectangle. The drag
    // must skip that entry without indexing past the end and still move window 0.
    const DragResult partial = drag(1, Right, 0, 300, 0, S, one, 800, 600, 8);
    ASSERT_EQ(partial.rects.size(), 1u);
    EXPECT_EQ(partial.rects[0].width, 300);
}

// Every edge of every window of every template, dragged near its line, far
// out and far in: only the windows of the row's lists change, each only on
// the side its list names, and each keeps d pixels on the screen.
TEST(TemplateDrag, EveryPairMovesOnlyItsWindowsAndKeepsTheLeastSize)
{
    // The rules serve as the expectation here: the lists say which sides of which windows may
    // move, and the drag is held to them.
    const LoadResult &load = shippedLoad();
    ASSERT_TRUE(load.tables) << load.error.toStdString();
    const int d = 8;
    for (int W : {640, 1920})
        for (int G : {0, 10})
            for (bool centre : {false, true}) {
                // Gives 16:9 screens, 640 x 360 and 1920 x 1080.
                const int H = W * 9 / 16;
                const Settings S = settings(centre, G, 1);
                for (int t = 0; t < Template_Count; ++t) {
                    const ApplyResult laid = apply(t, W, H, S);
                    ASSERT_EQ(laid.outcome, ApplyOutcome::Laid);
                    for (int e : {Top, Right, Bottom, Left})
                        for (int k = 0; k < laid.n; ++k) {
                            // A rule must exist for each edge of each window the template has,
                            // outer edges included. The assertion also protects the uses of the
                            // pointer below.
                            const DragRule *rule = dragRule(*load.tables, t, e, k);
                            ASSERT_NE(rule, nullptr) << "t " << t << " e " << e << " k " << k;
                            const WinRect &g = laid.rects[k];
                            // The drags are measured from where the edge was laid, so a delta of 0
                            // drops it where it already is.
                            const int edgeX = e == Left ? g.left : g.left + g.width;
                            const int edgeY = e == Top ? g.top : g.top + g.height;
                            // The small steps stay near the line, while the steps of 100000 leave
                            // the screen on either side and force the limits to act.
                            for (int delta : {-30, -3, 0, 3, 30, -100000, 100000}) {
                                // Each drag starts from the laid rectangles and not from the
                                // previous result, so the deltas do not add up.
                                const DragResult r =
                                    drag(t, e, k, edgeX + delta, edgeY + delta, S, laid.rects, W, H, d);
                                const std::string where = "t " + std::to_string(t) + " e " +
                                                          std::to_string(e) + " k " + std::to_string(k) +
                                                          " delta " + std::to_string(delta) + " W " +
                                                          std::to_string(W);
                                auto in = [](const std::vector<int> &l, int w) {
                                    return std::find(l.begin(), l.end(), w) != l.end();
                                };
                                for (int w = 0; w < laid.n; ++w) {
                                    const WinRect &a = laid.rects[w];
                                    const WinRect &b = r.rects[w];
                                    const bool inL = in(rule->L, w), inR = in(rule->R, w),
                                               inT = in(rule->T, w), inB = in(rule->B, w);
                                    // A window in none of the four lists must be identical in all
                                    // its numbers, so the checks of single sides are skipped for
                                    // it.
                                    if (!inL && !inR && !inT && !inB) {
                                        EXPECT_EQ(b, a) << where << " window " << w;
                                        continue;
                                    }
                                    if (!inL) {
                                        EXPECT_EQ(b.left, a.left) << where << " window " << w;
                                    }
                                    if (!inL && !inR) {
                                        EXPECT_EQ(b.width, a.width) << where << " window " << w;
                                    }
                                    // With only its left side on the line, a window keeps its
                                    // right side, and the width takes up the whole move. A window
                                    // in R alone is covered by the check that its left side stays.
                                    if (inL && !inR) {
                                        EXPECT_EQ(b.left + b.width, a.left + a.width)
                                            << where << " window " << w;
                                    }
                                    if (!inT) {
                                        EXPECT_EQ(b.top, a.top) << where << " window " << w;
                                    }
                                    // The vertical checks mirror the horizontal ones, so a drag of
                                    // a vertical line that also shifted a top or a height would
                                    // fail here.
                                    if (!inT && !inB) {
                                        EXPECT_EQ(b.height, a.height) << where << " window " << w;
                                    }
                                    if (inT && !inB) {
                                        EXPECT_EQ(b.top + b.height, a.top + a.height)
                                            << where << " window " << w;
                                    }
                                    // The least size and the screen bounds are asked only of
                                    // windows whose sides may move in this direction. The far
                                    // drags are the ones that put these checks to the test.
                                    if (inL || inR) {
                                        EXPECT_GE(b.width, d) << where << " window " << w;
                                        EXPECT_GE(b.left, 0) << where << " window " << w;
                                        EXPECT_LE(b.left + b.width, W) << where << " window " << w;
                                    }
                                    if (inT || inB) {
                                        EXPECT_GE(b.height, d) << where << " window " << w;
                                        EXPECT_GE(b.top, 0) << where << " window " << w;
                                        EXPECT_LE(b.top + b.height, H) << where << " window " << w;
                                    }
                                }
                                // Dropping an edge where it lies must not count as held, but the
                                // layout may still change: a line laid as 395 and 403 with gap 10
                                // and style 1 becomes 395 and 405, because a drag sets the whole
                                // gap. Equality is therefore not asked for, and rules with another
                                // adjustment are left out of this check.
                                if (delta == 0 && rule->adjust == Adjust::None) {
                                    EXPECT_FALSE(r.held) << where;
                                }
                            }
                        }
                }
            }
}

} // namespace
