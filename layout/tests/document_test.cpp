// The layout document in its pure form: versions, conversions of older
// documents, scaling, limits, bad input and writing back.
#include "layout/document.h"
#include "layout/tests/layouttest.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// The 4.0 and 5.0 cases append " V4.0" or " V5.0" to this title. Their version text says nothing
// useful, so versionOf has to tell them by the product line.
const QString kOldTitle = QString::fromUtf8("QMPLAY多媒体显示系统");

// Turns the UTF-8 bytes of a literal into the same text that the reader produces for Chinese
// content.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// A fixed moment in place of the clock, so that output compared byte for byte is the same on each
// run.
const QDateTime kWhen(QDate(2021, 1, 9), QTime(8, 5, 3));

// Sets just the time and the export mode; whatever else WriteOptions holds keeps its default.
doc::WriteOptions writeOptions(bool exportMode = false)
{
    doc::WriteOptions w;
    w.when = kWhen;
    w.exportMode = exportMode;
    return w;
}

} // namespace

// ---- Versions ---------------------------------------------------------------------

TEST(LayoutDocVersion, VersionTextsAndProductLines)
{
    // One product line and version text with the version number versionOf should give; the name
    // serves to identify a failing row.
    struct Case {
        const char *name;
        QString product;
        QString version;
        // Can be compared exactly as a float because the result is one of a few fixed values, not
        // the number parsed from the text: 8.70 gives 8.6f.
        float expected;
    };
    const QString t = kOldTitle;
    // A version text normally falls back to the nearest known version at or below it: 8.59 gives
    // 8.4, 8.35 gives 8.3 and 7.65 gives 7.6. The exception is 7.5, which needs an exact match, so
    // 7.55 gives 0, the value for unrecognised. "anything" sorts after the 8.60 text and counts as
    // current even under a V5.0 title, while "ABC" sorts before it and leaves the decision to the
    // title.
    const Case cases[] = {
        {"current", t, "NOVK QMPLAY 0008.70", 8.6f},
        {"exactly_860", t, "NOVK QMPLAY 0008.60", 8.6f},
        {"above_860", t, "NOVK QMPLAY 0009.00", 8.6f},
        {"below_860", t, "NOVK QMPLAY 0008.59", 8.4f},
        {"840", t, "NOVK QMPLAY 0008.40", 8.4f},
        {"between_830_840", t, "NOVK QMPLAY 0008.35", 8.3f},
        {"800", t, "NOVK QMPLAY 0008.00", 8.0f},
        {"770", t, "NOVK QMPLAY 0007.70", 7.7f},
        {"between_760_770", t, "NOVK QMPLAY 0007.65", 7.6f},
        {"750_exactly", t, "NOVK QMPLAY 0007.50", 7.5f},
        {"between_750_760", t, "NOVK QMPLAY 0007.55", 0.0f},
        {"below_750", t, "NOVK QMPLAY 0007.49", 0.0f},
        {"v50_by_title", t + " V5.0", "ABC", 5.0f},
        {"any_text_above_860", t + " V5.0", "anything", 8.6f},
        {"v40_by_title", t + " V4.0", "", 4.0f},
        {"other_title", "Other V5.0", "", 0.0f},
        {"junk", "", "\x01\x02", 0.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(doc::versionOf(c.product, c.version, t), c.expected) << c.name;
}

// ---- Older documents ------------------------------------------------------------------

// 4.0, 5.0 and 7.5 documents share one content: decimal colours, picture paths
// without a mode, the top fixed area in slot 0, column 22 inverted, media times
// in the old unit.
TEST(LayoutDocOld, DecimalColoursSlotZeroAndMediaTimes)
{
    for (const char *name : {"v40.zpp", "v50.zpp", "v75.zpp"}) {
        SCOPED_TRACE(name);
        Read r = readFixture(name);
        ASSERT_TRUE(r.result.ok()) << r.result.errText.toStdString();
        const ScreenLayout &l = r.layout;
        ASSERT_EQ(l.Screen_PageCount, 2);
        EXPECT_EQ(r.fields.Doc_ScreenText.left(10), "10240768  "); // the screen's own size

        // Slot 0 became the top fixed area (slot n + 1) and holds no windows.
        EXPECT_EQ(l.Page_WinCount[0], 0);
        // With two pages the top fixed area is slot 2 + 1 = 3.
        ASSERT_EQ(l.Page_WinCount[3], 1);
        const PageRecord &top = l.page(3);
        EXPECT_TRUE(top.PageInfo.startsWith(u8("顶部")));
        EXPECT_EQ(columns(top.PageInfo, 22, 1), " "); // "1" inverted
        // Colours arrive as decimal text and leave as hexadecimal, left-aligned in eight columns:
        // 16777215 becomes FFFFFF, and 255 becomes FF.
        EXPECT_EQ(columns(top.WinInfo(0), 8, 8), "FFFFFF  ");
        EXPECT_EQ(columns(top.WinInfo(0), 16, 8), "FF      ");
        EXPECT_EQ(top.WinPic(0), "001C:\\pic\\top.bmp");
        ASSERT_EQ(l.Win_FileCount[3][0], 1);
        EXPECT_EQ(top.FileText(0), u8("顶部文字"));
        EXPECT_EQ(columns(top.FileInfo(0), 4, 8), "FFFFFF  ");
        EXPECT_EQ(columns(top.FileFont(0), 28, 8), "FF      ");
        EXPECT_EQ(columns(top.FileFont(0), 36, 8), "0       ");
        EXPECT_EQ(columns(top.FileFont(0), 46, 1), "2"); // text items without alignment are centred

        // Page 1: a negative colour becomes eight digits; a text item and a clock.
        const PageRecord &p1 = l.page(1);
        EXPECT_EQ(columns(p1.PageInfo, 22, 1), " ");
        // These versions have no second page line, so its fields must get defaults: the
        // fixed-width one is filled with 50 blanks, the variable one is empty.
        EXPECT_EQ(p1.PageInfo1, QString(50, u' '));
        EXPECT_TRUE(p1.PageInfo2.isEmpty());
        // A negative number is written as its 32-bit two's complement, so -1 gives FFFFFFFF and
        // uses the full width of the field.
        EXPECT_EQ(columns(p1.WinInfo(0), 16, 8), "FFFFFFFF");
        EXPECT_EQ(p1.WinPic(0), ""); // an empty picture gets no mode
        // Were the mode added here too, the result would be "001" with no path behind it, no
        // longer an empty picture.
        EXPECT_EQ(p1.FilePic(itemSlot(0, 0)), "001D:\\bg\\a.jpg");
        EXPECT_EQ(p1.FileText(itemSlot(0, 0)), u8("欢迎\r\n第二行"));
        EXPECT_EQ(columns(p1.FileInfo(itemSlot(0, 0)), 4, 8), "1       ");
        const QString clock = p1.FileInfo(itemSlot(1, 0));
        // A clock has several colours in its FileInfo, eight columns apiece, and each one checked
        // here must be converted separately: 255, 65280 and 16711680 give FF, FF00 and FF0000.
        EXPECT_EQ(columns(clock, 32, 8), "FF      ");
        EXPECT_EQ(columns(clock, 40, 8), "FF00    ");
        EXPECT_EQ(columns(clock, 48, 8), "FF0000  ");
        EXPECT_EQ(columns(clock, 64, 8), "1       ");
        EXPECT_EQ(columns(clock, 72, 8), "808080  ");
        EXPECT_EQ(columns(p1.FileFont(itemSlot(1, 0)), 28, 8), "FFFF    ");
        EXPECT_EQ(columns(p1.FileFont(itemSlot(1, 0)), 46, 1), " "); // not a text item

        // Page 2: a table keeps its font colours; video times times 100.
        const PageRecord &p2 = l.page(2);
        EXPECT_EQ(columns(p2.PageInfo, 22, 1), "1"); // blank inverted
        EXPECT_EQ(columns(p2.FileInfo(itemSlot(0, 0)), 4, 8), "FFFFFF  ");
        EXPECT_EQ(columns(p2.FileFont(itemSlot(0, 0)), 28, 8), "255     ");
        const QString video = p2.FileInfo(itemSlot(1, 0));
        // A stored 12 becomes 1200 and is padded with zeros to the eight columns of the field.
        EXPECT_EQ(columns(video, 31, 8), "00001200");
        EXPECT_EQ(columns(video, 39, 8), "00003400");
        EXPECT_EQ(columns(video, 47, 8), "00000500");

        // The other function pages are empty.
        for (int p = 4; p <= 6; ++p) {
            EXPECT_EQ(l.Page_WinCount[p], 0) << p;
            EXPECT_EQ(l.page(p).PageInfo, QString(100, u' ')) << p;
        }
    }
}

// Version 7.6 already has hexadecimal colours and picture modes, so those two conversions must be
// left out. Adding a mode again would turn "002D:\x.jpg" into "001002D:\x.jpg". The move of slot 0
// still applies, here to slot 1 + 1 = 2.
TEST(LayoutDocOld, V76KeepsHexColoursAndPicturesButMovesSlotZero)
{
    Read r = readFixture("v76.zpp");
    ASSERT_TRUE(r.result.ok());
    const ScreenLayout &l = r.layout;
    ASSERT_EQ(l.Screen_PageCount, 1);
    EXPECT_EQ(l.Page_WinCount[0], 0);
    ASSERT_EQ(l.Page_WinCount[2], 1);
    EXPECT_EQ(columns(l.page(2).WinInfo(0), 8, 8), "FFFFFF  ");
    EXPECT_EQ(l.page(2).WinPic(0), "002D:\\x.jpg");
    EXPECT_EQ(l.page(1).WinPic(0), "001D:\\y.jpg");
    EXPECT_EQ(l.page(1).FilePic(0), "003D:\\p\\b.jpg");
    EXPECT_EQ(columns(l.page(1).FileFont(0), 28, 8), "FF      ");
    EXPECT_EQ(columns(l.page(1).PageInfo, 22, 1), "1");
}

TEST(LayoutDocOld, V77ScalesWidthOnlyAndKeepsReservedFields)
{
    // The fields are filled before the read, which is why readDocument is called directly:
    // reserved fields 2 to 4 must come out as the caller left them, while field 1 is replaced by
    // the document's.
    Read r;
    r.fields.Doc_Reserved2 = cols(50, {{1, "previous"}});
    r.fields.Doc_Reserved3 = "p";
    r.fields.Doc_Reserved4 = "q";
    doc::ReadOptions opt;
    // The design size is 1024 by 768, so the width factor is 2048 / 1024 = 2 and the height factor
    // is 1. A left edge of 100 becomes 200, and tops and heights stay.
    opt.screenSize = QSize(2048, 768);
    r.result = doc::readDocument(fixture("v77.zpp"), opt, r.layout, r.fields);
    ASSERT_TRUE(r.result.ok());
    const ScreenLayout &l = r.layout;
    ASSERT_EQ(l.Screen_PageCount, 1);
    const PageRecord &p1 = l.page(1);
    EXPECT_EQ(p1.WinLeft(0), 200);
    EXPECT_EQ(p1.WinWidth(0), 400);
    EXPECT_EQ(p1.WinTop(0), 100);
    EXPECT_EQ(p1.WinHeight(0), 300);
    EXPECT_EQ(columns(p1.FileFont(0), 21, 3), "020"); // no height change, no font change
    // Slot 0 replaced the document's own top fixed area.
    EXPECT_TRUE(l.page(2).PageInfo.startsWith(u8("顶部")));
    EXPECT_EQ(l.page(2).FileText(0), "top");
    // Scaling covers the function pages as well, including the one that came from slot 0.
    EXPECT_EQ(l.page(2).WinLeft(0), 200);
    EXPECT_EQ(l.Page_WinCount[0], 0);
    EXPECT_TRUE(l.page(5).PageInfo.startsWith(u8("通知")));
    // Reading scales the windows but leaves the design size in the text at 1024 by 768. Whoever
    // writes the layout afterwards must first call putScreenSize, or the next read would scale the
    // windows a second time.
    EXPECT_EQ(r.fields.Doc_ScreenText, cols(50, {{1, "10240768"}, {9, "04"}, {11, "carried"}}));
    EXPECT_EQ(r.fields.Doc_Reserved1, "1");
    EXPECT_EQ(r.fields.Doc_Reserved2, cols(50, {{1, "previous"}}));
    EXPECT_EQ(r.fields.Doc_Reserved3, "p");
    EXPECT_EQ(r.fields.Doc_Reserved4, "q");
}

// The two roundings differ exactly at halves, so the values are chosen to land there. Rectangles
// go to the even neighbour: 3 * 1.5 = 4.5 gives 4, and 5 * 1.5 = 7.5 gives 8. Font sizes go up: 11
// * 1.5 = 16.5 gives 17, where the rectangle rule would give 16.
TEST(LayoutDocOld, V80RoundsRectanglesHalfToEvenAndFontsAwayFromZero)
{
    Read r = readFixture("v80.zpp", QSize(1536, 1152)); // x = y = 1.5
    ASSERT_TRUE(r.result.ok());
    const PageRecord &p1 = r.layout.page(1);
    EXPECT_EQ(p1.WinLeft(0), 4); // 4.5
    EXPECT_EQ(p1.WinTop(0), 4);
    EXPECT_EQ(p1.WinWidth(0), 152); // 151.5
    EXPECT_EQ(p1.WinHeight(0), 152);
    EXPECT_EQ(p1.WinLeft(1), 8);                                   // 7.5
    EXPECT_EQ(p1.WinWidth(1), 10);                                 // 10.5
    EXPECT_EQ(columns(p1.FileFont(itemSlot(0, 0)), 21, 3), "017"); // 16.5
    // A blank font size counts as zero and is written back as three digits, not left blank.
    EXPECT_EQ(columns(p1.FileFont(itemSlot(1, 0)), 21, 3), "000"); // blank
    // The arguments of itemSlot are the item and then the window, so this is the first item of the
    // second window.
    EXPECT_EQ(columns(p1.FileFont(itemSlot(0, 1)), 21, 3), "015");
    EXPECT_EQ(columns(p1.PageInfo, 22, 1), " ");
    EXPECT_EQ(p1.PageInfo1, QString(50, u' '));
    EXPECT_EQ(r.fields.Doc_Reserved1, "2");
    EXPECT_EQ(r.fields.Doc_Reserved2, cols(50, {{1, "reserved two"}}));
    EXPECT_EQ(r.fields.Doc_Reserved3, "3");
    EXPECT_EQ(r.fields.Doc_Reserved4, "4");
    // Slot 0 (no windows) still replaced the top fixed area.
    EXPECT_EQ(r.layout.page(2).PageInfo, cols(100)); // slot 0's column 22 "1" inverted to blank
}

TEST(LayoutDocOld, V83ReadsPageLineTwoAndMultipliesMediaTimes)
{
    Read r = readFixture("v83.zpp");
    ASSERT_TRUE(r.result.ok());
    const ScreenLayout &l = r.layout;
    const PageRecord &p1 = l.page(1);
    EXPECT_EQ(p1.PageInfo1, cols(50, {{1, "p1"}}));
    EXPECT_EQ(p1.PageInfo2, "second");
    EXPECT_EQ(p1.PageInfo3, "third");
    EXPECT_EQ(columns(p1.PageInfo, 22, 1), "1");
    // Zero stays zero under the multiplication, but the field still has to come out as eight
    // digits.
    EXPECT_EQ(columns(p1.FileInfo(itemSlot(0, 0)), 31, 8), "00000000");
    EXPECT_EQ(columns(p1.FileInfo(itemSlot(0, 0)), 39, 8), "00001200");
    EXPECT_EQ(columns(p1.FileInfo(itemSlot(0, 0)), 47, 8), "00010000");
    EXPECT_EQ(columns(p1.FileInfo(itemSlot(1, 0)), 31, 8), "00000500");
    // Word pages are rendered again.
    EXPECT_EQ(columns(p1.FileInfo(itemSlot(2, 0)), 56, 1), "0");
    // Slot 0 stays; the document's top fixed area is kept.
    EXPECT_EQ(l.Page_WinCount[2], 1);
    EXPECT_TRUE(l.page(2).PageInfo.startsWith(u8("顶部")));

    // The counterpart from the next version: 8.4 already uses the new time unit, so 12 must stay
    // 12. Multiplying here too would make the medium's times a hundred times too long.
    Read r84 = readFixture("v84.zpp");
    ASSERT_TRUE(r84.result.ok());
    EXPECT_EQ(columns(r84.layout.page(1).FileInfo(0), 39, 8), "00000012");
}

TEST(LayoutDocOld, UnrecognisedIsReadAsTheOldestFormOnlyWhenAccepted)
{
    // Built by hand in the oldest form: no screen text, no second page line and no function pages.
    // The version 7.55 lies in the gap between 7.5 and 7.6, so it is not recognised.
    DocBuilder b;
    b.line({DocBuilder::q("?"), DocBuilder::q("NOVK QMPLAY 0007.55")}).line({"1"});
    b.line({"1", DocBuilder::q(cols(100, {{22, "1"}}))}).window(0, 0, 0, 5, 5, cols(50, {{8, "255"}}));
    b.line({"0", DocBuilder::q("one")});
    // Without acceptance the outcome is Refused, not Error, so a caller can tell a document worth
    // asking about from a broken one.
    Read refused = readBytes(b.bytes());
    EXPECT_EQ(refused.result.status, doc::ReadStatus::Refused);

    // The last argument accepts unrecognised documents. The bytes are the same as before, so the
    // different outcome comes from that argument alone.
    Read r = readBytes(b.bytes(), QSize(1024, 768), true);
    ASSERT_TRUE(r.result.ok()) << r.result.errText.toStdString();
    EXPECT_EQ(r.result.version, doc::V_Oldest);
    // The decimal 255 of slot 0 shows up as FF in slot 2, so both the colour conversion and the
    // move to the top fixed area took place.
    EXPECT_EQ(columns(r.layout.page(2).WinInfo(0), 8, 8), "FF      ");
    EXPECT_EQ(r.layout.Page_WinCount[2], 1);
}

// ---- Scaling and limits -------------------------------------------------------------------

TEST(LayoutDocScale, DesignSizeAndFactors)
{
    // A design size as stored in the document, four columns of width and four of height, with the
    // real screen and the results expected on it.
    struct Case {
        const char *name;
        QString screenText;
        QSize screen;
        int left, top, width, height; // expected for a window 5, 5, 10, 10
        const char *font;             // expected for a font size 012
    };
    // Left and width follow the width factor; top, height and the font size follow the height
    // factor, so doubling the width leaves font 012 alone. A zero or blank design width leaves the
    // horizontal values unscaled instead of dividing by zero. At half height the top 5 becomes
    // 2.5, which rounds to the even 2, and font 12 becomes 006.
    const Case cases[] = {
        {"same_size", "10240768", QSize(1024, 768), 5, 5, 10, 10, "012"},
        {"double_width", "10240768", QSize(2048, 768), 10, 5, 20, 10, "012"},
        {"zero_width_not_scaled", "00000768", QSize(2048, 1536), 5, 10, 10, 20, "024"},
        {"blank_width_not_scaled", "    0768", QSize(2048, 1536), 5, 10, 10, 20, "024"},
        {"half_height", "10240768", QSize(1024, 384), 5, 2, 10, 5, "006"},
    };
    for (const Case &c : cases) {
        DocBuilder b;
        // The "04" in columns 9 and 10 announces four function pages after the numbered ones. The
        // first page written is slot 0, the second is page 1.
        b.header().screen(1, c.screenText + "04").page(0).page(1).window(1, 5, 5, 10, 10);
        // The item line is spelled out to set the font size at column 21; its seven fields are
        // info, path, move, picture, title, text and font.
        b.line({DocBuilder::q("01"), DocBuilder::q(""), DocBuilder::q(""), DocBuilder::q(""),
                DocBuilder::q(""), DocBuilder::q("t"), DocBuilder::q(cols(100, {{21, "012"}, {46, "2"}}))});
        for (int i = 0; i < 4; ++i)
            b.page(0);
        Read r = readBytes(b.bytes(), c.screen);
        ASSERT_TRUE(r.result.ok()) << c.name;
        const PageRecord &p = r.layout.page(1);
        EXPECT_EQ(p.WinLeft(0), c.left) << c.name;
        EXPECT_EQ(p.WinTop(0), c.top) << c.name;
        EXPECT_EQ(p.WinWidth(0), c.width) << c.name;
        EXPECT_EQ(p.WinHeight(0), c.height) << c.name;
        EXPECT_EQ(columns(p.FileFont(0), 21, 3), c.font) << c.name;
    }
}

// The document declares 60 pages, more than Max_Page. Pages 51 to 60 must still be parsed to reach
// the function pages, which then land directly behind page 50, so F1 is in slot 51 and not 61.
TEST(LayoutDocLimits, SurplusPagesAreSkippedAndFunctionPagesFollowThePagesKept)
{
    DocBuilder b;
    b.header().screen(60);
    for (int p = 0; p <= 60; ++p)
        b.page(0, QStringLiteral("P%1").arg(p));
    // The window on each function page lets the test see that the window counts move along with
    // the page texts.
    for (int f = 1; f <= 4; ++f)
        b.page(1, QStringLiteral("F%1").arg(f)).window(0);
    Read r = readBytes(b.bytes());
    ASSERT_TRUE(r.result.ok()) << r.result.errText.toStdString();
    EXPECT_EQ(r.layout.Screen_PageCount, Max_Page);
    EXPECT_TRUE(r.layout.page(50).PageInfo.startsWith("P50 "));
    EXPECT_TRUE(r.layout.page(51).PageInfo.startsWith("F1 "));
    EXPECT_TRUE(r.layout.page(Max_Page + 4).PageInfo.startsWith("F4 "));
    EXPECT_EQ(r.layout.Page_WinCount[Max_Page + 4], 1);
}

// Two limits with different outcomes: windows beyond Max_Win are dropped and the read succeeds,
// but one item too many in a window makes the whole read fail.
TEST(LayoutDocLimits, SurplusWindowsAreSkippedAndTooManyItemsFail)
{
    DocBuilder b;
    b.header()
        .screen(2)
        .page(0)
        .line({"32", DocBuilder::q("")})
        .line({DocBuilder::q(""), DocBuilder::q(""), DocBuilder::q("")});
    for (int w = 0; w < 32; ++w)
        b.window(1, w).item("01", QStringLiteral("W%1").arg(w));
    // Finding this title on page 2 proves that the surplus windows were consumed together with
    // their items; otherwise the reader would take a leftover window line for the next page.
    b.page(0, "NEXT");
    for (int i = 0; i < 4; ++i)
        b.page(0);
    Read r = readBytes(b.bytes());
    ASSERT_TRUE(r.result.ok()) << r.result.errText.toStdString();
    EXPECT_EQ(r.layout.Page_WinCount[1], Max_Win);
    EXPECT_EQ(r.layout.page(1).FileText(itemSlot(0, 29)), "W29");
    EXPECT_TRUE(r.layout.page(2).PageInfo.startsWith("NEXT"));

    // 31 items fill the item slots; a 32nd cannot be held.
    for (int items : {31, 32}) {
        DocBuilder d;
        d.header().screen(1).page(0).page(1).window(items);
        for (int i = 0; i < items; ++i)
            d.item("01", QString::number(i));
        for (int i = 0; i < 4; ++i)
            d.page(0);
        Read ri = readBytes(d.bytes());
        if (items == 31) {
            ASSERT_TRUE(ri.result.ok());
            EXPECT_EQ(ri.layout.page(1).FileText(itemSlot(30, 0)), "30");
        } else {
            EXPECT_EQ(ri.result.status, doc::ReadStatus::Error);
            EXPECT_EQ(ri.result.errNumber, 9);
        }
    }
}

// Three pages are declared, but the data ends after page 1. An end between pages is accepted and
// the rest become blank pages; an end inside a page is error 62.
TEST(LayoutDocLimits, EndAfterACompletePageStopsQuietly)
{
    DocBuilder b;
    b.header().screen(3).page(0).page(1, "ONE").window(0);
    Read r = readBytes(b.bytes());
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.layout.Screen_PageCount, 3); // as declared
    EXPECT_EQ(r.layout.page(3).PageInfo, QString(100, u' '));
    EXPECT_EQ(r.layout.Page_WinCount[3], 0);
}

TEST(LayoutDocLimits, NegativeFunctionPageCountLeavesBlankPages)
{
    // Columns 9-10 "-4": not even slot 0 is read. Every slot is then a blank
    // page, also where older documents move slot 0 to the top fixed area, and
    // the document writes back to what it reads again.
    for (const char *version : {"NOVK QMPLAY 0008.00", "NOVK QMPLAY 0008.70"}) {
        SCOPED_TRACE(version);
        DocBuilder b;
        // The last slot to read is the page count plus the function page count, here 1 - 4 = -3,
        // which lies before slot 0, so the page and window that follow are ignored.
        b.header(version).screen(1, "10240768-4").page(1, "IGNORED").window(0);
        Read r = readBytes(b.bytes());
        ASSERT_TRUE(r.result.ok()) << r.result.errText.toStdString();
        for (int p = 0; p <= 5; ++p) {
            EXPECT_EQ(r.layout.page(p).PageInfo, QString(100, u' ')) << p;
            EXPECT_EQ(r.layout.page(p).PageInfo1, QString(50, u' ')) << p;
            EXPECT_EQ(r.layout.Page_WinCount[p], 0) << p;
        }
        DocScreenFields fields = r.fields;
        // putScreenSize also puts "04" into columns 9 and 10, replacing the "-4". Without that the
        // second read would skip the pages just written.
        doc::putScreenSize(fields.Doc_ScreenText, QSize(1024, 768));
        Read again = readBytes(doc::writeDocument(r.layout, fields, writeOptions()));
        ASSERT_TRUE(again.result.ok());
        EXPECT_TRUE(again.layout.sameDocument(r.layout));
    }
}

// ---- Bad input ----------------------------------------------------------------------------

TEST(LayoutDocBadInput, EveryTruncationEndsCleanly)
{
    const QByteArray full = fixture("v870.zpp");
    ASSERT_TRUE(readBytes(full).result.ok());
    int errors = 0;
    for (qsizetype n = 0; n < full.size(); ++n) {
        Read r = readBytes(full.left(n));
        if (r.result.status == doc::ReadStatus::Error) {
            ++errors;
            EXPECT_FALSE(r.result.errText.isEmpty());
        }
    }
    // Not every prefix fails, because a cut right after a complete page is accepted; hence a share
    // of nine tenths and not the full count.
    EXPECT_GT(errors, full.size() * 9 / 10);
    // Cut inside the last item line: the end of the file in the middle of a page.
    Read cut = readBytes(full.left(full.size() - 5));
    EXPECT_EQ(cut.result.status, doc::ReadStatus::Error);
    EXPECT_EQ(cut.result.errNumber, 62);
}

TEST(LayoutDocBadInput, MalformedDocumentsGiveAnError)
{
    // Gives each case a new builder that holds just the header, so no case inherits lines from
    // another.
    auto head = [] {
        DocBuilder b;
        b.header();
        return b;
    };
    // A damaged document and the error number it must give. Going by the cases, 6 stands for a
    // number too large, 9 for a negative count, 13 for text in place of a number, 62 for data that
    // ends too early and 7 for an oversized field.
    struct Case {
        const char *name;
        QByteArray bytes;
        int32_t errNumber;
    };
    std::vector<Case> cases;
    {
        DocBuilder b = head();
        b.screen(1000000000);
        cases.push_back({"page_count_1e9", b.bytes(), 6});
    }
    {
        DocBuilder b = head();
        b.screen(1).page(1000000000);
        cases.push_back({"window_count_1e9", b.bytes(), 6});
    }
    {
        DocBuilder b = head();
        // Unlike 1000000000, this count fits in 16 bits and is accepted as a number; the read then
        // fails because the window lines run out.
        b.screen(1).page(30000);
        cases.push_back({"window_count_past_end", b.bytes(), 62});
    }
    {
        DocBuilder b = head();
        b.screen(1).page(1).window(1000000000);
        cases.push_back({"item_count_1e9", b.bytes(), 6});
    }
    {
        DocBuilder b = head();
        // Negative page and window counts are errors, in contrast to a negative function page
        // count, which merely leaves blank pages.
        b.screen(-1);
        cases.push_back({"negative_page_count", b.bytes(), 9});
    }
    {
        DocBuilder b = head();
        b.screen(1).page(-2);
        cases.push_back({"negative_window_count", b.bytes(), 9});
    }
    {
        DocBuilder b = head();
        b.screen(1).page(1).window(0, 99999999999LL);
        cases.push_back({"left_beyond_32_bits", b.bytes(), 6});
    }
    {
        DocBuilder b = head();
        // Stands where the page count belongs. The leading 12 must not be taken as the number with
        // the letters ignored.
        b.line({"12abc"});
        cases.push_back({"number_with_letters", b.bytes(), 13});
    }
    {
        DocBuilder b = head();
        // The end of the data is accepted after a complete page, but here not even slot 0 is
        // present, so it is an error.
        b.screen(1);
        cases.push_back({"no_pages", b.bytes(), 62});
    }
    {
        DocBuilder b = head();
        b.screen(1).line({"0", "\"quote left open"});
        cases.push_back({"quote_left_open", b.bytes(), 62});
    }
    {
        // 100 << 20 is 104857600 bytes in a single field. The quoted and the bare form are both
        // tried, since the limit has to hold for either.
        QByteArray big = head().screen(1).bytes() + "0,\"" + QByteArray(100 << 20, 'A') + "\"\r\n";
        cases.push_back({"field_of_100_MB", big, 7});
        QByteArray bare = head().screen(1).bytes() + "0," + QByteArray(100 << 20, 'B') + "\r\n";
        cases.push_back({"unquoted_field_of_100_MB", bare, 7});
    }
    {
        // A window 2^31 - 1 wide on a screen of twice the design width.
        DocBuilder b = head();
        // Kept out of the table because it needs a wider screen: the width itself fits in 32 bits,
        // but 2147483647 * 2 does not, so the overflow arises in the scaling and not in the
        // parsing.
        b.screen(1).page(0).page(1).window(0, 0, 0, 2147483647, 1);
        Read r = readBytes(b.bytes(), QSize(2048, 768));
        EXPECT_EQ(r.result.errNumber, 6) << "scaled_beyond_32_bits";
    }
    for (const Case &c : cases) {
        Read r = readBytes(c.bytes);
        EXPECT_EQ(r.result.status, doc::ReadStatus::Error) << c.name;
        EXPECT_EQ(r.result.errNumber, c.errNumber) << c.name << " " << r.result.errText.toStdString();
    }
}

TEST(LayoutDocBadInput, BinaryJunk)
{
    // The fixed seed gives the same junk on each run, so a failing round can be repeated.
    QRandomGenerator gen(20210109);
    for (int round = 0; round < 50; ++round) {
        // The lengths run from 4096 to 4096 + 49 * 97 = 8849 bytes, so the data ends at a
        // different place in each round.
        QByteArray junk(4096 + round * 97, Qt::Uninitialized);
        for (char &c : junk)
            c = char(gen.bounded(256));
        // Odd rounds get a valid current header, which takes the junk past the version check and
        // into the page reader; even rounds leave the version itself unrecognisable.
        if (round % 2)
            junk.prepend("\"x\",\"NOVK QMPLAY 0008.70\",\"d\"\r\n");
        // Either Refused or Error will do, depending on whether the round has a header. With
        // acceptance given below, Refused is no longer an outcome and it must be Error.
        Read refused = readBytes(junk);
        EXPECT_NE(refused.result.status, doc::ReadStatus::Ok);
        Read accepted = readBytes(junk, QSize(1024, 768), true);
        EXPECT_EQ(accepted.result.status, doc::ReadStatus::Error);
    }
}

// ---- Writing back ----------------------------------------------------------------------------

TEST(LayoutDocWrite, CurrentDocumentsWriteBackByteForByte)
{
    for (const char *name : {"v870.zpp", "v870_nopages.zpp"}) {
        SCOPED_TRACE(name);
        const QByteArray original = fixture(name);
        Read r = readBytes(original);
        ASSERT_TRUE(r.result.ok());
        const QByteArray written = doc::writeDocument(r.layout, r.fields, writeOptions());
        EXPECT_EQ(written, original);
    }
    // n = 3 reads slots 0 to 7: the text notice area holds its Word item.
    Read r = readFixture("v870.zpp");
    EXPECT_EQ(r.layout.Screen_PageCount, 3);
    EXPECT_EQ(r.layout.Page_WinCount[7], 1);
    EXPECT_EQ(r.layout.page(7).FilePath(0), u8("D:\\doc\\通知.doc"));
    EXPECT_EQ(r.layout.page(1).WinLeft(1), 512);
    EXPECT_EQ(r.layout.page(3).WinLeft(0), -10);
    EXPECT_TRUE(r.layout.page(1).PageInfo.startsWith(u8("首页\"甲\"")));
    EXPECT_EQ(r.layout.page(1).FileText(0), u8("第一行，\"引号\"\r\n第二行, 逗号\r\n\r\n末行"));
    Read none = readFixture("v870_nopages.zpp");
    EXPECT_EQ(none.layout.Screen_PageCount, 0);
    EXPECT_EQ(none.layout.Page_WinCount[1], 1); // the top fixed area at slot 1
}

TEST(LayoutDocWrite, OlderDocumentsReadBackEqualOnceWritten)
{
    for (const char *name : {"v40.zpp", "v75.zpp", "v76.zpp", "v77.zpp", "v80.zpp", "v83.zpp", "v84.zpp"}) {
        SCOPED_TRACE(name);
        // Read at 1.5 times the design size, so the layout to be written holds both converted and
        // scaled values.
        Read first = readFixture(name, QSize(1536, 1152));
        ASSERT_TRUE(first.result.ok());
        DocScreenFields fields = first.fields;
        // Records the size the windows now have. The second read then scales by 1; with the old
        // design size it would enlarge them by 1.5 again and the layouts would differ.
        doc::putScreenSize(fields.Doc_ScreenText, QSize(1536, 1152));
        const QByteArray written = doc::writeDocument(first.layout, fields, writeOptions());
        Read again = readBytes(written, QSize(1536, 1152));
        // The render-cache names of Word and Excel items are not stored.
        if (first.layout.page(1).FileInfo(itemSlot(2, 0)).startsWith("05"))
            first.layout.page(1).FileTitle(itemSlot(2, 0)).clear();
        ASSERT_TRUE(again.result.ok());
        // Whatever version was read, the writer stores the current form, so none of the old
        // conversions runs on the second read.
        EXPECT_EQ(again.result.version, doc::V86);
        EXPECT_TRUE(again.layout.sameDocument(first.layout));
        EXPECT_EQ(again.fields, fields);
    }
}

TEST(LayoutDocWrite, DoubleQuotesInAnyFieldShiftNothing)
{
    // Built in memory, with values padded by cols to the fixed width of their fields, because the
    // reader returns them padded and the comparison is exact.
    ScreenLayout l;
    l.Screen_PageCount = 1;
    for (int p = 0; p <= 5; ++p) {
        l.page(p).PageInfo = cols(100, {{1, "a\"b"}});
        l.page(p).PageInfo1 = cols(50, {{1, "\""}});
        // The hardest kind of content: taken literally, the quote, comma and quote inside the text
        // would end this field and begin another, moving the fields behind it by one.
        l.page(p).PageInfo2 = "x\",\"y";
        l.page(p).PageInfo3 = "\"\r\n\"";
    }
    PageRecord &p1 = l.page(1);
    // The counts decide what is stored, so without them the window and the item filled in below
    // would not be written.
    l.Page_WinCount[1] = 1;
    l.Win_FileCount[1][0] = 1;
    p1.WinInfo(0) = cols(50, {{1, "\"w\""}});
    p1.WinLeft(0) = 1;
    p1.WinTop(0) = 2;
    p1.WinWidth(0) = 3;
    p1.WinHeight(0) = 4;
    p1.WinPic(0) = "001\"p.jpg";
    ItemTexts &it = p1.item(0);
    it.FileInfo = cols(200, {{1, "01"}, {10, "\""}});
    it.FilePath = "C:\\\"a\".txt";
    it.FileMove = cols(50, {{1, "\"\""}});
    it.FilePic = "\",";
    it.FileTitle = "t\"";
    // Ends in a quote, comma, quote and line end, which together look like the end of a field and
    // of a line.
    it.FileText = u8("中\"文\",\"\r\n");
    it.FileFont = cols(100, {{46, "2"}, {60, "\""}});
    DocScreenFields fields;
    doc::putScreenSize(fields.Doc_ScreenText, QSize(1024, 768));
    fields.Doc_Reserved2 = cols(50, {{1, "r\"2"}});

    const QByteArray bytes = doc::writeDocument(l, fields, writeOptions());
    Read back = readBytes(bytes);
    ASSERT_TRUE(back.result.ok()) << back.result.errText.toStdString();
    EXPECT_TRUE(back.layout.sameDocument(l));
    EXPECT_EQ(back.fields, fields);
    EXPECT_EQ(back.layout.page(1).FileText(0), u8("中\"文\",\"\r\n"));
}

TEST(LayoutDocWrite, ExportCopiesStoreFileNamesOnly)
{
    Read r = readFixture("v870.zpp");
    ASSERT_TRUE(r.result.ok());
    PageRecord &p1 = r.layout.page(1);
    // Gives the title a full path, to show that titles are shortened like the other path fields.
    p1.FileTitle(itemSlot(1, 0)) = "C:\\titles\\t.txt";
    const QByteArray bytes = doc::writeDocument(r.layout, r.fields, writeOptions(true));
    Read e = readBytes(bytes);
    ASSERT_TRUE(e.result.ok());
    const PageRecord &x = e.layout.page(1);
    EXPECT_EQ(x.WinPic(0), "001w\".jpg"); // picture mode kept
    // The count 002 and the \x01 between the names stay, and each path in the list is cut down
    // separately. The literal is split after \x01 because the compiler would otherwise take the
    // following b as another hexadecimal digit.
    EXPECT_EQ(x.FilePath(itemSlot(1, 0)), QString::fromUtf8("002a.jpg\x01"
                                                            "b.png")); // counted list
    EXPECT_EQ(x.FilePic(itemSlot(1, 0)), "001c.bmp");
    EXPECT_EQ(x.FileTitle(itemSlot(1, 0)), "t.txt");
    EXPECT_EQ(x.FilePath(itemSlot(0, 1)), u8("片.mp4"));
    EXPECT_EQ(e.layout.page(7).FilePath(0), u8("通知.doc"));
    EXPECT_EQ(x.FileText(0), p1.FileText(0)); // texts are not paths
    // The layout itself keeps its paths.
    EXPECT_EQ(p1.FilePath(itemSlot(1, 0)), u8("002C:\\图片\\a.jpg\x01"
                                              "D:\\b.png"));
}

TEST(LayoutDocWrite, WordAndExcelCacheNamesAreNeverStored)
{
    Read r = readFixture("v83.zpp");
    ASSERT_TRUE(r.result.ok());
    // Makes sure the reader delivered the cache name, so that the empty title after the round trip
    // is the writer's doing.
    EXPECT_EQ(r.layout.page(1).FileTitle(itemSlot(2, 0)), "~!20090101.@#$");
    Read back = readBytes(doc::writeDocument(r.layout, r.fields, writeOptions()));
    EXPECT_EQ(back.layout.page(1).FileTitle(itemSlot(2, 0)), "");
}

TEST(LayoutDocWrite, ScreenSizeIntoTheScreenText)
{
    QString st = cols(50, {{11, "keep"}});
    doc::putScreenSize(st, QSize(800, 600));
    // Width and height are padded to four digits, 800 to 0800 and 600 to 0600, followed by "04";
    // the text from column 11 on is untouched.
    EXPECT_EQ(st, cols(50, {{1, "08000600"}, {9, "04"}, {11, "keep"}}));
    doc::putScreenSize(st, QSize(12000, 10000));
    // Each number has four columns; five digits of width would push the height and the function
    // page count out of place.
    EXPECT_EQ(st.left(10), "9999999904"); // the design size is limited to 9999
}

// The writer and the reader keep the same windows per page: a page with the
// most windows (each with the most items) reads back as written, and a page
// that holds a window beyond them in memory is written with the windows the
// reader keeps, so that the document reads back equal and the pages after it
// stay in place.
TEST(LayoutDocWrite, MostWindowsPerPageRoundTrip)
{
    // The first run holds as many windows as the reader keeps, the second fills the slots in
    // memory beyond that.
    for (const int inMemory : {int(Max_Win), int(WinSlots)}) {
        SCOPED_TRACE(inMemory);
        ScreenLayout l;
        l.Screen_PageCount = 2;
        for (int p = 0; p <= 6; ++p) {
            l.page(p).PageInfo = cols(100, {{1, QStringLiteral("P%1").arg(p)}});
            l.page(p).PageInfo1 = cols(50);
        }
        l.Page_WinCount[1] = int16_t(inMemory);
        for (int w = 0; w < inMemory; ++w) {
            PageRecord &rec = l.page(1);
            rec.WinInfo(w) = cols(50, {{1, QStringLiteral("W%1").arg(w)}});
            rec.WinLeft(w) = w;
            rec.WinWidth(w) = 10 + w;
            l.Win_FileCount[1][w] = ItemsPerWin;
            for (int i = 0; i < ItemsPerWin; ++i) {
                const int k = itemSlot(i, w);
                rec.FileInfo(k) = cols(200, {{1, "01"}});
                rec.FileMove(k) = cols(50);
                rec.FileFont(k) = cols(100, {{46, "0"}});
                // The text names its window and item, so an item that slipped into another slot
                // would be noticed.
                rec.FileText(k) = QStringLiteral("%1/%2").arg(w).arg(i);
            }
        }
        l.Page_WinCount[2] = 1;
        l.page(2).WinInfo(0) = cols(50, {{1, "AFTER"}});
        DocScreenFields fields;
        doc::putScreenSize(fields.Doc_ScreenText, QSize(1024, 768));
        const QByteArray written = doc::writeDocument(l, fields, writeOptions());
        Read r = readBytes(written);
        ASSERT_TRUE(r.result.ok()) << r.result.errText.toStdString();
        // The expected count is the same in both runs, although the second had more windows in
        // memory.
        EXPECT_EQ(r.layout.Page_WinCount[1], Max_Win);
        EXPECT_EQ(r.layout.page(1).FileText(itemSlot(ItemsPerWin - 1, Max_Win - 1)),
                  QStringLiteral("%1/%2").arg(Max_Win - 1).arg(ItemsPerWin - 1));
        // Page 2 shows that the window count written for page 1 agrees with the window lines
        // behind it; otherwise this page would be read from the wrong line.
        EXPECT_EQ(r.layout.Page_WinCount[2], 1);
        EXPECT_TRUE(r.layout.page(2).WinInfo(0).startsWith("AFTER"));
        // What was read writes back byte for byte.
        EXPECT_EQ(doc::writeDocument(r.layout, r.fields, writeOptions()), written);
        // In the second run the layout in memory still has the windows that were not written, so
        // equality can be asked of the first run alone.
        if (inMemory == Max_Win) {
            EXPECT_TRUE(r.layout.sameDocument(l));
        }
    }
}
