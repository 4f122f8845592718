// The special family: the fades' constant opacity and their blends on
// small pictures (text and picture items, first, middle and last drawn
// steps), the number of steps of a fade by step size, the still variant
// that waits the window's height, and code 703 shown at once.
#include "engine/effects/special.h"

#include "engine/tests/effect_pictures.h"
#include "engine/tests/effect_window.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

constexpr ColorRef OldOv = 0x0000FF, OldBg = 0x00FF00, NewOv = 0xFF0000, NewBg = 0xFFFFFF;

struct FadeCase {
    const char *name;
    int32_t variant;
    const char *kind;
    double P;
    ColorRef overlay;    // the overlay work picture inside D
    ColorRef background; // the background work picture inside D
};

void PrintTo(const FadeCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectFadeStep : public ::testing::TestWithParam<FadeCase> {};

TEST_P(EffectFadeStep, TheNewItemBlendsWithOneOpacity)
{
    const FadeCase &c = GetParam();
    PictureBox shownBg(5, 4), shownOv(5, 4), newBg(5, 4), newOv(5, 4), bgWork(5, 4), ovWork(5, 4);
    shownBg.setBackColor(OldBg);
    shownOv.setBackColor(OldOv);
    newBg.setBackColor(NewBg);
    newOv.setBackColor(NewOv);
    // D = (1, 1, 3, 2); the work pictures outside it hold black.
    bgWork.setBackColor(0);
    ovWork.setBackColor(0);
    bgWork.bitBlt(1, 1, 3, 2, shownBg, 1, 1);
    ovWork.bitBlt(1, 1, 3, 2, shownOv, 1, 1);
    EffectStep st;
    st.F = Effect_Special;
    st.V = c.variant;
    st.L = 1;
    st.T = 1;
    st.W = 3;
    st.H = 2;
    st.S = 10;
    st.P = c.P;
    st.E = 255;
    st.kind = QString::fromLatin1(c.kind);
    st.bgWork = &bgWork;
    st.ovWork = &ovWork;
    st.shownBg = &shownBg;
    st.shownOv = &shownOv;
    st.newBg = &newBg;
    st.newOv = &newOv;
    Effect_SpecialStep(st);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            EXPECT_EQ(ovWork.point(x, y), inside ? c.overlay : 0) << x << "," << y;
            EXPECT_EQ(bgWork.point(x, y), inside ? c.background : 0) << x << "," << y;
        }
    // The shown pictures are never changed.
    EXPECT_EQ(shownOv.point(2, 2), OldOv);
    EXPECT_EQ(shownBg.point(2, 2), OldBg);
}

// Blue 255 over red: each channel becomes round(new·a/255 + old·(255-a)/255).
INSTANTIATE_TEST_SUITE_P(Fades, EffectFadeStep,
                         ::testing::Values(
                             // Fade in, first step: opacity 0, the old overlay over the new background.
                             FadeCase{"InFirst", Special_FadeIn, "01", 0, OldOv, NewBg},
                             // P = 130: blue 255·130/255 = 130, red 255·125/255 = 125.
                             FadeCase{"InMiddle", Special_FadeIn, "01", 130, 0x82007D, NewBg},
                             FadeCase{"InLast", Special_FadeIn, "01", 250, 0xFA0005, NewBg},
                             // A picture blends its new picture over the shown background.
                             FadeCase{"InPicture", Special_FadeIn, "03", 130, 0x82007D, 0x82FF82},
                             // Fade out, first step: opacity 255, the new overlay in full.
                             FadeCase{"OutFirst", Special_FadeOut, "01", 0, NewOv, NewBg},
                             FadeCase{"OutMiddle", Special_FadeOut, "01", 130, 0x7D0082, NewBg},
                             // The last drawn step of S = 10: P = 250, opacity 5.
                             FadeCase{"OutLast", Special_FadeOut, "01", 250, 0x0500FA, NewBg},
                             FadeCase{"OutPicture", Special_FadeOut, "03", 250, 0x0500FA, 0x05FF05}),
                         [](const ::testing::TestParamInfo<FadeCase> &i) {
                             return std::string(i.param.name);
                         });

TEST(EffectSpecialEnd, FadesRun255AndTheStillVariantTheHeight)
{
    EffectStart st;
    st.F = Effect_Special;
    st.W = 30;
    st.H = 20;
    st.V = Special_FadeIn;
    EXPECT_EQ(Effect_SpecialEnd(st), 255);
    st.V = Special_FadeOut;
    EXPECT_EQ(Effect_SpecialEnd(st), 255);
    st.V = Special_Still;
    EXPECT_EQ(Effect_SpecialEnd(st), 21);
}

using EffectSpecialFrame = EffectWindowTest;

// A fade takes the steps that S needs to pass 254: 26 for S = 10, 9 for
// S = 30, one for S = 255 or more; then the complete item.
TEST_F(EffectSpecialFrame, AFadeTakesTheStepsItsStepSizeNeeds)
{
    struct Case {
        const char *code, *pixels;
        size_t steps;
        double last;
    } cases[] = {
        {"0700", "0010", 26, 250}, {"0701", "0010", 26, 250}, {"0700", "0030", 9, 240},
        {"0701", "0255", 1, 0},    {"0700", "0999", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " step " + c.pixels);
        setItem(c.code, c.pixels);
        const std::vector<double> steps = run();
        ASSERT_EQ(steps.size(), c.steps);
        EXPECT_EQ(steps.back(), c.last);
        EXPECT_EQ(rows(), labels("A0 A1 A2"));
        draws = 0;
    }
}

// Variant 2 keeps the shown picture for H + 1; 703 has nothing of its own
// and shows the new item at once.
TEST_F(EffectSpecialFrame, TheStillVariantWaitsTheHeightAnd703EndsAtOnce)
{
    W = 3;
    H = 4;
    setItem("0702");
    EXPECT_EQ(run(), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rows(), labels("A0 A1 A2 A3"));
    draws = 0;
    setItem("0703");
    EXPECT_EQ(run(), (std::vector<double>{0}));
    EXPECT_EQ(play::Win_EffectEnd(Wn, Lyr, S), 0);
    EXPECT_EQ(rows(), labels("A0 A1 A2 A3"));
}

} // namespace
