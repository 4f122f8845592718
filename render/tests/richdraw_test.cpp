// Rich-text items: the glyph bands, paging by the window's height, the page
// drawn into the window (bands, placement, line spacing, zoom, the clear
// colour), the project's RTF files paged and drawn with every line whole,
// the stage-text move-up step, and a text of three pages played page by page.
#include "render/tests/rich_fixture.h"

#include "engine/tests/engine_fixture.h"
#include "render/rtf/rtf.h"
#include "render/textdraw.h"
#include "render/transblt.h"

#include "platform/codepage.h"
#include "tests/support/testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

using namespace qm;
using namespace qm::test;

namespace {

// A line with its box at top..bottom (layout rows) in a room of the same rows.
RtfLine boxLine(double top, double bottom)
{
    RtfLine l;
    l.top = l.boxTop = top;
    l.height = bottom - top;
    l.boxBottom = bottom;
    return l;
}

TEST(RichGlyphBand, EachLineIsDrawnFromItsWholeBoxAndNoRowTwice)
{
    struct Case {
        const char *name;
        RtfLine line;
        int32_t rowsDone;
        RtfBand band;
    };
    RtfLine roomy = boxLine(0, 20); // a 14-row box at 80 % of a 20-row room
    roomy.boxTop = 4.75;
    roomy.boxBottom = 18.75;
    const Case cases[] = {
        {"a line in a taller room", roomy, NoRowsDone, {5, 14}},
        {"edges a hair over rows", boxLine(-0.06, 13.94), NoRowsDone, {0, 14}},
        {"edges half into rows", boxLine(2.5, 17.5), NoRowsDone, {2, 16}},
        {"a picture line", boxLine(32, 72), NoRowsDone, {32, 40}},
        {"the first line of its page", boxLine(6.75, 20.75), NoRowsDone, {7, 14}},
        {"under a line set closer than its glyphs", boxLine(6.75, 20.75), 11, {11, 10}},
        {"under a line that ends above it", boxLine(6.75, 20.75), 3, {7, 14}},
        {"within the line above", boxLine(3, 9), 12, {12, 0}},
        {"reaching above the text", boxLine(-3.25, 10.75), NoRowsDone, {-3, 14}},
        {"an empty box", boxLine(5, 5), NoRowsDone, {5, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rtf_GlyphBand(c.line, c.rowsDone), c.band);
    }
}

TEST(RichPages, PagesHoldTheLinesWhoseBandsTheAreaShowsWhole)
{
    // Six lines in rooms of 20 rows, each with a box of 14 from row 5.
    std::vector<RtfLine> six;
    for (int i = 0; i < 6; ++i) {
        RtfLine l = boxLine(20.0 * i, 20.0 * i + 20);
        l.boxTop = l.top + 4.75;
        l.boxBottom = l.top + 18.75;
        l.start = 10 * i;
        l.end = 10 * i + 9;
        six.push_back(l);
    }
    struct Case {
        const char *name;
        double pageHeight;
        RtfPageFit fit;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        {"by the layout alone", 65, {}, {0, 30}},
        {"bands within the area", 65, {50, 1.0, 0}, {0, 30}},
        {"a third band past the area", 65, {40, 1.0, 0}, {0, 20, 40}},
        {"with the spacing above each band", 65, {50, 1.0, 5}, {0, 20, 40}},
        {"bands scaled by the zoom", 65, {100, 2.0, 0}, {0, 30}},
        {"scaled past the area", 65, {80, 2.0, 0}, {0, 20, 40}},
        {"a negative spacing", 65, {40, 1.0, -2}, {0, 30}},
        {"an area lower than one band", 65, {10, 1.0, 0}, {0, 10, 20, 30, 40, 50}},
        {"a layout height lower than one line", 10, {}, {0, 10, 20, 30, 40, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> starts;
        const std::vector<RtfPage> pages = Rtf_Pages(six, c.pageHeight, c.fit);
        for (const RtfPage &p : pages)
            starts.push_back(p.start);
        EXPECT_EQ(starts, c.starts);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().end, 60);
    }
    EXPECT_TRUE(Rtf_Pages({}, 65, {50, 1.0, 0}).empty());
}

class RichDrawTest : public RichItemTest {};

TEST_F(RichDrawTest, PagesHoldWhatFitsInOnePointThreeTimesTheAreaHeight)
{
    struct Case {
        const char *name;
        int winHeight, lineHeight;
        const char *text;
        int pages;
    };
    const Case cases[] = {
        {"three lines of 20 in 65", 50, 20, "HH|HH|HH|HH|HH|HH", 2},
        {"one line of 20 in 39", 30, 20, "HH|HH|HH|HH|HH|HH", 6},
        {"a line taller than the page", 10, 20, "HH|HH", 2},
        {"empty text", 50, 20, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec().WinHeight(0) = c.winHeight;
        lineHeight = c.lineHeight;
        item().FileText = QString::fromLatin1(c.text);
        canvas();
        EXPECT_EQ(pages(), c.pages);
        EXPECT_EQ(columns(item().FileInfo, 31, 4).size(), 4);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(RichDrawTest, PageIsDrawnInTightBandsAndLaterPagesBeginAtTheirFirstLine)
{
    item().FileText = QStringLiteral("HHHH|IIII|HHHH|IIII|HHHH|IIII");
    const QImage first = canvasPage(1);
    EXPECT_EQ(pages(), 2);
    // Three lines of 20 rows, each cut to the 14 rows of its box.
    const std::vector<int> rows = inkRows(first, RichWhite);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), 42);
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](int y) { return y / 14 == band; })) << band;
    EXPECT_EQ(first.pixel(99, 49) & 0xFFFFFF, rgbFromColorRef(RichWhite) & 0xFFFFFF);

    // Page 2 is what the last three lines give as a page of their own.
    const QImage second = canvasPage(2);
    item().FileText = QStringLiteral("IIII|HHHH|IIII");
    const QImage alone = canvasPage(1);
    EXPECT_EQ(second, alone);
    EXPECT_NE(second, first);
    // A page beyond the last shows the last.
    item().FileText = QStringLiteral("HHHH|IIII|HHHH|IIII|HHHH|IIII");
    EXPECT_EQ(canvasPage(7), second);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(RichDrawTest, VerticalPlacementAndLineSpacing)
{
    item().FileText = QStringLiteral("HHHH");
    struct Case {
        const char *name;
        int lineGap, vAlign;
        int firstRow, lastRow; // the band of the one line
    };
    const Case cases[] = {
        {"top", 0, 0, 0, 13},
        {"bottom", 0, 1, 36, 49},
        {"middle", 0, 2, 18, 31},
        {"top with spacing 5", 5, 0, 5, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setFont(c.lineGap, c.vAlign);
        const std::vector<int> rows = inkRows(canvasPage(1), RichWhite);
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.front(), c.firstRow);
        EXPECT_LE(rows.back(), c.lastRow);
        EXPECT_LE(rows.front(), c.firstRow + 8);
        EXPECT_GE(rows.back(), c.lastRow - 8);
    }
}

TEST_F(RichDrawTest, ZoomStretchesEachBandToTheDrawingWidth)
{
    item().FileText = QStringLiteral("HHHH|IIII");
    const QRect plain = changedRect(canvasPage(1), RichWhite);
    sys().Play_Zoom = 2.0f;
    const QImage zoomed = canvasPage(1);
    ASSERT_EQ(zoomed.size(), QSize(200, 100));
    const QRect big = changedRect(zoomed, RichWhite);
    EXPECT_NEAR(big.width(), 2 * plain.width(), 3);
    EXPECT_NEAR(big.height(), 2 * plain.height(), 3);
    EXPECT_LT(big.bottom(), 56); // two bands of 14 rows, doubled
}

TEST_F(RichDrawTest, TextWiderThan2048IsPagedThereButDrawnAtItsFullWidth)
{
    layoutHooks().Screen_Size = [](int16_t) { return QSize(4000, 480); };
    rec().WinWidth(0) = 3000;
    QM_Program_Screen_Controls(1, 0);
    item().FileText = QString(400, u'H');
    const QImage img = canvasPage(1);
    ASSERT_EQ(img.width(), 3000);
    EXPECT_EQ(pages(), 1);
    EXPECT_GT(changedRect(img, RichWhite).right(), 2100);
}

TEST_F(RichDrawTest, WithoutAColourOfItsOwnTheWindowShowsAroundTheGlyphs)
{
    setItem(QStringLiteral("02"), QStringLiteral("00000001"));
    item().FileText = QStringLiteral("HHHH|IIII");
    const QImage img = canvasPage(1);
    EXPECT_GT(countColour(img, RichRed), 0);
    EXPECT_EQ(countColour(img, Color_None), 0);
    EXPECT_EQ(img.pixel(90, 45) & 0xFFFFFF, rgbFromColorRef(RichGreen) & 0xFFFFFF);
    // An empty text draws nothing over the window.
    item().FileText.clear();
    EXPECT_EQ(countColour(canvasPage(1), RichGreen), 100 * 50);
    EXPECT_EQ(pages(), 1);
}

TEST_F(RichDrawTest, TheTextDrawnLastIsReadOnceAndAChangedTextAgain)
{
    int reads = 0;
    richDraw().Rtf_Read = [&](const QByteArray &bytes, QTextDocument &doc) {
        ++reads;
        handDocument(doc, QString::fromLatin1(bytes), lineHeight);
    };
    item().FileText = QStringLiteral("HHHH|IIII|HHHH|IIII");
    const QImage first = canvasPage(1);
    canvasPage(2);
    EXPECT_EQ(canvasPage(1), first);
    EXPECT_EQ(reads, 1);
    item().FileText = QStringLiteral("IIII|IIII|HHHH|IIII");
    EXPECT_NE(canvasPage(1), first);
    EXPECT_EQ(reads, 2);
}

TEST_F(RichDrawTest, EditorGetsTheTextAndThePageIndicator)
{
    item().FileText = QStringLiteral("HH|HH|HH|HH");
    QStringList loaded;
    QString shown;
    richDraw().Editor_Load = [&](int16_t, const QString &rtf) {
        loaded << rtf;
        EXPECT_EQ(sys().Sys_Loading, 0);
    };
    richDraw().Editor_PageShown = [&](int32_t page, int32_t count) {
        shown = QStringLiteral("%1/%2").arg(page).arg(count);
    };
    screenRender(1).Screen_RtfReload = -1;
    canvasPage(2);
    EXPECT_EQ(loaded, QStringList{item().FileText});
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(shown, u"2/2");
    canvasPage(1); // no reload asked for
    EXPECT_EQ(loaded.size(), 1);
}

TEST_F(RichDrawTest, StoredRtfIsReadWithItsTextColoursAndPictures)
{
    richDraw().Rtf_Read = nullptr; // the RTF reader
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        blue.save(&b, "PNG");
    }
    item().FileText = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Arial;}}"
                                     "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 HHHH\\par "
                                     "{\\pict\\pngblip\\picw8\\pich8\\picwgoal120\\pichgoal120 ") +
                      QString::fromLatin1(png.toHex()) + QStringLiteral("}\\par}");
    const QImage img = canvasPage(1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(pages(), 1);
    // The red text, then the picture in the band of its line.
    const QRect text = inkRect(img, RichRed);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(countColour(img, RichBlue), 8 * 6);
    EXPECT_GT(inkRect(img, RichBlue).top(), text.bottom());
}

TEST_F(RichDrawTest, LongStoredRtfKeepsAllItsPages)
{
    // A long text is laid out by the text engine in steps; every line must
    // count, so twice the text gives twice the pages.
    richDraw().Rtf_Read = nullptr; // the RTF reader
    rec().WinHeight(0) = 100;
    const auto rtf = [](int paragraphs) {
        QString s = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ");
        for (int i = 0; i < paragraphs; ++i)
            s += QStringLiteral("Line ") + QString::number(i) + QStringLiteral("\\par ");
        return s + QLatin1Char('}');
    };
    item().FileText = rtf(600);
    canvas();
    const int shorter = pages();
    item().FileText = rtf(1200);
    canvas();
    const int longer = pages();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_GT(shorter, 10);
    EXPECT_NEAR(longer, 2 * shorter, 2);
}

TEST_F(RichDrawTest, AChangedStoredRtfDrawsWhatAFullReadOfItDraws)
{
    // A changed text replaces only its changed paragraphs in the document
    // kept from the draw before; its pages must be those of a text read anew.
    richDraw().Rtf_Read = nullptr; // the RTF reader
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        green.save(&b, "PNG");
    }
    const QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 Arial;}}"
                                        "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20\\cf1 ");
    const QString picture = QStringLiteral("{\\pict\\pngblip\\picw8\\pich8\\picwgoal120\\pichgoal120 ") +
                            QString::fromLatin1(png.toHex()) + QStringLiteral("}");
    const QString before = head + QStringLiteral("One\\par Two\\par Three\\par ") + picture +
                           QStringLiteral("\\par Four\\par Five\\par Six\\par Seven}");
    const QString close = QString(before).replace(
        QStringLiteral("One\\par Two\\par Three"),
        QStringLiteral("\\sl-150\\fs40 Ojg\\par Tgj\\par Jgy\\par\\pard\\fs20 Three"));
    struct Case {
        const char *name;
        QString after;
        QString from = QString(); // the text before (empty: before)
    };
    const Case cases[] = {
        {"a word", QString(before).replace(QStringLiteral("Two"), QStringLiteral("Tvvo"))},
        {"a paragraph that wraps onto more lines",
         QString(before).replace(QStringLiteral("Three"),
                                 QStringLiteral("Three words that take more lines than one"))},
        {"a paragraph format and a size",
         QString(before).replace(QStringLiteral("Two\\par"), QStringLiteral("\\qc{\\fs32 Two}\\par\\pard"))},
        {"a paragraph added",
         QString(before).replace(QStringLiteral("Four\\par"), QStringLiteral("Four\\par Added\\par"))},
        {"lines whose glyphs reach into the lines around them", close},
        {"one of them", QString(close).replace(QStringLiteral("Tgj"), QStringLiteral("Tjg")), close},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = c.from.isEmpty() ? before : c.from;
        item().FileText = from;
        const QImage secondBefore = canvasPage(2), firstBefore = canvasPage(1); // page 1 drawn last
        item().FileText = c.after;
        const QImage first = canvasPage(1), second = canvasPage(2);
        const int changedPages = pages();
        EXPECT_TRUE(first != firstBefore || second != secondBefore);
        // The same draws again, the text now read into a new document.
        item().FileText = from;
        canvasPage(1);
        richDraw().Rtf_Read = [](const QByteArray &bytes, QTextDocument &doc) { rtf::read(bytes, doc); };
        item().FileText = c.after;
        EXPECT_EQ(canvasPage(1), first);
        EXPECT_EQ(canvasPage(2), second);
        EXPECT_EQ(pages(), changedPages);
        EXPECT_GT(changedPages, 1);
        richDraw().Rtf_Read = nullptr;
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(RichDrawTest, LinesAChangeLeftAloneAreKeptAndThePageIsTheOneDrawnAnew)
{
    // After a change, the lines of the page drawn before that the change left
    // where they were keep their rows; the page must be the one drawn anew
    // (once the work picture was drawn into, all of it is drawn again).
    richDraw().Rtf_Read = nullptr; // the RTF reader
    rec().WinHeight(0) = 80;
    const QString head =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\f0\\fs20\\cf1 ");
    const QString plain = head + QStringLiteral("One\\par Two\\par Three\\par Four\\par Five}");
    // Fixed line heights smaller than the glyphs: each line's glyphs reach
    // into the lines around it.
    const QString close =
        head + QStringLiteral("\\sl-150\\fs40 Ojg\\par Tgj\\par Jgy\\par Qjg\\par\\pard\\fs20 Five}");
    struct Case {
        const char *name;
        QString from, to;
    };
    const Case cases[] = {
        {"a word of a line", plain, QString(plain).replace(QStringLiteral("Three"), QStringLiteral("Thgee"))},
        {"the first line", plain, QString(plain).replace(QStringLiteral("One"), QStringLiteral("Qne"))},
        {"the last line", plain, QString(plain).replace(QStringLiteral("Five"), QStringLiteral("Fjve"))},
        {"a line whose glyphs reach into the lines around", close,
         QString(close).replace(QStringLiteral("Jgy"), QStringLiteral("yyJ"))},
        {"the line above them", close, QString(close).replace(QStringLiteral("Tgj"), QStringLiteral("gTj"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        item().FileText = c.from;
        canvasPage(1);
        item().FileText = c.to;
        const QImage kept = canvasPage(1);
        renderState().PicPrint[0].fillRect(0, 0, 1, 1, RichBlue);
        const QImage anew = canvasPage(1);
        EXPECT_EQ(kept, anew);
        EXPECT_GT(countColour(anew, RichRed), 0);
    }
}

TEST_F(RichDrawTest, APageDrawnAgainAfterTheWorkPictureWasUsedElsewhereIsTheSame)
{
    // The work picture is shared with the other items: a page is only taken
    // from it again while nothing has drawn into it since.
    item().FileText = QStringLiteral("HHHH|IIII|HHHH");
    const QImage first = canvasPage(1);
    EXPECT_EQ(canvasPage(1), first);
    renderState().PicPrint[0].fillRect(0, 0, 100, 50, RichBlue);
    EXPECT_EQ(canvasPage(1), first);
    {
        QPainter p(&renderState().PicPrint[0].image());
        p.fillRect(0, 0, 100, 50, Qt::green);
    }
    EXPECT_EQ(canvasPage(1), first);
    EXPECT_EQ(countColour(first, RichBlue), 0);
}

TEST_F(RichDrawTest, TextAtTheRightEdgeIsDrawnToTheEdge)
{
    richDraw().Rtf_Read = nullptr; // the RTF reader
    rec().WinHeight(0) = 60;       // three lines of 18 rows
    QM_Program_Screen_Controls(1, 0);
    item().FileText =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\f0\\fs24\\cf1\\qr HHHH\\par\\ql H\\par\\qr HH\\par}");
    const QImage img = canvasPage(1);
    const QRect ink = inkRect(img, RichRed);
    EXPECT_GE(ink.right(), 95);
    EXPECT_LE(ink.left(), 5);
    // Each line reaches the edge but the one on the left.
    const QImage right = img.copy(90, 0, 10, 60);
    EXPECT_GE(inkRows(right, RichWhite).size(), 2u * 8);
}

TEST_F(RichDrawTest, LinesDrawnStraightIntoTheWorkPictureAreThoseDrawnOneByOne)
{
    // At zoom 1 the lines are drawn into the work picture itself; with a clip
    // on it they go through a picture of their own each. Both give the same
    // page, also with lines closer than their bands.
    richDraw().Rtf_Read = nullptr; // the RTF reader
    item().FileText =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\f0\\fs28\\cf1 Hgjy\\par {\\i Qpjg}\\par\\qr WWjg\\par}");
    for (int gap : {0, 3, -6}) {
        SCOPED_TRACE(gap);
        setFont(gap, 0);
        renderState().PicPrint[0].setClip(QRegion());
        const QImage straight = canvasPage(1);
        renderState().PicPrint[0].setClip(QRegion(0, 0, 4000, 4000));
        const QImage oneByOne = canvasPage(1);
        EXPECT_EQ(straight, oneByOne);
        EXPECT_GT(countColour(straight, RichRed), 0);
    }
    renderState().PicPrint[0].setClip(QRegion());
}

// ---- the project's own RTF files, through the RTF reader --------------------------

class RichFileTest : public RichItemTest {
protected:
    void SetUp() override
    {
        RichItemTest::SetUp();
        richDraw().Rtf_Read = nullptr; // the RTF reader
    }
    // The item holds the file as a layout document stores it (ANSI text).
    void load(const char *name, int width, int height)
    {
        const QByteArray bytes = test::readFile(QStringLiteral(QM_RTF_FIXTURES "/") + QLatin1String(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        item().FileText = cp::fromAnsi(bytes);
        rec().WinWidth(0) = width;
        rec().WinHeight(0) = height;
        QM_Program_Screen_Controls(1, 0);
    }
    static int pageStart() { return screenRender(1).Layer_PageStart.at(1); }
};

// The document as the item reads it, drawn whole at the width; its bands
// drawn one under the other give each page.
struct WholeText {
    QTextDocument doc;
    std::vector<RtfLine> lines;
    QImage image; // the whole text, document row r at row r - top
    int top = 0;
    WholeText(const QString &text, int width)
    {
        Rtf_ReadText(text, doc);
        lines = Rtf_Lines(doc, width);
        int bottom = 1;
        for (const RtfLine &l : lines) {
            top = std::min(top, int(std::floor(l.boxTop)));
            bottom = std::max(bottom, int(std::ceil(l.boxBottom)) + 1);
        }
        image = QImage(width, bottom - top, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        QPainter p(&image);
        p.translate(0, -top);
        QAbstractTextDocumentLayout::PaintContext pc;
        pc.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, pc);
    }
    // The page of the lines from `start` to the next page's start, drawn
    // from the top of a picture of the window's size; false when the page
    // holds more than one line and they do not fit in it.
    bool page(int start, int end, QSize window, QImage &out, std::vector<char> &rowsShown) const
    {
        out = QImage(window, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        int y = 0, done = NoRowsDone, count = 0;
        for (const RtfLine &l : lines) {
            if (l.start < start || l.start >= end)
                continue;
            const RtfBand b = Rtf_GlyphBand(l, done);
            done = b.end();
            p.drawImage(0, y, image, 0, b.from - top, image.width(), b.rows);
            for (int r = b.from; r < b.end(); ++r)
                rowsShown.at(size_t(r - top)) = 1;
            y += b.rows;
            ++count;
        }
        return y <= window.height() || count == 1;
    }
};

TEST_F(RichFileTest, EachFileIsPagedAtTheWindowsHeightWithEveryLineWhole)
{
    struct Case {
        const char *name;
        const char *file;
        int height;
        std::vector<int> starts; // each page's first character
    };
    const Case cases[] = {
        {"text, tall", "text.rtf", 200, {0}},
        {"text, low", "text.rtf", 30, {0, 4, 21}},
        {"formats, tall", "formats.rtf", 200, {0}},
        {"formats, low", "formats.rtf", 60, {0, 31, 59}},
        {"pictures, tall", "pictures.rtf", 200, {0}},
        {"pictures, low", "pictures.rtf", 30, {0}},
        {"Writer, tall", "writer.rtf", 200, {0}},
        {"Writer, low", "writer.rtf", 80, {0, 18}}, // the italic line would pass the window
        {"WordPad, tall", "wordpad.rtf", 200, {0}},
        {"WordPad, low", "wordpad.rtf", 80, {0, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.file, 300, c.height);
        canvasPage(1);
        const int count = pages();
        std::vector<int> starts;
        const WholeText whole(item().FileText, 300);
        std::vector<char> rowsShown(size_t(whole.image.height()), 0);
        for (int k = 1; k <= count; ++k) {
            canvasPage(k);
            starts.push_back(pageStart());
        }
        for (int k = 1; k <= count; ++k) {
            SCOPED_TRACE(k);
            const QImage drawn = canvasPage(k).convertToFormat(QImage::Format_RGB32);
            const int end = k < count ? starts[size_t(k)] : INT_MAX;
            QImage expected;
            EXPECT_TRUE(whole.page(starts[size_t(k) - 1], end, drawn.size(), expected, rowsShown));
            EXPECT_EQ(drawn, expected);
        }
        EXPECT_EQ(starts, c.starts);
        // No ink of the text lies outside the bands.
        for (int y = 0; y < whole.image.height(); ++y) {
            if (rowsShown[size_t(y)])
                continue;
            for (int x = 0; x < whole.image.width(); ++x)
                if ((whole.image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    ADD_FAILURE() << "ink left out at document row " << y + whole.top;
                    break;
                }
        }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// Of rows from..to of the picture, the first and the last that hold a pixel
// other than white, counted from row `origin` ({} when none).
std::optional<std::pair<int, int>> inkSpan(const QImage &img, int from, int to, int origin)
{
    std::optional<std::pair<int, int>> span;
    for (int y = std::max(from, 0); y < std::min(to, img.height()); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                if (!span)
                    span = std::pair<int, int>(y - origin, y - origin);
                span->second = y - origin;
                break;
            }
    return span;
}

TEST_F(RichFileTest, AWordProcessorsTextIsDrawnWithItsCapitalsPictureAndDescendersWhole)
{
    // A 20-point first line with a red word and Chinese ones, a centred
    // 40 x 40 picture, an italic line with descenders, as LibreOffice
    // Writer and WordPad write them.
    for (const char *file : {"writer.rtf", "wordpad.rtf"}) {
        SCOPED_TRACE(file);
        load(file, 300, 200);
        const QImage img = canvasPage(1);
        EXPECT_EQ(pages(), 1);
        const WholeText whole(item().FileText, 300);
        ASSERT_EQ(whole.lines.size(), 3u);
        std::vector<RtfBand> bands;
        for (const RtfLine &l : whole.lines)
            bands.push_back(Rtf_GlyphBand(l, bands.empty() ? NoRowsDone : bands.back().end()));
        // Each line's ink in the window spans the rows it spans in the text
        // drawn whole, between the bands of the lines around it.
        int y = 0;
        std::vector<std::pair<int, int>> spans;
        for (size_t k = 0; k < bands.size(); ++k) {
            SCOPED_TRACE(k);
            const RtfBand &b = bands[k];
            const int above = k > 0 ? bands[k - 1].end() : whole.top;
            const int below = k + 1 < bands.size() ? bands[k + 1].from : whole.top + whole.image.height();
            const auto inWindow = inkSpan(img, y, y + b.rows, y);
            const auto inText =
                inkSpan(whole.image, above - whole.top, below - whole.top, b.from - whole.top);
            ASSERT_TRUE(inWindow);
            EXPECT_EQ(inWindow, inText);
            spans.push_back(*inWindow);
            y += b.rows;
        }
        EXPECT_LE(y, img.height());
        // The capitals of 20 points (0.73 of 26.7 pixels), the picture and
        // the italic 11 points from the tops of its capitals to the bottoms
        // of its descenders (0.94 of 14.7 pixels).
        EXPECT_GE(spans[0].second - spans[0].first + 1, 19);
        EXPECT_EQ(spans[1].second - spans[1].first + 1, 40);
        EXPECT_GE(spans[2].second - spans[2].first + 1, 13);
        const QRect picture = inkRect(img, RichBlue);
        EXPECT_EQ(picture.size(), QSize(40, 40));
        EXPECT_NEAR(picture.center().x(), 150, 1);
        EXPECT_GT(countColour(img, RichRed), 50); // the red word
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(RichFileTest, TheStageTextMovesUpByTheSpacingAndTheLastLinesBand)
{
    load("writer.rtf", 300, 200);
    const WholeText whole(item().FileText, 300);
    ASSERT_EQ(whole.lines.size(), 3u);
    const int lastBand =
        Rtf_GlyphBand(whole.lines[2],
                      Rtf_GlyphBand(whole.lines[1], Rtf_GlyphBand(whole.lines[0]).end()).end())
            .rows;
    EXPECT_GE(lastBand, 13);
    struct Case {
        const char *name;
        const char *kind;
        float zoom;
        const char *options; // Opt_TextConsole 23-28
        int step;            // -1: not set
    };
    const int shownHeight = 2 * 200;
    const Case cases[] = {
        {"one line, at zoom 1", "02", 1.0f, "200000", 4 + lastBand},
        {"move up, at zoom 1", "02", 1.0f, "300000", 4 + lastBand},
        {"the spacing scaled, the band not", "02", 2.0f, "200000", 8 + lastBand},
        {"a step of its own, scaled", "02", 2.0f, "200030", 60},
        {"a picture item: the window's picture", "03", 2.0f, "300000", shownHeight},
        {"another mode", "02", 1.0f, "100000", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Play_Zoom = c.zoom;
        QM_Program_Screen_Controls(1, 0);
        setItem(QString::fromLatin1(c.kind), QStringLiteral("00FFFFFF"));
        setFont(4, 0);
        textDraw().Opt_TextConsole = QString(22, u' ') + QString::fromLatin1(c.options);
        textDraw().Text_LineStep = -1;
        canvasPage(1);
        EXPECT_EQ(textDraw().Text_LineStep, c.step);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST(RichBackColor, ColoursTheSelectionOnlyAndKeepsItsOtherFormats)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("abcdef"), bold);
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    QM_ProPlay_Rtf_BackColor(c, 0x00FFFF); // yellow
    auto at = [&](int pos) {
        QTextCursor k(&doc);
        k.setPosition(pos);
        return k.charFormat();
    };
    EXPECT_EQ(at(3).background().color(), QColor(255, 255, 0));
    EXPECT_EQ(at(3).fontWeight(), QFont::Bold);
    EXPECT_EQ(at(2).background().style(), Qt::NoBrush); // the character before the selection
    EXPECT_EQ(at(5).background().style(), Qt::NoBrush);
}

// ---- played through the engine ----------------------------------------------------

class RichPlayTest : public EngineTest {};

TEST_F(RichPlayTest, TextOfThreePagesPlaysItsPagesInTurn)
{
    pinFonts();
    richDraw().Rtf_Read = [](const QByteArray &bytes, QTextDocument &doc) {
        handDocument(doc, QString::fromLatin1(bytes), 14);
    };
    screens(1, 1);
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1);
    // 40 x 30: pages hold two lines of 14.
    layout().Page_Rec(1, 1).WinHeight(0) = 30;
    ItemTexts &it = item(1, 0, 0, MoveParams(), QStringLiteral("02"));
    it.FileText = QStringLiteral("HH|II|HH|II|HH|II");
    struct Draw {
        int page, state;
    };
    std::vector<Draw> draws;
    itemDraw().kinds[ItemHook::Rtf] = [&](int16_t s, int16_t L, int16_t p, int16_t w, int16_t i,
                                          int16_t &flag) {
        const int shown = int(textValue(columns(play::Win_State(w, L, s), 1, 4)));
        QM_Program_Item_Rtf(s, L, p, w, i, flag);
        draws.push_back({shown, play::Win_FileState(w, L, s)});
    };
    play();
    while (draws.size() < 4 && now() < 30000)
        run(1);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(textValue(columns(it.FileInfo, 31, 4)), 3);
    EXPECT_EQ(draws[0].page, 1);
    EXPECT_EQ(draws[0].state, 2);
    EXPECT_EQ(draws[1].page, 2);
    EXPECT_EQ(draws[1].state, 2);
    EXPECT_EQ(draws[2].page, 3);
    EXPECT_EQ(draws[2].state, 3);
    // The item plays again from its first page.
    EXPECT_EQ(draws[3].page, 1);
}

} // namespace
