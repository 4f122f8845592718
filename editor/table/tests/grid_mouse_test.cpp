// The grid box under the mouse: hit test, selection frame, size drags,
// Shift-extend, merged blocks and the database editor's three rows.
#include "editor/table/tests/grid_fixture.h"

namespace qm::editor::table::test {
namespace {

using GridMouse = GridTest;

// Drives the grid with presses, drags, keys and scroll calls, then reads what they leave behind:
// the view (frame, labels, drag line, cursor), the selection in g(), the offsets in vars() and the
// item's text and format strings. Expected pixels follow from a new table of 10 rows and 4
// columns: 30 pixels of row headings and 22 of column headings, then columns 64 wide and rows 24
// high, so column 1's line is at 94 and row 1's at 46. A size drag is a press, moves and a
// release, and the stored entry is read after the release.
TEST_F(GridMouse, APressOnANewTableSelectsTheCellAndFramesIt)
{
    press(100, 40);
    release(100, 40);
    const TableModel &m = tableModel();
    EXPECT_EQ(m.Table_CurRow, 1);
    EXPECT_EQ(m.Table_CurCol, 2);
    EXPECT_EQ(view().labPic, q("B1"));
    EXPECT_TRUE(view().shapeVisible);
    EXPECT_TRUE(view().shapeSingle);
    // The frame starts one pixel outside the cell and adds 3 to its size: column 2 starts at 94
    // and row 1 at 22, so (93, 21), then 64 + 3 = 67 and 24 + 3 = 27.
    EXPECT_EQ(view().shape, QRect(93, 21, 67, 27));
    EXPECT_EQ(view().labPageNo, q("1/10"));
    EXPECT_EQ(vars().Cell_FormatPos, 120 + 60);
    // Selecting is no edit, so the item must not count as modified.
    EXPECT_EQ(modified(), 0);
}

// A column line can be grabbed only within the heading band: at y 40, below the band's end at 22,
// the cursor stays normal even on the line at 94.
TEST_F(GridMouse, SizingZonesLieAroundTheColumnLines)
{
    struct Case {
        const char *name;
        double x, y;
        GridCursor cursor;
    } cases[] = {
        {"four pixels left of column 1's line", 90, 10, GridCursor::SizeWE},
        {"two pixels right of it", 96, 10, GridCursor::SizeWE},
        {"over column 2", 100, 10, GridCursor::Normal},
        {"on the line below the heading band", 94, 40, GridCursor::Normal},
        {"row 1's line in the heading column", 10, 46, GridCursor::SizeNS},
    };
    for (const Case &c : cases) {
        hover(c.x, c.y);
        EXPECT_EQ(view().cursor, c.cursor) << c.name;
    }
}

// The width is the pointer less the column's start at 30, so 60 gives 30. The two limits work
// differently: 35 gives 5 and the smaller 34 and 10 are ignored, which leaves 5, while 2000 gives
// 1970 and is cut to 999 rather than left at the 64 taken before.
TEST_F(GridMouse, DraggingAColumnLineWritesTheWidthHeldBetween5And999)
{
    struct Case {
        const char *name;
        std::vector<double> path; // pointer x after the press at 94
        const char *written;
    } cases[] = {
        {"to 60", {94, 60}, "030"},
        {"below 5 holds the last size taken", {94, 35, 34, 10}, "005"},
        {"beyond three digits holds at 999", {94, 2000}, "999"},
    };
    for (const Case &c : cases) {
        // A fresh table for each case, as the width written by the one before has moved the line
        // away from 94.
        newTable("14");
        press(94, 10);
        for (double x : c.path)
            drag(x, 10);
        EXPECT_TRUE(view().lineVisible) << c.name;
        // The drag line follows the pointer even where the width is held: it ends at 10 while the
        // entry stays at 5.
        EXPECT_EQ(view().line.x1(), int(c.path.back())) << c.name;
        release(c.path.back(), 10);
        EXPECT_EQ(widthEntry(1), q(c.written)) << c.name;
        EXPECT_EQ(widthEntry(2), q("064")) << c.name;
        EXPECT_FALSE(view().lineVisible) << c.name;
        EXPECT_EQ(modified(), 1) << c.name;
        // The model must agree with the stored string, or the next hit test would use the old
        // line.
        EXPECT_EQ(tableModel().width(1), q(c.written).toInt()) << c.name;
    }
}

TEST_F(GridMouse, ARowLineDragWritesTheRowHeight)
{
    press(10, 46); // row 1's bottom line at 46
    drag(10, 46);
    drag(10, 66);
    release(10, 66);
    // Rows start below the heading band at 22, so 66 - 22 = 44. Row 2 keeps its 24 and merely
    // moves down.
    EXPECT_EQ(heightEntry(1), q("044"));
    EXPECT_EQ(heightEntry(2), q("024"));
    // The label gives the height first, then the width.
    EXPECT_EQ(view().labTable, q("44,64"));
}

TEST_F(GridMouse, WholeColumnsOrRowsAreResizedTogether)
{
    // Whole columns 2 and 3: a press on column 2's heading, dragged to column 3's.
    press(cx(2), 10);
    drag(cx(3), 10);
    release(cx(3), 10);
    // The resize below depends on this selection, so a wrong one ends the test here.
    ASSERT_EQ(g().Sel_Kind, 1);
    ASSERT_EQ(g().sel.Sel_Col1, 2);
    ASSERT_EQ(g().sel.Sel_Col2, 3);
    ASSERT_EQ(g().sel.Sel_Row2, 10);
    press(158, 10); // column 2's line
    drag(158, 10);
    drag(178, 10);
    release(178, 10);
    // Column 2 starts at 94, so letting go at 178 makes it 84. Column 3 is in the block and gets
    // the same width; 1 and 4 keep theirs.
    EXPECT_EQ(widthEntry(1), q("064"));
    EXPECT_EQ(widthEntry(2), q("084"));
    EXPECT_EQ(widthEntry(3), q("084"));
    EXPECT_EQ(widthEntry(4), q("064"));
    // Column 1's line lies outside the block: column 1 alone.
    press(94, 10);
    drag(94, 10);
    drag(84, 10);
    release(84, 10);
    // 84 - 30 = 54.
    EXPECT_EQ(widthEntry(1), q("054"));
    EXPECT_EQ(widthEntry(2), q("084"));

    // Whole rows: any column line gives every column the width.
    newTable("14");
    press(10, cy(3));
    release(10, cy(3));
    ASSERT_EQ(g().Sel_Kind, 2);
    press(94, 10);
    drag(94, 10);
    drag(104, 10);
    release(104, 10);
    // The line let go at 104 gives 104 - 30 = 74, for all four columns.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(widthEntry(c), q("074")) << c;
}

TEST_F(GridMouse, TheCornerSelectsTheWholeTableWithTheHeadings)
{
    click(10, 10);
    const TableSelection &s = g().sel;
    EXPECT_EQ(g().Sel_Kind, 3);
    EXPECT_EQ(s.Sel_Row1, 1);
    EXPECT_EQ(s.Sel_Col1, 1);
    EXPECT_EQ(s.Sel_Row2, 10);
    EXPECT_EQ(s.Sel_Col2, 4);
    // The heading corner starts at (0, 0), and the frame lies one pixel outside it.
    EXPECT_EQ(view().shape.topLeft(), QPoint(-1, -1));
    EXPECT_FALSE(view().shapeSingle);
}

TEST_F(GridMouse, ShiftExtendsTheBlockFromItsFirstCell)
{
    click(cx(2), cy(2));
    key(vk::Shift, Shift_Shift);
    click(cx(3), cy(4));
    const TableSelection &s = g().sel;
    EXPECT_EQ((std::array<int, 4>{s.Sel_Row1, s.Sel_Col1, s.Sel_Row2, s.Sel_Col2}),
              (std::array<int, 4>{2, 2, 4, 3}));
    // The current cell stays where the block began; only the far corner moves.
    EXPECT_EQ(tableModel().Table_CurRow, 2);
    EXPECT_EQ(tableModel().Table_CurCol, 2);
    // The click has used the extension up.
    EXPECT_EQ(g().Shift_Extend, 0);
    // The frame covers the block: columns 2 and 3, rows 2 to 4.
    EXPECT_EQ(view().shape, QRect(93, 45, 131, 75));
}

TEST_F(GridMouse, ABlockHoldingPartOfAMergedBlockIsWidenedToIt)
{
    // Cells (2, 2) .. (3, 3) are one merged block.
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c)
            item().FileFont.replace(CellFormat_Pos(r, c, 4) + 45, 8, q("02020303"));
    click(cx(1), cy(1));
    key(vk::Shift, Shift_Shift);
    click(cx(2), cy(2));
    const TableSelection &s = g().sel;
    // The clicks alone give (1, 1) to (2, 2). That takes in one cell of the merged block, so the
    // far corner moves out to (3, 3).
    EXPECT_EQ((std::array<int, 4>{s.Sel_Row1, s.Sel_Col1, s.Sel_Row2, s.Sel_Col2}),
              (std::array<int, 4>{1, 1, 3, 3}));
    // Whole rows are not widened.
    click(10, cy(2));
    EXPECT_EQ(g().sel.Sel_Row1, 2);
    EXPECT_EQ(g().sel.Sel_Row2, 2);
}

TEST_F(GridMouse, APressOnTheCurrentCellInTheSameAreaChangesNothing)
{
    click(cx(2), cy(2));
    draws = 0;
    click(cx(2), cy(2));
    // No redraw at all for a click that selects what is already selected.
    EXPECT_EQ(draws, 0);
    // The heading of the current column selects the column.
    click(cx(2), 10);
    EXPECT_EQ(g().Sel_Kind, 1);
    EXPECT_EQ(g().sel.Sel_Row2, 10);
}

TEST_F(GridMouse, TheRightButtonOnlyPopsUpTheCellMenu)
{
    std::vector<QPoint> menus;
    gridModule().hooks.Cell_Menu = [&](GridWin, int32_t x, int32_t y) { menus.push_back({x, y}); };
    click(cx(2), cy(2));
    const QRect frame = view().shape;
    press(cx(4), cy(5), Mouse_Right);
    release(cx(4), cy(5), Mouse_Right);
    // Press and release together bring up one menu, not two.
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], QPoint(int(cx(4)), int(cy(5))));
    EXPECT_EQ(tableModel().Table_CurCol, 2);
    EXPECT_EQ(view().shape, frame);
    EXPECT_EQ(view().labPic, q("B2"));
}

TEST_F(GridMouse, APendingTextGoesIntoItsOwnCellBeforeTheSelectionMoves)
{
    struct Case {
        const char *name;
        std::function<void(GridTest &)> move;
    } cases[] = {
        {"a press on another cell", [](GridTest &t) { t.click(cx(3), cy(5)); }},
        {"the row scroll bar", [](GridTest &t) { Grid_VScroll(t.win, 5); }},
        {"the column scroll bar", [](GridTest &t) { Grid_HScroll(t.win, 3); }},
        {"a cell before it grew meanwhile",
         [](GridTest &t) {
             // The longer text in (1, 1) pushes every later cell's text along, so a position
             // remembered from when the box opened no longer fits; the typed text must still reach
             // (2, 2).
             t.setCell(1, 1, q("a longer text"));
             t.click(cx(1), cy(5));
         }},
    };
    for (const Case &c : cases) {
        newTable("14");
        click(cx(2), cy(2));
        Grid_DblClick(win);
        ASSERT_TRUE(view().wordVisible) << c.name;
        boxText(q("typed"));
        c.move(*this);
        EXPECT_EQ(cell(2, 2), q("typed")) << c.name;
        // The cells the moves lead to and the neighbours of (2, 2): text stored after the
        // selection had moved would turn up in one of these.
        for (auto [r, col] : {std::pair{5, 3}, {5, 1}, {5, 2}, {2, 3}, {2, 1}, {3, 2}})
            EXPECT_EQ(cell(r, col), QString()) << c.name << " " << r << "," << col;
        EXPECT_EQ(cell(1, 2), q("NAME2")) << c.name;
        EXPECT_FALSE(view().wordVisible) << c.name;
    }
}

TEST_F(GridMouse, ADoubleClickOnAHeadingOpensTheBoxOverTheColumn)
{
    setCell(1, 3, q("first"));
    click(cx(3), 10);
    Grid_DblClick(win);
    EXPECT_TRUE(view().wordVisible);
    EXPECT_EQ(view().wordText, q("first"));
    // The box lies one pixel inside the selected area on every side.
    EXPECT_EQ(view().wordRect,
              QRect(g().Sel_Left + 1, g().Sel_Top + 1, g().Sel_Width - 2, g().Sel_Height - 2));
    EXPECT_EQ(g().Sel_Top, 0);
    EXPECT_EQ(view().focus, GridFocus::Word);
}

TEST_F(GridMouse, TheDatabaseGridHasThreeRows)
{
    layout().Cur_FileKind = q("16");
    item().FileInfo = columnsText(200, {{1, q("16")}, {4, q("00000000")}});
    TableModel &m = tableModel();
    m.Table_Cols = 3;
    const TableStrings t = PlayFileTable_Build(0, QString(), QString(), TableKind::Database, {}, m);
    item().FileText = t.content;
    item().FileFont = t.formats;
    load(GridWin::Access);
    // Where a table would have its row 4, the database grid has none.
    hover(cx(1), cy(3));
    hover(cx(1), cy(4));
    EXPECT_EQ(vars().Hover_Row, 3);
    // Worked out from the model's own heights: the heading band, all of row 1 and half of row 2.
    hover(cx(1), 22 + m.height(1) + m.height(2) / 2);
    EXPECT_EQ(vars().Hover_Row, 2);
    click(10, 10);
    EXPECT_EQ(g().sel.Sel_Row2, 3);
    click(cx(1), 22 + m.height(1) + m.height(2) / 2);
    key(vk::PageDown);
    // From row 2 a page down ends on the last row, 3.
    EXPECT_EQ(m.Table_CurRow, 3);
    Grid_DblClick(win);
    EXPECT_FALSE(view().wordVisible) << "only the names row opens the box";
    click(cx(1), 22 + m.height(1) / 2);
    Grid_DblClick(win);
    EXPECT_TRUE(view().wordVisible);
}

} // namespace
} // namespace qm::editor::table::test

namespace qm::editor::table::test {
namespace {

TEST_F(GridMouse, OffsetsAndFramesBeyondSixteenBits)
{
    // A text of 40,000 characters before the cell edited.
    const QString longText(40000, u'w');
    setCell(1, 1, longText);
    click(cx(1), cy(2));
    // Above 32,767, the most a signed 16-bit offset can hold.
    EXPECT_GT(vars().Cell_TextPos, 40000);
    type(U'x');
    EXPECT_EQ(cell(2, 1), q("x"));
    EXPECT_EQ(cell(1, 1), longText);

    // 40 rows of 999 pixels: the whole table's frame is 39,985 pixels high.
    TableModel &m = tableModel();
    Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
    m.Table_Rows = 40;
    // Rebuilds both strings from the present ones for the new row count, so that a height entry
    // exists for each of the 40 rows.
    const TableStrings t = PlayFileTable_Build(2, item().FileText, item().FileFont, TableKind::Table, {}, m);
    item().FileText = t.content;
    item().FileFont = t.formats;
    for (int r = 1; r <= 40; ++r) {
        // Entries are three digits each. Behind the mark come five widths, entry 0 and the four
        // columns, then the heights from entry 0: row 1's lies 1 + 15 + 3 = 19 characters after
        // the mark. Replacing three characters by three moves nothing.
        const qsizetype p = item().FileText.indexOf(Table_Sizes, 49) + 1 + 3 * (4 + 1) + 3 * r;
        item().FileText.replace(p, 3, q("999"));
    }
    load();
    click(10, 10);
    EXPECT_EQ(view().shape.height(), 22 + 40 * 999 + 3);
}

} // namespace
} // namespace qm::editor::table::test
