// The cover family on small labelled pictures: every variant's first, a
// middle and its last drawn step for a text item, the picture item that
// slides in as a whole, the grid body's offsets, the rounding of the middle
// line, the worked examples, the end values, and every code played through
// the effect frame to its end picture.
#include "engine/effects/cover.h"

#include "engine/tests/effect_run.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct CoverCase {
    const char *name;
    int32_t variant;
    int32_t W, H;
    double P;
    const char *overlay;    // placeMap of the overlay work picture over D
    const char *background; // placeMap of the background work picture, or its sourceMap (no blanks)
    const char *kind = "01";
    std::array<int32_t, 4> body{}; // BH1, BH2, BW1, BW2
    int32_t offset = 0;            // Play_BodyOffset
};

void PrintTo(const CoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class CoverStepTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverStepTest, TheNewOverlaySlidesInOverTheOldPicture)
{
    const CoverCase &c = GetParam();
    StepPictures pics(Effect_Cover, c.variant, c.W, c.H, c.P, c.kind);
    pics.st.bodyHeight = {0, c.body[0], c.body[1]};
    pics.st.bodyWidth = {0, c.body[2], c.body[3]};
    pics.st.bodyOffset = c.offset;
    const QImage shownBg = pics.shownBg.image(), shownOv = pics.shownOv.image();
    Effect_CoverStep(pics.st);
    const EffectStep &s = pics.st;
    EXPECT_EQ(placeMap(pics.ovWork, StepLetters, s.L, s.T, s.W, s.H), c.overlay);
    const std::string bg = c.background;
    if (bg.find(' ') == std::string::npos)
        EXPECT_EQ(sourceMap(pics.bgWork, StepLetters, s.L, s.T, s.W, s.H), bg);
    else
        EXPECT_EQ(placeMap(pics.bgWork, StepLetters, s.L, s.T, s.W, s.H), bg);
    EXPECT_EQ(pics.shownBg.image(), shownBg);
    EXPECT_EQ(pics.shownOv.image(), shownOv);
}

// D is W x H at (1, 2); labels name the source and its column and row in
// D ("Q01": the new overlay's column 0, row 1). A text item's background is
// revealed in place: P where the band is, p elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Variants, CoverStepTest,
    ::testing::Values(
        CoverCase{"UpFirst", Cover_Up, 2, 4, 0, "q00 q10/q01 q11/q02 q12/q03 q13", "pp/pp/pp/pp"},
        CoverCase{"UpMiddle", Cover_Up, 2, 4, 2, "q00 q10/q01 q11/Q00 Q10/Q01 Q11", "pp/pp/PP/PP"},
        CoverCase{"UpLast", Cover_Up, 2, 4, 4, "Q00 Q10/Q01 Q11/Q02 Q12/Q03 Q13", "PP/PP/PP/PP"},
        CoverCase{"DownFirst", Cover_Down, 2, 4, 0, "q00 q10/q01 q11/q02 q12/q03 q13", "pp/pp/pp/pp"},
        CoverCase{"DownMiddle", Cover_Down, 2, 4, 2, "Q02 Q12/Q03 Q13/q02 q12/q03 q13", "PP/PP/pp/pp"},
        CoverCase{"DownLast", Cover_Down, 2, 4, 4, "Q00 Q10/Q01 Q11/Q02 Q12/Q03 Q13", "PP/PP/PP/PP"},
        CoverCase{"LeftFirst", Cover_Left, 4, 2, 0, "q00 q10 q20 q30/q01 q11 q21 q31", "pppp/pppp"},
        CoverCase{"LeftMiddle", Cover_Left, 4, 2, 2, "q00 q10 Q00 Q10/q01 q11 Q01 Q11", "ppPP/ppPP"},
        CoverCase{"LeftLast", Cover_Left, 4, 2, 4, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        CoverCase{"RightFirst", Cover_Right, 4, 2, 0, "q00 q10 q20 q30/q01 q11 q21 q31", "pppp/pppp"},
        CoverCase{"RightMiddle", Cover_Right, 4, 2, 2, "Q20 Q30 q20 q30/Q21 Q31 q21 q31", "PPpp/PPpp"},
        CoverCase{"RightLast", Cover_Right, 4, 2, 4, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        // The corners keep the window's proportions: in 4 x 2, b = 2P for
        // "Left-Up" and "Right-Down" (progress to H), a = P / 2 for the
        // others (progress to W; 0.5 rounds to 0, 1.5 to 2).
        CoverCase{"LeftUpFirst", Cover_LeftUp, 4, 2, 0, "q00 q10 q20 q30/q01 q11 q21 q31", "pppp/pppp"},
        CoverCase{"LeftUpMiddle", Cover_LeftUp, 4, 2, 1, "q00 q10 q20 q30/q01 q11 Q00 Q10", "pppp/ppPP"},
        CoverCase{"LeftUpLast", Cover_LeftUp, 4, 2, 2, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        CoverCase{"RightDownMiddle", Cover_RightDown, 4, 2, 1, "Q21 Q31 q20 q30/q01 q11 q21 q31",
                  "PPpp/pppp"},
        CoverCase{"RightDownLast", Cover_RightDown, 4, 2, 2, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        CoverCase{"LeftDownHalfToEven", Cover_LeftDown, 4, 2, 1, "q00 q10 q20 q30/q01 q11 q21 q31",
                  "pppp/pppp"},
        CoverCase{"LeftDownMiddle", Cover_LeftDown, 4, 2, 2, "q00 q10 Q01 Q11/q01 q11 q21 q31", "ppPP/pppp"},
        CoverCase{"LeftDownOneAndAHalf", Cover_LeftDown, 4, 2, 3, "q00 Q00 Q10 Q20/q01 Q01 Q11 Q21",
                  "pPPP/pPPP"},
        CoverCase{"LeftDownLast", Cover_LeftDown, 4, 2, 4, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        CoverCase{"RightUpMiddle", Cover_RightUp, 4, 2, 2, "q00 q10 q20 q30/Q20 Q30 q21 q31", "pppp/PPpp"},
        CoverCase{"RightUpLast", Cover_RightUp, 4, 2, 4, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        CoverCase{"TopMidFirst", Cover_TopMid, 2, 4, 0, "q00 q10/q01 q11/q02 q12/q03 q13", "pp/pp/pp/pp"},
        CoverCase{"TopMidMiddle", Cover_TopMid, 2, 4, 1, "Q01 Q11/q01 q11/q02 q12/Q02 Q12", "PP/pp/pp/PP"},
        CoverCase{"TopMidLast", Cover_TopMid, 2, 4, 2, "Q00 Q10/Q01 Q11/Q02 Q12/Q03 Q13", "PP/PP/PP/PP"},
        CoverCase{"LeftMidMiddle", Cover_LeftMid, 4, 2, 1, "Q10 q10 q20 Q20/Q11 q11 q21 Q21", "PppP/PppP"},
        CoverCase{"LeftMidLast", Cover_LeftMid, 4, 2, 2, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        CoverCase{"MidTopFirst", Cover_MidTop, 2, 4, 0, "q00 q10/q01 q11/q02 q12/q03 q13", "pp/pp/pp/pp"},
        CoverCase{"MidTopMiddle", Cover_MidTop, 2, 4, 1, "q00 q10/Q00 Q10/Q03 Q13/q03 q13", "pp/PP/PP/pp"},
        CoverCase{"MidTopLast", Cover_MidTop, 2, 4, 2, "Q00 Q10/Q01 Q11/Q02 Q12/Q03 Q13", "PP/PP/PP/PP"},
        // 5 high: T + H / 2 = 4.5 rounds to 4 and 4.5 - 2 to 2 (row 0 of D).
        CoverCase{"MidTopOddHeight", Cover_MidTop, 2, 5, 2, "Q00 Q10/Q01 Q11/Q03 Q13/Q04 Q14/q04 q14",
                  "PP/PP/PP/PP/pp"},
        CoverCase{"MidLeftMiddle", Cover_MidLeft, 4, 2, 1, "q00 Q00 Q30 q30/q01 Q01 Q31 q31", "pPPp/pPPp"},
        CoverCase{"MidLeftLast", Cover_MidLeft, 4, 2, 2, "Q00 Q10 Q20 Q30/Q01 Q11 Q21 Q31", "PPPP/PPPP"},
        // A picture slides in as a whole: no band of it is revealed in place.
        CoverCase{"UpPicture", Cover_Up, 2, 4, 2, "q00 q10/q01 q11/Q00 Q10/Q01 Q11",
                  "p00 p10/p01 p11/P00 P10/P01 P11", "03"},
        CoverCase{"LeftUpPicture", Cover_LeftUp, 4, 2, 1, "q00 q10 q20 q30/q01 q11 Q00 Q10",
                  "p00 p10 p20 p30/p01 p11 P00 P10", "03"},
        // Grid bodies: title rows above BH1 = 2 and BH2 = 1 below the body,
        // offset 2. Up: the new body's first rows from its top offset less
        // 2 stand behind the old rows' end; the background band is revealed
        // from the bottom rows.
        CoverCase{"UpGridBody",
                  Cover_Up,
                  2,
                  6,
                  2,
                  "q00 q10/Q00 Q10/Q01 Q11/q03 q13/q04 q14/q05 q15",
                  "p00 p10/P04 P14/P05 P15/p03 p13/p04 p14/p05 p15",
                  "14",
                  {2, 1, 0, 0},
                  2},
        // Down: the new body's last rows above BH2 enter under the titles.
        CoverCase{"DownGridBody",
                  Cover_Down,
                  2,
                  6,
                  2,
                  "q00 q10/q01 q11/Q03 Q13/Q04 Q14/q04 q14/q05 q15",
                  "p00 p10/p01 p11/P00 P10/P01 P11/p04 p14/p05 p15",
                  "14",
                  {2, 1, 0, 0},
                  2},
        // Left: the band lies BW2 further right and starts at column BW1.
        CoverCase{"LeftGridBody",
                  Cover_Left,
                  5,
                  1,
                  2,
                  "q00 q10 q20 q30 Q10",
                  "p00 p10 p20 p30 P30",
                  "14",
                  {0, 0, 1, 1},
                  0}),
    [](const ::testing::TestParamInfo<CoverCase> &i) { return std::string(i.param.name); });

TEST(CoverStep, WorkedExamples)
{
    // "Left-Up" in 200 x 100 at P = 30: b = 60 and the band (L + 140,
    // T + 70, 60, 30) shows the new item's top-left 60 x 30 pixels.
    {
        StepPictures pics(Effect_Cover, Cover_LeftUp, 200, 100, 30);
        Effect_CoverStep(pics.st);
        const int L = 1, T = 2;
        EXPECT_EQ(pics.ovWork.point(L + 140, T + 70), sourcePixel(4, L, T));
        EXPECT_EQ(pics.ovWork.point(L + 199, T + 99), sourcePixel(4, L + 59, T + 29));
        EXPECT_EQ(pics.ovWork.point(L + 139, T + 70), sourcePixel(2, L + 139, T + 70));
        EXPECT_EQ(pics.ovWork.point(L + 140, T + 69), sourcePixel(2, L + 140, T + 69));
    }
    // "Top-Mid" 100 high with a step of 10: the end is 51, the last drawn
    // step P = 50, and the two halves meet exactly.
    EffectStart st;
    st.V = Cover_TopMid;
    st.W = 2;
    st.H = 100;
    EXPECT_EQ(Effect_CoverEnd(st), 51);
    StepPictures pics(Effect_Cover, Cover_TopMid, 2, 100, 50, "01", 10);
    Effect_CoverStep(pics.st);
    EXPECT_EQ(sourceMap(pics.ovWork, StepLetters, 1, 2, 2, 100),
              sourceMap(pics.newOv, StepLetters, 1, 2, 2, 100));
}

TEST(CoverEnd, EndValuesByVariantTakeOffTheBody)
{
    struct Case {
        int32_t V;
        double E;
    } cases[] = {{Cover_Up, 98},       {Cover_Down, 98},      {Cover_Left, 196},     {Cover_Right, 196},
                 {Cover_LeftUp, 98},   {Cover_RightDown, 98}, {Cover_LeftDown, 196}, {Cover_RightUp, 196},
                 {Cover_TopMid, 51.5}, {Cover_LeftMid, 101},  {Cover_MidTop, 51.5},  {Cover_MidLeft, 101}};
    for (const Case &c : cases) {
        EffectStart st;
        st.F = Effect_Cover;
        st.V = c.V;
        st.W = 200;
        st.H = 101;
        st.bodyBottom = 4;
        st.bodyRight = 5;
        EXPECT_EQ(Effect_CoverEnd(st), c.E) << c.V;
    }
}

class CoverRunTest : public EffectRunTest {};

TEST_F(CoverRunTest, EveryCodePlaysItsStepsToTheEndPicture)
{
    // 4 x 4 with a step of 1: five drawn steps for the one-band variants,
    // three for the two-band variants; every band is empty at the first.
    const char *codes[] = {"0300", "0301", "0302", "0303", "0304", "0305",
                           "0306", "0307", "0308", "0309", "0310", "0311"};
    for (int v = 0; v < 12; ++v) {
        SCOPED_TRACE(codes[v]);
        setItem(codes[v]);
        const std::vector<std::string> frames = run();
        ASSERT_EQ(frames.size(), v < 8 ? 5u : 3u);
        EXPECT_EQ(frames.front(), "aaaa/aaaa/aaaa/aaaa");
        EXPECT_EQ(frames.back(), "AAAA/AAAA/AAAA/AAAA");
        EXPECT_EQ(play::Win_Phase(Wn, Lyr, S), 1);
    }
}

TEST_F(CoverRunTest, AStepNotSmallerThanTheEndShowsTheItemAtTheFirstStep)
{
    setItem("0304", "0009");
    const std::vector<std::string> frames = run();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front(), "AAAA/AAAA/AAAA/AAAA");
}

} // namespace
