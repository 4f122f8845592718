// The display family on small labelled pictures: every variant's first, a
// middle and its last drawn step, the rounding of the middle line, the
// worked corner and two-box examples, the end values, and every code played
// through the effect frame to its end picture.
#include "engine/effects/display.h"

#include "engine/tests/effect_run.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct DisplayCase {
    const char *name;
    int32_t variant;
    int32_t W, H;
    double P;
    const char *revealed; // rows of D, '/' between them: n the new item, . the old picture
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

// The revealed map as the two work pictures must show it: the new
// background and overlay where it says n, the shown ones elsewhere.
std::string expectedMap(const char *revealed, char fresh, char old)
{
    std::string rows = revealed;
    for (char &ch : rows)
        if (ch != '/')
            ch = ch == 'n' ? fresh : old;
    return rows;
}

class DisplayStepTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayStepTest, BoxesShowTheNewItemInPlace)
{
    const DisplayCase &c = GetParam();
    StepPictures pics(Effect_Display, c.variant, c.W, c.H, c.P);
    const QImage shownBg = pics.shownBg.image(), shownOv = pics.shownOv.image();
    Effect_DisplayStep(pics.st);
    const EffectStep &s = pics.st;
    EXPECT_EQ(sourceMap(pics.ovWork, StepLetters, s.L, s.T, s.W, s.H), expectedMap(c.revealed, 'Q', 'q'));
    EXPECT_EQ(sourceMap(pics.bgWork, StepLetters, s.L, s.T, s.W, s.H), expectedMap(c.revealed, 'P', 'p'));
    // The shown pictures stay as they were: every step starts from them.
    EXPECT_EQ(pics.shownBg.image(), shownBg);
    EXPECT_EQ(pics.shownOv.image(), shownOv);
}

// D is W x H at (1, 2). With a step of 1 the last drawn step of a 4 x 4
// window is P = 4 (end 5), of the two-box variants P = 2 (end 3).
INSTANTIATE_TEST_SUITE_P(
    Variants, DisplayStepTest,
    ::testing::Values(DisplayCase{"UpFirst", Display_Up, 4, 4, 0, "..../..../..../...."},
                      DisplayCase{"UpMiddle", Display_Up, 4, 4, 2, "..../..../nnnn/nnnn"},
                      DisplayCase{"UpLast", Display_Up, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      // A box covers both of its corners: the top row shows at once.
                      DisplayCase{"DownFirst", Display_Down, 4, 4, 0, "nnnn/..../..../...."},
                      DisplayCase{"DownMiddle", Display_Down, 4, 4, 2, "nnnn/nnnn/nnnn/...."},
                      DisplayCase{"DownLast", Display_Down, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"LeftFirst", Display_Left, 4, 4, 0, "..../..../..../...."},
                      DisplayCase{"LeftMiddle", Display_Left, 4, 4, 2, "..nn/..nn/..nn/..nn"},
                      DisplayCase{"LeftLast", Display_Left, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"RightFirst", Display_Right, 4, 4, 0, "n.../n.../n.../n..."},
                      DisplayCase{"RightMiddle", Display_Right, 4, 4, 2, "nnn./nnn./nnn./nnn."},
                      DisplayCase{"RightLast", Display_Right, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"LeftUpFirst", Display_LeftUp, 4, 4, 0, "..../..../..../...."},
                      DisplayCase{"LeftUpMiddle", Display_LeftUp, 4, 4, 2, "..../..../..nn/..nn"},
                      DisplayCase{"LeftUpLast", Display_LeftUp, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"RightDownFirst", Display_RightDown, 4, 4, 0, "n.../..../..../...."},
                      DisplayCase{"RightDownMiddle", Display_RightDown, 4, 4, 2, "nnn./nnn./nnn./...."},
                      DisplayCase{"RightDownLast", Display_RightDown, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"LeftDownFirst", Display_LeftDown, 4, 4, 0, "..../..../..../...."},
                      DisplayCase{"LeftDownMiddle", Display_LeftDown, 4, 4, 2, "..nn/..nn/..nn/...."},
                      DisplayCase{"LeftDownLast", Display_LeftDown, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"RightUpFirst", Display_RightUp, 4, 4, 0, "..../..../..../...."},
                      DisplayCase{"RightUpMiddle", Display_RightUp, 4, 4, 2, "..../..../nnn./nnn."},
                      DisplayCase{"RightUpLast", Display_RightUp, 4, 4, 4, "nnnn/nnnn/nnnn/nnnn"},
                      // The corner variants keep the window's proportions: in 4 x 2 the
                      // other extent runs twice as fast (b = 2P) or half as fast (a = P / 2,
                      // 0.5 rounding to the even 0).
                      DisplayCase{"LeftUpWide", Display_LeftUp, 4, 2, 1, "..../..nn"},
                      DisplayCase{"RightDownWide", Display_RightDown, 4, 2, 1, "nnn./nnn."},
                      DisplayCase{"LeftDownHalfToEven", Display_LeftDown, 4, 2, 1, "...n/...."},
                      DisplayCase{"RightUpHalfToEven", Display_RightUp, 4, 2, 1, "..../...."},
                      DisplayCase{"RightUpOneAndAHalfToTwo", Display_RightUp, 4, 2, 3, "nnnn/nnnn"},
                      DisplayCase{"TopMidFirst", Display_TopMid, 4, 4, 0, "nnnn/..../..../...."},
                      DisplayCase{"TopMidMiddle", Display_TopMid, 4, 4, 1, "nnnn/nnnn/..../nnnn"},
                      DisplayCase{"TopMidLast", Display_TopMid, 4, 4, 2, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"LeftMidFirst", Display_LeftMid, 4, 4, 0, "n.../n.../n.../n..."},
                      DisplayCase{"LeftMidMiddle", Display_LeftMid, 4, 4, 1, "nn.n/nn.n/nn.n/nn.n"},
                      DisplayCase{"LeftMidLast", Display_LeftMid, 4, 4, 2, "nnnn/nnnn/nnnn/nnnn"},
                      DisplayCase{"MidTopFirst", Display_MidTop, 4, 4, 0, "..../..../nnnn/...."},
                      DisplayCase{"MidTopMiddle", Display_MidTop, 4, 4, 1, "..../nnnn/nnnn/nnnn"},
                      DisplayCase{"MidTopLast", Display_MidTop, 4, 4, 2, "nnnn/nnnn/nnnn/nnnn"},
                      // The middle line T + H / 2 = 4.5 rounds to the even 4 (row 2 of D).
                      DisplayCase{"MidTopOddHeight", Display_MidTop, 2, 5, 0, "../../nn/../.."},
                      DisplayCase{"MidLeftFirst", Display_MidLeft, 4, 4, 0, "..n./..n./..n./..n."},
                      DisplayCase{"MidLeftMiddle", Display_MidLeft, 4, 4, 1, ".nnn/.nnn/.nnn/.nnn"},
                      DisplayCase{"MidLeftLast", Display_MidLeft, 4, 4, 2, "nnnn/nnnn/nnnn/nnnn"},
                      // L + W / 2 = 3.5 rounds to the even 4 (column 3 of D).
                      DisplayCase{"MidLeftOddWidth", Display_MidLeft, 5, 2, 0, "...n./...n."}),
    [](const ::testing::TestParamInfo<DisplayCase> &i) { return std::string(i.param.name); });

TEST(DisplayStep, WorkedExamplesOfTheCornerAndTheTwoBoxes)
{
    // "Left-Up" in 200 x 100 at P = 30: b = 60, the box runs from the
    // bottom-right corner to (L + 140, T + 70).
    {
        StepPictures pics(Effect_Display, Display_LeftUp, 200, 100, 30);
        Effect_DisplayStep(pics.st);
        const QStringList map =
            QString::fromStdString(sourceMap(pics.ovWork, StepLetters, 1, 2, 200, 100)).split(u'/');
        EXPECT_EQ(map[70], QString(140, u'q') + QString(60, u'Q'));
        EXPECT_EQ(map[69], QString(200, u'q'));
        EXPECT_EQ(map[99], map[70]);
    }
    // "Top-Mid" 101 high: the end is 51.5, so with a step of 10 the last
    // drawn step is P = 50, whose boxes reach rows 50 and 51 and leave no
    // row of the old picture.
    EffectStart st;
    st.V = Display_TopMid;
    st.W = 4;
    st.H = 101;
    EXPECT_EQ(Effect_DisplayEnd(st), 51.5);
    {
        StepPictures pics(Effect_Display, Display_TopMid, 4, 101, 50, "01", 10);
        Effect_DisplayStep(pics.st);
        const QStringList map =
            QString::fromStdString(sourceMap(pics.bgWork, StepLetters, 1, 2, 4, 101)).split(u'/');
        EXPECT_EQ(map.count(QStringLiteral("PPPP")), 101);
    }
    {
        StepPictures pics(Effect_Display, Display_TopMid, 4, 101, 40, "01", 10);
        Effect_DisplayStep(pics.st);
        const QStringList map =
            QString::fromStdString(sourceMap(pics.bgWork, StepLetters, 1, 2, 4, 101)).split(u'/');
        EXPECT_EQ(map[40], QStringLiteral("PPPP"));
        EXPECT_EQ(map[41], QStringLiteral("pppp"));
        EXPECT_EQ(map[60], QStringLiteral("pppp"));
        EXPECT_EQ(map[61], QStringLiteral("PPPP"));
    }
}

TEST(DisplayEnd, EndValuesByVariant)
{
    struct Case {
        int32_t V;
        double E;
    } cases[] = {{Display_Up, 101},       {Display_Down, 101},    {Display_Left, 201},
                 {Display_Right, 201},    {Display_LeftUp, 101},  {Display_RightDown, 101},
                 {Display_LeftDown, 201}, {Display_RightUp, 201}, {Display_TopMid, 51},
                 {Display_LeftMid, 101},  {Display_MidTop, 51},   {Display_MidLeft, 101}};
    for (const Case &c : cases) {
        EffectStart st;
        st.F = Effect_Display;
        st.V = c.V;
        st.W = 200;
        st.H = 100;
        EXPECT_EQ(Effect_DisplayEnd(st), c.E) << c.V;
    }
}

class DisplayRunTest : public EffectRunTest {};

TEST_F(DisplayRunTest, EveryCodePlaysItsStepsToTheEndPicture)
{
    // 4 x 4 with a step of 1: five drawn steps (P = 0 .. 4) for the single
    // box variants, three (P = 0 .. 2) for the two-box variants; the first
    // step is the family's picture, the last call shows the complete item.
    const char *codes[] = {"0200", "0201", "0202", "0203", "0204", "0205",
                           "0206", "0207", "0208", "0209", "0210", "0211"};
    const char *firsts[] = {"aaaa/aaaa/aaaa/aaaa", "AAAA/aaaa/aaaa/aaaa", "aaaa/aaaa/aaaa/aaaa",
                            "Aaaa/Aaaa/Aaaa/Aaaa", "aaaa/aaaa/aaaa/aaaa", "Aaaa/aaaa/aaaa/aaaa",
                            "aaaa/aaaa/aaaa/aaaa", "aaaa/aaaa/aaaa/aaaa", "AAAA/aaaa/aaaa/aaaa",
                            "Aaaa/Aaaa/Aaaa/Aaaa", "aaaa/aaaa/AAAA/aaaa", "aaAa/aaAa/aaAa/aaAa"};
    for (int v = 0; v < 12; ++v) {
        SCOPED_TRACE(codes[v]);
        setItem(codes[v]);
        const std::vector<std::string> frames = run();
        ASSERT_EQ(frames.size(), v < 8 ? 5u : 3u);
        EXPECT_EQ(frames.front(), firsts[v]);
        EXPECT_EQ(frames.back(), "AAAA/AAAA/AAAA/AAAA");
        EXPECT_EQ(play::Win_Phase(Wn, Lyr, S), 1);
    }
}

TEST_F(DisplayRunTest, AStepNotSmallerThanTheEndShowsTheItemAtTheFirstStep)
{
    setItem("0200", "0005");
    const std::vector<std::string> frames = run();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front(), "AAAA/AAAA/AAAA/AAAA");
}

} // namespace
