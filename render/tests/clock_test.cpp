/*
 * Checks the clock drawing from the stored columns to the painted pixels. Clock settings are built
 * as fixed-column text, passed to the time, count, disc and face functions, and the results are
 * compared with values worked out by hand. Drawing tests paint into a PictureBox and then look for
 * the pixels of one colour, so the elements under test need distinct colours. The last tests run a
 * whole clock item through QM_Program_Item_Text, which takes its time from the shared
 * textFields().Now rather than from an argument.
 */
#include "render/clockdraw.h"
#include "render/clockface.h"
#include "render/textdraw.h"

#include "layout/attrcols.h"
#include "render/tests/text_fixture.h"
#include "services/globals.h"
#include "services/textfields.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qm;
using qm::test::columnsText;
using qm::test::countColour;
using qm::test::hex8;
using qm::test::inkRect;

// A fixed time keeps every expected value computable by hand. The offsets, the count down and the
// hand positions below are all worked from 10:00 on this day.
const QDateTime kNow(QDate(2024, 5, 7), QTime(10, 0, 0));

// Colours of the face elements.
constexpr ColorRef HourHand = 0x0000FF;   // red
// ColorRef keeps red in the low byte, so 0x0000FF is red and 0xFF0000 blue. No two of these values
// are equal, which lets a pixel be assigned to one element by its colour alone.
constexpr ColorRef MinuteHand = 0x00FF00; // green
constexpr ColorRef SecondHand = 0xFF0000; // blue
constexpr ColorRef HourMark = 0x00FFFF;   // yellow
constexpr ColorRef MinuteMark = 0xFF00FF; // magenta
constexpr ColorRef Face = 0x808080;       // grey

// A clock item's FileInfo: shape, the five element colours, face colour and
// the given further columns.
QString clockInfo(const char *shape, std::initializer_list<std::pair<int, QString>> more = {},
                  ColorRef hourHand = HourHand, ColorRef minuteHand = MinuteHand,
                  ColorRef secondHand = SecondHand, ColorRef hourMark = HourMark,
                  ColorRef minuteMark = MinuteMark, ColorRef face = Color_None)
{
    // Each colour takes eight columns as hex digits. The six colours therefore fill columns 32 to
    // 79 without a gap, and the time offset starts right after them in column 80.
    QString s = columnsText(200, {{1, "10"},
                                  {31, QString::fromLatin1(shape)},
                                  {32, hex8(hourHand)},
                                  {40, hex8(minuteHand)},
                                  {48, hex8(secondHand)},
                                  {56, hex8(hourMark)},
                                  {64, hex8(minuteMark)},
                                  {72, hex8(face)}});
    // These columns are written last, so a caller can also replace one set above, as the direction
    // test does with the hour colour in column 32. As many columns are written as the text has
    // characters.
    for (const auto &[col, text] : more)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// The layout size starts equal to the drawing size. Tests of the automatic mark style change the
// layout size alone.
ClockFaceInput faceInput(const QString &info, int left, int top, int w, int h)
{
    ClockFaceInput in;
    in.fileInfo = info;
    in.left = left;
    in.top = top;
    in.width = w;
    in.height = h;
    in.layoutWidth = w;
    in.layoutHeight = h;
    in.now = kNow;
    return in;
}

// ---- time base and count text --------------------------------------------------------

TEST(ClockTime, ZoneOffsetShiftsTheClockText)
{
    // The sign stands in column 80, the days in 81 and 82, the time as hh:mm in 83 to 87. Sign "1"
    // subtracts; "0" and a blank add.
    struct Case {
        const char *name;
        const char *sign;
        const char *days;
        const char *time;
        QDateTime expected;
    };
    // Worked from 10:00 on 7 May: one day and 2:30 back is 07:30 on 6 May, 5:15 forward is 15:15
    // the same day. A blank time counts as no offset and does not stop the days from being
    // applied.
    const Case cases[] = {
        {"SubtractDaysAndTime", "1", "01", "02:30", kNow.addSecs(-(86400 + 2 * 3600 + 30 * 60))},
        {"AddTime", "0", "00", "05:15", kNow.addSecs(5 * 3600 + 15 * 60)},
        {"DaysAlone", " ", "02", "     ", kNow.addDays(2)},
        {"BlankLeavesTheTime", "1", "00", "     ", kNow},
        {"ZeroLeavesTheTime", "1", "00", "00:00", kNow},
    };
    for (const Case &c : cases) {
        const QString info = columnsText(200, {{80, QString::fromLatin1(c.sign)},
                                               {81, QString::fromLatin1(c.days)},
                                               {83, QString::fromLatin1(c.time)}});
        EXPECT_EQ(QM_Clock_Time(info, kNow), c.expected) << c.name;
    }
    // A blank time is accepted, but letters in its place raise FieldError, so a caller must be
    // ready for the exception.
    EXPECT_THROW(QM_Clock_Time(columnsText(200, {{83, "ab:cd"}}), kNow), FieldError);
}

// A dial looks the same after whole days, so the three days are ignored here: 10:00 less 1:30 is
// 8:30, and the date stays that of kNow. QM_Clock_Time would apply the days as well.
TEST(ClockTime, FaceShiftsByTheTimeOnly)
{
    const QString info = columnsText(200, {{80, "1"}, {81, "03"}, {83, "01:30"}});
    EXPECT_EQ(QM_Clock_FaceTime(info, kNow).time(), QTime(8, 30));
    EXPECT_EQ(QM_Clock_FaceTime(info, kNow).date(), kNow.date());
}

TEST(ClockCount, CountTextCarriesFlagsNumberDateAndTime)
{
    // The result is not in column order: the number from column 112 moves in front of the date
    // from column 94.
    const QString info =
        columnsText(200, {{91, "110"}, {94, "2024-12-31"}, {104, "18:30:00"}, {112, "00000003"}});
    EXPECT_EQ(QM_Clock_CountText(info, QDate(2024, 5, 7)), QStringLiteral("11000000003"
                                                                          "2024-12-31 18:30:00"));
    // Blank date and time: today and midnight.
    const QString blank = columnsText(200, {{91, "0 0"}});
    // A blank number stays as eight blanks and the blank middle flag is kept, so that the parts
    // after them do not shift.
    EXPECT_EQ(QM_Clock_CountText(blank, QDate(2024, 5, 7)), QStringLiteral("0 0        2024-05-07 00:00:00"));
    // Three flags, eight digits, ten for the date, one blank and eight for the time make 30
    // characters, whether the columns are filled or blank.
    EXPECT_EQ(QM_Clock_CountText(blank, QDate(2024, 5, 7)).size(), 30);
}

TEST(ClockCount, CountDownThroughTheClockText)
{
    // The count text reaches the field expansion: a count down to 12:00 today.
    const QString info = columnsText(200, {{91, "1"}, {104, "12:00:00"}});
    // The text is expanded in place. The blank date means today, so the count runs from 10:00 to
    // 12:00, which is 120 minutes.
    QString text = QStringLiteral("10#T4");
    QM_ProPlay_Text_Tag_Deal(1, text, kNow, QM_Clock_CountText(info, kNow.date()));
    EXPECT_EQ(text, QStringLiteral("120"));
}

// ---- the face disc -----------------------------------------------------------------------

TEST(ClockDisc, DiscFollowsShapeSizeAndTheFrameInset)
{
    struct Case {
        const char *name;
        const char *shape;
        const char *size;
        QRect area;
        QPoint centre;
        int diameter;
    };
    // The radius is half the shorter side less one, and the diameter 2 * radius + 1: a side of 100
    // gives 49 and 99. At size 050 a side of 200 gives half of 99, rounded up to 50, hence 101.
    const Case cases[] = {
        // Wider than tall: the circle is centred at left + round(W / 2 - 1).
        {"CircleWide", "2", "100", QRect(3, 5, 300, 100), QPoint(3 + 149, 5 + 49), 99},
        // Taller than wide: centred at top + round(H / 2 - 1).
        {"CircleTall", "2", "100", QRect(3, 5, 100, 300), QPoint(3 + 49, 5 + 149), 99},
        {"CircleHalfSize", "2", "050", QRect(0, 0, 200, 200), QPoint(99, 99), 101},
        {"BlankSizeIsFull", "2", "   ", QRect(0, 0, 200, 200), QPoint(99, 99), 199},
    };
    for (const Case &c : cases) {
        PictureBox target(400, 400);
        target.setBackColor(0xFFFFFF);
        // The face colour has to be passed here, because the default of clockInfo is Color_None
        // and would draw no disc.
        const QString info = clockInfo(c.shape, {{123, QString::fromLatin1(c.size)}}, HourHand, MinuteHand,
                                       SecondHand, HourMark, MinuteMark, Face);
        QM_Clock_Disc(target, info, c.area.x(), c.area.y(), c.area.width(), c.area.height());
        const QRect disc = inkRect(target.image(), Face);
        // The centre must match exactly, while the diameter may differ by one pixel for the way
        // the circle's edge is rasterised.
        EXPECT_EQ(disc.center(), c.centre) << c.name;
        EXPECT_NEAR(disc.width(), c.diameter, 1) << c.name;
        EXPECT_NEAR(disc.height(), c.diameter, 1) << c.name;
        // The disc is filled, so the fill style must be back to transparent afterwards; otherwise
        // later shapes on the same picture would be filled too.
        EXPECT_EQ(target.fillStyle(), PictureBox::FillTransparent) << c.name;
    }
}

TEST(ClockDisc, EllipseFillsTheRectangleAndColourOneDrawsNone)
{
    PictureBox target(300, 200);
    target.setBackColor(0xFFFFFF);
    const QString info = clockInfo("1", {}, HourHand, MinuteHand, SecondHand, HourMark, MinuteMark, Face);
    QM_Clock_Disc(target, info, 10, 10, 200, 100);
    const QRect disc = inkRect(target.image(), Face);
    // Unlike the circle, the ellipse uses both sides: 200 by 100 gives radii of about 99 and 49,
    // so the width is near 197 and the height near 99.
    EXPECT_NEAR(disc.width(), 2 * 98 + 1, 2);
    EXPECT_NEAR(disc.height(), 98 + 1, 2);
    EXPECT_EQ(disc.center(), QPoint(10 + 99, 10 + 49));

    // Setting the back colour also wipes the picture. The count of white pixels below depends on
    // the first disc being gone.
    target.setBackColor(0xFFFFFF);
    QM_Clock_Disc(target, clockInfo("2"), 0, 0, 200, 100); // face colour 00000001
    EXPECT_EQ(countColour(target.image(), 0xFFFFFF), 300 * 200);
    // An empty rectangle has no disc.
    QM_Clock_Disc(target, info, 0, 0, 0, 100);
    // The info used here has a real face colour, so it is the zero width alone that prevents the
    // disc.
    EXPECT_EQ(countColour(target.image(), 0xFFFFFF), 300 * 200);
}

// ---- the analogue face -------------------------------------------------------------------

TEST(ClockFace, GeometryOfTheWorkedCases)
{
    // A 200 by 200 area gives centre 99 and radius 99. Angle 0 points right and angles grow
    // clockwise, since y runs downwards: mark 0 lies at 99 + 0.95 * 99 = 193.05.
    const ClockFaceGeometry g = QM_Clock_Face_Geometry(faceInput(clockInfo("1"), 0, 0, 200, 200));
    EXPECT_EQ(g.centre(), QPointF(99, 99));
    const QPointF mark0 = g.at(0, 0.95);
    EXPECT_NEAR(mark0.x(), 193.05, 1e-9);
    EXPECT_NEAR(mark0.y(), 99, 1e-9);
    // The factor 2 * atan(1) / 15 is 6 degrees, one minute step. Mark 45 is thus at 270 degrees,
    // straight up, at y = 99 - 94.05 = 4.95.
    const QPointF mark45 = g.at(45 * 2 * std::atan(1.0) / 15, 0.95);
    EXPECT_NEAR(mark45.x(), 99, 1e-9);
    EXPECT_NEAR(mark45.y(), 4.95, 1e-9);
    // The hour hand at 12:00 and at 3:00.
    EXPECT_NEAR(g.at(15 * -0.5236, 0.5).x(), 99, 0.01);
    EXPECT_NEAR(g.at(15 * -0.5236, 0.5).y(), 49.5, 0.01);
    // The step -0.5236 is a rounded -30 degrees, so 12 steps make a full turn back to the right
    // and 15 steps end straight up. The rounding is why these checks are looser than those of the
    // marks.
    EXPECT_NEAR(g.at(12 * -0.5236, 0.5).x(), 148.5, 0.01);
    EXPECT_NEAR(g.at(12 * -0.5236, 0.5).y(), 99, 0.02);

    // Circles: the shift is added to the rectangle's origin.
    const ClockFaceGeometry tall = QM_Clock_Face_Geometry(faceInput(clockInfo("2"), 7, 11, 120, 300));
    // The shorter side decides: 120 / 2 - 1 = 59 for both radii, while the centre is taken from
    // each side separately, giving 149 down the height of 300.
    EXPECT_EQ(tall.rx, 59);
    EXPECT_EQ(tall.ry, 59);
    EXPECT_EQ(tall.centre(), QPointF(7 + 59, 11 + 149));
    const ClockFaceGeometry wide = QM_Clock_Face_Geometry(faceInput(clockInfo("2"), 3, 5, 300, 100));
    EXPECT_EQ(wide.rx, 49);
    EXPECT_EQ(wide.centre(), QPointF(3 + 149, 5 + 49));
}

TEST(ClockFace, MarkStyles)
{
    struct Case {
        const char *name;
        const char *style;
        int layoutW, layoutH;
        int expected;
    };
    // Results are 0 for dots, 1 for pixels and 2 for small dots. Digits 1 and 2 choose directly
    // and 7 falls back to dots, while "0" and a blank choose by the layout size. At height 27, an
    // ellipse 31 wide gets pixels and one 32 wide small dots.
    const Case cases[] = {
        {"ExplicitPixels", "1", 200, 200, 1}, {"ExplicitSmallDots", "2", 200, 200, 2},
        {"OtherDigitIsDots", "7", 20, 20, 0}, {"AutoLarge", "0", 200, 52, 0},
        {"AutoMiddleWide", "0", 25, 40, 2},   {"AutoMiddleNarrow", "0", 15, 40, 1},
        {"AutoLowEllipse", "0", 32, 27, 2},   {"BlankIsAutomatic", " ", 31, 27, 1},
    };
    for (const Case &c : cases) {
        ClockFaceInput in = faceInput(clockInfo("1", {{126, QString::fromLatin1(c.style)}}), 0, 0, 200, 200);
        // Only the layout size changes; the drawing area stays 200 by 200. The automatic choice
        // must therefore not depend on the area drawn into.
        in.layoutWidth = c.layoutW;
        in.layoutHeight = c.layoutH;
        EXPECT_EQ(QM_Clock_Face_Geometry(in).markStyle, c.expected) << c.name;
    }
    ClockFaceInput circle = faceInput(clockInfo("2", {{126, "0"}}), 0, 0, 200, 200);
    circle.layoutWidth = 40;
    circle.layoutHeight = 20;
    EXPECT_EQ(QM_Clock_Face_Geometry(circle).markStyle, 1);
}

TEST(ClockFace, MarksByStyle)
{
    // No hands: the marks alone (the score console's first window).
    auto marks = [](const char *style, int &hourPixels, int &minutePixels) {
        PictureBox target(220, 220);
        target.setBackColor(0xFFFFFF);
        ClockFaceInput in = faceInput(clockInfo("1", {{126, QString::fromLatin1(style)}}), 0, 0, 200, 200);
        // The hands are left out for this combination of work mode, page and window, so the three
        // values have to be set together.
        in.workMode = 7;
        in.page = 1;
        in.window = 1;
        EXPECT_EQ(QM_Clock_Face_Draw(target, in), QString());
        hourPixels = countColour(target.image(), HourMark);
        minutePixels = countColour(target.image(), MinuteMark);
        EXPECT_EQ(countColour(target.image(), HourHand), 0);
        // The centre dot has the second hand's colour, so a count of zero also shows that no dot
        // was drawn.
        EXPECT_EQ(countColour(target.image(), SecondHand), 0);
    };
    int h = 0, m = 0;
    marks("1", h, m);
    EXPECT_EQ(h, 12);
    // In the pixel style only the twelve hour marks appear; the minute marks are dropped
    // altogether.
    EXPECT_EQ(m, 0);
    marks("2", h, m);
    // The hour marks take 12 of the 60 positions, which leaves 48 minute marks of one pixel each.
    EXPECT_EQ(m, 48);
    EXPECT_GT(h, 12 * 4); // twelve dots of radius 1
    int h0 = 0, m0 = 0;
    marks("3", h0, m0); // dots: base 3 for a large face
    EXPECT_GT(h0, h);
    EXPECT_GT(m0, 48);
}

TEST(ClockFace, HandsShowTheTime)
{
    // At 3:00:00 the hour hand points right, the minute and second hands up.
    PictureBox target(200, 200);
    target.setBackColor(0xFFFFFF);
    // The marks are set to Color_None so that only the hands and the centre dot are painted.
    ClockFaceInput in = faceInput(
        clockInfo("1", {}, HourHand, MinuteHand, SecondHand, Color_None, Color_None), 0, 0, 200, 200);
    in.now = QDateTime(kNow.date(), QTime(3, 0, 0));
    QM_Clock_Face_Draw(target, in);
    const QRect hour = inkRect(target.image(), HourHand);
    const QRect minute = inkRect(target.image(), MinuteHand);
    ASSERT_FALSE(hour.isEmpty());
    ASSERT_FALSE(minute.isEmpty());
    // The hour hand is half the radius long: 99 + 49.5 gives about 148.
    EXPECT_NEAR(hour.right(), 148, 2);
    EXPECT_NEAR(hour.center().y(), 99, 2);
    EXPECT_NEAR(minute.top(), 99 - 69, 2); // 0.7 of the radius
    EXPECT_NEAR(minute.center().x(), 99, 2);
    // The second hand lies under the minute hand; the centre dot is the second hand's colour.
    EXPECT_EQ(target.point(99, 99), SecondHand);

    // An offset of one hour thirty subtracted at 10:00 shows 8:30: the hour hand
    // points down-left, the minute hand straight down.
    target.setBackColor(0xFFFFFF);
    ClockFaceInput shifted = in;
    shifted.fileInfo =
        clockInfo("1", {{80, "1"}, {83, "01:30"}}, HourHand, MinuteHand, SecondHand, Color_None, Color_None);
    shifted.now = kNow;
    QM_Clock_Face_Draw(target, shifted);
    const QRect h830 = inkRect(target.image(), HourHand);
    const QRect m830 = inkRect(target.image(), MinuteHand);
    // At 8:30 the hour hand stands 255 degrees clockwise from the top, so its tip is about 48
    // pixels left of the centre and 13 below it. The limits of 30 and 10 leave room for rounding
    // and pen width.
    EXPECT_LT(h830.left(), 99 - 30);
    EXPECT_GT(h830.bottom(), 99 + 10);
    EXPECT_NEAR(m830.bottom(), 99 + 69, 2);
}

TEST(ClockFace, AllColoursNoneLeaveOnlyTheCentreDot)
{
    PictureBox target(200, 200);
    target.setBackColor(0xFFFFFF);
    const QString none = clockInfo("1", {}, Color_None, Color_None, Color_None, Color_None, Color_None);
    QM_Clock_Face_Draw(target, faceInput(none, 0, 0, 200, 200));
    const QRect changed = qm::test::changedRect(target.image(), 0xFFFFFF);
    // Columns and rows 95 to 103 are a dot of radius 4 around (99, 99). It is drawn even when the
    // second hand is not, and then takes the value of Color_None as an ordinary colour.
    EXPECT_EQ(changed, QRect(95, 95, 9, 9));
    EXPECT_EQ(target.point(99, 99), Color_None);
    EXPECT_EQ(target.fillStyle(), PictureBox::FillTransparent);
}

// ---- a clock item through the text drawing --------------------------------------------

TEST(ClockItem, DiscTextAndFaceAndNoPageCount)
{
    qm::test::pinFonts();
    // The job carries no time, so both the text fields and the face depend on this function. With
    // kNow, "#H:#N" becomes "10:00".
    textFields().Now = [] { return kNow; };
    ItemTexts item;
    item.FileInfo =
        clockInfo("2", {{83, "00:00"}}, HourHand, MinuteHand, SecondHand, HourMark, MinuteMark, Face);
    qm::test::FontParams f;
    f.colour = 0x000000;
    f.hAlign = Align_Centre;
    f.vAlign = Align_Middle;
    item.FileFont = qm::test::fontBlock(f);
    item.FileMove = QString(50, u' ');
    item.FileText = QStringLiteral("#H:#N");
    // The drawing gets a pointer to the item and could write to it. Columns 31 to 34 hold the
    // shape and the first three digits of the hour hand's colour, so a write there would damage
    // both.
    const QString before = columns(item.FileInfo, 31, 4);
    PictureBox target(200, 200), work, grad;
    target.setBackColor(0xFFFFFF);
    ColorRef clear = Color_None;
    TextDrawJob job;
    job.kind = QStringLiteral("10");
    // The job only points to the item, the pictures and the clear colour, so these locals must
    // live until the drawing call returns.
    job.texts = &item;
    job.target = &target;
    job.work = &work;
    job.gradient = &grad;
    job.areaW = 200;
    job.areaH = 200;
    job.clearColor = &clear;
    job.layoutWidth = 200;
    job.layoutHeight = 200;
    EXPECT_EQ(QM_Program_Item_Text(job), QString());
    // A full disc of radius 99 has about 30,800 pixels; the low limit allows for the hands, marks
    // and text painted over it.
    EXPECT_GT(countColour(target.image(), Face), 10000);
    EXPECT_GT(countColour(target.image(), 0x000000), 50); // "10:00" over the disc
    EXPECT_GT(countColour(target.image(), HourHand), 0);
    EXPECT_EQ(columns(item.FileInfo, 31, 4), before); // a clock keeps its shape and colours there
}

// A clock's direction stands in column 88; column 35 belongs to the hour
// hand's colour and never turns the text.
TEST(ClockItem, DirectionComesFromColumn88NotTheHourColour)
{
    qm::test::pinFonts();
    textFields().Now = [] { return kNow; };
    struct Case {
        const char *name;
        ColorRef hourHand; // its fourth digit lands in column 35
        const char *col88;
        bool vertical;
    };
    // The digits of 0x1F01 start in column 32, so the 1 falls into column 35, where it could be
    // mistaken for a direction. The last case is the reverse: a 0 there must not cancel the
    // vertical text asked for in column 88.
    const Case cases[] = {
        {"hour colour digit 1 in 35, 88 blank: horizontal", 0x1F01, " ", false},
        {"hour colour digit 3 in 35, 88 blank: horizontal", 0x1F03, " ", false},
        {"88 left vertical, hour colour intact", 0x0000FF, "1", true},
        {"88 right vertical beside a digit 0 in 35", 0x1F00, "2", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemTexts item;
        // The hour colour as the editor writes it: digits without leading zeros.
        item.FileInfo = clockInfo("0", {{32, colourText(c.hourHand)}, {88, QString::fromLatin1(c.col88)}});
        qm::test::FontParams f;
        f.colour = 0x000000;
        item.FileFont = qm::test::fontBlock(f);
        item.FileMove = QString(50, u' ');
        // Five letters make a line clearly longer than it is high, so the factor of two below
        // tells the directions apart without exact font sizes.
        item.FileText = QStringLiteral("ABCDE");
        const QString before = item.FileInfo;
        PictureBox target(300, 300), work, grad;
        target.setBackColor(0xFFFFFF);
        ColorRef clear = Color_None;
        TextDrawJob job;
        job.kind = QStringLiteral("10");
        job.texts = &item;
        job.target = &target;
        job.work = &work;
        job.gradient = &grad;
        job.areaW = 300;
        job.areaH = 300;
        job.clearColor = &clear;
        job.layoutWidth = 300;
        job.layoutHeight = 300;
        QM_Program_Item_Text(job);
        // Only black pixels are measured, and none of the clock's own colours is black, so the
        // rectangle covers the text alone.
        const QRect ink = inkRect(target.image(), 0x000000);
        ASSERT_FALSE(ink.isEmpty());
        if (c.vertical)
            EXPECT_GT(ink.height(), 2 * ink.width());
        else
            EXPECT_GT(ink.width(), 2 * ink.height());
        EXPECT_EQ(item.FileInfo, before);
        // The colour must still read back in full from its eight columns although it was written
        // without leading zeros.
        EXPECT_EQ(colourValue(columns(item.FileInfo, 32, 8)), c.hourHand);
    }
}

} // namespace
