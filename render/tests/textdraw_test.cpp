/*
 * Checks how text is broken into lines, columns and pages, and how it is then drawn. The first
 * half calls QM_Text_Layout directly with made-up glyph sizes from Grid, so printed positions,
 * block sizes and page breaks can be worked out by hand and compared exactly. The second half
 * draws items through QM_Program_Item_Text onto a picture of 200 x 100 pixels with real fonts, so
 * it mostly compares ink rectangles and the values written back. Those tests share the fixture's
 * item, pictures and counters by pointer: one draw leaves its results there for the next, and a
 * test resets whatever must not carry over. Text positions count from one throughout.
 */
#include "render/textdraw.h"

#include "render/tests/text_fixture.h"
#include "services/globals.h"
#include "services/textfields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qm;
using qm::test::changedRect;
using qm::test::columnsText;
using qm::test::fontBlock;
using qm::test::FontParams;
using qm::test::inkRect;

// ---- the layout on a fixed grid ----------------------------------------------

struct Printed {
    QChar ch;
    int x, y;
    // Lets EXPECT_EQ compare whole vectors of prints, so a test checks the order of the print
    // calls along with the characters and their places.
    bool operator==(const Printed &) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure messages: an A
// printed at x = 35, y = 0 reads "A@35,0" instead of a dump of bytes.
void PrintTo(const Printed &p, std::ostream *os)
{
    *os << char(p.ch.unicode()) << '@' << p.x << ',' << p.y;
}

// Every character 10 wide and 16 high, "W" 30 wide; records what is printed.
struct Grid {
    // In the order of the print calls, which is reading order even where the text runs from right
    // to left.
    std::vector<Printed> printed;
    TextGlyphs glyphs()
    {
        // The print callback keeps a pointer to this Grid, so the Grid must outlive the TextGlyphs
        // it hands out. Prints add up over calls, which is why each case in the tests below makes
        // a new Grid.
        TextGlyphs g;
        g.measure = [](QChar ch) { return ch == u'W' ? QSize(30, 16) : QSize(10, 16); };
        g.print = [this](QChar ch, int x, int y) { printed.push_back({ch, x, y}); };
        return g;
    }
    // Collects the characters printed at exactly this y, in print order and not sorted by x. An
    // empty result means that nothing was printed on that line.
    QString line(int y) const
    {
        QString s;
        for (const Printed &p : printed)
            if (p.y == y)
                s += p.ch;
        return s;
    }
};

// With the default gap of 4 and characters 16 high, lines are 20 pixels apart: the first at y = 0,
// the second at 20. A height of 40 therefore holds two lines, as a third would run from 40 to 56.
TextLayoutParams area(int w, int h, int lineGap = 4)
{
    TextLayoutParams s;
    s.areaW = w;
    s.areaH = h;
    s.lineGap = lineGap;
    return s;
}

// Consecutive characters from A on. Up to 22 letters (A to V) each is 10 wide in the Grid; the
// 23rd is the W, which is 30 wide. Past 26 the run leaves the capitals, so 40 letters end at "h".
QString letters(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'A' + i);
    return s;
}

TEST(TextLayout, FifteenLettersFitOnePageInTwoLines)
{
    Grid g;
    TextLayoutParams s = area(100, 40);
    // Ends the layout with the shown page, as a play draw needs; the scan of later pages is tested
    // further down without it.
    s.stopAtShownPage = true;
    const TextLayoutResult r = QM_Text_Layout(letters(15), s, g.glyphs());
    EXPECT_EQ(g.line(0), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(g.line(20), QStringLiteral("KLMNO"));
    EXPECT_EQ(g.printed.size(), 15u);
    EXPECT_EQ(r.pagesDone, 1);
    // Two lines of 16 with one gap between them: 16 + 4 + 16. No gap is counted below the last
    // line. The width is that of the longest line, 10 letters of 10 pixels.
    EXPECT_EQ(r.blockH, 36);
    EXPECT_EQ(r.blockW, 100);
    // When the text ends on the page, the break position is the last character itself, 15 of 15,
    // and not the one after it.
    EXPECT_EQ(r.breakPos, 15);
}

TEST(TextLayout, PlayingStopsAtTheEndOfTheShownPage)
{
    Grid g;
    TextLayoutParams s = area(100, 40);
    s.stopAtShownPage = true;
    const TextLayoutResult r = QM_Text_Layout(letters(22), s, g.glyphs());
    EXPECT_EQ(g.line(0), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(g.line(20), QStringLiteral("KLMNOPQRST"));
    // Ten letters a line and two lines a page make 20; the U and V must not be printed, although
    // the text goes on.
    EXPECT_EQ(g.printed.size(), 20u);
    EXPECT_EQ(r.pagesDone, 1);
    EXPECT_EQ(r.breakPos, 21); // the U starts the next page
    EXPECT_EQ(r.blockH, 36);
}

TEST(TextLayout, EditorScansEveryPageAndPrintsTheShownOne)
{
    struct Case {
        const char *name;
        int count;
        int shown;
        const char *top; // the line printed at the top of the shown page
        int pages;
    };
    // Twenty letters fill the first page, so 22 leave UV for the second and 21 leave the U alone
    // there. With page 3 asked for, nothing is printed and the count still comes out as 2.
    const Case cases[] = {
        {"SecondPageOfTwoLines", 22, 2, "UV", 2},
        {"LastCharacterAloneOnItsPage", 21, 2, "U", 2},
        {"PageBeyondTheLastDrawsNothing", 22, 3, "", 2},
    };
    for (const Case &c : cases) {
        Grid g;
        TextLayoutParams s = area(100, 40);
        s.shownPage = c.shown;
        const TextLayoutResult r = QM_Text_Layout(letters(c.count), s, g.glyphs());
        // Each page starts again at y = 0, so if letters of a page that is not shown were printed,
        // they would turn up in this line next to the expected ones.
        EXPECT_EQ(g.line(0), QString::fromLatin1(c.top)) << c.name;
        EXPECT_EQ(g.line(20), QString()) << c.name;
        EXPECT_EQ(r.pagesDone, c.pages) << c.name;
    }
}

TEST(TextLayout, LineFeedsAndCarriageReturns)
{
    struct Case {
        const char *name;
        const char *text;
        std::vector<Printed> printed;
        int blockH;
    };
    // For n lines the block is 20 * n - 4 high: 16, 36 and 56 for one, two and three lines. A line
    // feed at the end of the text counts as opening one more line, so "A\n" is 36 high.
    const Case cases[] = {
        {"CarriageReturnIgnored", "a\r\nb", {{u'a', 0, 0}, {u'b', 0, 20}}, 36},
        {"EmptyLineHasFullHeight", "A\n\nB", {{u'A', 0, 0}, {u'B', 0, 40}}, 56},
        {"FinalLineFeedAddsALine", "A\n", {{u'A', 0, 0}}, 36},
        {"NoLineFeed", "A", {{u'A', 0, 0}}, 16},
        {"WideCharacterOnEmptyLine", "WA", {{u'W', 0, 0}, {u'A', 0, 20}}, 36},
    };
    for (const Case &c : cases) {
        Grid g;
        // Two normal letters fit a line of 20 pixels, but the W of 30 does not fit even an empty
        // one. It has to be printed there all the same, since moving it on would never find a line
        // that is wide enough; the A after it then wraps.
        TextLayoutParams s = area(20, 100);
        const TextLayoutResult r = QM_Text_Layout(QString::fromLatin1(c.text), s, g.glyphs());
        EXPECT_EQ(g.printed, c.printed) << c.name;
        EXPECT_EQ(r.blockH, c.blockH) << c.name;
    }
}

// Lines end between words: a word that does not fit the rest of a line
// starts the next one, a blank hangs at the end of its line, a word longer
// than a line breaks at its edge, and Chinese text breaks at any character.
// Ten characters fit a line of 100 pixels.
TEST(TextLayout, LinesEndBetweenWords)
{
    struct Case {
        const char *name;
        QString text;
        int hAlign;
        std::vector<QString> lines;
        int firstX; // where the first line's first character stands
    };
    // "the " and "curtain" would need 11 characters, one more than fits, so the word moves down.
    // The word of 14 letters fits no line, so it starts in the rest of the current one and fills
    // it: "ab cdefghi" is ten characters.
    const Case cases[] = {
        {"WordToTheNextLine", QStringLiteral("the curtain rises"), Align_Left,
         {QStringLiteral("the "), QStringLiteral("curtain "), QStringLiteral("rises")}, 0},
        {"BlankHangsAtTheEnd", QStringLiteral("abcdefghij klm"), Align_Left,
         {QStringLiteral("abcdefghij "), QStringLiteral("klm")}, 0},
        {"LongWordAtTheEdge", QStringLiteral("ab cdefghijklmnop"), Align_Left,
         {QStringLiteral("ab cdefghi"), QStringLiteral("jklmnop")}, 0},
        {"PunctuationStaysWithItsWord", QStringLiteral("Act one: rises."), Align_Left,
         {QStringLiteral("Act one: "), QStringLiteral("rises.")}, 0},
        {"ChineseAnywhere", QStringLiteral("幕布升起了演员们走上舞台"), Align_Left,
         {QStringLiteral("幕布升起了演员们走上"), QStringLiteral("舞台")}, 0},
        {"LatinAfterChinese", QStringLiteral("幕布升起了演员 curtain"), Align_Left,
         {QStringLiteral("幕布升起了演员 "), QStringLiteral("curtain")}, 0},
        // A wrapped line is aligned without the blank at its end.
        {"RightAlignedWithoutTheBlank", QStringLiteral("the curtain"), Align_Right,
         {QStringLiteral("the "), QStringLiteral("curtain")}, 70},
        {"CentredWithoutTheBlank", QStringLiteral("the curtain"), Align_Centre,
         {QStringLiteral("the "), QStringLiteral("curtain")}, 35},
    };
    for (const Case &c : cases) {
        Grid g;
        TextLayoutParams s = area(100, 200);
        // Only the three letters of "the" count for the alignment: right gives 100 - 30 = 70 and
        // centre (100 - 30) / 2 = 35. With the blank counted they would be 60 and 30.
        s.hAlign = c.hAlign;
        QM_Text_Layout(c.text, s, g.glyphs());
        for (size_t n = 0; n < c.lines.size(); ++n)
            EXPECT_EQ(g.line(int(n) * 20), c.lines[n]) << c.name << " line " << n;
        // The line below the last expected one must be empty, otherwise extra lines would go
        // unnoticed.
        EXPECT_EQ(g.line(int(c.lines.size()) * 20), QString()) << c.name;
        ASSERT_FALSE(g.printed.empty()) << c.name;
        EXPECT_EQ(g.printed.front().x, c.firstX) << c.name;
    }
}

// The pages of a stage text end between words too: the page table starts a
// page at a word's first letter.
TEST(TextLayout, PagesEndBetweenWords)
{
    // The lines are "the ", "curtain " and "rises now", two to a page. The first page holds 4 + 8
    // = 12 characters with the blanks, so the second starts at 13. Breaking at the edge instead
    // would give ten characters a line and a start at 21.
    Grid g;
    TextLayoutParams s = area(100, 40);
    s.rebuildTable = true;
    const TextLayoutResult r = QM_Text_Layout(QStringLiteral("the curtain rises now"), s, g.glyphs());
    EXPECT_EQ(r.pagesDone, 2);
    // Stops the test before the index below could read past the end of the table.
    ASSERT_GE(r.pageStarts.size(), 2u);
    EXPECT_EQ(r.pageStarts[1], 13); // the r of "rises"
}

TEST(TextLayout, DirectionsAndAlignments)
{
    // In vertical text the columns are 10 + 4 = 14 pixels apart, so C stands at x = 14 from the
    // left or at 90 - 14 = 76 from the right. The block is 24 wide on the left (10 + 4 + 10) and
    // 32 on the right (4 + 10 + 4 + 10 + 4).
    struct Case {
        const char *name;
        int direction;
        int hAlign;
        int left;
        // Each character counts with its gap in the block's width: three of 12 make 36. Aligned
        // right, the last glyph still ends on the area's edge, at 90 + 10 = 100.
        int charGap;
        std::vector<Printed> printed;
        int blockW;
    };
    // "ABC" in a 100 x 40 area: vertical columns hold two characters.
    const Case cases[] = {
        {"LeftHorizontalCentre", 0, Align_Centre, 0, 0, {{u'A', 35, 0}, {u'B', 45, 0}, {u'C', 55, 0}}, 30},
        {"LeftHorizontalRightWithGap",
         0,
         Align_Right,
         0,
         2,
         {{u'A', 66, 0}, {u'B', 78, 0}, {u'C', 90, 0}},
         36},
        {"LeftHorizontalLeftInFrame", 0, Align_Left, 5, 0, {{u'A', 5, 0}, {u'B', 15, 0}, {u'C', 25, 0}}, 30},
        {"LeftVertical", 1, Align_Left, 0, 0, {{u'A', 0, 0}, {u'B', 0, 16}, {u'C', 14, 0}}, 24},
        // The right-vertical block counts the line gap on both sides of the columns.
        {"RightVertical", 2, Align_Left, 0, 0, {{u'A', 90, 0}, {u'B', 90, 16}, {u'C', 76, 0}}, 32},
        {"RightHorizontalRight", 3, Align_Right, 0, 0, {{u'A', 90, 0}, {u'B', 80, 0}, {u'C', 70, 0}}, 30},
        {"RightHorizontalLeft", 3, Align_Left, 0, 0, {{u'A', 20, 0}, {u'B', 10, 0}, {u'C', 0, 0}}, 30},
        // Inside a frame the line stays inside the drawing rectangle.
        {"RightHorizontalRightInFrame",
         3,
         Align_Right,
         5,
         0,
         {{u'A', 95, 0}, {u'B', 85, 0}, {u'C', 75, 0}},
         30},
        {"RightHorizontalLeftInFrame", 3, Align_Left, 5, 0, {{u'A', 25, 0}, {u'B', 15, 0}, {u'C', 5, 0}}, 30},
    };
    for (const Case &c : cases) {
        Grid g;
        TextLayoutParams s = area(100, 40);
        s.direction = c.direction;
        s.hAlign = c.hAlign;
        // The offset moves the whole line: right-to-left text aligned right starts at 5 + 100 - 10
        // = 95, and aligned left its last character ends up at 5.
        s.left = c.left;
        s.charGap = c.charGap;
        const TextLayoutResult r = QM_Text_Layout(QStringLiteral("ABC"), s, g.glyphs());
        EXPECT_EQ(g.printed, c.printed) << c.name;
        EXPECT_EQ(r.blockW, c.blockW) << c.name;
        EXPECT_EQ(r.pagesDone, 1) << c.name;
    }
}

TEST(TextLayout, RightHorizontalBreaksWhereTheAreaEnds)
{
    // The area runs from x = 5 to 30. A takes 20 to 30 and B 10 to 20; C would need 0 to 10 and
    // cross the left edge at 5, so it wraps and starts at 20 again, one line down.
    Grid g;
    TextLayoutParams s = area(25, 100);
    s.direction = Text_RightHorizontal;
    s.hAlign = Align_Right;
    s.left = 5;
    QM_Text_Layout(QStringLiteral("ABC"), s, g.glyphs());
    const std::vector<Printed> want{{u'A', 20, 0}, {u'B', 10, 0}, {u'C', 20, 20}};
    EXPECT_EQ(g.printed, want);
}

TEST(TextLayout, VerticalPagesByColumns)
{
    // Columns of two characters; 30 pixels hold two columns (10 + 4 + 10).
    Grid g;
    TextLayoutParams s = area(30, 40);
    s.direction = Text_LeftVertical;
    s.stopAtShownPage = true;
    const TextLayoutResult r = QM_Text_Layout(letters(6), s, g.glyphs());
    // Six letters need three columns, and the third would end at 38, beyond the 30 pixels. The
    // page closes after two columns of two letters, so the fifth letter is where the next page
    // begins.
    EXPECT_EQ(g.printed.size(), 4u);
    EXPECT_EQ(r.breakPos, 5);
    EXPECT_EQ(r.blockW, 24);
    EXPECT_EQ(r.blockH, 32);
}

TEST(TextLayout, PageTableListsWhereEveryPageEnds)
{
    // The table holds the one-based position of each page's first character: 20 letters fill the
    // first page, so the second starts at 21.
    Grid g;
    TextLayoutParams s = area(100, 40);
    s.rebuildTable = true;
    s.stopAtShownPage = false;
    const TextLayoutResult r = QM_Text_Layout(letters(22), s, g.glyphs());
    EXPECT_EQ(r.pagesDone, 2);
    ASSERT_GE(r.pageStarts.size(), 2u);
    EXPECT_EQ(r.pageStarts[0], 1);
    EXPECT_EQ(r.pageStarts[1], 21);
}

TEST(TextLayout, ZeroAndNegativeLineSteps)
{
    // Lines that overlap still end: a negative line step never hangs or divides by zero.
    Grid g;
    // A height of 16 and a gap of -16 give a step of zero: every line lies at y = 0, the area
    // never fills up, and all 40 characters belong to one page.
    TextLayoutParams s = area(20, 40, -16);
    const TextLayoutResult r = QM_Text_Layout(letters(40), s, g.glyphs());
    EXPECT_EQ(g.printed.size(), 40u);
    EXPECT_EQ(r.pagesDone, 1);
}

// ---- the drawing with fonts and pictures --------------------------------------

class TextDrawTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the members start from their initial
    // values. The fonts have to be registered before anything is measured, or the ink positions
    // would depend on the machine's own fonts.
    void SetUp() override
    {
        qm::test::pinFonts();
        // A fixed time, so that whatever reads the clock through Now gives the same text on each
        // run.
        textFields().Now = [] { return QDateTime(QDate(2024, 5, 7), QTime(14, 3, 9)); };
        // Columns 1 and 2 hold the item's kind, 31 to 34 take the page count that a draw writes
        // back, and 35 is the text direction, 0 to 3.
        item.FileInfo = columnsText(200, {{1, "01"}, {31, "0000"}, {35, "0"}});
        item.FileMove = QString(50, u' ');
        target = PictureBox(200, 100);
        target.setBackColor(0xFFFFFF);
        state = QStringLiteral("0001");
    }
    // Builds a job that points into the fixture instead of holding copies. Each call overwrites
    // the item's font and text, so a job must be drawn before the next one is made. FileInfo and
    // FileMove are left alone: a direction or move set by a test stays for its later jobs. A job
    // does not play unless the test sets playing.
    TextDrawJob job(const FontParams &f, const QString &text, int left = 0, int top = 0, int w = 200,
                    int h = 100)
    {
        item.FileFont = fontBlock(f);
        item.FileText = text;
        TextDrawJob j;
        j.screen = 1;
        j.page = 1;
        j.window = 0;
        j.layer = 1;
        j.mode = 1;
        j.kind = columns(item.FileInfo, 1, 2);
        j.texts = &item;
        j.target = &target;
        j.work = &work;
        j.gradient = &grad;
        j.left = left;
        j.top = top;
        j.areaW = w;
        j.areaH = h;
        j.clearColor = &clear;
        j.winState = &state;
        j.itemStarted = &started;
        j.pageStart = &pageStart;
        j.pageNext = &pageNext;
        j.moveSpace = &moveSpace;
        return j;
    }
    ItemTexts item;
    PictureBox target, work, grad;
    // Handed to the draw by pointer and may be changed by it: the gradient test finds 0, black,
    // here afterwards.
    ColorRef clear = Color_None;
    QString state;
    // started goes in as 1 for an item that is to be shown; a draw leaves 2 when more pages follow
    // and 3 when the text has ended. moveSpace begins at -1, a value that tells "not written" from
    // a written 0.
    int32_t started = 1, pageStart = 1, pageNext = 0, moveSpace = -1;
};

TEST_F(TextDrawTest, TextIsCopiedInItsColourLeavingTheClearColourOut)
{
    // The area keeps 10 pixels free on each side, so ink outside it would show up in the check of
    // the changed pixels.
    TextDrawJob j = job(FontParams{}, QStringLiteral("HI"), 10, 10, 180, 80);
    QM_Program_Item_Text(j);
    const QRect red = inkRect(target.image(), 0x0000FF);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_GE(red.left(), 10);
    EXPECT_GE(red.top(), 10);
    // Nothing but the text changed the white target.
    const QRect changed = changedRect(target.image(), 0xFFFFFF);
    EXPECT_TRUE(QRect(10, 10, 180, 80).contains(changed)) << changed.x() << "," << changed.y();
    EXPECT_EQ(columns(item.FileInfo, 31, 4), QStringLiteral("0001"));
    EXPECT_EQ(started, 3);
    EXPECT_EQ(columns(state, 13, 1), QStringLiteral("1"));
}

TEST_F(TextDrawTest, ShadowFallsBelowRightAndOutlineAllAround)
{
    FontParams f;
    TextDrawJob plain = job(f, QStringLiteral("I"), 20, 20, 100, 60);
    QM_Program_Item_Text(plain);
    const QRect text = changedRect(target.image(), 0xFFFFFF);
    ASSERT_FALSE(text.isEmpty());

    // The ground is painted again before each variant; ink left from the previous draw would count
    // as changed pixels too.
    target.setBackColor(0xFFFFFF);
    f.second = 0xFF0000; // blue
    TextDrawJob shadow = job(f, QStringLiteral("I"), 20, 20, 100, 60);
    QM_Program_Item_Text(shadow);
    // The shadow is the same glyph one pixel to the right and one down, so the box grows by one on
    // those two sides only. The outline below grows it by one on all four.
    EXPECT_EQ(changedRect(target.image(), 0xFFFFFF), text.adjusted(0, 0, 1, 1));
    EXPECT_FALSE(inkRect(target.image(), 0xFF0000).isEmpty());

    target.setBackColor(0xFFFFFF);
    f.outline = true;
    TextDrawJob outline = job(f, QStringLiteral("I"), 20, 20, 100, 60);
    QM_Program_Item_Text(outline);
    EXPECT_EQ(changedRect(target.image(), 0xFFFFFF), text.adjusted(-1, -1, 1, 1));
    // The text itself is printed last, over its outline.
    EXPECT_FALSE(inkRect(target.image(), 0x0000FF).isEmpty());
}

TEST_F(TextDrawTest, GradientColoursTextAndShadowAndKeepsTheGround)
{
    FontParams f;
    f.gradShape = 2;
    f.second = 0xFF0000;
    TextDrawJob j = job(f, QString(18, u'I'), 0, 0, 200, 100);
    ColorRef gradColour = -1;
    j.fillGradient = [&](PictureBox &p, ColorRef c, int32_t shape, int32_t, int32_t, int32_t) {
        gradColour = c;
        EXPECT_EQ(shape, 2);
        p.setBackColor(0x00FF00);               // green left half
        p.fillRect(100, 0, 100, 100, 0x00FFFF); // yellow right half
    };
    QM_Program_Item_Text(j);
    EXPECT_EQ(gradColour, 0x0000FF);
    // The draw sets black as the colour to leave out when it copies the gradient text, replacing
    // the Color_None the fixture started with.
    EXPECT_EQ(clear, 0);
    EXPECT_EQ(inkRect(target.image(), 0x0000FF), QRect()); // no plain text colour left
    const QRect green = inkRect(target.image(), 0x00FF00);
    const QRect yellow = inkRect(target.image(), 0x00FFFF);
    ASSERT_FALSE(green.isEmpty());
    ASSERT_FALSE(yellow.isEmpty());
    EXPECT_LT(green.right(), 100);
    EXPECT_GE(yellow.left(), 100);
    // The shadow is white on the work picture too, so it takes the gradient as well.
    EXPECT_EQ(inkRect(target.image(), 0xFF0000), QRect());
    // The black ground of the work picture is left out.
    EXPECT_EQ(inkRect(target.image(), 0x000000), QRect());
}

TEST_F(TextDrawTest, FourDirectionsPlaceTheFirstCharacterWhereTheyStart)
{
    // The direction is read from how the ink box grows when a second "I" is added. Text running
    // right moves the right edge, text running left from a right-aligned start moves the left
    // edge, and a column moves the bottom edge.
    struct Case {
        const char *name;
        int direction;
        int hAlign;
        bool firstLeft; // the first character lies left of the second
        bool firstAbove;
    };
    const Case cases[] = {
        {"LeftHorizontal", 0, Align_Left, true, false},
        {"LeftVertical", 1, Align_Left, false, true},
        {"RightVertical", 2, Align_Right, false, true},
        {"RightHorizontal", 3, Align_Right, false, false},
    };
    for (const Case &c : cases) {
        target.setBackColor(0xFFFFFF);
        setColumns(item.FileInfo, 35, 1, QString::number(c.direction));
        FontParams f;
        f.hAlign = c.hAlign;
        // The block of one character against that of two.
        TextDrawJob one = job(f, QStringLiteral("I"));
        QM_Program_Item_Text(one);
        const QRect a = inkRect(target.image(), 0x0000FF);
        target.setBackColor(0xFFFFFF);
        TextDrawJob two = job(f, QStringLiteral("II"));
        QM_Program_Item_Text(two);
        const QRect ab = inkRect(target.image(), 0x0000FF);
        ASSERT_FALSE(a.isEmpty()) << c.name;
        if (c.firstLeft) {
            EXPECT_GT(ab.right(), a.right()) << c.name;
        } else if (!c.firstAbove) {
            EXPECT_LT(ab.left(), a.left()) << c.name;
        }
        if (c.firstAbove) {
            EXPECT_GT(ab.bottom(), a.bottom()) << c.name;
        } else {
            // Both characters of a horizontal line share their top, so a change here would mean
            // the second one had wrapped.
            EXPECT_EQ(ab.top(), a.top()) << c.name;
        }
        if (c.direction == 2) {
            EXPECT_GT(a.left(), 150) << c.name; // right-aligned block of columns
        }
        if (c.direction == 1) {
            EXPECT_LT(a.left(), 50) << c.name;
        }
    }
}

TEST_F(TextDrawTest, PlayPagesThroughTheTextAndWritesThePageBack)
{
    // Two lines of 24-point text fit into 80 pixels; five lines make three pages.
    const QString text = QStringLiteral("L1\nL2\nL3\nL4\nL5");
    TextDrawJob j = job(FontParams{}, text, 0, 0, 200, 80);
    j.playing = true;
    QM_Program_Item_Text(j);
    EXPECT_EQ(started, 2);
    // Counted from one with the line feeds: "L1" is 1 and 2, its feed 3, "L2" 4 and 5, its feed 6.
    // The next page begins at 7, and in the same way the one after it at 13.
    EXPECT_EQ(pageNext, 7); // after the line feed behind "L2"
    EXPECT_EQ(columns(item.FileInfo, 31, 4), QStringLiteral("0001"));

    // The engine goes on where the page ended.
    started = 1;
    pageStart = pageNext;
    target.setBackColor(0xFFFFFF);
    TextDrawJob k = job(FontParams{}, text, 0, 0, 200, 80);
    k.playing = true;
    QM_Program_Item_Text(k);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(pageNext, 13);

    started = 1;
    pageStart = pageNext;
    TextDrawJob l = job(FontParams{}, text, 0, 0, 200, 80);
    l.playing = true;
    QM_Program_Item_Text(l);
    EXPECT_EQ(started, 3);
    EXPECT_EQ(columns(state, 13, 1), QStringLiteral("1"));

    // The editor scans the whole text and counts every page.
    started = 0;
    pageStart = 1;
    state = QStringLiteral("0002");
    TextDrawJob e = job(FontParams{}, text, 0, 0, 200, 80);
    QM_Program_Item_Text(e);
    EXPECT_EQ(columns(item.FileInfo, 31, 4), QStringLiteral("0003"));
    EXPECT_EQ(started, 0);
}

TEST_F(TextDrawTest, EmptyTextCountsOnePageAndEndsTheItem)
{
    // Carriage returns are skipped by the layout, so a text of nothing else has to behave like an
    // empty one: one page, no ink, and the item ends instead of waiting for more.
    for (const char *text : {"", "\r\r"}) {
        started = 1;
        // Cleared on each round, so that the "0001" below must come from this draw and not from
        // the one before.
        setColumns(item.FileInfo, 31, 4, QStringLiteral("0000"));
        TextDrawJob j = job(FontParams{}, QString::fromLatin1(text));
        j.playing = true;
        QM_Program_Item_Text(j);
        EXPECT_EQ(columns(item.FileInfo, 31, 4), QStringLiteral("0001"));
        EXPECT_EQ(started, 3);
        EXPECT_EQ(changedRect(target.image(), 0xFFFFFF), QRect());
    }
}

TEST_F(TextDrawTest, FontSizeRules)
{
    struct Case {
        const char *name;
        int size;
        int border;
        float zoom;
        double drawn;
    };
    // The lowering to 23.5 applies to the size after zooming: 12 * 2 = 24 is lowered just like a
    // plain 24, while 10 * 1.5 = 15 stays. A size of 0 stands for 12.
    const Case cases[] = {
        {"TwentyFourIsLowered", 24, 0, 1.0f, 23.5},
        {"TwelveInAFrameIsEleven", 12, 1, 1.0f, 11.0},
        {"ZeroIsTwelve", 0, 0, 1.0f, 12.0},
        {"ZoomedToTwentyFour", 12, 0, 2.0f, 23.5},
        {"Zoomed", 10, 0, 1.5f, 15.0},
    };
    for (const Case &c : cases) {
        sys().Play_Zoom = c.zoom;
        FontParams f;
        f.size = c.size;
        TextDrawJob j = job(f, QStringLiteral("x"));
        j.borderStyle = c.border;
        QM_Program_Item_Text(j);
        // The text is printed on the work picture first, which keeps its font after the draw, so
        // the size really used can be read from it.
        EXPECT_NEAR(work.fontSize(), c.drawn, 1e-4) << c.name;
    }
}

TEST_F(TextDrawTest, MoveUpForcesTopAlignmentOnlyWhilePlaying)
{
    FontParams f;
    f.vAlign = Align_Bottom;
    // The first two columns switch the move on and the next two choose its variant.
    setColumns(item.FileMove, 1, 4, QStringLiteral("0100")); // move, variant 0 (up)
    TextDrawJob editor = job(f, QStringLiteral("I"));
    QM_Program_Item_Text(editor);
    const QRect atBottom = inkRect(target.image(), 0x0000FF);
    EXPECT_GT(atBottom.top(), 50);

    target.setBackColor(0xFFFFFF);
    // The editor draw has already ended the item, so started must be 1 again for the play draw to
    // be a fresh start.
    started = 1;
    TextDrawJob play = job(f, QStringLiteral("I"));
    play.playing = true;
    QM_Program_Item_Text(play);
    const QRect atTop = inkRect(target.image(), 0x0000FF);
    EXPECT_LT(atTop.top(), 20);
    // The space left below the text for the move up, less the low-block reduction.
    EXPECT_GT(moveSpace, 0);
    EXPECT_LT(moveSpace, 100);
}

TEST_F(TextDrawTest, MoveLeftSpaceOnlyWhereOneLineFits)
{
    setColumns(item.FileMove, 1, 4, QStringLiteral("0102")); // move, variant 2 (left)
    // A height of 40 has room for one line of this text, and 100 for more than one. In the first
    // case the space is what the narrow "I" leaves of the 200 pixels, in the second it must be 0.
    TextDrawJob one = job(FontParams{}, QStringLiteral("I"), 0, 0, 200, 40);
    one.playing = true;
    QM_Program_Item_Text(one);
    EXPECT_GT(moveSpace, 150);

    // Back to -1, so that the 0 expected below is known to have been written by the second draw.
    moveSpace = -1;
    started = 1;
    TextDrawJob many = job(FontParams{}, QStringLiteral("I"), 0, 0, 200, 100);
    many.playing = true;
    QM_Program_Item_Text(many);
    EXPECT_EQ(moveSpace, 0);

    // Only play draws write the move space.
    moveSpace = -1;
    TextDrawJob canvas = job(FontParams{}, QStringLiteral("I"), 0, 0, 200, 40);
    canvas.mode = 0;
    QM_Program_Item_Text(canvas);
    EXPECT_EQ(moveSpace, -1);
}

TEST_F(TextDrawTest, LineHeightOfZeroOrBelowDrawsWithoutFailing)
{
    // This draw only serves to set the font on the work picture, so that the height of a line can
    // be measured. Its negative as the gap makes a step of exactly zero, and five less makes the
    // lines climb.
    TextDrawJob first = job(FontParams{}, QStringLiteral("A"));
    QM_Program_Item_Text(first);
    const int h = work.textHeight(QStringLiteral("A"));
    for (int gap : {-h, -h - 5}) {
        target.setBackColor(0xFFFFFF);
        started = 1;
        FontParams f;
        f.lineGap = gap;
        TextDrawJob j = job(f, QStringLiteral("A\nB\nC"));
        j.playing = true;
        // Moving left depends on whether just one line fits the area, which brings the line step
        // into the calculation even when it is zero or negative.
        setColumns(item.FileMove, 1, 4, QStringLiteral("0102"));
        EXPECT_NO_THROW(QM_Program_Item_Text(j)) << gap;
        EXPECT_EQ(started, 3) << gap;
    }
    // With a step of exactly zero every line lies on the first one, and shows.
    target.setBackColor(0xFFFFFF);
    FontParams f;
    f.lineGap = -h;
    TextDrawJob zero = job(f, QStringLiteral("A\nB\nC"));
    QM_Program_Item_Text(zero);
    EXPECT_FALSE(inkRect(target.image(), 0x0000FF).isEmpty());
}

TEST_F(TextDrawTest, ChineseTextInAVerticalColumn)
{
    FontParams f;
    f.name = "SimHei";
    f.bold = false;
    setColumns(item.FileInfo, 35, 1, QStringLiteral("1"));
    TextDrawJob j = job(f, QString::fromUtf8("中文字"));
    QM_Program_Item_Text(j);
    // Shows that the Chinese font name was mapped to the font registered by the fixture; with
    // another one the sizes below would mean nothing.
    EXPECT_EQ(work.font().family(), QStringLiteral("WenQuanYi Micro Hei"));
    const QRect ink = changedRect(target.image(), 0xFFFFFF);
    ASSERT_FALSE(ink.isEmpty());
    // Two characters fit the 100-pixel column, the third starts the next one.
    EXPECT_GT(ink.width(), 50);
    // At 96 dots per inch a glyph of this size is about 31 pixels, so more than 50 in both
    // directions takes two columns and two rows.
    EXPECT_GT(ink.height(), 50);
    EXPECT_EQ(columns(item.FileInfo, 31, 4), QStringLiteral("0001"));
}

TEST_F(TextDrawTest, ManyLinesWithALargeNegativeGapStayBounded)
{
    FontParams f;
    f.lineGap = -9999;
    QString text;
    // Each line lies far above the one before, so the area never fills downwards and the whole
    // text stays on one page. The number of lines is there to show that the draw still comes to an
    // end without an exception.
    for (int i = 0; i < 300000; ++i)
        text += QStringLiteral("A\n");
    TextDrawJob j = job(f, text);
    started = 0;
    EXPECT_NO_THROW(QM_Program_Item_Text(j));
    EXPECT_EQ(columns(item.FileInfo, 31, 4), QStringLiteral("0001"));
}

TEST_F(TextDrawTest, FieldsAreExpandedBeforeTheLayout)
{
    textFields().Counter_Text(1, 1) = QStringLiteral("x");
    TextDrawJob j = job(FontParams{}, QStringLiteral("#TAB01#"));
    j.playing = true;
    QM_Program_Item_Text(j);
    EXPECT_EQ(started, 3);
    // The position counts in the expanded text, "x"; in the seven characters of the placeholder it
    // would have been 7.
    EXPECT_EQ(pageNext, 1); // the page ended at the one character of the expanded text
}

TEST_F(TextDrawTest, StageTextRebuildsThePageTable)
{
    sys().Sys_WorkMode = 9;
    // State 2 goes in and the draw leaves 1 once the table has been built, here during a play draw
    // in work mode 9.
    textDraw().Text_PageTableState = 2;
    TextDrawJob j = job(FontParams{}, QStringLiteral("L1\nL2\nL3"), 0, 0, 200, 80);
    j.playing = true;
    QM_Program_Item_Text(j);
    const TextDrawState &td = textDraw();
    EXPECT_EQ(td.Text_PageTableState, 1);
    EXPECT_EQ(td.Text_PageCount, 2);
    ASSERT_EQ(td.Text_PageStarts.size(), 3u);
    EXPECT_EQ(td.Text_PageStarts[0], 1);
    EXPECT_EQ(td.Text_PageStarts[1], 6); // the line feed before "L3"
    // A closing entry, one past the eight characters of the text, so two pages give three entries
    // and each page has an end to look up.
    EXPECT_EQ(td.Text_PageStarts[2], 9);
    EXPECT_EQ(td.Text_PageTablePage, 1);
    EXPECT_EQ(td.Text_PageTableItem, 0);
}

} // namespace

namespace {

// A target with a different colour in every pixel, so that any pixel the
// text copy moves or misses shows.
void fillPattern(PictureBox &p)
{
    // Both factors are odd, so x * 7 and y * 13 do not repeat modulo 256 before 256 pixels. Red
    // and green together are therefore unique for each pixel of the 200 x 100 target.
    QImage &img = p.image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x + y) & 255));
}

struct CopyCase {
    const char *name;
    int direction, hAlign, vAlign;
    // The area may reach past the picture: "outlineCentre" starts at -20, -10 and is larger than
    // the target, and "offPicture" runs out on the right and at the bottom. The copied part has to
    // be cut to the picture in these cases.
    int left, top, w, h;
    ColorRef clear, second;
    bool outline;
    int gradShape;
    const char *text;
};

} // namespace

// The text block is copied only where the text may have printed; the rest of
// the work picture has the clear colour, which the copy leaves out. The
// picture must be the one of the whole block copied: a clip over the whole
// work picture prints the same pixels and copies the whole block.
TEST_F(TextDrawTest, CopyOfThePrintedPartEqualsTheCopyOfTheWholeBlock)
{
    const CopyCase cases[] = {
        {"plain", 0, 0, 0, 10, 10, 180, 80, Color_None, Color_None, false, 0, "AB gj\r\nline two"},
        {"clearKey", 0, 0, 0, 0, 0, 200, 100, 0xFFFFFF, Color_None, false, 0, "Key colour white"},
        {"shadowRight", 0, 1, 1, 5, 5, 190, 90, Color_None, 0xFF0000, false, 0, "Right\r\nbottom"},
        {"outlineCentre", 0, 2, 2, -20, -10, 240, 130, 0x00FF00, 0x000001, true, 0, "Out of the edges"},
        {"gradient", 0, 0, 2, 0, 0, 200, 100, Color_None, 0xFF0000, false, 2, "IIII gradient"},
        {"leftVertical", 1, 2, 0, 10, 0, 180, 100, Color_None, Color_None, false, 0, "ABC\r\nDEF"},
        {"rightVertical", 2, 1, 1, 0, 10, 200, 80, Color_None, 0xFF0000, true, 0, "AB\r\nCD"},
        {"rightHorizontal", 3, 2, 0, 30, 20, 150, 60, Color_None, Color_None, false, 0, "rtl one two"},
        {"offPicture", 0, 0, 0, 150, 80, 200, 100, Color_None, Color_None, false, 0, "Far out"},
        {"empty", 0, 0, 0, 0, 0, 200, 100, Color_None, Color_None, false, 0, ""},
    };
    for (const CopyCase &c : cases) {
        SCOPED_TRACE(c.name);
        QImage got[2];
        // The first round lets the draw choose the part to copy, the second forces the whole
        // block; everything else is the same for both.
        for (int way = 0; way < 2; ++way) {
            fillPattern(target);
            // New pictures for each round: a clip left on the work picture by the second round
            // would make the next case's first round copy the whole block as well, and the
            // comparison would prove nothing.
            work = PictureBox();
            grad = PictureBox();
            clear = c.clear;
            started = 1;
            pageStart = 1;
            state = QStringLiteral("0001");
            setColumns(item.FileInfo, 35, 1, QString::number(c.direction));
            FontParams f;
            f.hAlign = c.hAlign;
            f.vAlign = c.vAlign;
            f.second = c.second;
            f.outline = c.outline;
            f.gradShape = c.gradShape;
            TextDrawJob j = job(f, QString::fromUtf8(c.text), c.left, c.top, c.w, c.h);
            j.fillGradient = [](PictureBox &p, ColorRef, int32_t, int32_t, int32_t, int32_t) {
                p.setBackColor(0x00FF00);
                p.fillRect(100, 0, 100, 100, 0x00FFFF);
            };
            if (way == 1) {
                work.resize(target.width(), target.height());
                work.setClip(QRegion(0, 0, target.width(), target.height()));
            }
            QM_Program_Item_Text(j);
            // A deep copy, so the result stays as it is while the target is filled and drawn
            // again.
            got[way] = target.image().copy();
        }
        // Counting the pixels makes a failure say how much differs, where comparing the images
        // would only say that they do.
        int differing = 0;
        for (int y = 0; y < got[0].height(); ++y)
            for (int x = 0; x < got[0].width(); ++x)
                differing += got[0].pixel(x, y) != got[1].pixel(x, y);
        EXPECT_EQ(differing, 0);
        // Two rounds that both draw nothing would also be equal, so the result must differ from an
        // untouched pattern. The empty text is left out, since for it an unchanged target is
        // right.
        if (*c.text)
            EXPECT_NE(got[0], [&] {
                PictureBox p(target.width(), target.height());
                fillPattern(p);
                return p.image();
            }()) << "the text drew nothing";
    }
}
