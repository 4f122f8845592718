/*
 * Checks how a window's background is built up from colour, fill and picture, by painting into a
 * small PictureBox and reading single pixels back. Each test describes one item and its window as
 * fixed-column strings, runs the three background steps in order on one WinPaintCall, then looks
 * at the pixels, at the colours and picture count left in the call, and at the window state
 * string. Pictures are real PNG files written to a temporary folder that stands as the folder of
 * screen 1. Records, window state and the work picture are shared through the fixture, so they
 * must be set before painting, and a second paint in the same test starts from what the first one
 * left.
 */
#include "render/background.h"
#include "render/winback.h"
#include "render_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

using namespace qm;
using qm::test::columnsText;

namespace {

// A ColorRef keeps red in the lowest byte, and the hex text in the records has the same order:
// "000000FF" is red, "00FF0000" is blue.
constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF, Black = 0;
const QChar Sep(1);

// GoogleTest builds a new fixture object for each test, so each one gets its own temporary folder,
// removed again by QTemporaryDir.
class WindowBackground : public qm::test::WindowPaintTest {
protected:
    void SetUp() override
    {
        WindowPaintTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        // The closing slash is needed because file names are appended directly.
        folder = dir.path() + QLatin1Char('/');
        layout().Screen_Path[1] = folder;
        // Characters 9 to 11 hold the picture number, here 001, and character 12 the wrap mark,
        // still blank.
        winState() = QStringLiteral("00010001001").leftJustified(100, QLatin1Char(' '));
    }
    // A picture of w x h: the left column red, the top row blue, the rest green.
    QString picture(const char *name, int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(rgbFromColorRef(Green));
        for (int y = 0; y < h; ++y)
            img.setPixel(0, y, rgbFromColorRef(Red));
        // Starts at x = 1, so the corner pixel (0, 0) stays red.
        for (int x = 1; x < w; ++x)
            img.setPixel(x, 0, rgbFromColorRef(Blue));
        const QString path = folder + QString::fromLatin1(name);
        // EXPECT rather than ASSERT: the fatal form returns without a value and does not compile
        // in a function returning QString.
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    }
    // Rewrites the whole item string, so arguments left out go back to their defaults. The colour
    // fills columns 4 to 11 and the invert flag follows in 12; "00000001" stands for no colour.
    void setItem(const char *fileInfoColour, const char *placement = "0", const char *invert = " ")
    {
        setItems(1);
        rec().FileInfo(0) = columnsText(200, {{1, "01"}, {3, placement}, {4, fileInfoColour}, {12, invert}});
    }
    // The colour fills columns 16 to 23 and the gradient digits start at 24; "01000" gives shape
    // 1.
    void setWindow(const char *colour, const char *placement = "0", const char *gradient = "00000")
    {
        rec().WinInfo(0) = columnsText(50, {{3, placement}, {7, "0"}, {16, colour}, {24, gradient}});
    }
    // Colour, fill and picture, as the item drawing runs them.
    WinPaintCall paint(PictureBox &target, int W, int H, int16_t mode = 0)
    {
        // The three steps pass their results on through this one call, which is returned so that
        // tests can check it. The picture comes last because it covers the fill.
        WinPaintCall c = call(target, W, H, mode);
        QM_Program_Window_BackColor(c);
        QM_Program_Window_BackFill(c);
        QM_Program_Window_BackPicture(c);
        return c;
    }
    QTemporaryDir dir;
    QString folder;
};

} // namespace

TEST_F(WindowBackground, NoColourAnywhereLeavesTheTargetEmpty)
{
    setItem("00000001");
    setWindow("00000001");
    PictureBox t(10, 5);
    // A red start shows that painting really resets the pixels instead of leaving them alone.
    t.setBackColor(Red);
    const WinPaintCall c = paint(t, 10, 5);
    EXPECT_EQ(c.clearColor, Color_None);
    EXPECT_EQ(c.backColor, Color_None);
    EXPECT_EQ(t.point(3, 3), Color_None);
}

TEST_F(WindowBackground, ItemColourElseWindowColourWithItsGradient)
{
    setItem("00FF0000");
    setWindow("000000FF", "0", "01000");
    PictureBox t(10, 5);
    WinPaintCall c = paint(t, 10, 5);
    EXPECT_EQ(c.clearColor, Blue);
    EXPECT_EQ(t.point(5, 4), Blue);
    // The window's gradient goes with the window's colour and is dropped when the item brings its
    // own.
    EXPECT_EQ(windowBack().Back_GradShape, 0);

    setItem("00000001");
    c = paint(t, 10, 5);
    EXPECT_EQ(c.clearColor, Color_None);
    // The item's colour arrives in clearColor, the window's fallback in backColor.
    EXPECT_EQ(c.backColor, Red);
    EXPECT_EQ(windowBack().Back_GradShape, 1);
    EXPECT_EQ(t.point(5, 0), Red); // red towards black
    EXPECT_EQ(t.point(5, 4), Black);

    setItems(0); // a window without items: the window's own colour
    c = paint(t, 10, 5);
    EXPECT_EQ(c.clearColor, Color_None);
    EXPECT_EQ(c.backColor, Red);
}

TEST_F(WindowBackground, WordItemIsWhiteAndInvertible)
{
    // The window is red, so the white expected below cannot come from it.
    setWindow("000000FF");
    winKind() = QStringLiteral("05");
    setItem("00000001");
    PictureBox t(4, 4);
    EXPECT_EQ(paint(t, 4, 4).clearColor, White);
    setItem("00000001", "0", "1");
    EXPECT_EQ(paint(t, 4, 4).clearColor, Black);
    EXPECT_EQ(t.point(1, 1), Black);

    winKind() = QStringLiteral("01");
    setItem("00000001", "0", "1"); // 1 inverted is &HFFFFFE
    EXPECT_EQ(paint(t, 4, 4).clearColor, 0xFFFFFE);
    // The top bit is set, so the value is negative as a 32-bit number.
    setItem("80000005", "0", "1"); // a negative colour becomes black
    EXPECT_EQ(paint(t, 4, 4).clearColor, Black);
}

TEST_F(WindowBackground, AnItemWithItsOwnColourHidesTheWindowPictures)
{
    picture("w.png", 4, 4);
    setWindow("00000001", "1");
    rec().WinPic(0) = QStringLiteral("w.png");
    setItem("00FFFFFF");
    PictureBox t(8, 8);
    const WinPaintCall c = paint(t, 8, 8);
    // -1 means that no picture list was taken up.
    EXPECT_EQ(c.picCount, -1);
    EXPECT_EQ(t.point(0, 0), White);

    setItem("00000001"); // no colour of its own: the window's picture shows
    const WinPaintCall shown = paint(t, 8, 8);
    EXPECT_EQ(shown.picCount, 1);
    EXPECT_EQ(t.point(0, 4), Red);
}

TEST_F(WindowBackground, PlayDrawsShowTheListInTurnAndMarkTheWrap)
{
    picture("a.png", 2, 2);
    const QString b = picture("b.png", 3, 3);
    picture("c.png", 4, 4);
    setItem("00000001", "4");
    setWindow("00FFFFFF");
    // A three-digit count, then the names parted by Sep. The second is a full path, the others are
    // relative to the screen folder.
    rec().FilePic(0) =
        QStringLiteral("003") + QStringLiteral("a.png") + Sep + b + Sep + QStringLiteral("c.png");
    PictureBox t(10, 10);
    std::vector<int> widths;
    for (int i = 0; i < 4; ++i) {
        setDrawRect(0, 0, 10, 10);
        const WinPaintCall c = paint(t, 10, 10, 1);
        EXPECT_EQ(c.picCount, 3);
        // The three files differ in width, so the work picture's width tells which one was loaded.
        widths.push_back(work.width());
        if (i == 2) {
            // The state stores the picture to show next. From 001 the draws show 1, 2, 3 and store
            // 2, 3, 1; the step back to 1 sets the mark. The fourth draw shows 1 and stores 002.
            EXPECT_EQ(winState().mid(8, 4), QStringLiteral("0011"));
        }
    }
    EXPECT_EQ(widths, (std::vector<int>{2, 3, 4, 2}));
    // Canvas draws show the stored picture without advancing.
    paint(t, 10, 10, 0);
    paint(t, 10, 10, 0);
    EXPECT_EQ(work.width(), 3);
    EXPECT_EQ(winState().mid(8, 3), QStringLiteral("002"));
}

TEST_F(WindowBackground, APlainPathWithoutCountIsOnePicture)
{
    const QString p = picture("single.png", 5, 5);
    setItem("00000001", "1");
    setWindow("00FFFFFF");
    rec().FilePic(0) = p;
    PictureBox t(10, 10);
    const WinPaintCall c = paint(t, 10, 10, 1);
    EXPECT_EQ(c.picCount, 1);
    // Unstretched, the 5 x 5 picture could not cover both (0, 5) and (9, 9).
    EXPECT_EQ(t.point(0, 5), Red); // stretched over the whole window
    EXPECT_EQ(t.point(9, 9), Green);
    // With one picture the first draw already wraps: number 001 again, mark set.
    EXPECT_EQ(winState().mid(8, 4), QStringLiteral("0011"));
}

TEST_F(WindowBackground, ARelativeNameIsReadFromTheScreenFolder)
{
    picture("rel.png", 5, 5);
    setItem("00000001", "1");
    setWindow("00FFFFFF");
    rec().FilePic(0) = QStringLiteral("001rel.png");
    PictureBox t(10, 10);
    paint(t, 10, 10);
    EXPECT_EQ(t.point(0, 5), Red);
}

TEST_F(WindowBackground, MissingFileDrawsNothingUnreadableFileThrows)
{
    setItem("00000001", "1");
    setWindow("00FFFFFF");
    rec().FilePic(0) = QStringLiteral("001none.png");
    PictureBox t(10, 10);
    paint(t, 10, 10);
    // The window's white fill still shows, as a missing file skips just the picture.
    EXPECT_EQ(t.point(0, 5), White);

    QFile bad(folder + QStringLiteral("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    rec().FilePic(0) = QStringLiteral("001bad.png");
    EXPECT_THROW(paint(t, 10, 10), std::runtime_error);
}

TEST_F(WindowBackground, APictureItemWaitsForItsWindowToStart)
{
    picture("p.png", 4, 4);
    picture("w.png", 4, 4);
    setItem("00000001", "1");
    setWindow("00FFFFFF", "1");
    rec().FilePic(0) = QStringLiteral("001p.png");
    rec().WinPic(0) = QStringLiteral("001w.png");
    winKind() = QStringLiteral("03");
    sys().Play_State = 1;
    PictureBox t(8, 8);
    // The steps are run by hand here because winRun has to change between them on the same call.
    WinPaintCall c = call(t, 8, 8, 1);
    c.winRun = 0;
    QM_Program_Window_BackColor(c);
    QM_Program_Window_BackFill(c);
    QM_Program_Window_BackPicture(c);
    EXPECT_EQ(t.point(0, 4), White); // neither list is drawn
    EXPECT_EQ(c.picCount, -1);

    c.winRun = 1;
    QM_Program_Window_BackPicture(c);
    EXPECT_EQ(t.point(0, 4), Red);
}

TEST_F(WindowBackground, TileRepeatsAndCutsTheLastRowAndColumn)
{
    picture("tile.png", 100, 40);
    setItem("00000001", "3");
    setWindow("00FFFFFF");
    rec().FilePic(0) = QStringLiteral("001tile.png");
    PictureBox t(270, 110);
    // The target is larger than this area, so a tile running over would show. The area ends at
    // column 5 + 250 - 1 = 254 and row 5 + 90 - 1 = 94.
    setDrawRect(5, 5, 250, 90);
    paint(t, 270, 110, 2);
    for (int x : {5, 105, 205})
        EXPECT_EQ(t.point(x, 20), Red) << x;
    EXPECT_EQ(t.point(254, 20), Green); // the last tile is 50 wide
    EXPECT_EQ(t.point(255, 20), White);
    for (int y : {5, 45, 85})
        EXPECT_EQ(t.point(50, y), Blue) << y;
    EXPECT_EQ(t.point(50, 94), Green); // the last row is 10 high
    EXPECT_EQ(t.point(50, 95), White);
}

// One placement mode with a picture size. QRect's right() and bottom() are the last pixels inside:
// 10 wide from 15 ends at 24.
struct PlaceCase {
    const char *name;
    const char *mode;
    int picW, picH;
    QRect expect; // where the picture's pixels land (its red column at the left)
};

class WindowBackgroundPlace : public WindowBackground, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(WindowBackgroundPlace, PlacementModes)
{
    const PlaceCase &pc = GetParam();
    picture("pic.png", pc.picW, pc.picH);
    setItem("00000001", pc.mode);
    setWindow("00FFFFFF");
    rec().WinWidth(0) = 40;
    rec().WinHeight(0) = 20;
    rec().FilePic(0) = QStringLiteral("001pic.png");
    PictureBox t(40, 20);
    // Leaves 2 pixels on each side of the 40 x 20 window. A centred 10 x 6 picture lands at 2 +
    // (36 - 10) / 2 = 15 and 2 + (16 - 6) / 2 = 7.
    setDrawRect(2, 2, 36, 16);
    paint(t, 40, 20, 2);
    const QRect &e = pc.expect;
    EXPECT_EQ(t.point(e.left(), e.center().y()), Red);
    EXPECT_EQ(t.point(e.center().x(), e.top()), Blue);
    EXPECT_EQ(t.point(e.right(), e.bottom()), Green);
    // The pixel just outside is checked where the target still has one; a picture reaching the
    // edge has no neighbour there.
    if (e.left() > 0) {
        EXPECT_EQ(t.point(e.left() - 1, e.center().y()), White);
    }
    if (e.right() < 39) {
        EXPECT_EQ(t.point(e.right() + 1, e.bottom()), White);
    }
    if (e.bottom() < 19) {
        EXPECT_EQ(t.point(e.right(), e.bottom() + 1), White);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowBackgroundPlace,
                         ::testing::Values(
                             // Small pictures: centred in the drawing area (automatic, centre), at
                             // its corner (top left), stretched over the whole window.
                             PlaceCase{"AutoSmall", "0", 10, 6, QRect(15, 7, 10, 6)},
                             PlaceCase{"CentreSmall", "2", 10, 6, QRect(15, 7, 10, 6)},
                             PlaceCase{"TopLeftSmall", "4", 10, 6, QRect(2, 2, 10, 6)},
                             PlaceCase{"Stretch", "1", 10, 6, QRect(0, 0, 40, 20)},
                             // Larger than the drawing area: automatic squeezes it into the whole
                             // window, including the part the frame will cover.
                             PlaceCase{"AutoLarge", "0", 80, 40, QRect(0, 0, 40, 20)},
                             PlaceCase{"OtherModeIsAuto", "9", 10, 6, QRect(15, 7, 10, 6)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowBackground, LargePicturesAreCutInCentreAndTopLeftModes)
{
    // A 60 x 30 picture with a red column at x = 10 and a blue row at y = 5.
    QImage img(60, 30, QImage::Format_RGB32);
    img.fill(rgbFromColorRef(Green));
    for (int y = 0; y < 30; ++y)
        img.setPixel(10, y, rgbFromColorRef(Red));
    // Drawn after the red column, so their crossing at (10, 5) is blue.
    for (int x = 0; x < 60; ++x)
        img.setPixel(x, 5, rgbFromColorRef(Blue));
    ASSERT_TRUE(img.save(folder + QStringLiteral("big.png")));
    setWindow("00FFFFFF");
    rec().WinWidth(0) = 40;
    rec().WinHeight(0) = 20;
    rec().FilePic(0) = QStringLiteral("001big.png");
    PictureBox t(40, 20);

    // Centre: source width 40 - 2 x 2 = 36 from x = 12, height 16 from y = 7,
    // stretched onto the whole window: the red column (x 10) and blue row (y 5) are cut off.
    setItem("00000001", "2");
    setDrawRect(2, 2, 36, 16);
    // The cut starts at (60 - 36) / 2 = 12 and (30 - 16) / 2 = 7, past both coloured lines.
    paint(t, 40, 20, 2);
    for (int x = 0; x < 40; ++x)
        EXPECT_NE(t.point(x, 10), Red) << x;
    EXPECT_NE(t.point(20, 0), Blue);

    // Top left: source 36 x 16 from (0, 0) onto the whole window.
    setItem("00000001", "4");
    setDrawRect(2, 2, 36, 16);
    paint(t, 40, 20, 2);
    // 12 x 36 / 40 = 10.8 falls in source column 10, and 7 x 16 / 20 = 5.6 below in source row 5.
    EXPECT_EQ(t.point(12, 10), Red); // column 10 of 36 lands on column 12 of 40
    EXPECT_EQ(t.point(20, 7), Blue); // row 5 of 16 on row 7 of 20
}
