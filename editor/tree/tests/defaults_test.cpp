// The first values of new items: the exact seven texts of a first item of
// every kind, inheritance from the window's previous item of the same kind
// (behind index 0 and behind a later item), the large-window rule, the font
// size by window height, and the kinds with values of their own.
#include "editor/tree/defaults.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

using Patches = std::vector<std::pair<int, const char *>>;

// `width` blanks with each value written at its 1-based column.
QString blanksWith(int width, const Patches &patches)
{
    QString out(width, u' ');
    for (const auto &[col, value] : patches) {
        const QString v = s(value);
        out.replace(col - 1, v.size(), v);
    }
    return out;
}
QString with(QString base, const Patches &patches)
{
    for (const auto &[col, value] : patches) {
        const QString v = s(value);
        base.replace(col - 1, v.size(), v);
    }
    return base;
}

// The font block of a new item in a window 32 pixels high or more, font "Arial".
const char *const FontArial23 = "Arial               023"
                                "0000"
                                "000000FF"
                                "00000001"
                                "022"
                                "00000000";

// The adder's order for one new item: the base, the kind written again (the
// item tree's rebuild leaves a kind of 01 to 20 as it is), the values by kind.
void make(PageRecord &rec, const ItemDefaults &d, const std::function<void()> &textFile = {})
{
    Item_Compose(rec, d);
    setColumns(rec.FileInfo(itemSlot(d.item, d.win)), 1, 2, Item_KindText(d.kind));
    Item_KindValues(rec, d, textFile);
}

// A first item: slot 0 of window 2 of a window 300 x 200.
ItemDefaults first(int16_t kind, const QString &path = QString())
{
    ItemDefaults d;
    d.kind = kind;
    d.path = path;
    d.win = 2;
    d.item = 0;
    d.previous = 0;
    d.count = 1;
    d.winWidth = 300;
    d.winHeight = 200;
    d.draw = QRect(10, 20, 300, 200);
    d.zoom = 0.5;
    d.fontName = s("Arial");
    return d;
}

struct KindCase {
    const char *name;
    int16_t kind;
    const char *path; // the path text handed over
    Patches info;     // written over the base FileInfo (kind "0" "00000001")
    Patches move;     // written over the base FileMove (speed "0010", count "00")
    Patches font;     // written over the base font block
    bool noFont;      // FileFont is an empty text
    const char *filePath, *fileText, *fileTitle, *filePic;
};

// The drawing rectangle 10, 20, 300 x 200 at zoom 0.5 in window units.
const char *const Cells = "00020000400060000400";

const std::vector<KindCase> &kindCases()
{
    static const std::vector<KindCase> cases = {
        {"blank", 0, "", {}, {}, {}, false, "", "", "", ""},
        {"text", 1, "", {}, {{21, "000003"}}, {}, false, "", "Enter the word", "", ""},
        {"rich", 2, "", {}, {{21, "000003"}}, {}, false, "", "", "", ""},
        {"picture",
         3,
         "",
         {},
         {{21, "000003"}},
         {},
         false,
         "",
         "",
         "",
         "003a\x01"
         "b\x01"
         "c"},
        {"textfile", 4, "/d/a.txt", {}, {{21, "000003"}}, {}, false, "/d/a.txt", "loaded", "", ""},
        {"word",
         5,
         "/d/a.doc",
         {{4, "00FFFFFF"}, {51, "1"}, {57, "1001"}},
         {{21, "000010"}},
         {},
         false,
         "/d/a.doc",
         "",
         "",
         ""},
        {"excel",
         6,
         "/d/a.xls",
         {{4, "00FFFFFF"}, {35, "0103000001"}, {57, "1001"}},
         {{21, "000010"}},
         {},
         false,
         "/d/a.xls",
         "",
         "",
         ""},
        {"video",
         7,
         "/d/a.mp4",
         {{31, "000000000000000000000000"}, {55, "1000"}},
         {},
         {},
         false,
         "/d/a.mp4",
         "",
         "/d/a.mp4",
         ""},
        {"flash",
         8,
         "/d/a.swf",
         {{31, "000000000000000000000000"}, {55, "1000"}, {59, "1"}},
         {},
         {},
         false,
         "/d/a.swf",
         "",
         "/d/a.swf",
         ""},
        {"music",
         9,
         "/d/a.mp3",
         {{31, "000000000000000000000000"}, {55, "1000"}},
         {},
         {},
         false,
         "/d/a.mp3",
         "",
         "/d/a.mp3",
         ""},
        {"clock",
         10,
         "",
         {{31, "1000000FF0000FFFF0000FF0000FFFFFF0000FF0000000001"}, {92, "01"}},
         {{1, "0001"}, {21, "000010"}},
         {{21, "018"}},
         false,
         "",
         "",
         "",
         ""},
        {"graphic", 11, "", {}, {}, {}, false, "", "", "", ""},
        {"capture",
         12,
         "TV/Video",
         {{31, "1"}},
         {{1, "0001"}, {21, "000030"}},
         {},
         false,
         "TV/Video",
         "",
         "TV/Video",
         ""},
        {"web",
         13,
         "about:blank",
         {{31, Cells}, {51, "11"}},
         {{21, "000020"}},
         {},
         false,
         "about:blank",
         "",
         "about:blank",
         ""},
        {"table", 14, "", {}, {{21, "000003"}}, {}, false, "", "", "", ""},
        {"powerpoint",
         15,
         "/d/a.ppt",
         {{37, "11"}},
         {{21, "000100"}},
         {},
         false,
         "/d/a.ppt",
         "",
         "/d/a.ppt",
         ""},
        {"database", 16, "/d/x.mdb", {}, {{21, "000003"}}, {}, true, "", "", "", ""},
        {"program", 17, "", {{31, Cells}, {51, "11"}}, {{21, "000020"}}, {}, false, "", "", "", ""},
        {"field", 18, "", {}, {{21, "000001"}}, {{28, "FFFFFF  "}}, false, "", "Enter #IN# word", "", ""},
        {"tabletext", 19, "", {}, {{21, "000003"}}, {}, false, "", "", "", ""},
        {"chart", 20, "", {}, {}, {}, false, "", "", "", ""},
    };
    return cases;
}

TEST(ItemDefaults, FirstItemOfEveryKind)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.name);
        PageRecord rec;
        ItemDefaults d = first(c.kind, s(c.path));
        if (c.kind == 3)
            d.pictures = s("003a\x01"
                           "b\x01"
                           "c");
        int loads = 0;
        make(rec, d, [&] {
            ++loads;
            rec.FileText(itemSlot(0, 2)) = s("loaded");
        });
        const ItemTexts &it = rec.peekItem(itemSlot(0, 2));
        const QString kind = Item_KindText(c.kind);
        QString info = blanksWith(200, {{1, "0"}, {3, "000000001"}});
        info.replace(0, 2, kind);
        EXPECT_EQ(it.FileInfo, with(info, c.info));
        EXPECT_EQ(it.FileMove, with(blanksWith(50, {{13, "0010"}, {32, "00"}}), c.move));
        if (c.noFont)
            EXPECT_TRUE(it.FileFont.isEmpty());
        else
            EXPECT_EQ(it.FileFont, with(blanksWith(100, {{1, FontArial23}}), c.font));
        EXPECT_EQ(it.FilePath, s(c.filePath));
        EXPECT_EQ(it.FileText, s(c.fileText));
        EXPECT_EQ(it.FileTitle, s(c.fileTitle));
        EXPECT_EQ(it.FilePic, s(c.filePic));
        EXPECT_EQ(loads, c.kind == 4 ? 1 : 0);
        EXPECT_EQ(it.FileInfo.size(), 200);
        EXPECT_EQ(it.FileMove.size(), 50);
    }
}

TEST(ItemDefaults, PathTextsOfTheKindsWithoutAFile)
{
    EXPECT_EQ(Item_PathText(12), s("TV/Video"));
    EXPECT_EQ(Item_PathText(13), s("about:blank"));
    for (int16_t k : {0, 1, 2, 3, 10, 11, 14, 16, 17, 18, 19, 20})
        EXPECT_TRUE(Item_PathText(k).isEmpty()) << k;
}

// A window holding one item of kind 7 with looks of its own.
struct Previous {
    PageRecord rec;
    QString info, move, font;
    explicit Previous(int16_t kind, int index = 0)
    {
        info = blanksWith(
            200, {{1, "070"}, {4, "0000FF00"}, {31, "111111111111111111111111"}, {55, "2222"}, {120, "own"}});
        info.replace(0, 2, Item_KindText(kind));
        move = blanksWith(
            50, {{1, "0001"}, {9, "0001"}, {13, "0042"}, {21, "000777"}, {27, "0009"}, {32, "0123"}});
        font = blanksWith(100, {{1, "Courier New         031"
                                    "1010"
                                    "00FF0000"},
                                {60, "kept"}});
        ItemTexts &it = rec.item(itemSlot(index, 2));
        it.FileInfo = info;
        it.FileMove = move;
        it.FileFont = font;
        it.FileTitle = s("old");
    }
};

// The same kind behind index 0: everything inherited (entry 0001 becomes
// 0000, count 0123 becomes 0023), then the kind's stay values and the
// large-window rule once more, because index 0 counts as no previous kind.
TEST(ItemDefaults, SameKindBehindIndexZeroInheritsAndTakesTheKindValuesAgain)
{
    Previous p(7);
    ItemDefaults d = first(7, s("/v/2.mp4"));
    d.item = 1;
    d.count = 2;
    d.previous = 0;
    d.winWidth = 720;
    make(p.rec, d);
    const ItemTexts &it = p.rec.peekItem(itemSlot(1, 2));
    EXPECT_EQ(it.FileInfo, with(p.info, {{31, "000000000000000000000000"}, {55, "1000"}}));
    EXPECT_EQ(it.FileMove, with(p.move, {{1, "0000"}, {13, "0000"}, {27, "0050"}, {32, "00"}}));
    EXPECT_EQ(columns(it.FileMove, 32, 4), s("0023"));
    EXPECT_EQ(it.FileFont, p.font);
    EXPECT_EQ(it.FileTitle, s("/v/2.mp4"));
    EXPECT_EQ(it.FilePath, s("/v/2.mp4"));
}

// Behind an item of index 1 or more: inherited only; no stay values, no
// large-window rule; the values that always apply still do.
TEST(ItemDefaults, ThirdItemInheritsFromTheSecondOnly)
{
    struct Case {
        const char *name;
        int16_t kind;
        Patches move; // expected over the previous item's FileMove
        Patches info; // expected over the previous item's FileInfo
    };
    const std::vector<Case> cases = {
        // 0001 turned into 0000, then the clock's entry "0001" again.
        {"clock", 10, {{1, "0001"}, {32, "00"}}, {}},
        {"powerpoint", 15, {{1, "0000"}, {21, "000100"}, {32, "00"}}, {{37, "11"}}},
        {"video", 7, {{1, "0000"}, {32, "00"}}, {{31, "000000000000000000000000"}}},
        {"text", 1, {{1, "0000"}, {32, "00"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Previous p(c.kind, 1);
        ItemDefaults d = first(c.kind);
        d.item = 2;
        d.count = 3;
        d.previous = 1;
        d.winWidth = 1920;
        d.winHeight = 1080;
        make(p.rec, d);
        const ItemTexts &it = p.rec.peekItem(itemSlot(2, 2));
        EXPECT_EQ(it.FileMove, with(p.move, c.move));
        EXPECT_EQ(it.FileInfo, with(p.info, c.info));
        EXPECT_EQ(it.FileFont, p.font);
    }
}

// A previous item of another kind, or one that is no item of the window: the
// new item starts from the base values.
TEST(ItemDefaults, NoInheritanceFromAnotherKindOrAStaleIndex)
{
    struct Case {
        const char *name;
        int prevIndex;
        int16_t prevKind;
        int16_t previous, item, count;
    };
    const std::vector<Case> cases = {
        {"other kind at 1", 1, 5, 1, 2, 3},
        {"other kind at 0", 0, 5, 0, 1, 2},
        // Cur_File left on a slot beyond the window's items (an empty window).
        {"stale index", 4, 7, 4, 0, 1},
        {"stale index beyond count", 3, 7, 3, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Previous p(c.prevKind, c.prevIndex);
        ItemDefaults d = first(7, s("/v.mp4"));
        d.previous = c.previous;
        d.item = c.item;
        d.count = c.count;
        make(p.rec, d);
        const ItemTexts &it = p.rec.peekItem(itemSlot(c.item, 2));
        EXPECT_EQ(it.FileInfo,
                  blanksWith(200, {{1, "07000000001"}, {31, "000000000000000000000000"}, {55, "1000"}}));
        EXPECT_EQ(it.FileMove, blanksWith(50, {{13, "0010"}, {32, "00"}}));
        EXPECT_EQ(it.FileFont, blanksWith(100, {{1, FontArial23}}));
    }
}

TEST(ItemDefaults, LargeWindowRuleOnAKindChange)
{
    struct Case {
        const char *name;
        int32_t width, height;
        const char *speed, *pixels;
    };
    const std::vector<Case> cases = {
        {"699 x 699", 699, 699, "0010", "    "},
        {"700 wide", 700, 100, "0000", "0050"},
        {"700 high", 100, 700, "0000", "0050"},
        {"full screen", 1920, 1080, "0000", "0050"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRecord rec;
        ItemDefaults d = first(1);
        d.winWidth = c.width;
        d.winHeight = c.height;
        make(rec, d);
        const QString move = rec.peekItem(itemSlot(0, 2)).FileMove;
        EXPECT_EQ(columns(move, 13, 4), s(c.speed));
        EXPECT_EQ(columns(move, 27, 4), s(c.pixels));
        EXPECT_EQ(columns(move, 21, 6), s("000003"));
    }
}

TEST(ItemDefaults, FontBlockByWindowHeightAndName)
{
    struct Case {
        const char *name;
        int32_t height;
        const char *font;
        const char *cols1to23;
    };
    const std::vector<Case> cases = {
        {"31 high", 31, "Arial", "Arial               012"},
        {"32 high", 32, "Arial", "Arial               023"},
        {"0 high", 0, "SimSun", "SimSun              012"},
        {"long name cut to 20", 400, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST023"},
        {"no name", 40, "", "                    023"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRecord rec;
        ItemDefaults d = first(1);
        d.winHeight = c.height;
        d.fontName = s(c.font);
        make(rec, d);
        const QString font = rec.peekItem(itemSlot(0, 2)).FileFont;
        EXPECT_EQ(font.size(), 100);
        EXPECT_EQ(font.left(23), s(c.cols1to23));
        EXPECT_EQ(font.mid(23, 31), s("0000"
                                      "000000FF"
                                      "00000001"
                                      "022"
                                      "00000000"));
        EXPECT_EQ(font.mid(54), QString(46, u' '));
        EXPECT_EQ(Item_FontBlock(s(c.font), c.height), font);
    }
}

// A clock behind another clock at index 1 or more takes no clock base; a
// clock behind index 0 inherits and still gets no clock base (only the
// stay values on top).
TEST(ItemDefaults, ClockBaseOnlyWithoutInheritance)
{
    Previous p(10, 0);
    ItemDefaults d = first(10);
    d.item = 1;
    d.count = 2;
    make(p.rec, d);
    const ItemTexts &it = p.rec.peekItem(itemSlot(1, 2));
    EXPECT_EQ(columns(it.FileInfo, 31, 24), s("111111111111111111111111"));
    EXPECT_EQ(columns(it.FileFont, 21, 3), s("031"));
    EXPECT_EQ(columns(it.FileInfo, 80, 11), QString(11, u' '));
    EXPECT_EQ(columns(it.FileInfo, 92, 2), s("01"));
    EXPECT_EQ(columns(it.FileMove, 1, 4), s("0001"));
    EXPECT_EQ(columns(it.FileMove, 21, 6), s("000010"));
}

// Tables and table texts never take over the previous item's font block.
TEST(ItemDefaults, TableKindsStartWithTheBaseFont)
{
    for (int16_t kind : {14, 19}) {
        SCOPED_TRACE(kind);
        Previous p(kind, 1);
        ItemDefaults d = first(kind);
        d.item = 2;
        d.count = 3;
        d.previous = 1;
        make(p.rec, d);
        const ItemTexts &it = p.rec.peekItem(itemSlot(2, 2));
        EXPECT_EQ(it.FileFont, blanksWith(100, {{1, FontArial23}}));
        EXPECT_EQ(it.FileInfo, p.info);
        EXPECT_EQ(columns(it.FileMove, 21, 6), s("000003"));
    }
}

// The kinds with values of their own, by what an operator sees.
TEST(ItemDefaults, DatabaseFieldAndPowerPoint)
{
    PageRecord rec;
    make(rec, first(16, s("/db/x.mdb")));
    const ItemTexts &db = rec.peekItem(itemSlot(0, 2));
    EXPECT_TRUE(db.FileFont.isEmpty());
    EXPECT_TRUE(db.FilePath.isEmpty());
    EXPECT_TRUE(db.FileText.isEmpty());

    make(rec, first(18));
    EXPECT_EQ(columns(rec.peekItem(itemSlot(0, 2)).FileFont, 28, 8), s("FFFFFF  "));

    ItemDefaults d = first(15, s("/p/show.pptx"));
    make(rec, d);
    EXPECT_EQ(columns(rec.peekItem(itemSlot(0, 2)).FileMove, 21, 6), s("000100"));
    EXPECT_EQ(rec.peekItem(itemSlot(0, 2)).FileTitle, s("/p/show.pptx"));
}

// The web page's rectangle in window units: divided by the display scale,
// rounded, five digits, held within them.
TEST(ItemDefaults, WebRectangleByZoom)
{
    struct Case {
        const char *name;
        QRect draw;
        double zoom;
        const char *cells;
    };
    const std::vector<Case> cases = {
        {"zoom 1", QRect(1, 2, 3, 4), 1.0, "00001000020000300004"},
        {"zoom 2 halves to even", QRect(5, 7, 640, 480), 2.0, "00002000040032000240"},
        {"no zoom counts as 1", QRect(5, 7, 640, 480), 0.0, "00005000070064000480"},
        {"negative left held at 0", QRect(-40, 0, 100, 100), 1.0, "00000000000010000100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageRecord rec;
        ItemDefaults d = first(13, s("about:blank"));
        d.draw = c.draw;
        d.zoom = c.zoom;
        make(rec, d);
        EXPECT_EQ(columns(rec.peekItem(itemSlot(0, 2)).FileInfo, 31, 20), s(c.cells));
    }
}

} // namespace
