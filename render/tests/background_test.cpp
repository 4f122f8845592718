#include "render/background.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

constexpr ColorRef Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

PictureBox painted(int w, int h, ColorRef colour, int shape, int scheme, int reverse = 0, int frameStyle = 0)
{
    WindowBackState &st = windowBack();
    st.Back_Color = colour;
    st.Back_GradShape = shape;
    st.Back_GradColors = scheme;
    st.Back_GradReverse = reverse;
    st.Win_BorderStyle = frameStyle;
    PictureBox box(w, h);
    box.pset(0, 0, 0x123456); // must be cleared
    QM_Program_Window_Back(box);
    return box;
}

} // namespace

TEST(WindowBack, WorkedExampleHorizontalBandsRedToBlack)
{
    const PictureBox b = painted(100, 50, Red, 1, 0);
    EXPECT_EQ(b.point(0, 0), Red);
    EXPECT_EQ(b.point(99, 0), Red); // the band runs the whole width
    EXPECT_EQ(b.point(50, 24), colorFromRgbParts(130, 0, 0));
    EXPECT_EQ(b.point(50, 48), colorFromRgbParts(5, 0, 0));
    EXPECT_EQ(b.point(50, 49), Black); // the next segment starts at the end colour
}

TEST(WindowBack, PlainShapeOnlyClearsWhateverTheScheme)
{
    for (int scheme : {0, 3, 4, 9}) {
        const PictureBox b = painted(20, 10, Blue, 0, scheme, 1, 2);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(b.point(x, y), Blue) << scheme;
    }
}

TEST(WindowBack, DoubleFrameKeepsFourPixelsOfPlainColour)
{
    for (int shape : {1, 2}) {
        const PictureBox b = painted(30, 20, White, shape, 3, 0, 2);
        SCOPED_TRACE(shape);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(b.point(i, 10), White);
            EXPECT_EQ(b.point(29 - i, 10), White);
            EXPECT_EQ(b.point(15, i), White);
            EXPECT_EQ(b.point(15, 19 - i), White);
        }
        EXPECT_EQ(b.point(4, 4), Red); // the first stop of scheme 3 at the inner corner
        EXPECT_NE(b.point(15, 10), White);
    }
}

struct StopCase {
    const char *name;
    int scheme;
    int reverse;
    ColorRef first, middle, last; // rows 0, b / 2 and b of horizontal bands (b = 100)
};

class WindowBackStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(WindowBackStops, StopsInOrder)
{
    const StopCase &c = GetParam();
    const PictureBox b = painted(4, 101, 0x00804020, 1, c.scheme, c.reverse);
    EXPECT_EQ(b.point(1, 0), c.first);
    EXPECT_EQ(b.point(1, 50), c.middle);
    EXPECT_EQ(b.point(1, 100), c.last);
}

INSTANTIATE_TEST_SUITE_P(Schemes, WindowBackStops,
                         ::testing::Values(StopCase{"ColourToBlack", 0, 0, 0x804020, 0x402010, Black},
                                           StopCase{"WhiteToColour", 1, 0, White, 0xC0A090, 0x804020},
                                           StopCase{"WhiteColourBlack", 2, 0, White, 0x804020, Black},
                                           StopCase{"WhiteColourBlackReversed", 2, 1, Black, 0x804020, White},
                                           StopCase{"RedYellowGreen", 3, 0, 0x0000FF, 0x00FFFF, 0x00FF00},
                                           StopCase{"FiveStops", 4, 0, 0x0000FF, 0x00FF00, 0xFF00FF},
                                           StopCase{"FiveStopsReversed", 4, 1, 0xFF00FF, 0x00FF00, 0x0000FF},
                                           StopCase{"UnknownSchemeIsBlack", 5, 0, Black, Black, Black},
                                           StopCase{"NegativeSchemeIsBlack", -1, 0, Black, Black, Black}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WindowBack, ReversedFiveStopsPassBlueAfterMagenta)
{
    const PictureBox b = painted(4, 101, 0, 1, 4, 1);
    EXPECT_EQ(b.point(1, 25), 0xFF0000); // magenta, blue, green, yellow, red
    EXPECT_EQ(b.point(1, 75), 0x00FFFF);
}

TEST(WindowBack, VerticalBandsRunAcrossTheWidth)
{
    const PictureBox b = painted(50, 8, Red, 2, 0);
    EXPECT_EQ(b.point(0, 0), Red);
    EXPECT_EQ(b.point(0, 7), Red);
    EXPECT_EQ(b.point(24, 3), colorFromRgbParts(nearestInt(255 - 24 * 255 / 49.0), 0, 0));
    EXPECT_EQ(b.point(49, 7), Black);
}

TEST(WindowBack, CirclesFromTheCentreReachTheCorner)
{
    const PictureBox b = painted(200, 100, Blue, 3, 3);
    // Centre (99, 49), radii 1 .. nearest(sqrt(99^2 + 49^2)) = 110 in 2 segments of 55.
    EXPECT_EQ(b.point(99, 49), colorFromRgbParts(nearestInt(255 - 0.0), nearestInt(1 * 255 / 55.0), 0));
    EXPECT_NE(b.point(0, 0), Blue);
    EXPECT_NE(b.point(0, 49), Blue);
    EXPECT_NE(b.point(99, 0), Blue);
    // The last circles run from green towards black (the entry after the last stop).
    EXPECT_EQ(b.point(0, 0), 0x00FF00 & b.point(0, 0));
}

TEST(WindowBack, EllipsesFollowTheBoxProportions)
{
    const PictureBox b = painted(200, 100, Blue, 4, 0);
    // b = cx + cy = 99 + 49 = 148; the ellipse of radius f is f wide and f/2 high.
    const ColorRef atCentre = b.point(99, 49);
    EXPECT_GT(colorBlue(atCentre), 240);
    EXPECT_EQ(atCentre & 0xFFFF, 0);
    // Equal radius: 40 pixels to the side and 20 pixels up carry the same
    // step, give or take the overlap of the 3-pixel pens.
    EXPECT_NEAR(colorBlue(b.point(139, 49)), colorBlue(b.point(99, 29)), 5);
    EXPECT_GT(std::abs(colorBlue(b.point(139, 49)) - colorBlue(b.point(99, 9))), 20);
}

TEST(WindowBack, ThinBandsKeepThePlainColour)
{
    // One band of height 1 with any scheme, up to 3 with scheme 4: no step
    // per segment, so the plain back colour stays (no division by zero).
    for (auto [h, scheme] : {std::pair{1, 0}, std::pair{1, 2}, std::pair{2, 4}, std::pair{3, 4}}) {
        const PictureBox b = painted(10, h, White, 1, scheme);
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(b.point(5, y), White) << h << " " << scheme;
    }
    const PictureBox tiny = painted(6, 6, White, 3, 0, 0, 2); // no inner area inside a double frame
    EXPECT_EQ(tiny.point(3, 3), White);
}
