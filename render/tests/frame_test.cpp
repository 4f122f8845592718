/*
 * Paints window frames into small off-screen pictures and checks single pixels and the rectangle
 * left for the window's content. A fixed-column text for window 0 sets the style, colour, corner,
 * line width and raised flag; the shape is then cut and the frame painted, in that order, because
 * the shape reads the drawing rectangle and the frame narrows it. That rectangle is shared state
 * outside the picture, so a test reads it right after painting. Tests that need another start
 * rectangle, template editing or a playing screen make the calls themselves.
 */
#include "render/background.h"
#include "render/frame.h"
#include "render_fixture.h"

using namespace qm;
using qm::test::columnsText;

namespace {

// Red is the low byte and blue the high one, so the column text "000000FF" gives Red and
// "00FF0000" gives blue.
constexpr ColorRef Red = 0x0000FF, Green = 0x00FF00, White = 0xFFFFFF, Black = 0, Grey = 0x808080;

class WindowFrame : public qm::test::WindowPaintTest {
protected:
    // Window info with frame style, colour, corner percent, line width and
    // the raised flag.
    void setFrame(const char *style, const char *colour, const char *corner, const char *width,
                  const char *raised = "0")
    {
        // The whole text is replaced, so nothing of an earlier setting stays. The colour takes
        // eight columns, the corner three and the width two, hence the leading zeros in the
        // callers' strings.
        rec().WinInfo(0) =
            columnsText(50, {{7, style}, {8, colour}, {29, corner}, {32, width}, {34, raised}});
    }
    PictureBox framed(int W, int H)
    {
        PictureBox box(W, H);
        box.setBackColor(Grey);
        // The frame leaves its result in this shared rectangle, so each picture has to start again
        // from the full size; otherwise a loop would begin with the inset of the round before.
        setDrawRect(0, 0, W, H);
        WinPaintCall c = call(box, W, H);
        c.backColor = Grey;
        QM_Program_Window_Shape(c);
        QM_Program_Window_Frame(c);
        return box;
    }
};

} // namespace

TEST_F(WindowFrame, SingleThinLineAroundTheWindow)
{
    setFrame("1", "000000FF", "000", "01");
    const PictureBox b = framed(20, 10);
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(b.point(x, 0), Red);
        EXPECT_EQ(b.point(x, 9), Red);
    }
    EXPECT_EQ(b.point(0, 5), Red);
    EXPECT_EQ(b.point(19, 5), Red);
    EXPECT_EQ(b.point(1, 1), Grey);
    // A line of width 1 takes one pixel on each side: 20 - 2 = 18 and 10 - 2 = 8.
    EXPECT_EQ(drawRect(), QRect(1, 1, 18, 8));
    EXPECT_EQ(windowBack().Win_BorderStyle, 1);
}

TEST_F(WindowFrame, WideLineGetsSunkenOrRaisedCompanions)
{
    for (const char *raised : {"0", "1"}) {
        SCOPED_TRACE(raised);
        setFrame("1", "000000FF", "000", "04", raised);
        const PictureBox b = framed(40, 30);
        // A raised frame is light at the upper left and dark at the lower right; a sunken one is
        // the reverse.
        const ColorRef ul = raised[0] == '1' ? White : Black, lr = raised[0] == '1' ? Black : White;
        // Upper-left companion (2,2)-(37,27), lower-right (4,4)-(39,29), frame (3,3)-(38,28), all 4 wide.
        EXPECT_EQ(b.point(0, 15), ul);
        for (int x = 1; x <= 4; ++x)
            EXPECT_EQ(b.point(x, 15), Red) << x;
        EXPECT_EQ(b.point(5, 15), lr);
        EXPECT_EQ(b.point(34, 15), ul);
        for (int x = 35; x <= 38; ++x)
            EXPECT_EQ(b.point(x, 15), Red) << x;
        EXPECT_EQ(b.point(39, 15), lr);
        EXPECT_EQ(b.point(20, 0), ul);
        EXPECT_EQ(b.point(20, 29), lr);
        EXPECT_EQ(b.point(20, 15), Grey);
        // The inset is the line width plus one for the companions, 4 + 1 = 5 on each side.
        EXPECT_EQ(drawRect(), QRect(5, 5, 30, 20));
    }
}

TEST_F(WindowFrame, DoubleLineAccentIsWhiteOnGreenElseRed)
{
    // The first colour is green and gets the white accent; the second is blue and stands for the
    // other colours.
    for (auto [colour, accent] : {std::pair{"0000FF00", White}, std::pair{"00FF0000", Red}}) {
        setFrame("2", colour, "000", "01");
        const PictureBox b = framed(20, 16);
        EXPECT_EQ(b.point(0, 8), colourValue(QString::fromLatin1(colour)));
        EXPECT_EQ(b.point(3, 8), accent); // (3, 3)-(17, 13): columns 3 and 16
        EXPECT_EQ(b.point(16, 8), accent);
        EXPECT_EQ(b.point(10, 3), accent);
        EXPECT_EQ(b.point(2, 8), Grey);
        EXPECT_EQ(drawRect(), QRect(3, 3, 14, 10));
    }
}

TEST_F(WindowFrame, BoldDoublesTheLine)
{
    setFrame("3", "000000FF", "000", "03");
    const PictureBox b = framed(40, 30);
    EXPECT_EQ(drawRect(), QRect(7, 7, 26, 16)); // pen 6, inset 6 + 1
    // The doubled line covers columns 0 to 5, so column 3 lies inside it.
    EXPECT_EQ(b.point(3, 15), Red);
}

TEST_F(WindowFrame, DottedLineIsThin)
{
    setFrame("4", "000000FF", "000", "05");
    const PictureBox b = framed(30, 10);
    EXPECT_EQ(drawRect(), QRect(1, 1, 28, 8));
    // Dots and gaps share the top row, so the red pixels are counted between wide bounds instead
    // of fixing the exact pattern.
    int red = 0;
    for (int x = 0; x < 30; ++x)
        red += b.point(x, 0) == Red;
    EXPECT_GT(red, 5);
    EXPECT_LT(red, 25);
    EXPECT_EQ(b.point(15, 1), Grey); // one pixel wide
}

TEST_F(WindowFrame, NoFrameButTheTemplateOutline)
{
    setFrame("0", "000000FF", "000", "01");
    PictureBox plain = framed(20, 10);
    EXPECT_EQ(plain.point(0, 0), Grey);
    EXPECT_EQ(drawRect(), QRect(0, 0, 20, 10));

    PictureBox box(20, 10);
    box.setBackColor(Grey);
    WinPaintCall c = call(box, 20, 10);
    // The box is grey but the call names another colour, which shows that the outline is the
    // inverse of the call's colour, 0xFFFFFF - 0x102030 = 0xEFDFCF, and not of the pixels below
    // it.
    c.backColor = 0x102030;
    c.templateEditing = 1;
    QM_Program_Window_Frame(c);
    int outline = 0;
    for (int x = 0; x < 20; ++x)
        outline += box.point(x, 0) == 0xFFFFFF - 0x102030;
    EXPECT_GT(outline, 3);
    EXPECT_EQ(drawRect(), QRect(0, 0, 20, 10));

    // Not while the screen plays.
    screenTables().Screen_Playing.at(1) = 1;
    // Filling the box again removes the first outline, so a grey corner means that the second call
    // drew none.
    box.setBackColor(Grey);
    QM_Program_Window_Frame(c);
    EXPECT_EQ(box.point(0, 0), Grey);
}

TEST_F(WindowFrame, OtherStyleDigitsKeepTheStartInsets)
{
    setFrame("7", "000000FF", "000", "01");
    PictureBox box(20, 10);
    // The left and top insets differ, so a rectangle worked out anew from one inset could not
    // pass.
    setDrawRect(2, 3, 16, 4);
    WinPaintCall c = call(box, 20, 10);
    QM_Program_Window_Frame(c);
    EXPECT_EQ(drawRect(), QRect(2, 3, 16, 4));
}

TEST_F(WindowFrame, ZoomScalesLineAndInsets)
{
    // At zoom 1 the same setting has no companions and an inset of 1; zoomed to width 2 it gains
    // them.
    sys().Play_Zoom = 2.0f;
    setFrame("1", "000000FF", "000", "01");
    framed(40, 20);
    // w = 2 with companions (+1), then times the zoom.
    EXPECT_EQ(drawRect(), QRect(6, 6, 28, 8));
}

// The inset known before the window is drawn (for work done ahead at the
// window's size) is the one the frame's drawing leaves.
TEST_F(WindowFrame, InsetKnownAheadIsTheDrawnOne)
{
    struct Case {
        const char *style, *width;
        float zoom;
    };
    const Case cases[] = {{"0", "05", 1.0f}, {"1", "01", 1.0f}, {"1", "04", 1.0f}, {"2", "01", 1.0f},
                          {"2", "03", 1.0f}, {"3", "01", 1.0f}, {"3", "02", 1.5f}, {"4", "06", 1.0f},
                          {"1", "01", 2.0f}, {"2", "02", 0.5f}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.style) + " " + k.width + " " + std::to_string(k.zoom));
        sys().Play_Zoom = k.zoom;
        setFrame(k.style, "000000FF", "000", k.width);
        framed(60, 40);
        const int32_t inset = QM_Window_FrameInset(rec().WinInfo(0), k.zoom);
        EXPECT_EQ(drawRect(), QRect(inset, inset, 60 - 2 * inset, 40 - 2 * inset));
    }
    // A style digit without a frame of its own has no inset to tell ahead, and the answer is -1.
    setFrame("7", "000000FF", "000", "01");
    EXPECT_EQ(QM_Window_FrameInset(rec().WinInfo(0), 1.0), -1);
}

TEST_F(WindowFrame, CornerPercentRoundsTheRegion)
{
    setFrame("0", "000000FF", "000", "01");
    PictureBox square = framed(200, 100);
    EXPECT_EQ(square.windowRegion(), QRegion(0, 0, 200, 100));

    setFrame("0", "000000FF", "100", "01");
    PictureBox oval = framed(200, 100);
    const QRegion &r = oval.windowRegion();
    EXPECT_FALSE(r.contains(QPoint(0, 0)));
    EXPECT_FALSE(r.contains(QPoint(199, 99)));
    // In an ellipse filling 200 x 100 this point gives 0.64 + 0.81, more than 1, so it is outside.
    EXPECT_FALSE(r.contains(QPoint(20, 5)));
    EXPECT_TRUE(r.contains(QPoint(100, 0)));
    EXPECT_TRUE(r.contains(QPoint(0, 50)));
    EXPECT_TRUE(r.contains(QPoint(100, 50)));

    // The corner follows the drawing rectangle as it stands (the inside of the last frame).
    setFrame("1", "000000FF", "020", "01");
    PictureBox box(200, 100);
    // The rectangle is half the box: 20 percent of its width is 20, while 20 percent of the box
    // would be 40 and cut off (0, 10).
    setDrawRect(1, 1, 100, 50);
    WinPaintCall c = call(box, 200, 100, 1);
    QM_Program_Window_Shape(c);
    EXPECT_FALSE(box.windowRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(box.windowRegion().contains(QPoint(10, 10))); // 20 x 20 corner ellipses
    EXPECT_TRUE(box.windowRegion().contains(QPoint(0, 10)));
}

TEST_F(WindowFrame, RoundedFrameFollowsTheCorners)
{
    setFrame("1", "000000FF", "040", "01");
    const PictureBox b = framed(100, 50); // corner 40, frame ellipses 39
    EXPECT_EQ(b.point(0, 0), Grey);
    EXPECT_EQ(b.point(50, 0), Red);
    EXPECT_EQ(b.point(0, 25), Red);
}
