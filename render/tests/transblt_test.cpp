#include "render/transblt.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(TransparentBlt, BandsOfAtMost2000SourceRows)
{
    using B = std::vector<TransBand>;
    // Small sources: one transfer of the whole rectangles.
    EXPECT_EQ(transparentBands(7, 500, 0, 1000, 1000), (B{{0, 1000, 7, 500}}));
    // 800 x 4500 onto 400 x 2250: 2000, 2000 and 500 rows onto 1000, 1000 and 250.
    EXPECT_EQ(transparentBands(0, 2250, 0, 800, 4500),
              (B{{0, 2000, 0, 1000}, {2000, 2000, 1000, 1000}, {4000, 500, 2000, 250}}));
    // Starting at row 300 with 2500 rows.
    const B from300 = transparentBands(0, 2500, 300, 100, 2500);
    ASSERT_EQ(from300.size(), 2u);
    EXPECT_EQ(from300[0], (TransBand{300, 2000, 0, 2000}));
    EXPECT_EQ(from300[1], (TransBand{2300, 500, 2000, 500}));
    // Only the width above 2000: one band, its height recomputed from the ratio.
    EXPECT_EQ(transparentBands(0, 50, 0, 3000, 100), (B{{0, 100, 0, 50}}));
    // Each band's height is rounded on its own, halves to even: 2001 rows onto
    // 1000.5 -> bands 2000 -> 1000 (999.75 rounds up) and 1 -> 0.
    const B odd = transparentBands(0, 1000, 0, 10, 2001);
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[0].dstRows, 1000);
    EXPECT_EQ(odd[1].dstRows, 0);
    EXPECT_TRUE(transparentBands(0, 10, 0, 3000, 0).empty());
}

TEST(TransparentBlt, CopiesBandByBandLeavingOutTheKey)
{
    // 2 x 4100 source: rows alternate key colour and red by band.
    QImage src(2, 4100, QImage::Format_RGB32);
    src.fill(rgbFromColorRef(0x0000FF));
    for (int x = 0; x < 2; ++x)
        src.setPixel(x, 2000, rgbFromColorRef(Color_None)); // first row of the second band
    PictureBox dst(2, 4100);
    dst.setBackColor(0x00FF00);
    QM_Cap_TransparentBlt(dst, 0, 0, 2, 4100, src, 0, 0, 2, 4100, Color_None);
    EXPECT_EQ(dst.point(0, 1999), 0x0000FF);
    EXPECT_EQ(dst.point(0, 2000), 0x00FF00);
    EXPECT_EQ(dst.point(1, 4099), 0x0000FF);

    // Stretched in bands: 2 x 4100 onto 4 x 2050.
    PictureBox half(4, 2050);
    half.setBackColor(0x00FF00);
    QM_Cap_TransparentBlt(half, 0, 0, 4, 2050, src, 0, 0, 2, 4100, Color_None);
    EXPECT_EQ(half.point(3, 999), 0x0000FF);
    EXPECT_EQ(half.point(3, 1000), 0x00FF00); // source row 2000
    EXPECT_EQ(half.point(3, 2049), 0x0000FF);

    // Empty or mirrored rectangles draw nothing.
    PictureBox none(2, 2);
    none.setBackColor(0x00FF00);
    QM_Cap_TransparentBlt(none, 0, 0, -2, 2, src, 0, 0, 2, 2, Color_None);
    QM_Cap_TransparentBlt(none, 0, 0, 2, 2, src, 0, 0, 0, 2, Color_None);
    EXPECT_EQ(none.point(0, 0), 0x00FF00);
}
