// The selection commands over a block holding a merged block, the titles,
// merging and splitting, and the colour command.
#include "editor/table/tests/cmds_fixture.h"

#include "mainwin/screenlist.h"
#include "mainwin/tablemenus.h"

using namespace qm;
using namespace qm::editor::table;
using qm::editor::table::testing::CmdsFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class GridSelTest : public CmdsFixture {
protected:
    // The base setup runs first, because it creates the format string that setCell writes into.
    void SetUp() override
    {
        CmdsFixture::SetUp();
        // A merged block (2, 2) .. (3, 3) inside the selection (1, 1) .. (3, 3).
        for (int r = 2; r <= 3; ++r)
            for (int c = 2; c <= 3; ++c)
                setCell(r, c, 46, s("02020303"));
        // Nine cells are selected, but three of them, (2, 3), (3, 2) and (3, 3), lie under the
        // merged block whose first cell is (2, 2).
        select(sel, 1, 1, 3, 3);
        CmdsWin &cw = cmdsWin(GridWin::Table);
        cw.bars.font = s("Arial");
        // The commands take their values from the bars and the word state, not from arguments.
        // 17.5 is there to show the rounding to 018.
        cw.word.points = 17.5;
        cw.bars.bold = cw.bars.italic = cw.bars.underline = true;
        cw.bars.colour = {0xFF, 1, 1, 1};
    }
};

struct CodeCase {
    const char *name;
    int16_t code;
    int col, width;
    const char *value; // nullptr: nothing written
    int16_t option = 0;
};

TEST_F(GridSelTest, EveryCodeWritesItsFieldIntoTheBlocksFirstCellAndTheCellsAroundIt)
{
    // Two runs of codes do not count up with the values they store: 6, 7, 8 and likewise 11, 12,
    // 13 write 0, 2, 1. Only codes 14 and 15 are given an option other than 0, which is the value
    // they write.
    const CodeCase cases[] = {
        {"font", 0, 1, 20, "Arial               "},
        {"size rounded", 1, 21, 3, "018"},
        {"bold", 2, 24, 1, "1"},
        {"italic", 3, 25, 1, "1"},
        {"underline", 4, 26, 1, "1"},
        {"strike off", 5, 27, 1, "0"},
        {"left", 6, 28, 1, "0"},
        {"centre", 7, 28, 1, "2"},
        {"right", 8, 28, 1, "1"},
        {"text colour", 9, 29, 8, "FF      "},
        {"background none", 10, 37, 8, "1       "},
        {"vertical 0", 11, 45, 1, "0"},
        {"vertical 2", 12, 45, 1, "2"},
        {"vertical 1", 13, 45, 1, "1"},
        {"upright", 14, 54, 1, "1", 1},
        {"both diagonals", 15, 55, 1, "3", 3},
        {"no such code", 16, 1, 0, nullptr},
    };
    for (const CodeCase &k : cases) {
        SCOPED_TRACE(k.name);
        // The field is filled with x in the nine cells first. A cell left out then still shows x,
        // even where the new value equals the one it had before.
        if (k.width > 0)
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c)
                    setCell(r, c, k.col, QString(k.width, u'x'));
        QString expected = item().FileFont;
        const QString content = item().FileText;
        // Six of the nine cells are expected to change: the first row, the first column and (2,
        // 2). The three covered cells keep their x, since a command skips what a merged block
        // hides.
        if (k.value)
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c)
                    if (r == 1 || c == 1 || (r == 2 && c == 2))
                        setColumns(expected, int(CellFormat_Pos(r, c, cols())) + k.col, k.width, s(k.value));
        tableEdit().Table_CellOption = k.option;
        draws = 0;
        layout().Screen_Modified[1] = 0;
        tableModel().Table_Changed = 0;
        GridSel_Do(GridWin::Table, k.code);
        EXPECT_EQ(item().FileFont, expected);
        EXPECT_EQ(item().FileText, content);
        // The marks and the single redraw come with code 16 too, although it writes nothing.
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(tableModel().Table_Changed, -1);
        EXPECT_EQ(draws, 1);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(GridSelTest, ATitleTargetChangesThatTitleOnly)
{
    for (int16_t target : {1, 2}) {
        SCOPED_TRACE(target);
        // Both titles start without bold, so a write into the wrong one would show in the
        // comparison.
        setCell(0, 0, 24, s("0"));
        setCell(0, 1, 24, s("0"));
        QString expected = item().FileFont;
        // Target 1 is the format at 0 and target 2 the one at 60, so the left title's bold flag is
        // column 84. The selected cells stay as they are while a title is the target.
        setColumns(expected, (target - 1) * 60 + 24, 1, s("1"));
        tableModel().Table_EditTarget = target;
        GridSel_Do(GridWin::Table, 2);
        EXPECT_EQ(item().FileFont, expected);
    }
}

TEST_F(GridSelTest, AFontNameOfTwentyCharactersFillsTheFieldAndOfTwentyOneChangesNothing)
{
    cmdsWin(GridWin::Table).bars.font = s("ABCDEFGHIJKLMNOPQRST");
    GridSel_Do(GridWin::Table, 0);
    EXPECT_EQ(cell(1, 1, 1, 20), s("ABCDEFGHIJKLMNOPQRST"));
    const QString before = item().FileFont;
    draws = 0;
    // One character more than the field's 20 columns. The name is refused whole rather than cut,
    // with one message and no redraw.
    cmdsWin(GridWin::Table).bars.font = s("ABCDEFGHIJKLMNOPQRSTU");
    GridSel_Do(GridWin::Table, 0);
    EXPECT_EQ(item().FileFont, before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QM_ProPlay_Lang_Text(Text_FontTooLong));
    // Without this check the comparison above would also pass if the text were missing on both
    // sides.
    EXPECT_FALSE(errors[0].isEmpty());
    EXPECT_EQ(draws, 0);
}

TEST_F(GridSelTest, CommandsReadTheCurrentItemAgainWhateverTableWasDrawnLast)
{
    // Another table of two columns drawn meanwhile refills the shared model.
    TableModel &m = tableModel();
    // With a stale count of 2, cell (2, 4) would be placed at 120 + (2 + 3) * 60 = 420, which is
    // cell (2, 2) of this table. The right place, with four columns, is 540.
    m.Table_Cols = 2;
    m.Table_Rows = 30;
    select(sel, 2, 4, 2, 4);
    setCell(2, 4, 24, s("0"));
    GridSel_Do(GridWin::Table, 2);
    EXPECT_EQ(cell(2, 4, 24, 1), s("1"));
    // The command has read the item into the shared model again, so the count is back at 4.
    EXPECT_EQ(m.Table_Cols, 4);
}

TEST_F(GridSelTest, AWindowLeavesAnItemOfAnotherKindAlone)
{
    const QString formats = item().FileFont, content = item().FileText;
    // The item is of kind 14, which belongs to the other window. Each of these calls has to leave
    // before it writes, marks, redraws or changes the loading flag.
    GridSel_Do(GridWin::Access, 2);
    GridSel_Unite(GridWin::Access);
    Props_Init(GridWin::Access);
    LIST_UpDn_Table(GridWin::Access);
    EXPECT_EQ(item().FileFont, formats);
    EXPECT_EQ(item().FileText, content);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(CmdsFixture, UniteThenSplitWritesTheBlockAndKeepsItsEnd)
{
    select(sel, 2, 1, 3, 2);
    GridSel_Unite(GridWin::Table);
    // Every cell of the block carries the whole block, as two digits each for first row, first
    // column, last row and last column: 02 01 03 02.
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(cell(r, c, 46, 8), QStringLiteral("02010302")) << r << c;
    EXPECT_EQ(cell(1, 1, 46, 8), QStringLiteral("00000000"));
    EXPECT_EQ(tableModel().Table_Changed, -1);
    // The same command on the same selection now splits the block. It clears the start to 0000 and
    // leaves the end 0302, so a field that is not all zeros does not yet mean a merged cell.
    GridSel_Unite(GridWin::Table);
    for (int r = 2; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c)
            EXPECT_EQ(cell(r, c, 46, 8), QStringLiteral("00000302")) << r << c;
    EXPECT_EQ(draws, 2);
    // A title target plays no part; a one-cell block is its own block.
    tableModel().Table_EditTarget = 1;
    select(sel, 4, 3, 4, 3);
    GridSel_Unite(GridWin::Table);
    EXPECT_EQ(cell(4, 3, 46, 8), QStringLiteral("04030403"));
}

TEST_F(CmdsFixture, AMergePastRowNinetyNineIsRefused)
{
    // The table is made 120 rows long through the size boxes and OK, so that rows 98 to 100 exist.
    cmdsWin(GridWin::Table).props.textNum[0] = QStringLiteral("120");
    cmdsWin(GridWin::Table).props.textNum[1] = QStringLiteral("4");
    SSCmdOk_Click(GridWin::Table, 1);
    ASSERT_EQ(rows(), 120);
    const QString before = item().FileFont;
    draws = 0;
    // Row 100 does not fit the two digits a merge field has for a row. The command refuses the
    // block before it writes to a cell; the block ending at row 99 further down is taken.
    select(sel, 98, 1, 100, 2);
    GridSel_Unite(GridWin::Table);
    EXPECT_EQ(item().FileFont, before);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], QM_ProPlay_Lang_Text(Text_MergeBeyond));
    EXPECT_EQ(draws, 0);
    select(sel, 98, 1, 99, 2);
    GridSel_Unite(GridWin::Table);
    EXPECT_EQ(cell(99, 2, 46, 8), QStringLiteral("98019902"));
}

struct ColourCase {
    const char *name;
    int16_t index;
    std::optional<int32_t> chosen;
    int32_t pickedFrom, flag;
    const char *content11,
        *info4; // expected columns 11-18 of the content, 4-17 of FileInfo (nullptr unchanged)
    const char *cellText, *cellBack; // cell (1, 1) columns 29-36 and 37-44 (nullptr unchanged)
};

TEST_F(CmdsFixture, TheColourButtonsWriteWhereTheirIndexSays)
{
    // Index 0 and 1 write into the cell's format, 2 into FileInfo and 3 into the content. A colour
    // is stored as hex digits padded to eight columns, so 0x00FF00 becomes "FF00" and four blanks;
    // the value 1 stands for no colour.
    const ColourCase cases[] = {
        {"text colour", 0, 0x00FF00, 0, 1, nullptr, nullptr, "FF00    ", nullptr},
        {"cell background none", 1, 1, 1, 1, nullptr, nullptr, nullptr, "1       "},
        {"table background", 2, 0x123456, 0xFF, 0, nullptr, "123456  003041", nullptr, nullptr},
        {"line colour none", 3, 1, 255, 1, "1       ", nullptr, nullptr, nullptr},
        {"cancelled", 2, std::nullopt, 0xFF, 0, nullptr, nullptr, nullptr, nullptr},
    };
    for (const ColourCase &k : cases) {
        SCOPED_TRACE(k.name);
        // Restored for each case, so the table background starts from FF again after an earlier
        // case has changed it. After the colour come three, two and one digits, which the fake
        // picker's 3, 4 and 1 turn into 003041.
        setColumns(item().FileInfo, 4, 14, s("FF      000000"));
        const QString content = item().FileText, info = item().FileInfo, formats = item().FileFont;
        select(sel, 1, 1, 1, 1);
        colourChosen = k.chosen;
        draws = 0;
        SSCmdWordColor_Click(GridWin::Table, k.index);
        EXPECT_EQ(pickedFrom, k.pickedFrom);
        EXPECT_EQ(pickFlags.back(), k.flag);
        EXPECT_EQ(columns(item().FileText, 11, 8), k.content11 ? s(k.content11) : columns(content, 11, 8));
        EXPECT_EQ(columns(item().FileInfo, 4, 14), k.info4 ? s(k.info4) : columns(info, 4, 14));
        EXPECT_EQ(cell(1, 1, 29, 8), k.cellText ? s(k.cellText) : columns(formats, 120 + 29, 8));
        EXPECT_EQ(cell(1, 1, 37, 8), k.cellBack ? s(k.cellBack) : columns(formats, 120 + 37, 8));
        // A cancelled picker leaves the strings alone and causes no redraw.
        EXPECT_EQ(draws, k.chosen ? 1 : 0);
        if (k.chosen) {
            EXPECT_EQ(cmdsWin(GridWin::Table).bars.colour[size_t(k.index)], *k.chosen);
        }
    }
}

TEST_F(CmdsFixture, TheCellMenuReachesTheEditorShown)
{
    // The main menu's commands go to the editor of the kind shown, so the kind has to be set
    // before they are clicked.
    mainwin::view().Cur_FileKindShown = QStringLiteral("14");
    select(sel, 1, 1, 1, 2);
    mainwin::IDD_FILE_TABLE_Show_Click(1);
    // Item 1 wrote a 1 into column 54. Item 5 writes 5 - 3 = 2 into column 55, which gives "12" in
    // both selected cells.
    mainwin::IDD_FILE_TABLE_Show_Click(5);
    EXPECT_EQ(cell(1, 1, 54, 2), QStringLiteral("12"));
    EXPECT_EQ(cell(1, 2, 54, 2), QStringLiteral("12"));
    colourChosen = 1;
    mainwin::IDD_FILE_TABLE_List_Click(1);
    EXPECT_EQ(columns(item().FileText, 11, 8), QStringLiteral("1       "));
}

TEST_F(CmdsFixture, TheDatabaseEditorFormatsItsThreeRowsOfAsManyColumnsAsItsQuery)
{
    setUpTable(QStringLiteral("16"));
    // A query of six fields: seven width entries.
    QString &c = item().FileText;
    // The search starts at 49, behind the fixed fields, and the 1 steps over the separator to the
    // first digit.
    const qsizetype sizes = c.indexOf(Table_Sizes, 49) + 1;
    // Two widths go in behind the title column's, which raises the entries from five to seven. The
    // formats are then cut to the titles and three rows of six cells, to agree with the new count.
    c.insert(sizes + 3, QStringLiteral("064064"));
    item().FileFont = item().FileFont.left(120) + QString(3 * 6 * 60, u' ');
    select(sel, 3, 6, 3, 6);
    cmdsWin(GridWin::Access).bars.bold = true;
    GridSel_Do(GridWin::Access, 2);
    // Cell (3, 6) lies 2 * 6 + 5 = 17 formats behind the titles, so its bold flag is column 120 +
    // 1020 + 24 = 1164. A column count other than six would hit another cell.
    EXPECT_EQ(columns(item().FileFont, 120 + (2 * 6 + 5) * 60 + 24, 1), QStringLiteral("1"));
    EXPECT_EQ(item().FileFont.size(), 120 + 3 * 6 * 60);
    TextHeadNum_Commit(GridWin::Access, 0, QStringLiteral("40"));
    // c refers to the item's own string and so shows the new value. The height of the title row
    // follows seven widths, 21 digits in; the title column's width at 0 stays 032.
    EXPECT_EQ(c.mid(sizes + 7 * 3, 3), QStringLiteral("040"));
    EXPECT_EQ(c.mid(sizes, 3), QStringLiteral("032"));
}

TEST_F(CmdsFixture, TheNameBoxNamesTheItemWithoutARedraw)
{
    std::vector<QString> nodes;
    tableCmds().hooks.Item_Node = [&](const QString &t) { nodes.push_back(t); };
    TextWordFile_Change(GridWin::Table, QStringLiteral("Prices"));
    EXPECT_EQ(item().FileTitle, QStringLiteral("Prices"));
    EXPECT_EQ(nodes, std::vector<QString>{QStringLiteral("Prices")});
    // A new name marks the layout as changed and goes to the node hook once, but it does not
    // redraw the item.
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
}

} // namespace
