// The pattern family on small labelled pictures: the Extend variants'
// stretches and the Flow variants' bands step by step (first step, a middle
// step, the last drawn step), picture items, the end values, and whole
// effects through the frame ending at the complete item.
#include "engine/effects/pattern.h"

#include "engine/tests/effect_pictures.h"
#include "engine/tests/effect_window.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Sources: p shown background, q shown overlay, P new background, Q new overlay.
const QString Letters = QStringLiteral("pqPQ");

// The drawing rectangle (2, 2, 4, 4) inside 8 x 8 pictures.
constexpr int32_t L = 2, T = 2, W = 4, H = 4;

struct Pictures {
    PictureBox shownBg{8, 8}, shownOv{8, 8}, newBg{8, 8}, newOv{8, 8}, bgWork{8, 8}, ovWork{8, 8};
    Pictures()
    {
        fillSource(shownBg, 1);
        fillSource(shownOv, 2);
        fillSource(newBg, 3);
        fillSource(newOv, 4);
    }
    // One step as the frame runs it: the shown pictures into the work
    // pictures over D, then the family.
    void step(int32_t variant, const char *kind, int32_t S, int32_t P)
    {
        bgWork.bitBlt(L, T, W, H, shownBg, L, T);
        ovWork.bitBlt(L, T, W, H, shownOv, L, T);
        EffectStep st;
        st.F = Effect_Pattern;
        st.V = variant;
        st.L = L;
        st.T = T;
        st.W = W;
        st.H = H;
        st.S = S;
        st.P = P;
        st.E = variant == Pattern_ExtendLeft || variant == Pattern_ExtendRight ||
                       variant == Pattern_FlowLeft || variant == Pattern_FlowRight
                   ? W
                   : H;
        st.kind = QString::fromLatin1(kind);
        st.bgWork = &bgWork;
        st.ovWork = &ovWork;
        st.shownBg = &shownBg;
        st.shownOv = &shownOv;
        st.newBg = &newBg;
        st.newOv = &newOv;
        Effect_PatternStep(st);
    }
};

struct PatternCase {
    const char *name;
    int32_t variant;
    const char *kind;
    int32_t S;
    int32_t P;              // the step looked at; the steps before it run first
    const char *overlay;    // rows (up, down) or columns (left, right) of the overlay work picture over D
    const char *background; // the same of the background work picture
};

void PrintTo(const PatternCase &c, std::ostream *os)
{
    *os << c.name;
}

class EffectPatternStep : public ::testing::TestWithParam<PatternCase> {};

TEST_P(EffectPatternStep, WorkPicturesHoldTheStep)
{
    const PatternCase &c = GetParam();
    Pictures pic;
    for (int32_t p = 0; p < c.P; p += c.S)
        pic.step(c.variant, c.kind, c.S, p);
    const QImage shownOvBefore = pic.shownOv.image(), shownBgBefore = pic.shownBg.image();
    pic.step(c.variant, c.kind, c.S, c.P);

    const bool vertical = c.variant == Pattern_ExtendUp || c.variant == Pattern_ExtendDown ||
                          c.variant == Pattern_FlowUp || c.variant == Pattern_FlowDown;
    auto read = [&](const PictureBox &p) {
        return vertical ? rowLabels(p, Letters, L, T, W, H) : columnLabels(p, Letters, L, T, W, H);
    };
    EXPECT_EQ(read(pic.ovWork), labels(c.overlay));
    EXPECT_EQ(read(pic.bgWork), labels(c.background));
    if (c.variant <= Pattern_ExtendRight) {
        // Extend redraws from the new item and leaves the shown pictures be.
        EXPECT_EQ(pic.shownOv.image(), shownOvBefore);
        EXPECT_EQ(pic.shownBg.image(), shownBgBefore);
    } else {
        // Flow carries its picture into the next step.
        EXPECT_EQ(read(pic.shownOv), labels(c.overlay));
        EXPECT_EQ(read(pic.shownBg), labels(c.background));
    }
}

// D = (2, 2, 4, 4); labels name absolute source rows or columns. E = 4, so
// with S = 1 the last drawn step has P = 3.
INSTANTIATE_TEST_SUITE_P(
    Variants, EffectPatternStep,
    ::testing::Values(
        // Extend Up: every transfer of the first step is empty.
        PatternCase{"ExtendUpFirst", Pattern_ExtendUp, "01", 1, 0, "q2 q3 q4 q5", "p2 p3 p4 p5"},
        // P = 2: the bottom two rows at their size, rows 3 and 4 stretched
        // over the four rows ending at them (row 2 of D samples row 3).
        PatternCase{"ExtendUpMiddle", Pattern_ExtendUp, "01", 1, 2, "Q3 Q4 Q4 Q5", "p2 p3 P4 P5"},
        PatternCase{"ExtendUpLast", Pattern_ExtendUp, "01", 1, 3, "Q2 Q3 Q4 Q5", "p2 P3 P4 P5"},
        // A picture is stretched with its overlay; no band is revealed.
        PatternCase{"ExtendUpPicture", Pattern_ExtendUp, "03", 1, 2, "Q3 Q4 Q4 Q5", "P3 P4 P4 P5"},
        // Extend Down: the top row stretched over the whole height first.
        PatternCase{"ExtendDownFirst", Pattern_ExtendDown, "01", 1, 0, "Q2 Q2 Q2 Q2", "p2 p3 p4 p5"},
        // P = 2: three rows squeezed into the revealed two (rows 2, 3), the
        // three rows below stretched from row 4 on.
        PatternCase{"ExtendDownMiddle", Pattern_ExtendDown, "01", 1, 2, "Q2 Q3 Q4 Q4", "P2 P3 p4 p5"},
        PatternCase{"ExtendDownLast", Pattern_ExtendDown, "01", 1, 3, "Q2 Q3 Q4 Q5", "P2 P3 P4 p5"},
        PatternCase{"ExtendLeftFirst", Pattern_ExtendLeft, "01", 1, 0, "q2 q3 q4 q5", "p2 p3 p4 p5"},
        PatternCase{"ExtendLeftMiddle", Pattern_ExtendLeft, "01", 1, 2, "Q3 Q4 Q4 Q5", "p2 p3 P4 P5"},
        PatternCase{"ExtendLeftLast", Pattern_ExtendLeft, "01", 1, 3, "Q2 Q3 Q4 Q5", "p2 P3 P4 P5"},
        PatternCase{"ExtendRightFirst", Pattern_ExtendRight, "01", 1, 0, "Q2 Q2 Q2 Q2", "p2 p3 p4 p5"},
        PatternCase{"ExtendRightMiddle", Pattern_ExtendRight, "01", 1, 2, "Q2 Q3 Q4 Q4", "P2 P3 p4 p5"},
        PatternCase{"ExtendRightPicture", Pattern_ExtendRight, "03", 1, 2, "Q2 Q3 Q4 Q4", "P2 P3 P4 P4"},
        PatternCase{"ExtendRightLast", Pattern_ExtendRight, "01", 1, 3, "Q2 Q3 Q4 Q5", "P2 P3 P4 p5"},
        // Flow Up: the first band lies just below D and covers all of it.
        PatternCase{"FlowUpFirst", Pattern_FlowUp, "01", 1, 0, "Q6 Q6 Q6 Q6", "p2 p3 p4 p5"},
        // Each band is smeared over everything above it.
        PatternCase{"FlowUpMiddle", Pattern_FlowUp, "01", 1, 2, "Q4 Q4 Q4 Q5", "p2 p3 P4 P5"},
        PatternCase{"FlowUpLast", Pattern_FlowUp, "01", 1, 3, "Q3 Q3 Q4 Q5", "p2 P3 P4 P5"},
        // A picture smears its background; only the band of the overlay comes in.
        PatternCase{"FlowUpPicture", Pattern_FlowUp, "03", 1, 1, "q2 q3 q4 Q5", "P5 P5 P5 P5"},
        // Flow Down: the overlay runs one band ahead of the background.
        PatternCase{"FlowDownFirst", Pattern_FlowDown, "01", 1, 0, "Q2 Q2 Q2 Q2", "p2 p3 p4 p5"},
        PatternCase{"FlowDownMiddle", Pattern_FlowDown, "01", 1, 2, "Q2 Q3 Q4 Q4", "P2 P3 p4 p5"},
        PatternCase{"FlowDownLast", Pattern_FlowDown, "01", 1, 3, "Q2 Q3 Q4 Q5", "P2 P3 P4 p5"},
        // Two rows a step: the first band of two is stretched over four.
        PatternCase{"FlowDownWideFirst", Pattern_FlowDown, "01", 2, 0, "Q2 Q3 Q2 Q2", "p2 p3 p4 p5"},
        PatternCase{"FlowDownWideLast", Pattern_FlowDown, "01", 2, 2, "Q2 Q3 Q4 Q5", "P2 P3 p4 p5"},
        PatternCase{"FlowLeftFirst", Pattern_FlowLeft, "01", 1, 0, "Q6 Q6 Q6 Q6", "p2 p3 p4 p5"},
        PatternCase{"FlowLeftMiddle", Pattern_FlowLeft, "01", 1, 2, "Q4 Q4 Q4 Q5", "p2 p3 P4 P5"},
        PatternCase{"FlowLeftLast", Pattern_FlowLeft, "01", 1, 3, "Q3 Q3 Q4 Q5", "p2 P3 P4 P5"},
        PatternCase{"FlowRightFirst", Pattern_FlowRight, "01", 1, 0, "Q2 Q2 Q2 Q2", "p2 p3 p4 p5"},
        PatternCase{"FlowRightMiddle", Pattern_FlowRight, "01", 1, 2, "Q2 Q3 Q4 Q4", "P2 P3 p4 p5"},
        PatternCase{"FlowRightLast", Pattern_FlowRight, "01", 1, 3, "Q2 Q3 Q4 Q5", "P2 P3 P4 p5"},
        PatternCase{"FlowRightPicture", Pattern_FlowRight, "03", 1, 1, "Q2 Q3 q4 q5", "P2 P3 P3 P3"}),
    [](const ::testing::TestParamInfo<PatternCase> &i) { return std::string(i.param.name); });

TEST(EffectPatternEnd, UpAndDownRunTheHeightLeftAndRightTheWidth)
{
    for (int32_t v = 0; v < Pattern_VariantCount; ++v) {
        EffectStart st;
        st.F = Effect_Pattern;
        st.V = v;
        st.W = 30;
        st.H = 20;
        const bool vertical = v == 0 || v == 1 || v == 4 || v == 5;
        EXPECT_EQ(Effect_PatternEnd(st), vertical ? 20 : 30) << v;
    }
}

using EffectPatternFrame = EffectWindowTest;

// Every variant through the frame: E = 4 in a 4 x 4 window takes four
// steps of 1 (the last at P = 3) or one step of 5, then the complete item.
TEST_F(EffectPatternFrame, EveryVariantEndsAtTheCompleteItem)
{
    W = H = 4;
    for (const char *code : {"0500", "0501", "0502", "0503", "0504", "0505", "0506", "0507"}) {
        for (const char *kind : {"01"}) {
            SCOPED_TRACE(std::string(code) + " kind " + kind);
            setItem(code, "0001", kind);
            EXPECT_EQ(run(), (std::vector<double>{0, 1, 2, 3}));
            EXPECT_EQ(rows(), labels("A0 A1 A2 A3"));
            setItem(code, "0005", kind);
            EXPECT_EQ(run(), (std::vector<double>{0}));
            EXPECT_EQ(rows(), labels("B0 B1 B2 B3"));
            draws = 0;
        }
    }
}

} // namespace
