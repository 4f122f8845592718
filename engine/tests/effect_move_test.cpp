// The move family's step on small labelled pictures: the four directions for
// a text and a picture item, the first step, the grid body rows, and the end
// values with the stop-short distance and the body offsets.
#include "engine/effects/move.h"

#include "engine/tests/effect_pictures.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// Sources: p shown background, q shown overlay, P new background, Q new overlay.
const QString Letters = QStringLiteral("pqPQ");

struct MoveCase {
    const char *name;
    int32_t variant;
    int32_t P;
    const char *kind;
    int32_t H;                     // drawing height (width 3)
    std::array<int32_t, 3> body{}; // BH1, BH2, BB1
    int32_t offset = 0;            // Play_BodyOffset
    const char *overlay;           // labels of the overlay work picture over D
    const char *background;        // labels of the background work picture over D
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class MoveStepTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveStepTest, WorkPicturesHoldTheStep)
{
    const MoveCase &c = GetParam();
    // The drawing rectangle lies inside the pictures at (1, 2).
    const int32_t L = 1, T = 2, W = 3, H = c.H;
    PictureBox shownBg(6, H + 3), shownOv(6, H + 3), newBg(6, H + 3), newOv(6, H + 3);
    fillSource(shownBg, 1);
    fillSource(shownOv, 2);
    fillSource(newBg, 3);
    fillSource(newOv, 4);
    // The frame has copied the shown pictures into the work pictures.
    PictureBox bgWork(6, H + 3), ovWork(6, H + 3);
    bgWork.bitBlt(L, T, W, H, shownBg, L, T);
    ovWork.bitBlt(L, T, W, H, shownOv, L, T);

    EffectStep st;
    st.F = Effect_Move;
    st.V = c.variant;
    st.L = L;
    st.T = T;
    st.W = W;
    st.H = H;
    st.P = c.P;
    st.kind = QString::fromLatin1(c.kind);
    st.bodyHeight = {0, c.body[0], c.body[1]};
    st.bodyBottom = {0, c.body[2], 0};
    st.bodyOffset = c.offset;
    st.bgWork = &bgWork;
    st.ovWork = &ovWork;
    st.shownBg = &shownBg;
    st.shownOv = &shownOv;
    st.newBg = &newBg;
    st.newOv = &newOv;
    const QImage shownBefore = shownOv.image(), shownBgBefore = shownBg.image();
    Effect_MoveStep(st);

    const bool vertical = c.variant == Move_Up || c.variant == Move_Down;
    auto read = [&](const PictureBox &p) {
        return vertical ? rowLabels(p, Letters, L, T, W, H) : columnLabels(p, Letters, L, T, W, H);
    };
    EXPECT_EQ(read(ovWork), labels(c.overlay));
    EXPECT_EQ(read(bgWork), labels(c.background));
    // The family never changes the shown pictures.
    EXPECT_EQ(shownOv.image(), shownBefore);
    EXPECT_EQ(shownBg.image(), shownBgBefore);
}

// Rows (up, down) or columns (left, right) of the drawing rectangle, as
// absolute source rows or columns: D = (1, 2, 3, H).
INSTANTIATE_TEST_SUITE_P(
    Directions, MoveStepTest,
    ::testing::Values(
        // The first step shows the old picture unchanged.
        MoveCase{"UpFirstStep", Move_Up, 0, "01", 5, {}, 0, "q2 q3 q4 q5 q6", "p2 p3 p4 p5 p6"},
        // Up: the shown rows rise by P, the new item's top rows fill the
        // bottom band, and the new background is revealed in place there.
        MoveCase{"UpText", Move_Up, 2, "01", 5, {}, 0, "q4 q5 q6 Q2 Q3", "p2 p3 p4 P5 P6"},
        // A picture moves with its background: no band runs ahead of it.
        MoveCase{"UpPicture", Move_Up, 2, "03", 5, {}, 0, "q4 q5 q6 Q2 Q3", "p4 p5 p6 P2 P3"},
        MoveCase{"DownText", Move_Down, 2, "01", 5, {}, 0, "Q5 Q6 q2 q3 q4", "P2 P3 p4 p5 p6"},
        MoveCase{"DownPicture", Move_Down, 2, "03", 5, {}, 0, "Q5 Q6 q2 q3 q4", "P5 P6 p2 p3 p4"},
        MoveCase{"LeftText", Move_Left, 1, "01", 5, {}, 0, "q2 q3 Q1", "p1 p2 P3"},
        MoveCase{"LeftPicture", Move_Left, 1, "03", 5, {}, 0, "q2 q3 Q1", "p2 p3 P1"},
        MoveCase{"RightText", Move_Right, 1, "01", 5, {}, 0, "Q3 q1 q2", "P1 p2 p3"},
        MoveCase{"RightPicture", Move_Right, 1, "03", 5, {}, 0, "Q3 q1 q2", "P3 p1 p2"},
        // The last step of a full move: only the new item's rows are left.
        MoveCase{"UpLastStep", Move_Up, 5, "01", 5, {}, 0, "Q2 Q3 Q4 Q5 Q6", "P2 P3 P4 P5 P6"},
        // Grid body (title rows above BH1 = 2 stay; BH2 = 1, BB1 = 3, offset 2):
        // in up the old body rows rise under the titles and the new body's
        // first rows, from its top offset less 2, follow at the old rows' end.
        MoveCase{"UpGridBody",
                 Move_Up,
                 2,
                 "14",
                 8,
                 {2, 1, 3},
                 2,
                 "q2 q3 q6 Q2 Q3 q7 q8 q9",
                 "p2 p3 p4 p5 p6 p7 P8 P9"},
        // In down the new body's last rows enter under the titles and the old
        // rows, shifted up by the offset, move down.
        MoveCase{"DownGridBody",
                 Move_Down,
                 2,
                 "14",
                 8,
                 {2, 1, 3},
                 2,
                 "q2 q3 Q7 Q8 q4 q7 q8 q9",
                 "P2 P3 p4 p5 p6 p7 p8 p9"}),
    [](const ::testing::TestParamInfo<MoveCase> &i) { return std::string(i.param.name); });

TEST(MoveEnd, EndValuesTakeOffTheStopShortDistanceAndTheBody)
{
    struct Case {
        const char *name;
        int32_t V, W, H, moved, bottom, right;
        double E;
    } cases[] = {
        {"up", Move_Up, 50, 100, 0, 0, 0, 101},
        {"up stops short", Move_Up, 50, 100, 20, 0, 0, 81},
        {"down with a body", Move_Down, 50, 100, 20, 3, 7, 78},
        {"left stops short", Move_Left, 50, 100, 5, 3, 2, 44},
        {"right never stops short", Move_Right, 50, 100, 5, 3, 2, 49},
    };
    for (const Case &c : cases) {
        EffectStart st;
        st.F = Effect_Move;
        st.V = c.V;
        st.W = c.W;
        st.H = c.H;
        st.moved = c.moved;
        st.bodyBottom = c.bottom;
        st.bodyRight = c.right;
        EXPECT_EQ(Effect_MoveEnd(st), c.E) << c.name;
    }
}

} // namespace
