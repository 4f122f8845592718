// The test pattern painter, pixel by pixel on small pictures.
#include "system/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qm::system;

namespace {

// Colours in TestState hold red in the lowest byte, then green, then blue, the reverse of Qt's
// QRgb. So 0x0000FF is red here, and the label reads R=255 G=0 B=0.
constexpr int32_t Red = 0x0000FF;

// The picture starts gray, a colour no pattern here paints, so a pixel the painter leaves alone
// can be told from one painted black.
QImage picture(int w, int h)
{
    QImage p(w, h, QImage::Format_RGB32);
    p.fill(Qt::gray);
    return p;
}

// The mask drops the alpha byte, which Qt reports as 255 for this format. rgb() masks the same
// way, so the two compare equal.
QRgb at(const QImage &p, int x, int y)
{
    return p.pixel(x, y) & 0xFFFFFF;
}

QRgb rgb(int r, int g, int b)
{
    return qRgb(r, g, b) & 0xFFFFFF;
}

TestDrawResult run(TestState &t, QImage &p)
{
    return QM_SysTest_Test_Draw(t, {&p});
}

} // namespace

// The state is never switched on here, so repeated runs on it repaint the same step and only the
// settings changed in between matter.
TEST(TestPainter, PlainFillAndDotsWhileStopped)
{
    TestState t;
    t.Test_Color = Red;
    QImage p = picture(5, 5);
    EXPECT_EQ(run(t, p).label, QStringLiteral("R=255 G=0 B=0"));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(at(p, x, y), rgb(255, 0, 0));

    // With dots, a pixel is lit where both x and y are even and black elsewhere, so 9 of the 25
    // pixels stay red.
    t.Test_Dots = 1;
    run(t, p);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(at(p, x, y), x % 2 == 0 && y % 2 == 0 ? rgb(255, 0, 0) : rgb(0, 0, 0)) << x << "," << y;

    // The dot box is ignored by the band gradients: sequence 0 runs from the
    // colour down to black.
    t.Test_Mode = 1;
    run(t, p);
    // Column 1 is odd, so the dot pattern would have made this pixel black; red shows that the
    // dots were not applied.
    EXPECT_EQ(at(p, 1, 0), rgb(255, 0, 0));
    EXPECT_EQ(at(p, 1, 4), rgb(0, 0, 0));
}

TEST(TestPainter, GridGroupsAtSpacing)
{
    struct Case {
        const char *name;
        std::array<bool, 4> lines;
        std::vector<std::pair<int, int>> lit, dark;
    };
    // With spacing 8, a point is on a horizontal when y is a multiple of 8, on a vertical when x
    // is, on a rising line when x + y is, and on a falling one when x - y is. So (3, 5) is rising
    // (sum 8), (6, 14) falling (difference -8), and (5, 6) on none of them.
    const std::vector<Case> cases = {
        {"none ticked draws all four",
         {false, false, false, false},
         {{3, 0}, {3, 8}, {0, 5}, {8, 5}, {3, 5}, {5, 3}, {6, 14}},
         {{1, 2}, {5, 6}}},
        {"horizontal alone", {true, false, false, false}, {{3, 0}, {15, 8}}, {{0, 5}, {3, 5}, {5, 3}}},
        {"vertical alone", {false, true, false, false}, {{0, 5}, {8, 15}}, {{3, 0}, {3, 5}}},
        {"rising alone", {false, false, true, false}, {{3, 5}, {15, 9}, {0, 0}}, {{3, 0}, {5, 5}}},
        {"falling alone", {false, false, false, true}, {{5, 5}, {6, 14}, {10, 2}}, {{3, 5}, {3, 0}}},
    };
    for (const Case &c : cases) {
        TestState t;
        t.Test_Kind = 2;
        t.Test_Color = 0x00FF00;
        t.Test_Spacing = 8;
        t.Test_Lines = c.lines;
        QImage p = picture(16, 16);
        run(t, p);
        for (auto [x, y] : c.lit)
            EXPECT_EQ(at(p, x, y), rgb(0, 255, 0)) << c.name << " lit " << x << "," << y;
        for (auto [x, y] : c.dark)
            EXPECT_EQ(at(p, x, y), rgb(0, 0, 0)) << c.name << " dark " << x << "," << y;
    }
}

// The phase takes spacing + 1 values, here 17 from -16 to 0, and then starts over. The 35 ticks
// cover two whole cycles and the first step of a third.
TEST(TestPainter, RunningGridPhaseRunsFromMinusSpacingToZero)
{
    TestState t;
    t.Test_Kind = 2;
    t.Test_Color = 0xFFFFFF;
    t.Test_Spacing = 16;
    t.Test_Lines = {true, false, false, false};
    QImage p = picture(4, 40);
    // The switch is a toggle: this call starts the run and the second one, after the loop, stops
    // it.
    QM_SysTest_Test_Switch(t);
    for (int tick = 0; tick < 35; ++tick) {
        run(t, p);
        const int phase = -16 + tick % 17;
        ASSERT_EQ(t.Test_Phase, phase) << "tick " << tick;
        // The rows at the phase (from the top) and one spacing on are lit.
        const int row = phase + 16;
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(at(p, 1, y), (y - row) % 16 == 0 && y >= phase ? rgb(255, 255, 255) : rgb(0, 0, 0))
                << "tick " << tick << " row " << y;
    }
    // Stopped, the grid stands at offset 0 again.
    QM_SysTest_Test_Switch(t);
    run(t, p);
    EXPECT_EQ(t.Test_Phase, 0);
    EXPECT_EQ(at(p, 1, 0), rgb(255, 255, 255));
}

// Each channel loses 1 a tick and stops at 0, so the largest one, 200, sets the length of the
// fade.
TEST(TestPainter, FadeOfTwoHundredStepsToBlackThenAgain)
{
    TestState t;
    t.Test_Color = 200 + 256 * 100;
    QImage p = picture(3, 3);
    QM_SysTest_Test_Switch(t);
    struct Seen {
        int tick;
        QRgb colour;
    };
    // The first tick paints the full colour, so tick 101 has lost 100: red is at 100 and green has
    // just reached 0. Tick 201 is black and tick 202 begins again. The ticks must stay in
    // ascending order, because the loop below walks the table with one index.
    const std::vector<Seen> seen = {{1, rgb(200, 100, 0)}, {2, rgb(199, 99, 0)}, {101, rgb(100, 0, 0)},
                                    {200, rgb(1, 0, 0)},   {201, rgb(0, 0, 0)},  {202, rgb(200, 100, 0)},
                                    {203, rgb(199, 99, 0)}};
    size_t next = 0;
    for (int tick = 1; tick <= 203; ++tick) {
        run(t, p);
        if (next < seen.size() && seen[next].tick == tick) {
            EXPECT_EQ(at(p, 2, 2), seen[next].colour) << "tick " << tick;
            ++next;
        }
    }
    // An entry whose tick never came up would leave the index short, so this catches checks that
    // were skipped.
    EXPECT_EQ(next, seen.size());
}

TEST(TestPainter, EveryScreenShowsTheSameStepAndATickIsOneStep)
{
    TestState t;
    t.Test_Color = 0xFFFFFF;
    t.Test_Dots = 1;
    QImage a = picture(6, 4), b = picture(10, 8);
    QM_SysTest_Test_Switch(t);
    for (int tick = 0; tick < 3; ++tick) {
        const TestDrawResult r = QM_SysTest_Test_Draw(t, {&a, &b});
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.painted, 2);
        // The fade moves once a call and not once a picture: both pictures show 255, then 254,
        // then 253.
        const int v = 255 - tick;
        EXPECT_EQ(r.label, QStringLiteral("R=%1 G=%1 B=%1").arg(v));
        EXPECT_EQ(at(a, 4, 2), rgb(v, v, v));
        EXPECT_EQ(at(b, 8, 6), rgb(v, v, v));
        EXPECT_EQ(at(b, 7, 6), rgb(0, 0, 0));
    }
}

TEST(TestPainter, GradientStops)
{
    struct Case {
        const char *name;
        int mode, sequence, reverse, w, h;
        std::vector<std::pair<int, QRgb>> lines; // line index along the gradient, colour
    };
    // Reversed sequence 4 on 11 rows has its stops 3 rows apart, 11 / 3 rounded down. Row 10 is
    // left over and runs on past the red stop at row 9: its blue is 85, a third of 255.
    const std::vector<Case> cases = {
        {"sequence 0 on 1080 rows", 1, 0, 0, 2, 1080, {{0, rgb(255, 0, 0)}, {1079, rgb(0, 0, 0)}}},
        {"sequence 1 across columns", 2, 1, 0, 11, 2, {{0, rgb(255, 255, 255)}, {10, rgb(255, 0, 0)}}},
        {"sequence 4 reversed",
         1,
         4,
         1,
         2,
         11,
         {{0, rgb(0, 0, 255)},
          {3, rgb(0, 255, 0)},
          {6, rgb(255, 255, 0)},
          {9, rgb(255, 0, 0)},
          {10, rgb(255, 0, 85)}}},
        // Two rows and three segments: each segment still takes a row.
        {"segments longer than the picture", 1, 4, 0, 2, 2, {{0, rgb(255, 0, 0)}, {1, rgb(255, 255, 0)}}},
    };
    for (const Case &c : cases) {
        TestState t;
        t.Test_Color = Red;
        t.Test_Mode = c.mode;
        t.Test_Sequence = c.sequence;
        t.Test_Reverse = c.reverse;
        QImage p = picture(c.w, c.h);
        const TestDrawResult r = run(t, p);
        EXPECT_TRUE(r.error.isEmpty()) << c.name;
        for (auto [e, colour] : c.lines) {
            // Mode 1 runs down the rows and mode 2 across the columns. The sample is taken at the
            // far edge of the other direction, which shows that a line spans the whole picture.
            const QRgb got = c.mode == 1 ? at(p, c.w - 1, e) : at(p, e, c.h - 1);
            EXPECT_EQ(got, colour) << c.name << " line " << e;
        }
    }
}

// The tiny sizes leave almost no radius to divide into steps; for them the test asks just for a
// completed run with no error and the right label.
TEST(TestPainter, CirclesAndEllipsesOnTinyAndFullPictures)
{
    for (int mode : {3, 4})
        for (QSize size : {QSize(1, 1), QSize(3, 2), QSize(64, 36)}) {
            TestState t;
            t.Test_Color = Red;
            t.Test_Mode = mode;
            t.Test_Sequence = 2;
            QImage p = picture(size.width(), size.height());
            const TestDrawResult r = run(t, p);
            EXPECT_TRUE(r.ran);
            EXPECT_TRUE(r.error.isEmpty());
            EXPECT_EQ(r.label, QStringLiteral("R=255 G=0 B=0"));
        }
    // Sequence 2 on circles: white at the centre, the colour half way out
    // (radius 18 of 35).
    TestState t;
    t.Test_Color = Red;
    t.Test_Mode = 3;
    t.Test_Sequence = 2;
    QImage p = picture(64, 36);
    run(t, p);
    // The second sample is 17 pixels right of the centre, one short of the radius where the pure
    // colour is due, so the checks below use bounds instead of exact values.
    const QColor centre(at(p, 31, 17)), half(at(p, 31 + 17, 17));
    EXPECT_GE(std::min({centre.red(), centre.green(), centre.blue()}), 0xE0) << centre.name().toStdString();
    EXPECT_GE(half.red(), 0xF0) << half.name().toStdString();
    EXPECT_LE(std::max(half.green(), half.blue()), 0x20) << half.name().toStdString();
}

// Test_Painting marks a run in progress. While it is set, a call must leave the picture and the
// colour step untouched.
TEST(TestPainter, ARunAskedForDuringARunDoesNothing)
{
    TestState t;
    t.Test_Color = Red;
    QM_SysTest_Test_Switch(t);
    t.Test_Painting = true;
    QImage p = picture(2, 2);
    const TestDrawResult r = run(t, p);
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(t.Test_ColorNow, 0);
    EXPECT_EQ(at(p, 0, 0), QColor(Qt::gray).rgb() & 0xFFFFFF);
    t.Test_Painting = false;
    // The refused call used up no step: the first real run still paints the starting colour.
    EXPECT_TRUE(run(t, p).ran);
    EXPECT_EQ(t.Test_ColorNow, Red);
}

TEST(TestPainter, GridSpacingAtLeastEight)
{
    // The pair 8.5 to 8 and 9.5 to 10 shows that halves round to the even number; results below 8,
    // negative ones too, are raised to 8.
    const std::vector<std::pair<double, int>> cases = {{16, 16}, {8.5, 8}, {9.5, 10},
                                                       {3, 8},   {-1, 8},  {64, 64}};
    for (auto [setting, want] : cases)
        EXPECT_EQ(Test_GridSpacing(setting), want) << setting;
}
