// The rotate family: the end points of every variant's lines at the first,
// middle and last drawn steps and at the range bounds, the rounding of the
// half-pixel centre, the wide line against the picture boxes' own line
// drawing, a step on labelled pictures that builds on the previous steps,
// the largest step size, and every code played through the effect frame to
// its end picture.
#include "engine/effects/rotate.h"

#include "engine/tests/effect_run.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qm;
using namespace qm::test;

namespace {

std::string text(const RotateLine &l)
{
    std::ostringstream os;
    os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
    return os.str();
}

struct LinesCase {
    const char *name;
    int32_t variant;
    int32_t L, T, W, H;
    double P;
    const char *lines; // line A, and line B after a blank
};

void PrintTo(const LinesCase &c, std::ostream *os)
{
    *os << c.name;
}

class RotateLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(RotateLinesTest, EndPointsWalkTheEdge)
{
    const LinesCase &c = GetParam();
    std::array<RotateLine, 2> lines;
    const int n = Effect_RotateLines(c.variant, c.L, c.T, c.W, c.H, c.P, lines);
    std::string got = text(lines[0]);
    if (n == 2)
        got += " " + text(lines[1]);
    EXPECT_EQ(got, c.lines);
}

// 200 x 100 at (0, 0) unless said: the centre is (100, 50).
INSTANTIATE_TEST_SUITE_P(
    Variants, RotateLinesTest,
    ::testing::Values(
        // First steps: a cross, the vertical line, the hand to the top centre,
        // the coinciding lines of the sectors.
        LinesCase{"QuarterFirst", Rotate_Quarter, 0, 0, 200, 100, 0, "(100,0)-(100,100) (200,50)-(0,50)"},
        LinesCase{"QuarterBackFirst", Rotate_QuarterBack, 0, 0, 200, 100, 0,
                  "(100,0)-(100,100) (200,50)-(0,50)"},
        LinesCase{"HalfFirst", Rotate_Half, 0, 0, 200, 100, 0, "(100,0)-(100,100)"},
        LinesCase{"HalfBackFirst", Rotate_HalfBack, 0, 0, 200, 100, 0, "(100,0)-(100,100)"},
        LinesCase{"FullFirst", Rotate_Full, 0, 0, 200, 100, 0, "(100,0)-(100,50)"},
        LinesCase{"FullBackFirst", Rotate_FullBack, 0, 0, 200, 100, 0, "(100,0)-(100,50)"},
        LinesCase{"SectorOpenFirst", Rotate_SectorOpen, 0, 0, 200, 100, 0,
                  "(100,0)-(100,100) (100,0)-(100,100)"},
        LinesCase{"SectorCloseFirst", Rotate_SectorClose, 0, 0, 200, 100, 0,
                  "(200,50)-(0,50) (0,50)-(200,50)"},
        // Middle steps.
        LinesCase{"QuarterMiddle", Rotate_Quarter, 0, 0, 200, 100, 60, "(160,0)-(40,100) (190,100)-(10,0)"},
        LinesCase{"QuarterBackMiddle", Rotate_QuarterBack, 0, 0, 200, 100, 60,
                  "(40,0)-(160,100) (190,0)-(10,100)"},
        LinesCase{"HalfRightEdge", Rotate_Half, 0, 0, 200, 100, 150, "(200,50)-(0,50)"},
        LinesCase{"HalfBottomEdge", Rotate_Half, 0, 0, 200, 100, 250, "(150,100)-(50,0)"},
        LinesCase{"HalfBackLeftEdge", Rotate_HalfBack, 0, 0, 200, 100, 150, "(0,50)-(200,50)"},
        LinesCase{"HalfBackBottomEdge", Rotate_HalfBack, 0, 0, 200, 100, 250, "(50,100)-(150,0)"},
        LinesCase{"FullRightEdge", Rotate_Full, 0, 0, 200, 100, 150, "(200,50)-(100,50)"},
        LinesCase{"FullBottomEdge", Rotate_Full, 0, 0, 200, 100, 300, "(100,100)-(100,50)"},
        LinesCase{"FullLeftEdge", Rotate_Full, 0, 0, 200, 100, 450, "(0,50)-(100,50)"},
        LinesCase{"FullTopAgain", Rotate_Full, 0, 0, 200, 100, 550, "(50,0)-(100,50)"},
        LinesCase{"FullBackLeftEdge", Rotate_FullBack, 0, 0, 200, 100, 150, "(0,50)-(100,50)"},
        LinesCase{"FullBackBottomEdge", Rotate_FullBack, 0, 0, 200, 100, 300, "(100,100)-(100,50)"},
        LinesCase{"FullBackRightEdge", Rotate_FullBack, 0, 0, 200, 100, 450, "(200,50)-(100,50)"},
        LinesCase{"FullBackTopAgain", Rotate_FullBack, 0, 0, 200, 100, 550, "(150,0)-(100,50)"},
        LinesCase{"SectorOpenMiddle", Rotate_SectorOpen, 0, 0, 200, 100, 120,
                  "(200,20)-(0,80) (0,20)-(200,80)"},
        LinesCase{"SectorCloseMiddle", Rotate_SectorClose, 0, 0, 200, 100, 80,
                  "(170,0)-(30,100) (30,0)-(170,100)"},
        // Last drawn steps with a step of 10 (ends 151, 301, 601): the
        // quarter turn leaves the cross turned, the half and full turns
        // point where they began, the sectors lie flat or upright.
        LinesCase{"QuarterLast", Rotate_Quarter, 0, 0, 200, 100, 150, "(200,50)-(0,50) (100,100)-(100,0)"},
        LinesCase{"HalfLast", Rotate_Half, 0, 0, 200, 100, 300, "(100,100)-(100,0)"},
        LinesCase{"FullLast", Rotate_Full, 0, 0, 200, 100, 600, "(100,0)-(100,50)"},
        LinesCase{"SectorOpenLast", Rotate_SectorOpen, 0, 0, 200, 100, 150,
                  "(200,50)-(0,50) (0,50)-(200,50)"},
        LinesCase{"SectorCloseLast", Rotate_SectorClose, 0, 0, 200, 100, 150,
                  "(100,0)-(100,100) (100,0)-(100,100)"},
        // Both neighbouring ranges give the top-right corner at P = W / 2.
        LinesCase{"HalfAtTheCorner", Rotate_Half, 0, 0, 200, 100, 100, "(200,0)-(0,100)"},
        // Cx = 50.5: 51.5 rounds to 52 and 49.5 to 50; at P = 0 both to 50.
        LinesCase{"HalfToEvenAtOne", Rotate_Half, 0, 0, 101, 100, 1, "(52,0)-(50,100)"},
        LinesCase{"HalfToEvenAtZero", Rotate_Half, 0, 0, 101, 100, 0, "(50,0)-(50,100)"},
        // W + H odd: P = (W + H) / 2 + 1/2 is past the sectors' last range
        // (both lines at the top-left corner) and half a pixel past the
        // quarter turn of the cross.
        LinesCase{"SectorPastItsEnd", Rotate_SectorOpen, 0, 0, 101, 100, 101, "(0,0)-(0,0) (0,0)-(0,0)"},
        LinesCase{"QuarterPastItsEnd", Rotate_Quarter, 0, 0, 101, 100, 101,
                  "(101,50)-(0,50) (50,100)-(51,0)"},
        // A drawing rectangle away from the origin.
        LinesCase{"QuarterAway", Rotate_Quarter, 10, 20, 200, 100, 0, "(110,20)-(110,120) (210,70)-(10,70)"}),
    [](const ::testing::TestParamInfo<LinesCase> &i) { return std::string(i.param.name); });

TEST(RotateDrawLine, GivesThePixelsOfThePictureBoxLine)
{
    struct Case {
        int x1, y1, x2, y2, width;
    } cases[] = {
        {2, 3, 15, 9, 3},    {15, 9, 2, 3, 3},    {4, 1, 6, 13, 4},   {6, 13, 4, 1, 5},  {0, 7, 19, 7, 3},
        {9, 0, 9, 14, 12},   {-5, -3, 25, 18, 6}, {3, 3, 3, 3, 7},    {18, 2, 1, 12, 2}, {10, 7, 11, 8, 99},
        {-40, 2, -30, 9, 5}, {5, 20, 6, 30, 9},   {19, 14, 0, 0, 14},
    };
    for (const Case &c : cases) {
        PictureBox mine(20, 15), theirs(20, 15);
        mine.setBackColor(0x102030);
        theirs.setBackColor(0x102030);
        mine.setDrawWidth(c.width);
        theirs.setDrawWidth(c.width);
        Effect_RotateDrawLine(mine, c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
        theirs.line(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
        EXPECT_EQ(mine.image(), theirs.image())
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " width " << c.width;
        EXPECT_EQ(mine.currentX(), c.x2);
        EXPECT_EQ(mine.currentY(), c.y2);
    }
}

TEST(RotateStep, LinesRevealTheNewItemAndStayRevealedInTheShownPictures)
{
    // D = (1, 2, 4, 4), step 1: the lines are 3 pixels wide. At P = 0 the
    // half turn's vertical line through x = 3 covers columns 1 to 3 of D.
    StepPictures pics(Effect_Rotate, Rotate_Half, 4, 4, 0);
    Effect_RotateStep(pics.st);
    EXPECT_EQ(sourceMap(pics.ovWork, StepLetters, 1, 2, 4, 4), "qQQQ/qQQQ/qQQQ/qQQQ");
    EXPECT_EQ(sourceMap(pics.bgWork, StepLetters, 1, 2, 4, 4), "pPPP/pPPP/pPPP/pPPP");
    EXPECT_EQ(sourceMap(pics.shownOv, StepLetters, 1, 2, 4, 4), "qQQQ/qQQQ/qQQQ/qQQQ");
    EXPECT_EQ(sourceMap(pics.shownBg, StepLetters, 1, 2, 4, 4), "pPPP/pPPP/pPPP/pPPP");
    // At P = 3 the line runs from the right edge at row 1 to the left edge
    // at row 3; what the first step revealed stays.
    pics.st.P = 3;
    pics.prepare();
    Effect_RotateStep(pics.st);
    EXPECT_EQ(sourceMap(pics.ovWork, StepLetters, 1, 2, 4, 4), "qQQQ/QQQQ/QQQQ/QQQQ");
    EXPECT_EQ(sourceMap(pics.shownBg, StepLetters, 1, 2, 4, 4), "pPPP/PPPP/PPPP/PPPP");
    // The masks hold the last line only, cut from the new background.
    EXPECT_EQ(sourceMap(pics.bgMask, QStringLiteral("??P"), 1, 2, 4, 4), "??PP/PPPP/PPPP/PPPP");
}

TEST(RotateStep, TheLargestStepSizeRevealsTheWholeWindowAtOnce)
{
    // The frame holds the step to 32765, so the line width stays 16-bit;
    // a line that wide covers the window, and costs no more than a fill.
    StepPictures pics(Effect_Rotate, Rotate_Quarter, 4, 4, 0, "01", Effect_MaxStep);
    Effect_RotateStep(pics.st);
    EXPECT_EQ(pics.ovWork.drawWidth(), 32767);
    EXPECT_EQ(sourceMap(pics.ovWork, StepLetters, 1, 2, 4, 4), "QQQQ/QQQQ/QQQQ/QQQQ");
}

TEST(RotateEnd, EndValuesByVariant)
{
    const double ends[] = {151.5, 151.5, 302, 302, 603, 603, 151.5, 151.5};
    for (int32_t v = 0; v < Rotate_VariantCount; ++v) {
        EffectStart st;
        st.F = Effect_Rotate;
        st.V = v;
        st.W = 200;
        st.H = 101;
        EXPECT_EQ(Effect_RotateEnd(st), ends[v]) << v;
    }
}

class RotateRunTest : public EffectRunTest {};

TEST_F(RotateRunTest, EveryCodePlaysItsStepsToTheEndPicture)
{
    // 4 x 4 with a step of 1: ends 5, 9 and 17, so 5, 9 and 17 drawn steps.
    const char *codes[] = {"0400", "0401", "0402", "0403", "0404", "0405", "0406", "0407"};
    const size_t steps[] = {5, 5, 9, 9, 17, 17, 5, 5};
    for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(codes[v]);
        setItem(codes[v]);
        const std::vector<std::string> frames = run();
        ASSERT_EQ(frames.size(), steps[v]);
        if (v == Rotate_Quarter) {
            EXPECT_EQ(frames.front(), "aAAA/AAAA/AAAA/AAAA");
        } else if (v == Rotate_Half) {
            EXPECT_EQ(frames.front(), "aAAA/aAAA/aAAA/aAAA");
        }
        EXPECT_EQ(frames.back(), "AAAA/AAAA/AAAA/AAAA");
        EXPECT_EQ(play::Win_Phase(Wn, Lyr, S), 1);
    }
}

} // namespace

namespace {

class BeyondTheVariantsTest : public EffectRunTest {};

TEST_F(BeyondTheVariantsTest, CodesPastTheDisplayCoverAndRotateVariantsShowTheEndPictureAtOnce)
{
    // Whatever end the window's previous effect had and whatever another
    // window left in the masks: no drawing of the family, the item at once.
    for (const char *code : {"0212", "0299", "0312", "0399", "0408", "0499"}) {
        SCOPED_TRACE(code);
        setItem(code);
        play::Win_EffectEnd(Wn, Lyr, S) = 1000;
        const std::vector<std::string> frames = run();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front(), "AAAA/AAAA/AAAA/AAAA");
        EXPECT_EQ(play::Win_EffectEnd(Wn, Lyr, S), 0);
    }
}

} // namespace
