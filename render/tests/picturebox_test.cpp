/*
 * Checks the picture box pixel by pixel on tiny pictures, then the mapping of font names and
 * sizes. Most tests draw a shape or transfer on a known background and compare colours read back
 * with point(), with whole rows from row(), or with the white and non-white map from pixelMap().
 * Where the drawing has both a quick path for whole rows and a path that goes pixel by pixel, the
 * same call runs on two equal pictures. One of them carries a clip over its whole area, which cuts
 * nothing off but selects the slower path, and the two results must agree. The font tests depend
 * on the families installed on the machine.
 */
#include "render/fonts.h"
#include "render/picturebox.h"

#include <QFontDatabase>
#include <QSet>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// Colour values hold red in the lowest byte and blue in the third, the reverse of a QRgb, so
// 0x0000FF is red and 0xFF0000 is blue.
constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;

// A row of a box as colour values.
std::vector<ColorRef> row(const PictureBox &b, int y)
{
    std::vector<ColorRef> out;
    for (int x = 0; x < b.width(); ++x)
        out.push_back(b.point(x, y));
    return out;
}

// A picture as rows of '#' (white) and '.' (anything else), '/' between.
std::string pixelMap(const PictureBox &b)
{
    std::string out;
    for (int y = 0; y < b.height(); ++y) {
        if (y)
            out += '/';
        // Only exact white counts as set, so a picture compared this way must be drawn in White on
        // some other background.
        for (int x = 0; x < b.width(); ++x)
            out += b.point(x, y) == White ? '#' : '.';
    }
    return out;
}

} // namespace

TEST(PictureBoxColours, WindowsValuesMapExactlyAndColourOneIsAKey)
{
    // The bytes swap ends: 0x336699 has red 0x99 in its low byte, green 0x66 in the middle and
    // blue 0x33 on top.
    EXPECT_EQ(rgbFromColorRef(0x00336699), qRgb(0x99, 0x66, 0x33));
    EXPECT_EQ(colorRefFromRgb(qRgb(0x99, 0x66, 0x33)), 0x00336699);
    // The key colour has two forms: as a stored pixel it is a nearly black red of 1, which can be
    // compared exactly, while as a QColor it is fully transparent.
    EXPECT_EQ(rgbFromColorRef(Color_None), qRgb(1, 0, 0));
    EXPECT_EQ(qcolorFromColorRef(Color_None).alpha(), 0);
    EXPECT_EQ(rgbFromColorRef(ColorRef(0x80000005)), qRgb(255, 255, 255)); // window colour
    // Halves go to the even neighbour, not away from zero: 2.5 gives 2, 3.5 gives 4 and -0.5 gives
    // 0.
    EXPECT_EQ(nearestInt(2.5), 2);
    EXPECT_EQ(nearestInt(3.5), 4);
    EXPECT_EQ(nearestInt(-0.5), 0);
}

TEST(PictureBoxBasics, BackColourClearsAndResizeKeepsTopLeft)
{
    PictureBox b(6, 4);
    b.pset(1, 1, Red);
    // Setting the back colour wipes what was drawn before, so the red point set above is gone.
    // Many tests below use this to start afresh on the same box.
    b.setBackColor(Green);
    EXPECT_EQ(b.point(1, 1), Green);
    b.pset(0, 0, Red);
    // Growing from 6x4 to 8x5 keeps the old pixels at the top left and fills the new strip with
    // the back colour: (0, 0) stays red and (7, 4), which did not exist before, is green.
    b.setPlace(10, 20, 8, 5);
    EXPECT_EQ(b.place(), QRect(10, 20, 8, 5));
    EXPECT_EQ(b.point(0, 0), Red);
    EXPECT_EQ(b.point(7, 4), Green);
    // Column 8 is one past the last column of a box 8 wide; reading outside the picture gives -1,
    // not a colour.
    EXPECT_EQ(b.point(8, 0), -1);
    b.setBackColor(Color_None);
    EXPECT_EQ(b.point(3, 3), Color_None);
}

// A line is open at its end, while a box includes both of its corners. Callers that join lines or
// fill areas depend on this difference of one pixel.
TEST(PictureBoxDrawing, LineLeavesOutItsEndPointBoxKeepsBothCorners)
{
    PictureBox b(6, 6);
    b.setBackColor(White);
    b.line(0, 0, 5, 0, Red);
    EXPECT_EQ(row(b, 0), (std::vector<ColorRef>{Red, Red, Red, Red, Red, White}));
    // The position moves to the end point although that pixel was not painted, so a following line
    // can start there without a gap.
    EXPECT_EQ(b.currentX(), 5);
    b.line(0, 1, 0, 5, Blue); // vertical
    EXPECT_EQ(b.point(0, 4), Blue);
    EXPECT_EQ(b.point(0, 5), White);

    b.setBackColor(White);
    b.box(1, 1, 4, 4, Red);
    EXPECT_EQ(row(b, 1), (std::vector<ColorRef>{White, Red, Red, Red, Red, White}));
    EXPECT_EQ(row(b, 2), (std::vector<ColorRef>{White, Red, White, White, Red, White}));
    EXPECT_EQ(row(b, 4), (std::vector<ColorRef>{White, Red, Red, Red, Red, White}));
    // Both corners belong to the filled box, so (0, 0) to (1, 1) covers four pixels.
    b.fillBox(0, 0, 1, 1, Blue);
    EXPECT_EQ(b.point(1, 1), Blue);
    EXPECT_EQ(b.point(2, 2), White);
}

// An even pen cannot be centred on a row. With width 4 on row 4 the stroke starts at 4 - 2 = 2 and
// covers rows 2 to 5, leaving rows 1 and 6 white.
TEST(PictureBoxDrawing, WidePenCoversFromCentreMinusHalf)
{
    PictureBox b(8, 8);
    b.setBackColor(White);
    b.setDrawWidth(4);
    b.line(0, 4, 8, 4, Red);
    EXPECT_EQ(b.point(3, 1), White);
    EXPECT_EQ(b.point(3, 2), Red);
    EXPECT_EQ(b.point(3, 5), Red);
    EXPECT_EQ(b.point(3, 6), White);
}

TEST(PictureBoxDrawing, CircleRadiusAndAspect)
{
    PictureBox b(21, 21);
    b.setBackColor(White);
    // Radius 5 about column 10 reaches columns 5 and 15 alike, so the circle is 11 pixels across,
    // and the centre stays unpainted.
    b.circle(10, 10, 5, Red);
    EXPECT_EQ(b.point(15, 10), Red);
    EXPECT_EQ(b.point(5, 10), Red);
    EXPECT_EQ(b.point(10, 5), Red);
    EXPECT_EQ(b.point(10, 10), White);
    b.setBackColor(White);
    // An aspect of 0.5 halves the height: the half width stays 8 (column 18), the half height
    // becomes 4 (row 10 - 4 = 6), and row 2, where a true circle would pass, stays white.
    b.circle(10, 10, 8, Red, 0.5); // wider than high: radius is the half width
    EXPECT_EQ(b.point(18, 10), Red);
    EXPECT_EQ(b.point(10, 6), Red);
    EXPECT_EQ(b.point(10, 2), White);
    b.setBackColor(White);
    b.setFillStyle(PictureBox::FillSolid);
    b.setFillColor(Blue);
    b.circle(10, 10, 4, Red);
    EXPECT_EQ(b.point(10, 10), Blue);
}

// The right and bottom values lie one past the outline, unlike those of box(): 10 by 6 puts the
// last column at 9 and the last row at 5. Corner sizes of zero give a plain rectangle.
TEST(PictureBoxDrawing, RoundRectOutlineLeavesOutRightAndBottomEdge)
{
    PictureBox b(10, 6);
    b.setBackColor(White);
    b.roundRect(0, 0, 10, 6, 0, 0, Red, 1);
    EXPECT_EQ(b.point(0, 0), Red);
    EXPECT_EQ(b.point(9, 5), Red);
    EXPECT_EQ(b.point(9, 3), Red);
    EXPECT_EQ(b.point(4, 3), White);
    b.setBackColor(White);
    b.roundRect(0, 0, 10, 6, 0, 0, Red, 1, PictureBox::Dot);
    int on = 0;
    for (int x = 0; x < 10; ++x)
        on += b.point(x, 0) == Red;
    // The dotted edge must show both dots and gaps; the exact pattern is left open here.
    EXPECT_GT(on, 2);
    EXPECT_LT(on, 10);
}

// One raster operation: the name becomes the name of the test case, and expect is the value after
// src has been combined with dst.
struct RopCase {
    const char *name;
    uint32_t code;
    ColorRef src, dst, expect;
};

class PictureBoxRop : public ::testing::TestWithParam<RopCase> {};

// The 2x2 transfer starts at (1, 1), so (0, 0) must keep the old destination colour while both
// corners of the target area take the combined one.
TEST_P(PictureBoxRop, BlockTransferCombinesSourceAndDestination)
{
    const RopCase &c = GetParam();
    PictureBox src(3, 3), dst(3, 3);
    src.setBackColor(c.src);
    dst.setBackColor(c.dst);
    // The fill colour serves as the pattern of PATCOPY, which ignores the source; the other codes
    // in the table must not let it show.
    dst.setFillColor(0x00F0F0F0);
    dst.bitBlt(1, 1, 2, 2, src, 0, 0, c.code);
    EXPECT_EQ(dst.point(0, 0), c.dst);
    EXPECT_EQ(dst.point(1, 1), c.expect);
    EXPECT_EQ(dst.point(2, 2), c.expect);
}

// The values are chosen so that a mixed-up operand shows. SRCERASE is source and not destination:
// 0x0000FF & ~0x00FF0F = 0x0000F0. MERGEPAINT is not source or destination: ~0xFFFF00 | 0x000001 =
// 0x0000FF within the 24 colour bits.
INSTANTIATE_TEST_SUITE_P(
    Codes, PictureBoxRop,
    ::testing::Values(RopCase{"SRCCOPY", rop::SRCCOPY, 0x123456, 0x0F0F0F, 0x123456},
                      RopCase{"SRCAND", rop::SRCAND, 0x00FFFF, 0xFF00FF, 0x0000FF},
                      RopCase{"SRCPAINT", rop::SRCPAINT, 0x0000FF, 0xFF0000, 0xFF00FF},
                      RopCase{"SRCINVERT", rop::SRCINVERT, 0x00FFFF, 0x0000FF, 0x00FF00},
                      RopCase{"NOTSRCCOPY", rop::NOTSRCCOPY, 0x00FF00, 0, 0xFF00FF},
                      RopCase{"SRCERASE", rop::SRCERASE, 0x0000FF, 0x00FF0F, 0x0000F0},
                      RopCase{"MERGEPAINT", rop::MERGEPAINT, 0xFFFF00, 0x000001, 0x0000FF},
                      RopCase{"DSTINVERT", rop::DSTINVERT, 0x123456, 0x00FF00, 0xFF00FF},
                      RopCase{"PATCOPY", rop::PATCOPY, 0x123456, 0, 0xF0F0F0},
                      RopCase{"BLACKNESS", rop::BLACKNESS, 0x123456, 0x777777, 0},
                      RopCase{"WHITENESS", rop::WHITENESS, 0x123456, 0x777777, 0xFFFFFF}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PictureBoxTransfer, BlitWithinOneBoxOverlapsCorrectly)
{
    PictureBox b(4, 1);
    b.setBackColor(White);
    b.pset(0, 0, Red);
    b.pset(1, 0, Green);
    // Source columns 0 to 2 go to columns 1 to 3 of the same picture. A plain copy from left to
    // right would read pixels it had just written and smear red over the whole row.
    b.bitBlt(1, 0, 3, 1, b, 0, 0);
    EXPECT_EQ(row(b, 0), (std::vector<ColorRef>{Red, Red, Green, White}));
}

// When a transfer is cut at one picture, the other side must move along by the same amount. With
// dx = -1 source column 0 falls away, so green, not red, lands in column 0; with sx = -1
// destination column 0 has no source and keeps its white.
TEST(PictureBoxTransfer, PlainCopyClipsToBothPictures)
{
    PictureBox src(3, 1), dst(4, 1);
    src.pset(0, 0, Red);
    src.pset(1, 0, Green);
    src.pset(2, 0, Blue);
    struct Case {
        const char *name;
        int dx, w, sx;
        std::vector<ColorRef> expect;
    } cases[] = {
        {"left of the destination", -1, 3, 0, {Green, Blue, White, White}},
        {"left of the source", 0, 3, -1, {White, Red, Green, White}},
        {"beyond the source", 2, 3, 1, {White, White, Green, Blue}},
        {"beyond the destination", 3, 3, 0, {White, White, White, Red}},
    };
    for (const Case &c : cases) {
        // The cases share one destination, so it is whitened again to make untouched columns
        // recognisable.
        dst.setBackColor(White);
        dst.bitBlt(c.dx, 0, c.w, 1, src, c.sx, 0);
        EXPECT_EQ(row(dst, 0), c.expect) << c.name;
    }
}

TEST(PictureBoxTransfer, StretchDoublesAndMirrors)
{
    PictureBox src(2, 1), dst(4, 1);
    src.pset(0, 0, Red);
    src.pset(1, 0, Blue);
    dst.stretchBlt(0, 0, 4, 1, src, 0, 0, 2, 1);
    EXPECT_EQ(row(dst, 0), (std::vector<ColorRef>{Red, Red, Blue, Blue}));
    // A negative width runs leftwards from the start column, which is included: 3 with -4 covers
    // columns 3 down to 0, so the first source pixel ends up on the right.
    dst.stretchBlt(3, 0, -4, 1, src, 0, 0, 2, 1); // mirrored
    EXPECT_EQ(row(dst, 0), (std::vector<ColorRef>{Blue, Blue, Red, Red}));
    dst.setBackColor(White);
    // The scale comes from the full width of 4, not from the visible part. Columns -1 to 2 would
    // be red, red, blue, blue; the first is cut off and column 3 is never touched.
    dst.stretchBlt(-1, 0, 4, 1, src, 0, 0, 2, 1); // clipped at the left edge
    EXPECT_EQ(row(dst, 0), (std::vector<ColorRef>{Red, Blue, Blue, White}));
}

TEST(PictureBoxTransfer, TransparentCopyLeavesOutTheKeyOnly)
{
    PictureBox src(3, 1), dst(3, 1);
    src.setBackColor(Color_None);
    // This value is one step away from the stored key colour, so a comparison with any tolerance
    // would wrongly drop it.
    src.pset(1, 0, 0x000002);
    dst.setBackColor(Green);
    dst.transparentBlt(0, 0, 3, 1, src, 0, 0, 3, 1, Color_None);
    EXPECT_EQ(row(dst, 0), (std::vector<ColorRef>{Green, 0x000002, Green}));
    // With the key changed, the outer pixels are copied as ordinary values, although they are
    // Color_None. The middle one is now left out and keeps what the first copy put there.
    dst.transparentBlt(0, 0, 3, 1, src, 0, 0, 3, 1, 0x000002);
    EXPECT_EQ(row(dst, 0), (std::vector<ColorRef>{Color_None, 0x000002, Color_None}));
}

TEST(PictureBoxTransfer, AlphaBlendWithConstantAlpha)
{
    PictureBox src(2, 1), dst(2, 1);
    src.setBackColor(White);
    dst.setBackColor(Black);
    // White over black at 128 of 255 gives 255 * 128 / 255 = 128, which is 0x80 in each channel.
    // The area is one pixel wide, so the neighbour stays black.
    dst.alphaBlend(0, 0, 1, 1, src, 0, 0, 1, 1, 128);
    EXPECT_EQ(dst.point(0, 0), 0x808080);
    EXPECT_EQ(dst.point(1, 0), Black);
    dst.alphaBlend(0, 0, 2, 1, src, 0, 0, 2, 1, 255);
    EXPECT_EQ(dst.point(1, 0), White);
    dst.setBackColor(Black);
    // Opacity 0 leaves the destination as it is, just as 255 above replaces it with the source.
    dst.alphaBlend(0, 0, 2, 1, src, 0, 0, 2, 1, 0);
    EXPECT_EQ(dst.point(1, 0), Black);
}

TEST(PictureBoxRegion, RoundRectRegionCutsCorners)
{
    // Right and bottom are exclusive: 0 to 11 and 0 to 6 give a region of 11 by 6 pixels, and
    // without corner sizes it is a single rectangle.
    const QRegion plain = PictureBox::roundRectRegion(0, 0, 11, 6, 0, 0);
    EXPECT_EQ(plain.boundingRect(), QRect(0, 0, 11, 6));
    EXPECT_EQ(plain.rectCount(), 1);
    // The corner ellipse is 20 high but the region only 11. The corner pixels must be cut away
    // while the middles of the top and left edges, (10, 0) and (0, 5), still belong to the region.
    const QRegion round = PictureBox::roundRectRegion(0, 0, 21, 11, 20, 20);
    EXPECT_FALSE(round.contains(QPoint(0, 0)));
    EXPECT_FALSE(round.contains(QPoint(20, 10)));
    EXPECT_TRUE(round.contains(QPoint(10, 5)));
    EXPECT_TRUE(round.contains(QPoint(10, 0)));
    EXPECT_TRUE(round.contains(QPoint(0, 5)));
}

TEST(PictureBoxText, PrintMovesThePositionAndMeasures)
{
    PictureBox b(200, 60);
    b.setBackColor(White);
    b.setFontName(QStringLiteral("Arial"));
    b.setFontSize(12);
    const int w = b.textWidth(QStringLiteral("Hello"));
    const int h = b.textHeight(QStringLiteral("Hello"));
    EXPECT_GT(w, 20);
    EXPECT_GE(h, 16);
    // A carriage return with its line feed counts as one break, so two lines measure exactly twice
    // the height of one.
    EXPECT_EQ(b.textHeight(QStringLiteral("a\r\nb")), 2 * h);
    b.setCurrentX(5);
    b.setCurrentY(3);
    // With false the position stays on the line and moves right by the measured width. The empty
    // print that follows ends the line: x returns to 0 and y goes down by one line height, from 3
    // to 3 + h.
    b.print(QStringLiteral("Hello"), false);
    EXPECT_EQ(b.currentX(), 5 + w);
    EXPECT_EQ(b.currentY(), 3);
    b.print(QString());
    EXPECT_EQ(b.currentX(), 0);
    EXPECT_EQ(b.currentY(), 3 + h);
    int ink = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            ink += b.point(x, y) != White;
    // Only a rough amount of ink is asked for, since the exact glyph pixels depend on the font and
    // its rendering.
    EXPECT_GT(ink, 10);
}

TEST(FontMap, WindowsNamesMapToInstalledFamilies)
{
    const QStringList installed = QFontDatabase::families();
    for (const char *name : {"Arial", "Times New Roman", "SimSun", "宋体", "SimHei", "黑体", "KaiTi", "楷体",
                             "Microsoft YaHei", "Calibri", "No Such Font 123", "不存在的字体"}) {
        // Unknown names, Latin or Chinese, must also lead to an installed family, so a document
        // naming a missing font can still be measured and drawn.
        const QString fam = fontFamilyFor(QString::fromUtf8(name));
        EXPECT_TRUE(installed.contains(fam, Qt::CaseInsensitive)) << name << " -> " << fam.toStdString();
    }
    // The exact names hold only on a machine with these families installed. The last two lines
    // show that a known and an unknown Chinese name end at the same family.
    EXPECT_EQ(fontFamilyFor(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(fontFamilyFor(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(fontFamilyFor(QStringLiteral("Calibri")), QStringLiteral("Carlito"));
    EXPECT_EQ(fontFamilyFor(QString::fromUtf8("黑体")), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(fontFamilyFor(QString::fromUtf8("不存在的字体")), QStringLiteral("WenQuanYi Micro Hei"));
    // Points become pixels at 96 per inch: 9 * 96 / 72 = 12 and 10.5 * 96 / 72 = 14.
    EXPECT_EQ(fontPixelSize(9), 12);
    EXPECT_EQ(fontPixelSize(10.5), 14);
}

// The editors' font list: the documents' Windows names first, then the
// installed families that fit the font block's 20 columns, each once.
TEST(FontMap, EditorListOffersDocumentNamesThenShortInstalledFamilies)
{
    const QStringList names = Font_EditorNames();
    // Stops the test on a short list, because at(0) below needs an entry.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.at(0), QStringLiteral("Arial"));
    EXPECT_TRUE(names.contains(QString::fromUtf8("宋体")));
    EXPECT_TRUE(names.contains(QStringLiteral("Liberation Sans")));
    QSet<QString> lower;
    for (const QString &n : names) {
        EXPECT_LE(n.size(), 20) << n.toStdString();
        // Names that differ only in case count as duplicates, hence the set of lower-case forms.
        EXPECT_FALSE(lower.contains(n.toLower())) << n.toStdString();
        lower.insert(n.toLower());
    }
}

TEST(PictureBoxDrawing, RightToLeftLineLeavesOutItsEndPoint)
{
    PictureBox b(6, 2);
    b.setBackColor(White);
    // The open end follows the direction of drawing: from 5 to 1 the pixels 5, 4, 3 and 2 are
    // painted and column 1 is left out, not column 5.
    b.line(5, 0, 1, 0, Red);
    EXPECT_EQ(row(b, 0), (std::vector<ColorRef>{White, White, Red, Red, Red, Red}));
    b.setDrawStyle(PictureBox::Dot);
    b.line(0, 1, 6, 1, Red); // three on, three off
    EXPECT_EQ(row(b, 1), (std::vector<ColorRef>{Red, Red, Red, White, White, White}));
}

// No region and an empty region are different states: without one the whole box shows, with an
// empty one nothing does. Testing the region for emptiness therefore cannot replace
// hasWindowRegion().
TEST(PictureBoxRegion, AnEmptyRegionThatIsSetShowsNothing)
{
    PictureBox b(4, 3);
    EXPECT_FALSE(b.hasWindowRegion());
    EXPECT_EQ(b.shownRegion(), QRegion(0, 0, 4, 3));
    b.setWindowRegion(QRegion());
    EXPECT_TRUE(b.shownRegion().isEmpty());
    b.clearWindowRegion();
    EXPECT_EQ(b.shownRegion(), QRegion(0, 0, 4, 3));
}

TEST(PictureBoxTransfer, SameSizeTransfersGiveThePixelsOfTheGeneralPath)
{
    // Without a clip the same-size transfers and the filled box take whole
    // rows at once; a clip over the whole picture takes the pixel-by-pixel
    // path. Both must give the same pixels, cut at either picture's edges.
    auto labelled = [](int w, int h, int id) {
        // Each pixel encodes its origin: the id in blue, the row in green and the column times 37
        // in red. At these sizes no two pixels of a picture are equal, so a copy shifted by one
        // row or column shows up.
        PictureBox p(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.pset(x, y, ColorRef((id << 16) | (y << 8) | (x * 37 % 256)));
        return p;
    };
    const PictureBox src = labelled(6, 5, 3);
    const uint32_t codes[] = {rop::SRCCOPY, rop::SRCAND, rop::SRCPAINT, rop::SRCINVERT, rop::MERGEPAINT};
    // Destination x, y and source x, y of a 4x4 block: wholly inside, cut at the left, cut at the
    // top, starting outside the source, and running over the right and bottom edges.
    const int places[][4] = {{0, 0, 0, 0}, {-2, 1, 0, 0}, {1, -1, 2, 1}, {3, 2, -1, -2}, {5, 4, 0, 0}};
    for (const auto &pl : places) {
        for (uint32_t code : codes) {
            PictureBox fast = labelled(7, 6, 1), slow = labelled(7, 6, 1);
            slow.setClip(QRegion(0, 0, 7, 6));
            fast.bitBlt(pl[0], pl[1], 4, 4, src, pl[2], pl[3], code);
            slow.bitBlt(pl[0], pl[1], 4, 4, src, pl[2], pl[3], code);
            EXPECT_EQ(fast.image(), slow.image()) << code << " at " << pl[0] << "," << pl[1];
        }
        PictureBox fast = labelled(7, 6, 1), slow = labelled(7, 6, 1);
        slow.setClip(QRegion(0, 0, 7, 6));
        // The labels are unique, so this key matches a single pixel of the source.
        const ColorRef key = src.point(2, 2);
        fast.transparentBlt(pl[0], pl[1], 4, 4, src, pl[2], pl[3], 4, 4, key);
        slow.transparentBlt(pl[0], pl[1], 4, 4, src, pl[2], pl[3], 4, 4, key);
        EXPECT_EQ(fast.image(), slow.image()) << "transparent at " << pl[0] << "," << pl[1];
        // The box is given from its bottom right to its top left corner, so reversed corners are
        // covered too. It is laid over the results of the transparent copy, which are known to be
        // equal by then.
        fast.fillBox(pl[0] + 3, pl[1] + 3, pl[0], pl[1], Red);
        slow.fillBox(pl[0] + 3, pl[1] + 3, pl[0], pl[1], Red);
        EXPECT_EQ(fast.image(), slow.image()) << "box at " << pl[0] << "," << pl[1];
    }
}

// The pixel runs of a drawing call are the pixels the call sets: drawn
// through a clip over the whole picture (the drawing walks its points one
// by one then) and drawn plainly (whole runs at once), every shape with
// thin and wide pens, whole, cut at the edges and wholly outside.
TEST(PictureBoxCoverage, RunsOfAShapeAreThePixelsItDraws)
{
    enum Kind { FillBox, Point, Line, Box, Circle };
    // The numbers depend on the kind: two corners or end points for boxes and lines, x and y for a
    // point, centre and radius for a circle. Unused places hold 0.
    struct Shape {
        Kind kind;
        int a, b, c, d;
    };
    const Shape shapes[] = {
        {FillBox, 3, 4, 9, 8},   {FillBox, 9, 8, 3, 4},  {FillBox, -4, -2, 2, 30}, {FillBox, 5, 5, 5, 5},
        {FillBox, 30, 2, 40, 9}, {Point, 7, 6, 0, 0},    {Point, 0, 16, 0, 0},     {Point, -3, 4, 0, 0},
        {Line, 2, 3, 15, 9},     {Line, 15, 9, 2, 3},    {Line, 4, 1, 6, 13},      {Line, 0, 7, 19, 7},
        {Line, 19, 7, 0, 7},     {Line, 9, 0, 9, 14},    {Line, -5, -3, 25, 18},   {Line, 3, 3, 3, 3},
        {Line, 22, 16, 0, 0},    {Line, -40, 2, -30, 9}, {Box, 2, 3, 15, 11},      {Box, 15, 11, 2, 3},
        {Box, 4, 4, 4, 9},       {Box, 4, 4, 9, 4},      {Box, 6, 6, 6, 6},        {Box, 5, 5, 6, 6},
        {Box, -3, -2, 24, 18},   {Circle, 11, 8, 5, 0},  {Circle, 11, 8, 0, 0},    {Circle, 2, 15, 9, 0},
        {Circle, 11, 8, -4, 0},  {Circle, 40, 8, 3, 0},  {Circle, 11, 8, 30, 0},
    };
    // The widest pen is larger than the 23x17 picture, so strokes are cut at opposite edges at
    // once.
    const int widths[] = {1, 2, 3, 4, 7, 12, 40};
    auto draw = [](PictureBox &p, const Shape &s) {
        switch (s.kind) {
        case FillBox:
            p.fillBox(s.a, s.b, s.c, s.d, White);
            break;
        case Point:
            p.pset(s.a, s.b, White);
            break;
        case Line:
            p.line(s.a, s.b, s.c, s.d, White);
            break;
        case Box:
            p.box(s.a, s.b, s.c, s.d, White);
            break;
        case Circle:
            p.circle(s.a, s.b, s.c, White);
            break;
        }
    };
    auto runs = [](const PictureBox &p, const Shape &s, PixelSpans &out) {
        switch (s.kind) {
        case FillBox:
            return p.fillBoxPixels(s.a, s.b, s.c, s.d, out);
        case Point:
            return p.psetPixels(s.a, s.b, out);
        case Line:
            return p.linePixels(s.a, s.b, s.c, s.d, out);
        case Box:
            return p.boxPixels(s.a, s.b, s.c, s.d, out);
        default:
            return p.circlePixels(s.a, s.b, s.c, out);
        }
    };
    for (const Shape &s : shapes) {
        for (int w : widths) {
            PictureBox walked(23, 17), plain(23, 17), painted(23, 17);
            for (PictureBox *p : {&walked, &plain, &painted}) {
                p->setBackColor(Black);
                p->setDrawWidth(w);
            }
            walked.setClip(QRegion(0, 0, 23, 17));
            draw(walked, s);
            draw(plain, s);
            PixelSpans spans;
            // The runs are asked of a picture with the same pen width as the other two, and asking
            // paints nothing on it. A false answer would mean that the call has no runs.
            ASSERT_TRUE(runs(painted, s, spans));
            // Comes after the runs are taken, since they depend on the pen width; from here on one
            // pset must stand for one pixel.
            painted.setDrawWidth(1);
            for (const PixelSpan &sp : spans) {
                // Both ends of a run are included, and runs arrive already cut to the picture.
                // This needs its own check, because a pixel set outside would not show in the maps
                // compared below.
                ASSERT_TRUE(sp.y >= 0 && sp.y < 17 && sp.x0 >= 0 && sp.x0 <= sp.x1 && sp.x1 < 23);
                for (int x = sp.x0; x <= sp.x1; ++x)
                    painted.pset(x, sp.y, White);
            }
            // The index comes from the address of s inside the table, so the loop must keep s as a
            // reference.
            const std::string what =
                "shape " + std::to_string(int(&s - shapes)) + " width " + std::to_string(w);
            EXPECT_EQ(pixelMap(plain), pixelMap(walked)) << what;
            EXPECT_EQ(pixelMap(painted), pixelMap(walked)) << what;
        }
    }
}

// Where a call does more than set pixels to its colour there are no runs.
TEST(PictureBoxCoverage, MixingPensPatternsAndFillsHaveNoRuns)
{
    PictureBox p(10, 10);
    PixelSpans spans;
    // A mixing pen gives a colour that depends on what lies beneath, so a list of pixels alone
    // cannot describe the result.
    p.setDrawMode(PictureBox::XorPen);
    EXPECT_FALSE(p.fillBoxPixels(1, 1, 5, 5, spans));
    EXPECT_FALSE(p.linePixels(1, 1, 5, 5, spans));
    p.setDrawMode(PictureBox::CopyPen);
    p.setDrawStyle(PictureBox::Dot);
    EXPECT_FALSE(p.linePixels(1, 1, 5, 5, spans));
    EXPECT_FALSE(p.boxPixels(1, 1, 5, 5, spans));
    p.setDrawWidth(3); // wide pens are solid
    EXPECT_TRUE(p.linePixels(1, 1, 5, 5, spans));
    // The list is reused, so it is emptied to let the check below see only what the next call
    // adds.
    spans.clear();
    p.setDrawWidth(1);
    p.setDrawStyle(PictureBox::Invisible);
    // An invisible pen is not the same as having no runs: the answer is true with an empty list,
    // since it is known that nothing gets painted.
    EXPECT_TRUE(p.circlePixels(5, 5, 3, spans));
    EXPECT_TRUE(spans.empty());
    p.setDrawStyle(PictureBox::Solid);
    p.setFillStyle(PictureBox::FillSolid);
    // A solid fill brings a second colour inside the outline, which one set of runs cannot
    // express.
    EXPECT_FALSE(p.boxPixels(1, 1, 5, 5, spans));
    EXPECT_FALSE(p.circlePixels(5, 5, 3, spans));
    EXPECT_TRUE(p.fillBoxPixels(1, 1, 5, 5, spans)); // the filled box has its line colour
    spans.clear();
    p.setFillStyle(PictureBox::FillTransparent);
    p.setClip(QRegion(0, 0, 5, 5));
    EXPECT_FALSE(p.psetPixels(1, 1, spans));
    // A call that answers false must also leave the list untouched.
    EXPECT_TRUE(spans.empty());
}

// The row work of the blend and the transparent copy takes eight pixels at
// a time: rows of every length up to two blocks and a tail, against the
// pixel-by-pixel path (a clip over the whole picture), for every kind of
// opacity.
TEST(PictureBoxTransfer, RowWorkOfBlendAndKeyGivesThePixelsOfTheGeneralPath)
{
    // A fixed seed makes the same pixels on each run, so a failure can be repeated. The unsigned
    // product wraps by design, and the shift drops the low bits, which vary least in such a
    // generator.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Up to 19 pixels gives rows shorter than a block, exact blocks of 8 and 16, and two blocks
    // with a tail of 3.
    for (int n = 1; n <= 19; ++n) {
        PictureBox src(n, 2), base(n, 2);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < 2; ++y) {
                src.pset(x, y, ColorRef(next() & 0xFFFFFF));
                base.pset(x, y, ColorRef(next() & 0xFFFFFF));
            }
        // Plants the key in the second row, so that at least one pixel is left out at any length;
        // for n = 1 it is column 0.
        src.pset(n / 2, 1, 0x123456);
        for (int alpha : {1, 2, 63, 127, 128, 129, 200, 254, 255}) {
            PictureBox fast = base, slow = base;
            slow.setClip(QRegion(0, 0, n, 2));
            fast.alphaBlend(0, 0, n, 2, src, 0, 0, n, 2, alpha);
            slow.alphaBlend(0, 0, n, 2, src, 0, 0, n, 2, alpha);
            EXPECT_EQ(fast.image(), slow.image()) << "blend of " << n << " at " << alpha;
        }
        PictureBox fast = base, slow = base;
        slow.setClip(QRegion(0, 0, n, 2));
        fast.transparentBlt(0, 0, n, 2, src, 0, 0, n, 2, 0x123456);
        slow.transparentBlt(0, 0, n, 2, src, 0, 0, n, 2, 0x123456);
        EXPECT_EQ(fast.image(), slow.image()) << "key of " << n;
        EXPECT_EQ(fast.point(n / 2, 1), base.point(n / 2, 1));
        // The same laid over a third row, which is written whole, from every
        // place in a block of four.
        for (int at = 0; at < 4; ++at) {
            // Four spare places let the row start at offsets 0 to 3 and still leave a marker
            // behind it: at offset 3 the marker is index n + 3, the last one.
            std::vector<QRgb> out(size_t(n + 4), 0x11111111u);
            for (int y = 0; y < 2; ++y) {
                // Writes a complete row into a third buffer: the base pixel where the source has
                // the key, the source pixel elsewhere. It must equal what the transparent copy
                // made in place.
                pixelrow::keyedOver(out.data() + at,
                                    reinterpret_cast<const QRgb *>(base.image().constScanLine(y)),
                                    reinterpret_cast<const QRgb *>(src.image().constScanLine(y)), size_t(n),
                                    rgbFromColorRef(0x123456));
                const QRgb *want = reinterpret_cast<const QRgb *>(fast.image().constScanLine(y));
                EXPECT_TRUE(std::equal(want, want + n, out.data() + at)) << "over of " << n << " at " << at;
                // The marker just after the row must survive, which shows that the block work does
                // not write past the end.
                EXPECT_EQ(out[size_t(at + n)], 0x11111111u);
            }
        }
    }
    // An opaque copy says whether a pixel was not opaque.
    const QRgb row[9] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005,
                         0xFF000006, 0xFF000007, 0xFF000008, 0xFF000009};
    QRgb out[9];
    EXPECT_FALSE(pixelrow::opaqueCopy(out, row, 9));
    QRgb seeThrough[9];
    std::copy(row, row + 9, seeThrough);
    // With nine pixels, index 3 lies in the first block of eight and index 8 in the tail, so both
    // parts must report a pixel that is not opaque.
    for (int i : {3, 8}) {
        seeThrough[i] &= 0xFFFFFF;
        EXPECT_TRUE(pixelrow::opaqueCopy(out, seeThrough, 9)) << i;
        // The copy still comes out opaque: 0x00000004 goes in at index 3 and 0xFF000004 is
        // written.
        EXPECT_EQ(out[i], row[i]);
        // Restores the pixel so that the next round has a single transparent one, and its answer
        // cannot come from this one.
        seeThrough[i] = row[i];
    }
}
