// The format bars shown from a cell or a title, the size and font boxes,
// the title fit and the tool bar buttons.
#include "editor/table/tests/cmds_fixture.h"

#include "editor/frame/sizes.h"
#include "render/fonts.h"

#include <QFontMetrics>

using namespace qm;
using namespace qm::editor::table;
using qm::editor::table::testing::CmdsFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// A reference to the live values, so a check made after a command sees what that command left.
const FormatBarView &bars()
{
    return cmdsWin(GridWin::Table).bars;
}

// Puts the current cell's format position in place by hand and lets the bars load from it. The 4
// is the column count of a new table; after a resize the position would be that of another cell.
void showCell(int r, int c)
{
    gridVars(GridWin::Table).Cell_FormatPos = int32_t(CellFormat_Pos(r, c, 4));
    LIST_UpDn_Table(GridWin::Table);
}

TEST_F(CmdsFixture, ANewTablesFirstRowAndTopTitleShowTheirFormats)
{
    showCell(1, 1);
    EXPECT_EQ(bars().font, columns(item().FileFont, 121, 20).trimmed());
    EXPECT_EQ(bars().size, s("16") + QM_ProPlay_Lang_Text(731));
    EXPECT_EQ(bars().sizeRow, 0);
    EXPECT_FALSE(bars().bold);
    EXPECT_EQ(bars().align, Button_Centre);
    EXPECT_EQ(bars().colour[0], 0xFFFF); // yellow
    EXPECT_EQ(bars().colour[1], 1);
    // Showing a format is not an edit: the loading flag is back at -1 and the layout stays
    // unmarked.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(modified(), 0);
    // The top title whatever the current cell.
    tableModel().Table_EditTarget = 1;
    showCell(3, 2);
    // showCell had set 120 + (2 * 4 + 1) * 60 = 660 for cell (3, 2); with the top title as target
    // the position is put back to 0, where that title's format begins.
    EXPECT_EQ(gridVars(GridWin::Table).Cell_FormatPos, 0);
    EXPECT_EQ(bars().size, s("32") + QM_ProPlay_Lang_Text(731));
    EXPECT_TRUE(bars().bold);
}

struct SizeCase {
    const char *name;
    int32_t lang;
    const char *stored;
    int row;          // -1: the number as the box text
    const char *text; // the box text when row is -1
};

TEST_F(CmdsFixture, TheSizeBoxShowsTheStoredSizeByTheLanguagesList)
{
    // 12 and 18 points match the two dot entries at the head of the list in the languages tried.
    // Other sizes depend on the language: 14 is the plain number in English but row 15 in Chinese,
    // and 10 and 11 share row 17. 2052, 3076 and 1028 are Chinese language ids.
    const SizeCase cases[] = {
        {"12 is the dot entry in English", 1033, "012", 0, nullptr},
        {"12 is the dot entry in Chinese too", 2052, "012", 0, nullptr},
        {"18 the dot entry before No.(2)", 2052, "018", 1, nullptr},
        {"14 in English is its number", 1033, "014", -1, "14"},
        {"14 in Chinese is No.4", 2052, "014", 15, nullptr},
        {"10 in Chinese is No.5", 3076, "010", 17, nullptr},
        {"11 in Chinese is No.5", 1028, "011", 17, nullptr},
        {"10 in English", 1033, "010", -1, "10"},
        {"blank reads 0", 1033, "   ", -1, "0"},
    };
    for (const SizeCase &k : cases) {
        SCOPED_TRACE(k.name);
        // The language has to be set before the cell is shown, because both the row and the list
        // compared below depend on it.
        lang_(k.lang);
        setCell(1, 1, 21, s(k.stored));
        showCell(1, 1);
        EXPECT_EQ(bars().sizeRow, k.row);
        EXPECT_EQ(bars().size, k.row >= 0 ? Format_SizeList().at(k.row) : s(k.text));
    }
    lang_(2052);
    EXPECT_EQ(Format_SizeList().at(15), QM_ProPlay_Lang_Text(740));
}

TEST_F(CmdsFixture, StyleAlignmentAndTheCellMenuFollowTheFormat)
{
    // Columns 24 to 26 are bold, italic and underline. Column 28 holds the alignment, where 1 is
    // right, 0 left and 2 centre. Columns 54 and 55 carry the two cell menu options, here 1 and 3.
    setCell(1, 1, 24, s("101"));
    setCell(1, 1, 28, s("1"));
    setCell(1, 1, 54, s("13"));
    showCell(1, 1);
    EXPECT_TRUE(bars().bold);
    EXPECT_FALSE(bars().italic);
    EXPECT_TRUE(bars().underline);
    EXPECT_EQ(bars().align, Button_Right);
    // Items 0 and 1 show the value of column 54, items 3 to 6 the value 0 to 3 of column 55, so a
    // 3 checks item 6. The maps are compared whole: a call for item 2 would fail the test as well.
    const std::map<int16_t, bool> menu{{0, false}, {1, true}, {3, false}, {4, false}, {5, false}, {6, true}};
    EXPECT_EQ(menuShow, menu);
    // A format beyond a short string reads as blanks: left, no styles, black.
    item().FileFont.truncate(120 + 60 + 10);
    // Cell (1, 2) starts at 180 and the string now ends at 190, so ten characters of its font name
    // remain and the later fields are gone.
    showCell(1, 2);
    EXPECT_EQ(bars().align, Button_Left);
    EXPECT_FALSE(bars().bold);
    EXPECT_EQ(bars().colour[0], 0);
    EXPECT_EQ(bars().size, s("0"));
}

struct TypedSize {
    const char *name;
    const char *typed;
    const char *stored, *box;
};

TEST_F(CmdsFixture, ATypedOrChosenSizeIsStoredInWholePoints)
{
    const TypedSize cases[] = {
        {"zero", "0", "012", "12"},
        {"no number", "abc", "012", "12"},
        {"32 dots are 23 points", "32 lattice", "023", "32 lattice"},
        {"a point size", "10.5", "011", "10.5"},
        {"beyond the field", "5000", "999", "5000"},
    };
    // Zero and text without a number fall back to 12, and the box is rewritten to say so. In the
    // other cases the box keeps what was typed while the field gets whole points: 10.5 becomes
    // 011, 5000 is held at 999.
    for (const TypedSize &k : cases) {
        SCOPED_TRACE(k.name);
        ComboWordSize_Click(GridWin::Table, s(k.typed));
        EXPECT_EQ(cell(1, 1, 21, 3), s(k.stored));
        EXPECT_EQ(bars().size, s(k.box));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(CmdsFixture, ATitleSizeFitsTheTitlesRowOrColumnToTheFont)
{
    CmdsWin &cw = cmdsWin(GridWin::Table);
    // The fit measures with the font and style in the bars, so they are set first and the expected
    // sizes below use the same ones.
    cw.bars.font = s("Arial");
    cw.bars.bold = true;
    const QString cellsBefore = item().FileFont.mid(120);
    tableModel().Table_EditTarget = 1;
    ComboWordSize_Click(GridWin::Table, s("48") + QM_ProPlay_Lang_Text(731));
    // 48 dots are stored as 35 points. The height is measured here rather than written as a
    // number, since it depends on the fonts installed.
    const int high = QFontMetrics(makeFont(s("Arial"), 35, true)).height();
    ASSERT_GT(high, 24);
    EXPECT_EQ(cw.props.textHeadNum[0], QString::number(high));
    EXPECT_EQ(cell(0, 0, 21, 3), s("035"));
    EXPECT_EQ(item().FileFont.mid(120), cellsBefore);
    TableModel m;
    const TableContentParts parts = Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
    EXPECT_EQ(m.Table_RowHeight[0], high);
    // The sizes part lists the widths first, three digits each: the title column and four columns
    // make 15 digits, and the title row's height follows.
    EXPECT_EQ(item().FileText.mid(parts.sizes + 15, 3), zeroPadded(high, 3));

    // The left title changes the width of its column instead, to that of two capital A in the
    // chosen font.
    tableModel().Table_EditTarget = 2;
    ComboWordSize_Click(GridWin::Table, s("20"));
    const int wide = QFontMetrics(makeFont(s("Arial"), 20, true)).horizontalAdvance(s("AA"));
    Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
    EXPECT_EQ(m.Table_ColWidth[0], wide);
    EXPECT_EQ(cw.props.textHeadNum[1], QString::number(wide));
    EXPECT_EQ(cell(0, 1, 21, 3), s("020"));
}

TEST_F(CmdsFixture, TheToolBarButtonsSendTheirCodes)
{
    std::vector<int32_t> helps;
    int menus = 0, pics = 0;
    tableCmds().hooks.Help_Info = [&](int32_t n) { helps.push_back(n); };
    tableCmds().hooks.Table_Menu = [&] { ++menus; };
    tableCmds().hooks.Pic_Click = [&] { ++pics; };
    ToolbarOpt_Click(GridWin::Table, 5, true);
    ToolbarOpt_Click(GridWin::Table, 6, true);
    ToolbarOpt_Click(GridWin::Table, 6, false);
    ToolbarOpt_Click(GridWin::Table, Button_Left);
    // Bold was switched on, italic on and off again, which leaves "10" in columns 24 and 25.
    EXPECT_EQ(cell(1, 1, 24, 2), s("10"));
    EXPECT_EQ(cell(1, 1, 28, 1), s("0"));
    EXPECT_EQ(cmdsWin(GridWin::Table).word.align, 0);
    EXPECT_TRUE(cmdsWin(GridWin::Table).word.bold);
    ToolbarOpt_Click(GridWin::Table, 1);
    ToolbarOpt_Click(GridWin::Table, 11);
    ToolbarOpt_Click(GridWin::Table, 12);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(pics, 1);
    EXPECT_EQ(helps, std::vector<int32_t>{10017});
    ComboWordFont_Click(GridWin::Table, s("Courier New"));
    // The name is padded to its 20 columns, so nothing of a longer earlier name is left behind.
    EXPECT_EQ(cell(1, 1, 1, 20), s("Courier New         "));
}

TEST_F(CmdsFixture, TheBoxesDoNothingWhileTheWindowFillsItsControls)
{
    const QString before = item().FileFont;
    // 0 means that the window is filling its controls. The box events raised by that must not be
    // taken for the user's choice and written into the item.
    sys().Sys_Loading = 0;
    ComboWordFont_Click(GridWin::Table, s("Courier New"));
    ComboWordSize_Click(GridWin::Table, s("72"));
    sys().Sys_Loading = -1;
    EXPECT_EQ(item().FileFont, before);
    EXPECT_EQ(draws, 0);
}

} // namespace
