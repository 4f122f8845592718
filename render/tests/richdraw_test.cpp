// Rich-text items: the glyph bands, paging by the window's height, the page
// drawn into the window (bands, placement, line spacing, zoom, the clear
// colour) and a text of three pages played page by page.
#include "render/tests/rich_fixture.h"

#include "engine/tests/engine_fixture.h"
#include "render/rtf/rtf.h"
#include "render/transblt.h"

#include <QBuffer>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

using namespace qm;
using namespace qm::test;

namespace {

struct BandCase {
    const char *name;
    int32_t lh;
    RtfBand band;
};

const BandCase bandCases[] = {
    {"eight", 8, {8, 0}},         {"sixteen", 16, {16, 0}},    {"twenty", 20, {16, 2}},
    {"twenty-two", 22, {16, 2}},  {"thirty-two", 32, {24, 4}}, {"thirty-six", 36, {32, 2}},
    {"forty-three", 43, {32, 5}}, {"sixty-one", 61, {48, 7}},  {"eighty-three", 83, {64, 9}},
    {"twenty-one", 21, {17, 2}},  {"zero", 0, {0, 0}},
};

TEST(RichGlyphBand, CutsEachLineToTheBandItsGlyphsFill)
{
    for (const BandCase &c : bandCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rtf_GlyphBand(c.lh), c.band);
    }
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
    // Three lines of 20 rows, each cut to its 16 rows from row 2.
    const std::vector<int> rows = inkRows(first, RichWhite);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), 48);
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](int y) { return y / 16 == band; })) << band;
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
        {"top", 0, 0, 0, 15},
        {"bottom", 0, 1, 34, 49},
        {"middle", 0, 2, 17, 32},
        {"top with spacing 5", 5, 0, 5, 20},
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
    EXPECT_LT(big.bottom(), 64); // two bands of 32 rows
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
         QString(before).replace(QStringLiteral("Five\\par"), QStringLiteral("Five\\par Added\\par"))},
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
    item().FileText =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                       "\\f0\\fs24\\cf1\\qr HHHH\\par\\ql H\\par\\qr HH\\par}");
    const QImage img = canvasPage(1);
    const QRect ink = inkRect(img, RichRed);
    EXPECT_GE(ink.right(), 95);
    EXPECT_LE(ink.left(), 5);
    // Each line reaches the edge but the one on the left.
    const QImage right = img.copy(90, 0, 10, 50);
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
        handDocument(doc, QString::fromLatin1(bytes), 10);
    };
    screens(1, 1);
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1);
    // 40 x 20: pages of 26 rows hold two lines of 10.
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
