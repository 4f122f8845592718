// The blind and shape family on small labelled pictures: which pixels of
// the drawing rectangle show the new item after a step (the slats, circles,
// corner and cross boxes, diamonds and rectangles at their first, a middle
// and their last drawn step), the outlines kept in the shown pictures, the
// proportions of a tall window, the end values, and whole effects through
// the frame ending at the complete item.
#include "engine/effects/blind.h"

#include "engine/tests/effect_pictures.h"
#include "engine/tests/effect_window.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct Pictures {
    int32_t L = 1, T = 1, W = 0, H = 0;
    PictureBox shownBg, shownOv, newBg, newOv, bgWork, ovWork, bgMask, ovMask;
    Pictures(int32_t w, int32_t h) : W(w), H(h)
    {
        for (PictureBox *p : {&shownBg, &shownOv, &newBg, &newOv, &bgWork, &ovWork, &bgMask, &ovMask})
            p->resize(w + 2, h + 2);
        fillSource(shownBg, 1);
        fillSource(shownOv, 2);
        fillSource(newBg, 3);
        fillSource(newOv, 4);
        // What another window left in the masks.
        fillSource(bgMask, 9);
        fillSource(ovMask, 9);
    }
    EffectStep step(int32_t variant, int32_t S, double P)
    {
        bgWork.bitBlt(L, T, W, H, shownBg, L, T);
        ovWork.bitBlt(L, T, W, H, shownOv, L, T);
        EffectStart start;
        start.F = Effect_Blind;
        start.V = variant;
        start.W = W;
        start.H = H;
        EffectStep st;
        st.F = Effect_Blind;
        st.V = variant;
        st.L = L;
        st.T = T;
        st.W = W;
        st.H = H;
        st.S = S;
        st.P = P;
        st.E = Effect_BlindEnd(start);
        st.kind = QStringLiteral("01");
        st.bgWork = &bgWork;
        st.ovWork = &ovWork;
        st.bgMask = &bgMask;
        st.ovMask = &ovMask;
        st.shownBg = &shownBg;
        st.shownOv = &shownOv;
        st.newBg = &newBg;
        st.newOv = &newOv;
        Effect_BlindStep(st);
        return st;
    }
    // The drawing rectangle of a work picture, a row a line: '#' where it
    // shows the new picture (source `fresh`), '.' where the picture shown
    // before the effect (source `old`), '?' for anything else.
    std::string map(const PictureBox &work, int fresh, int old) const
    {
        QStringList out;
        for (int y = T; y < T + H; ++y) {
            QString row;
            for (int x = L; x < L + W; ++x) {
                const ColorRef c = work.point(x, y);
                row += c == sourcePixel(fresh, x, y) ? u'#' : c == sourcePixel(old, x, y) ? u'.' : u'?';
            }
            out << row;
        }
        return out.join(u'/').toStdString();
    }
};

struct BlindCase {
    const char *name;
    int32_t variant;
    int32_t W, H, S;
    double P;          // the step looked at; for the outline variants the steps before it run first
    const char *shape; // the map, rows separated by '/'
};

void PrintTo(const BlindCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectBlindStep : public ::testing::TestWithParam<BlindCase> {};

TEST_P(EffectBlindStep, TheShapesShowTheNewItem)
{
    const BlindCase &c = GetParam();
    Pictures pic(c.W, c.H);
    const bool outline = c.variant == Blind_RoundIn || c.variant == Blind_RoundOut ||
                         c.variant == Blind_DiamondIn || c.variant == Blind_DiamondOut ||
                         c.variant == Blind_RectangleIn || c.variant == Blind_RectangleOut;
    for (double p = 0; p < c.P; p += c.S)
        pic.step(c.variant, c.S, p);
    const QImage shownBefore = pic.shownOv.image();
    pic.step(c.variant, c.S, c.P);
    EXPECT_EQ(pic.map(pic.ovWork, 4, 2), std::string(c.shape));
    // Both layers get the same shapes.
    EXPECT_EQ(pic.map(pic.bgWork, 3, 1), std::string(c.shape));
    if (outline) {
        // The outlines drawn so far stay in the shown pictures.
        EXPECT_EQ(pic.map(pic.shownOv, 4, 2), std::string(c.shape));
        EXPECT_EQ(pic.map(pic.shownBg, 3, 1), std::string(c.shape));
    } else {
        EXPECT_EQ(pic.shownOv.image(), shownBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, EffectBlindStep,
    ::testing::Values(
        BlindCase{"HorizontalFirst", Blind_Horizontal, 25, 2, 1, 0,
                  "#..#.#.#..#..#.#.#..#..#./#..#.#.#..#..#.#.#..#..#."},
        BlindCase{"HorizontalMiddle", Blind_Horizontal, 25, 2, 1, 1,
                  "##.######.##.######.##.##/##.######.##.######.##.##"},
        BlindCase{"HorizontalLast", Blind_Horizontal, 25, 2, 1, 2,
                  "#########################/#########################"},
        BlindCase{"VerticalFirst", Blind_Vertical, 2, 25, 1, 0,
                  "##/../../##/../##/../##/../../##/../../##/../##/../##/../../##/../../##/.."},
        BlindCase{"VerticalLast", Blind_Vertical, 2, 25, 1, 2,
                  "##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##/##"},
        BlindCase{
            "RoundInFirst", Blind_RoundIn, 9, 9, 1, 0,
            "####...##/##......./#......../#......../........./........./........./#......../#........"},
        BlindCase{
            "RoundInMiddle", Blind_RoundIn, 9, 9, 1, 3,
            "#########/#########/#########/#####.###/####...##/###.....#/####...##/#####.###/#########"},
        BlindCase{
            "RoundInLast", Blind_RoundIn, 9, 9, 1, 6,
            "#########/#########/#########/#########/#########/#########/#########/#########/#########"},
        BlindCase{
            "RoundOutFirst", Blind_RoundOut, 9, 9, 1, 0,
            "........./........./........./........./....###../....###../....###../........./........."},
        BlindCase{
            "RoundOutMiddle", Blind_RoundOut, 9, 9, 1, 2,
            "........./........./...#####./..#######/..#######/..#######/..#######/..#######/...#####."},
        BlindCase{
            "RoundOutLast", Blind_RoundOut, 9, 9, 1, 6,
            "#########/#########/#########/#########/#########/#########/#########/#########/#########"},
        BlindCase{"TenInFirst", Blind_TenIn, 8, 6, 1, 0,
                  "#......./......../......../......../......../........"},
        BlindCase{"TenInMiddle", Blind_TenIn, 8, 6, 1, 2,
                  "###...##/###...##/###...##/......../###...##/###...##"},
        BlindCase{"TenInLast", Blind_TenIn, 8, 6, 1, 4,
                  "########/########/########/########/########/########"},
        BlindCase{"TenInTall", Blind_TenIn, 4, 8, 1, 2, "##.#/##.#/##.#/..../..../..../##.#/##.#"},
        BlindCase{"TenOutFirst", Blind_TenOut, 8, 6, 1, 0,
                  "....#.../....#.../....#.../########/....#.../....#..."},
        BlindCase{"TenOutMiddle", Blind_TenOut, 8, 6, 1, 2,
                  "..#####./########/########/########/########/########"},
        BlindCase{"TenOutLast", Blind_TenOut, 8, 6, 1, 4,
                  "########/########/########/########/########/########"},
        BlindCase{"DiamondInFirst", Blind_DiamondIn, 8, 8, 1, 0,
                  "###...##/##.....#/#......./......../......../......../#......./##.....#"},
        BlindCase{"DiamondInMiddle", Blind_DiamondIn, 8, 8, 1, 4,
                  "########/########/########/####.###/###...##/####.###/########/########"},
        BlindCase{"DiamondInLast", Blind_DiamondIn, 8, 8, 1, 7,
                  "########/########/########/########/########/########/########/########"},
        BlindCase{"DiamondOutFirst", Blind_DiamondOut, 8, 8, 1, 0,
                  "......../......../......../......../......../......../......../........"},
        BlindCase{"DiamondOutMiddle", Blind_DiamondOut, 8, 8, 1, 4,
                  "..#####./.#######/########/########/########/########/########/.#######"},
        BlindCase{"DiamondOutLast", Blind_DiamondOut, 8, 8, 1, 7,
                  "########/########/########/########/########/########/########/########"},
        BlindCase{"RectangleInFirst", Blind_RectangleIn, 8, 6, 1, 0,
                  "########/########/##.....#/##.....#/##.....#/########"},
        BlindCase{"RectangleInMiddle", Blind_RectangleIn, 8, 6, 1, 2,
                  "########/########/########/########/########/########"},
        BlindCase{"RectangleInLast", Blind_RectangleIn, 8, 6, 1, 4,
                  "########/########/########/########/########/########"},
        BlindCase{"RectangleInTall", Blind_RectangleIn, 4, 8, 1, 2,
                  "####/####/####/####/####/####/####/####"},
        BlindCase{"RectangleOutFirst", Blind_RectangleOut, 8, 6, 1, 0,
                  "......../......../...###../...###../...###../........"},
        BlindCase{"RectangleOutMiddle", Blind_RectangleOut, 8, 6, 1, 2,
                  ".#######/.#######/.#######/.#######/.#######/.#######"},
        BlindCase{"RectangleOutLast", Blind_RectangleOut, 8, 6, 1, 4,
                  "########/########/########/########/########/########"}),
    [](const ::testing::TestParamInfo<BlindCase> &i) { return std::string(i.param.name); });

TEST(EffectBlindEnd, EndValuesKeepTheirFractions)
{
    struct Case {
        int32_t V, W, H;
        double E;
    } cases[] = {
        {Blind_Horizontal, 25, 7, 2.5},
        {Blind_Vertical, 25, 7, 0.7},
        {Blind_RoundIn, 25, 40, 80.0 / 3 + 1},
        {Blind_RoundOut, 40, 25, 80.0 / 3 + 1},
        {Blind_TenIn, 25, 7, 13.5},
        {Blind_TenOut, 7, 25, 13.5},
        {Blind_DiamondIn, 25, 7, 25},
        {Blind_DiamondOut, 7, 26, 26},
        {Blind_RectangleIn, 25, 7, 13.5},
        {Blind_RectangleOut, 25, 7, 13.5},
    };
    for (const Case &c : cases) {
        EffectStart st;
        st.F = Effect_Blind;
        st.V = c.V;
        st.W = c.W;
        st.H = c.H;
        EXPECT_DOUBLE_EQ(Effect_BlindEnd(st), c.E) << c.V;
    }
}

using EffectBlindFrame = EffectWindowTest;

// Every variant through the frame ends at the complete item, which also
// fills whatever the outlines missed; the number of steps follows the end
// value (8 x 6: M = 8).
TEST_F(EffectBlindFrame, EveryVariantEndsAtTheCompleteItem)
{
    W = 8;
    H = 6;
    struct Case {
        const char *code;
        size_t steps;
    } cases[] = {
        {"0600", 1},                           // E = 0.8
        {"0601", 1},                           // E = 0.6
        {"0602", 7},                           // E = 6.33
        {"0603", 7}, {"0604", 5}, {"0605", 5}, // E = 5
        {"0606", 8}, {"0607", 8},              // E = 8
        {"0608", 5}, {"0609", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        setItem(c.code);
        EXPECT_EQ(run().size(), c.steps);
        EXPECT_EQ(rows(), labels("A0 A1 A2 A3 A4 A5"));
        draws = 0;
    }
}

// A code beyond the family's variants shows the new item at once and never
// lays in what the masks hold from another window's step.
TEST_F(EffectBlindFrame, AnUnknownVariantShowsTheItemAtOnce)
{
    W = 8;
    H = 6;
    for (const char *code : {"0610", "0650", "0699"}) {
        SCOPED_TRACE(code);
        setItem("0605");
        run();
        effectFrame().PicUsePlay[2].setBackColor(0xFFFFFF);
        effectFrame().PicUsePlay[4].setBackColor(0xFFFFFF);
        setItem(code);
        EXPECT_EQ(run(), (std::vector<double>{0}));
        EXPECT_EQ(rows(), labels("B0 B1 B2 B3 B4 B5"));
        draws = 0;
    }
}

// The widest step (a stored 9999 pixels at zoom 10, held to the frame's
// largest step) draws its outline with a pen of S + 2 = 32767 pixels, the
// widest a 16-bit width holds, and ends the effect at its first step.
TEST_F(EffectBlindFrame, TheWidestStepStillFitsThePen)
{
    W = 8;
    H = 6;
    sys().Play_Zoom = 10.0f;
    for (const char *code : {"0602", "0609"}) {
        SCOPED_TRACE(code);
        setItem(code, "9999");
        EXPECT_EQ(run(), (std::vector<double>{0}));
        EXPECT_EQ(effectFrame().PicUsePlay[1].drawWidth(), 32767);
        EXPECT_EQ(effectFrame().PicUsePlay[4].drawWidth(), 32767);
        EXPECT_EQ(play::Win_Phase(Wn, Lyr, S), 1);
        draws = 0;
    }
}

} // namespace
