// The property tab: loading, size and clear, titles, flags, spacing, fixed
// rows and columns, structure buttons and page turning.
#include "editor/table/tests/cmds_fixture.h"

#include "services/textfields.h"

using namespace qm;
using namespace qm::editor::table;
using qm::editor::table::testing::CmdsFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

PropView &props()
{
    return cmdsWin(GridWin::Table).props;
}

// Reads the stored strings into a model of its own, so a check does not rest on what the shared
// model happens to hold.
TableModel readItem()
{
    TableModel m;
    Table_Read(layout().Page_Rec(1, 1).item(itemSlot(0, 0)).FileText,
               layout().Page_Rec(1, 1).item(itemSlot(0, 0)).FileFont, TableKind::Table, m);
    return m;
}

TEST_F(CmdsFixture, LoadingFillsTheTabAndWritesNothing)
{
    // Columns 25 to 27 are the first three flags, here 1, 0, 1, and columns 28 and 29 the number
    // 05 for the combo box. The fourth flag is apart from them, in column 30.
    setColumns(item().FileText, 25, 5, s("10105"));
    item().FileTitle = s("Board");
    const QString content = item().FileText, formats = item().FileFont;
    int resets = 0;
    tableEdit().hooks.Grid_Reset = [&](GridWin) { ++resets; };
    Props_Init(GridWin::Table);
    // In order: rows, columns, fixed rows, fixed columns.
    EXPECT_EQ(props().textNum, (std::array<QString, 4>{s("10"), s("4"), s("1"), s("0")}));
    EXPECT_EQ(props().checkHead, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(props().textHeadNum, (std::array<QString, 2>{s("32"), s("32")}));
    EXPECT_EQ(props().checkNum, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(props().comboNum, 5);
    EXPECT_EQ(cmdsWin(GridWin::Table).bars.wordFile, s("Board"));
    EXPECT_EQ(resets, 1);
    // Filling the boxes must not run their change commands, or loading would write the item back;
    // strings, redraw count and loading flag show that it did not.
    EXPECT_EQ(item().FileText, content);
    EXPECT_EQ(item().FileFont, formats);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(sys().Sys_Loading, -1);
    // Choosing the tab again shows the size the item holds, not what was typed.
    props().textNum[0] = s("77");
    Props_SizeBoxes(GridWin::Table);
    EXPECT_EQ(props().textNum[0], s("10"));
}

struct SizeCase {
    const char *name;
    const char *rows, *cols;
    int32_t wantRows, wantCols;
    bool rebuilt;
};

TEST_F(CmdsFixture, OkResizesWithinTheFieldsAndAlwaysTurnsToTheGrid)
{
    const SizeCase cases[] = {
        {"unchanged", "10", "4", 10, 4, false},
        {"bigger", "12", "3", 12, 3, true},
        {"no rows", "0", "3", 10, 3, true},
        {"empty columns", "7", "", 7, 4, true},
        {"beyond three digits", "1500", "2", 999, 2, true},
    };
    // The cases build on each other. With 12 rows in place a typed 0 gives 10, and with 3 columns
    // an empty box gives 4: a missing size falls back to that of a new table, not to the size
    // before.
    for (const SizeCase &k : cases) {
        SCOPED_TRACE(k.name);
        props().textNum[0] = s(k.rows);
        props().textNum[1] = s(k.cols);
        tabs.clear();
        const QString before = item().FileText;
        SSCmdOk_Click(GridWin::Table, 1);
        EXPECT_EQ(rows(), k.wantRows);
        EXPECT_EQ(cols(), k.wantCols);
        EXPECT_EQ(item().FileText != before, k.rebuilt);
        // Two titles and one format for each cell, 60 columns apiece: 12 rows of 3 make 120 + 2160
        // = 2280.
        EXPECT_EQ(item().FileFont.size(), 120 + k.wantRows * k.wantCols * 60);
        EXPECT_EQ(tabs, std::vector<int16_t>{0});
        // The tab shows the rebuilt table.
        EXPECT_EQ(props().textNum[0], QString::number(k.wantRows));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(CmdsFixture, ClearAsksAndOnYesEmptiesTheFlagsButKeepsTheTitles)
{
    setColumns(item().FileText, 24, 7, s("1111051"));
    props().textHead[0] = s("Top");
    // The box value above is only the view; this call writes the title into the content, and both
    // are checked after the clearing.
    TextHead_Change(GridWin::Table, 0, s("Top"));
    const QString answeredNo = item().FileText;
    clearYes = false;
    // With the answer no, the content stays the same and the tab is not turned.
    SSCmdOk_Click(GridWin::Table, 2);
    EXPECT_EQ(item().FileText, answeredNo);
    EXPECT_TRUE(tabs.empty());
    clearYes = true;
    props().textNum[0] = s("5");
    props().textNum[1] = s("3");
    SSCmdOk_Click(GridWin::Table, 2);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(cols(), 3);
    // Clearing leaves blanks, not zeros, in the flag columns, and the tab has to read them as off
    // and as 0.
    EXPECT_EQ(columns(item().FileText, 24, 7), QString(7, u' '));
    EXPECT_EQ(props().checkNum, (std::array<bool, 4>{}));
    EXPECT_EQ(props().comboNum, 0);
    EXPECT_EQ(props().textHead[0], s("Top"));
    EXPECT_EQ(readItem().Table_TitleTop, s("Top"));
    EXPECT_EQ(tabs, std::vector<int16_t>{0});
}

struct NumberCase {
    const char *name;
    int16_t box; // 0 title height, 1 title width
    const char *typed, *stored;
};

TEST_F(CmdsFixture, TitleSizesAreHeldInTheirField)
{
    const NumberCase cases[] = {
        {"height -5", 0, "-5", "000"},
        {"height 40", 0, "40", "040"},
        {"width 2000", 1, "2000", "999"},
        {"width 12.5 to even", 1, "12.5", "012"},
    };
    for (const NumberCase &k : cases) {
        SCOPED_TRACE(k.name);
        TextHeadNum_Commit(GridWin::Table, k.box, s(k.typed));
        // Box 0 is the title row's height, stored behind five widths of three digits; box 1 is the
        // title column's width, the first entry.
        const qsizetype at = item().FileText.indexOf(Table_Sizes, 49) + 1 + (k.box == 0 ? 15 : 0);
        EXPECT_EQ(item().FileText.mid(at, 3), s(k.stored));
    }
    const QString before = item().FileText;
    // 2000 was held at 999 without a message, but 40000, beyond the 16-bit limit of 32767, is
    // refused with one and changes nothing.
    TextHeadNum_Commit(GridWin::Table, 0, s("40000"));
    EXPECT_EQ(item().FileText, before);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CmdsFixture, FixedRowsAndColumnsAreHeldInTwoDigitsAndRebuildTheGrid)
{
    TextNum_Commit(GridWin::Table, 2, s("3"));
    TextNum_Commit(GridWin::Table, 3, s("150"));
    // Fixed rows are in columns 7 and 8, fixed columns in 9 and 10. 3 is stored as 03 and 150 is
    // held at 99, the most that two digits take.
    EXPECT_EQ(columns(item().FileText, 7, 4), s("0399"));
    EXPECT_EQ(gridRefreshes, 2);
    EXPECT_EQ(modified(), 1);
    // Enter applies the size boxes through OK.
    props().textNum[0] = s("6");
    TextNum_Commit(GridWin::Table, 0, s("6"), true);
    EXPECT_EQ(rows(), 6);
    EXPECT_EQ(tabs, std::vector<int16_t>{0});
}

TEST_F(CmdsFixture, ATitleNeverTakesSeparatorsOrControls)
{
    // The content marks its parts with control characters, so one inside a title would be read as
    // the start of another part. They are dropped along with the tab, while a line break stays.
    TextHead_Change(GridWin::Table, 0, QString::fromUtf16(u"A\u0001B\u0003C\u0005\tD\r\nE"));
    TextHead_Change(GridWin::Table, 1, QString::fromUtf16(u"L\u0004\u0006eft"));
    const TableModel m = readItem();
    EXPECT_EQ(m.Table_TitleTop, QString::fromUtf16(u"ABCD\r\nE"));
    EXPECT_EQ(m.Table_TitleLeft, s("Left"));
    EXPECT_EQ(m.Table_Rows, 10);
    // 10 rows of 4 still give 40 texts, so the titles have not shifted the parts behind them.
    EXPECT_EQ(Table_CellTexts(item().FileText, item().FileText.indexOf(Table_Texts, 49) + 1, 10, 4).size(),
              40u);
    EXPECT_EQ(tableModel().Table_Changed, -1);
}

TEST_F(CmdsFixture, ShowBoxesEnableTheirTitleBoxesAndFlagsResetThePage)
{
    CheckHead_Click(GridWin::Table, 0, false);
    CheckHead_Click(GridWin::Table, 3, false);
    EXPECT_EQ(columns(item().FileText, 20, 4), s("0000"));
    // Clearing box 0 disables the first title's text box; clearing box 3 leaves the second one
    // enabled.
    EXPECT_EQ(props().headEnabled, (std::array<bool, 2>{false, true}));
    CheckHead_Click(GridWin::Table, 0, true);
    EXPECT_EQ(props().headEnabled, (std::array<bool, 2>{true, true}));

    // The page count is in columns 31 to 34 of FileInfo and the current page in the first four of
    // the window state: page 2 of 3.
    setColumns(item().FileInfo, 31, 4, s("0003"));
    setColumns(winState(), 1, 4, s("0002"));
    textFields().Counter_Text(7, 1) = s("x");
    CheckNum_Click(GridWin::Table, 3, true);
    EXPECT_EQ(textFields().Counter_Text(7, 1), s("x"));
    // Switching the flag off empties the counter text, which switching it on had left alone. Tab 3
    // is shown and hidden along with the flag, and the item goes back to page 1.
    CheckNum_Click(GridWin::Table, 3, false);
    EXPECT_EQ(textFields().Counter_Text(7, 1), QString());
    EXPECT_EQ(shownTabs, (std::vector<std::pair<int16_t, bool>>{{3, true}, {3, false}}));
    EXPECT_EQ(columns(item().FileText, 30, 1), s("0"));
    EXPECT_EQ(winState().left(4), s("0001"));
    EXPECT_EQ(cmdsWin(GridWin::Table).bars.sspSum, s("1/3"));

    ComboNum_Click(GridWin::Table, 95);
    // 95 is held at 90, though the two digits would take it.
    EXPECT_EQ(columns(item().FileText, 28, 2), s("90"));
}

TEST_F(CmdsFixture, PagesWrapAroundWithoutMarkingTheLayout)
{
    setColumns(item().FileInfo, 31, 4, s("0003"));
    gridVars(GridWin::Table).Grid_PageCount = 3;
    struct Step {
        int16_t button;
        const char *state;
    };
    // The window state starts blank, which counts as page 1: back from there wraps to 3, and
    // forward from 3 wraps to 1.
    const Step steps[] = {{11, "0003"}, {12, "0001"}, {12, "0002"}, {11, "0001"}};
    for (const Step &k : steps) {
        ToolbarNext_Click(GridWin::Table, k.button);
        EXPECT_EQ(winState().left(4), s(k.state));
    }
    EXPECT_EQ(cmdsWin(GridWin::Table).bars.sspSum, s("1/3"));
    // The current page belongs to the window state, so turning pages redraws without marking the
    // layout as changed.
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 4);
    // A single page stays on page 1 both ways; a count never written too.
    for (const char *count : {"0001", "    "}) {
        // The count in the item decides here, although Grid_PageCount was set to 3 above. A blank
        // count works as a single page.
        setColumns(item().FileInfo, 31, 4, s(count));
        Page_Next(GridWin::Table);
        Page_Prev(GridWin::Table);
        Page_Prev(GridWin::Table);
        EXPECT_EQ(winState().left(4), s("0001"));
    }
}

TEST_F(CmdsFixture, TheStructureButtonsInsertAndDeleteTheSelectedRowsAndColumns)
{
    // As many rows go in as are selected: rows 3 and 4 turn 10 into 12. In the same way, columns 2
    // and 3 are both deleted below.
    select(sel, 3, 1, 4, 1);
    ToolbarNext_Click(GridWin::Table, 4);
    EXPECT_EQ(rows(), 12);
    select(sel, 1, 2, 1, 3);
    ToolbarNext_Click(GridWin::Table, 8);
    EXPECT_EQ(cols(), 2);
    // The formats follow the structure: 120 + 12 * 2 * 60 = 1560 columns. A string of another
    // length would put later cells at the wrong place.
    EXPECT_EQ(item().FileFont.size(), 120 + 12 * 2 * 60);
}

} // namespace
