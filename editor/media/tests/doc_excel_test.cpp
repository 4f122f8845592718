// The Excel item editor without its window: the sheet list and its mask,
// sheet names, loading repairs, the preview modes and which events draw.
#include "editor/media/tests/doc_fixture.h"

#include "editor/media/exceledit.h"

#include <functional>

using namespace qm;
using namespace qm::editor;
using qm::editor::testing::DocFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Builds a sheet-name text: a two-digit count, then each name followed by character 1. {"a", "b"}
// gives "02a", character 1, "b", character 1.
QString names(std::initializer_list<const char *> list)
{
    QString t = zeroPadded(qint64(list.size()), 2);
    for (const char *n : list)
        t += s(n) + QChar(1);
    return t;
}

// Each test starts with its own editor, already loaded with a workbook item of kind "06" that has
// three sheets and no names.
class ExcelEditTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        setInfo(1, s("06"));
        // Three fields in one write: columns 35-36 the shown sheet "01", 37-38 the sheet count
        // "03", and 39-44 the tick mask "000001", which ticks the first sheet.
        setInfo(35, s("0103000001"));
        setInfo(57, s("1001"));
        item().FilePath = s("/data/sales.xlsx");
        // A cache name that is not empty keeps the fake player from rendering, so a render counted
        // later shows that the editor emptied it.
        item().FileTitle = s("cache-old");
        ed.Load();
    }
    // Rows count from 0 and must be below count, as nothing checks them here.
    std::vector<bool> ticked(std::initializer_list<int> rows, int count)
    {
        std::vector<bool> t(size_t(count), false);
        for (int r : rows)
            t[size_t(r)] = true;
        return t;
    }
    ExcelEdit ed;
};

// The item has no sheet names, so the rows are the generic word plus a number. Reading the list
// neither draws nor marks the screen as modified.
TEST_F(ExcelEditTest, ANewItemListsThreeGenericSheetsWithTheFirstTicked)
{
    ed.LIST_UpDn();
    const ExcelView &x = ed.sheets();
    ASSERT_EQ(x.sheets.size(), 3);
    EXPECT_EQ(x.sheets[2], QM_ProPlay_Lang_Text(839) + s("3"));
    EXPECT_EQ(x.ticks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(x.sheetRow, 0);
    EXPECT_EQ(x.sspNo, s("1/3"));
    EXPECT_EQ(ed.view().sspSum, s("1/1"));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(modified(), 0);
}

TEST_F(ExcelEditTest, TickingOneAndThreeAndClickingThree)
{
    setInfo(37, s("05"));
    item().FileText = names({"a", "b", "c", "d", "e"});
    ed.LIST_UpDn();
    // Rows 0 and 2 set bits 1 and 4, so the mask is 5, written as one hex digit and filled with
    // blanks to six columns. The clicked row 2 becomes sheet "03".
    ed.Sheet_Click(2, ticked({0, 2}, 5));
    EXPECT_EQ(info(35, 2), s("03"));
    EXPECT_EQ(info(39, 6), s("5     "));
    EXPECT_EQ(ed.sheets().sspNo, s("3/5"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0); // shows at the next preview
    EXPECT_EQ(info(37, 2), s("05"));
}

// Six hex digits of four bits each give 24 ticks, so a full mask is FFFFFF. A click on row 25
// still makes sheet 26 the shown one, but its tick has no bit and the mask becomes 0.
TEST_F(ExcelEditTest, TheMaskHoldsTwentyFourSheets)
{
    setInfo(37, s("30"));
    ed.LIST_UpDn();
    ASSERT_EQ(ed.sheets().sheets.size(), 30);
    std::vector<bool> all(30, true);
    ed.Sheet_Click(0, all);
    EXPECT_EQ(info(39, 6), s("FFFFFF"));
    // Rows beyond the 24th cannot be ticked.
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(ed.sheets().ticks[i], i < 24) << i;
    ed.Sheet_Click(25, ticked({25}, 30));
    EXPECT_EQ(info(39, 6), s("0     "));
    EXPECT_EQ(info(35, 2), s("26"));
    EXPECT_FALSE(ed.sheets().ticks[25]);
}

struct NameCase {
    const char *name;
    QString fileText;
    int count;
    QStringList rows;
};

// In the third case the text is "03a", character 1, "b". The first two names are "a" and "b". The
// third finds no separator, so it is read from column 1 up to the first separator, which gives
// "03a" with the count digits in it.
TEST_F(ExcelEditTest, SheetNamesFromTheItemsText)
{
    const QString sheet = QM_ProPlay_Lang_Text(839);
    const NameCase cases[] = {
        {"one sheet is a generic name", names({"Only"}), 1, {sheet + s("1")}},
        {"names", names({"North", "South"}), 2, {s("North"), s("South")}},
        {"a last name without its separator: the scan starts again at column 1",
         s("03a") + QChar(1) + s("b"),
         3,
         {s("a"), s("b"), s("03a")}},
        {"empty text", QString(), 2, {sheet + s("1"), sheet + s("2")}},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        item().FileText = c.fileText;
        // The number of rows follows this column, not the count inside the text. The list with one
        // sheet shows a generic name although the text holds "Only".
        setInfo(37, zeroPadded(c.count, 2));
        ed.LIST_UpDn();
        EXPECT_EQ(ed.sheets().sheets, c.rows);
    }
}

// Sheet 7 of 4 falls back to sheet 1 in the item as well as in the editor. The repair is not an
// edit by the user, so the screen stays unmarked.
TEST_F(ExcelEditTest, LoadingResetsASheetBeyondTheCountWithoutMarking)
{
    setInfo(35, s("07"));
    setInfo(37, s("04"));
    setInfo(51, s("45")); // fixed rows beyond the list: row 0, stored value kept
    ed.LIST_UpDn();
    EXPECT_EQ(info(35, 2), s("01"));
    EXPECT_EQ(ed.Preview_Sheet, 1);
    EXPECT_EQ(ed.sheets().fixedRow, 0);
    EXPECT_EQ(info(51, 2), s("45"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(ExcelEditTest, LoadingWritesNoColumnButTheShownSheet)
{
    setInfo(35, s("09"));
    item().FileText = names({"a", "b"});
    setInfo(37, s("02"));
    // The expected text is the item's own with just columns 35-36 changed, so a write to another
    // column during loading fails the comparison.
    QString expected = item().FileInfo;
    setColumns(expected, 35, 2, s("01"));
    const ItemTexts before = item();
    ed.LIST_UpDn();
    EXPECT_EQ(item().FileInfo, expected);
    EXPECT_EQ(item().FilePath, before.FilePath);
    EXPECT_EQ(item().FileText, before.FileText);
    EXPECT_EQ(item().FileTitle, before.FileTitle);
    EXPECT_EQ(item().FileMove, before.FileMove);
    EXPECT_EQ(modified(), 0);
}

// The fake player fills in the four sheets only if the cache name is empty and the preview flag is
// on when the draw comes. One render and the new names therefore show that the editor did both
// before drawing.
TEST_F(ExcelEditTest, ChoosingAWorkbookResetsPageSheetAndTicksAndRebuildsTheList)
{
    sheetCount = 4;
    sheetNames = names({"w", "x", "y", "z"});
    setInfo(35, s("02"));
    // Four ticks (F) and page 3 are leftovers of the old workbook. They must shrink to the first
    // tick and page 1.
    setInfo(39, s("F     "));
    winState().replace(0, 4, s("0003"));
    fileChosen = s("/data/new.xls");
    ed.FilePlay_Click();
    EXPECT_EQ(item().FilePath, s("/data/new.xls"));
    EXPECT_EQ(info(35, 2), s("01"));
    EXPECT_EQ(info(39, 6), s("1     "));
    EXPECT_EQ(winState().left(4), s("0001"));
    EXPECT_EQ(info(56, 1), s("1"));
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(ed.sheets().sheets, (QStringList{s("w"), s("x"), s("y"), s("z")}));
    EXPECT_EQ(ed.sheets().ticks, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(modified(), 1);
    // -1 is the idle value that SetUp sets, so the loading state has been put back after the
    // choice.
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(ExcelEditTest, APreviewRebuildsTheListWhenTheSheetCountChanged)
{
    ed.LIST_UpDn(); // three generic rows
    // The fake player writes this count and these names during the draw, so the editor has to read
    // the sheet list again afterwards.
    sheetCount = 2;
    sheetNames = names({"p", "q"});
    ed.Toolbar_Click(1);
    EXPECT_EQ(ed.sheets().sheets, (QStringList{s("p"), s("q")}));
    EXPECT_EQ(info(56, 1), s("1"));
    EXPECT_EQ(modified(), 0);
    ed.Toolbar_Click(2);
    EXPECT_EQ(info(56, 1), s("0"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(ExcelEditTest, TypedScalesAndFixedRows)
{
    // Scales are held to 0-999 in three digits. Halves go to the even neighbour, so 2.5 gives 002
    // and 3.5 gives 004. "1e5" is read as 100000 and stored as 999.
    struct Case {
        const char *typed, *stored;
    } scales[] = {{"150", "150"}, {"0", "000"},   {"1500", "999"}, {"-12", "000"}, {"120", "120"},
                  {"abc", "000"}, {"2.5", "002"}, {"3.5", "004"},  {"1e5", "999"}};
    for (const Case &c : scales) {
        SCOPED_TRACE(c.typed);
        // Row -1 stands for text typed into the box instead of a row picked from its list.
        ed.Combo_Click(1, -1, s(c.typed));
        EXPECT_EQ(info(57, 3), s(c.stored));
    }
    ed.Combo_Click(2, 12, s("12"));
    EXPECT_EQ(info(51, 2), s("12"));
    ed.LIST_UpDn();
    EXPECT_EQ(ed.sheets().fixedRow, 12);
}

// Redraw keeps the cached page; Render empties the cache name and redraws
// (the page is rendered again without the preview's steps); Preview is the
// preview (page columns 9-11 written, preview flag on).
enum class Drawn { Nothing, Redraw, Render, Preview };
// One action with the kind of drawing it must cause and whether it marks the screen as modified.
struct EventCase {
    const char *name;
    std::function<void(ExcelEdit &)> act;
    Drawn drawn;
    bool marks;
};

// Each case sets off one event and compares how far the draw and render counters moved. The cases
// share one item, so the state is prepared again before each.
TEST_F(ExcelEditTest, WhichEventsRedrawOrPreview)
{
    const EventCase cases[] = {
        {"load", [](ExcelEdit &e) { e.LIST_UpDn(); }, Drawn::Nothing, false},
        {"typing the path", [](ExcelEdit &e) { e.Path_Change(s("/x.xlsx")); }, Drawn::Nothing, true},
        {"enter in the path", [](ExcelEdit &e) { e.Path_Enter(); }, Drawn::Preview, false},
        {"page arrow", [](ExcelEdit &e) { e.Spin(false); }, Drawn::Preview, false},
        // Invert and colour empty the cache name: the page is rendered by a plain redraw.
        {"invert", [](ExcelEdit &e) { e.Check_Click(0, true); }, Drawn::Render, true},
        {"colour", [](ExcelEdit &e) { e.Colour_Click(); }, Drawn::Render, true},
        {"display", [](ExcelEdit &e) { e.Combo_Click(0, 1, s("show")); }, Drawn::Preview, true},
        {"scale", [](ExcelEdit &e) { e.Combo_Click(1, -1, s("90")); }, Drawn::Preview, true},
        {"fixed rows", [](ExcelEdit &e) { e.Combo_Click(2, 3, s("3")); }, Drawn::Preview, true},
        {"sheet row",
         [](ExcelEdit &e) {
             e.Sheet_Click(1, {true, true, false});
         },
         Drawn::Nothing, true},
        {"pictures", [](ExcelEdit &e) { e.Pic_Click(); }, Drawn::Redraw, true},
        {"picture mode", [](ExcelEdit &e) { e.PicMode_Click(1); }, Drawn::Redraw, true},
        {"preview", [](ExcelEdit &e) { e.Toolbar_Click(1); }, Drawn::Preview, false},
        {"stop", [](ExcelEdit &e) { e.Toolbar_Click(2); }, Drawn::Redraw, false},
        {"open", [](ExcelEdit &e) { e.Toolbar_Click(4); }, Drawn::Nothing, false},
        {"help", [](ExcelEdit &e) { e.Toolbar_Click(6); }, Drawn::Nothing, false},
    };
    colourChosen = 0xFF;
    sheetCount = 3;
    sheetNames = names({"a", "b", "c"});
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A preview first gives every case a cached page and a preview flag that is on, also after
        // "stop" has turned it off. Without that, a render could not be told from a plain redraw.
        ed.Toolbar_Click(1);
        // The path differs from case to case, so the picture event always brings a new value.
        picChosen = s("001/p/") + s(c.name) + s(".jpg");
        layout().Screen_Modified[1] = 0;
        // The marker in columns 9-11 survives unless a preview overwrites it, which tells Preview
        // from Render, as both draw and render once.
        winState().replace(8, 3, s("xxx"));
        const int d = draws, r = renders;
        c.act(ed);
        EXPECT_EQ(draws - d, c.drawn == Drawn::Nothing ? 0 : 1);
        EXPECT_EQ(renders - r, c.drawn == Drawn::Preview || c.drawn == Drawn::Render ? 1 : 0);
        EXPECT_EQ(winState().mid(8, 3) != s("xxx"), c.drawn == Drawn::Preview);
        EXPECT_EQ(modified(), c.marks ? 1 : 0);
    }
    // Checked after the loop, so it also shows that no other event asked for help.
    EXPECT_EQ(helps, std::vector<int32_t>{10009});
}

// With no player a preview stops before it touches the cache name or the flag in column 56. It
// leaves one status message, and the sheet list is still filled from the item.
TEST_F(ExcelEditTest, WithoutAPlayerThePanelsStillFollowTheItem)
{
    installPlayer(false);
    ed.LIST_UpDn();
    ed.Toolbar_Click(1);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(item().FileTitle, s("cache-old"));
    EXPECT_EQ(info(56, 1), s(" "));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], QM_ProPlay_Lang_Text(Text_DocNoPlayer));
    EXPECT_EQ(ed.sheets().sheets.size(), 3);
}

} // namespace
