// The grid's keys, the in-place box, CellText_Save and the cell clipboard.
#include "editor/table/cmds.h"
#include "editor/table/tests/grid_fixture.h"

namespace qm::editor::table::test {
namespace {

using GridKeys = GridTest;

// Each case starts from a fresh load and places the current row through the scroll bar. The step
// is the number of rows shown, 8, so from row 1 Page Down gives 1 + 8 = 9, and results outside 1
// to 10 are clamped.
TEST_F(GridKeys, PagingKeysMoveByThePageShown)
{
    // Ten rows; the grid shows rows 1 to 8.
    struct Case {
        const char *name;
        int from, code, shift, to;
    } cases[] = {
        {"Page Down from 3: 3 + 8 capped at 10", 3, vk::PageDown, 0, 10},
        {"Page Up from 5: 5 - 8 raised to 1", 5, vk::PageUp, 0, 1},
        {"Ctrl+Page Up", 7, vk::PageUp, Shift_Ctrl, 1},
        {"Ctrl+Page Down", 2, vk::PageDown, Shift_Ctrl, 10},
        {"Shift+Page Down pages as without it", 1, vk::PageDown, Shift_Shift, 9},
        {"Down", 4, vk::Down, 0, 5},
        {"Enter", 4, vk::Enter, 0, 5},
        {"Up", 4, vk::Up, 0, 3},
    };
    for (const Case &c : cases) {
        load();
        Grid_VScroll(win, c.from);
        // The expected rows depend on a page of exactly eight rows, and the start row must not
        // have scrolled it; otherwise the case stops here.
        ASSERT_EQ(tableModel().Table_FirstRow, 1) << c.name;
        ASSERT_EQ(tableModel().Table_LastRow, 8) << c.name;
        key(c.code, c.shift);
        EXPECT_EQ(tableModel().Table_CurRow, c.to) << c.name;
        // The current row, the scroll bar value and both ends of the selection have to move
        // together, or the next key would start from a different row than the one marked.
        EXPECT_EQ(view().vValue, c.to) << c.name;
        EXPECT_EQ(g().sel.Sel_Row1, c.to) << c.name;
        EXPECT_EQ(g().sel.Sel_Row2, c.to) << c.name;
    }
}

TEST_F(GridKeys, KeysAtAnEdgeDoNothing)
{
    struct Case {
        const char *name;
        int row, col, code;
    } cases[] = {
        {"Enter on the last row", 10, 1, vk::Enter},
        {"Down on the last row", 10, 1, vk::Down},
        {"Page Down on the last row", 10, 1, vk::PageDown},
        {"Up on row 1", 1, 1, vk::Up},
        {"Left in column 1", 1, 1, vk::Left},
        {"Right in the last column", 1, 4, vk::Right},
        {"End in the last column", 1, 4, vk::End},
        {"Home in column 1", 1, 1, vk::Home},
    };
    for (const Case &c : cases) {
        load();
        Grid_VScroll(win, c.row);
        Grid_HScroll(win, c.col);
        // Scrolling to the start cell may draw as well, so the counter is cleared to leave just
        // what the key causes.
        draws = 0;
        key(c.code);
        EXPECT_EQ(tableModel().Table_CurRow, c.row) << c.name;
        EXPECT_EQ(tableModel().Table_CurCol, c.col) << c.name;
        EXPECT_EQ(draws, 0) << c.name;
        EXPECT_EQ(modified(), 0) << c.name;
    }
}

// A key arrives as key down and then, if it has one, as a character. Delete acts on the key down
// alone and leaves the box closed, while Backspace empties the cell and opens the box. Escape,
// Ctrl with a letter, a separator and a capital typed with Shift leave "old" in place.
TEST_F(GridKeys, ATypedCharacterReplacesTheCellAndOpensTheBox)
{
    struct Case {
        const char *name;
        int code;    // key down
        char32_t ch; // then typed (0: none)
        int shift;
        const char *stored;
        bool boxOpen;
    } cases[] = {
        {"the letter a", 'A', U'a', 0, "a", true},
        {"a character beyond the basic plane", 0, U'\U0001F600', 0, "\U0001F600", true},
        {"Backspace", vk::Back, 8, 0, "", true},
        {"Delete", vk::Delete, 0, 0, "", false},
        {"a capital typed with Shift", 'A', U'A', Shift_Shift, "old", false},
        {"Ctrl with a letter", 'B', 2, Shift_Ctrl, "old", false},
        {"Escape", vk::Escape, 27, 0, "old", false},
        {"a separator character", 0, 5, 0, "old", false},
    };
    for (const Case &c : cases) {
        newTable("14");
        setCell(2, 3, q("old"));
        click(cx(3), cy(2));
        // Clears the modified mark after the click, so that the check below sees only what the key
        // did.
        unmark();
        const QString row1 = cell(1, 1) + cell(1, 2) + cell(1, 4) + cell(3, 3);
        key(c.code, c.shift);
        if (c.ch != 0)
            type(c.ch);
        EXPECT_EQ(cell(2, 3), q(c.stored)) << c.name;
        EXPECT_EQ(view().wordVisible, c.boxOpen) << c.name;
        if (c.boxOpen) {
            EXPECT_EQ(view().wordText, q(c.stored)) << c.name;
            EXPECT_EQ(view().focus, GridFocus::Word) << c.name;
            // The first character is already stored in the cell when the box opens, so nothing is
            // pending yet.
            EXPECT_EQ(vars().Cell_Dirty, 0) << c.name;
        }
        EXPECT_EQ(modified(), q(c.stored) == q("old") ? 0 : 1) << c.name;
        // The cells lie one after another in a single string, so a replacement of the wrong length
        // or at the wrong place would show up in these neighbours.
        EXPECT_EQ(cell(1, 1) + cell(1, 2) + cell(1, 4) + cell(3, 3), row1) << c.name;
        EXPECT_EQ(cell(2, 2) + cell(2, 4), QString()) << c.name;
    }
}

TEST_F(GridKeys, AfterAHeadingPressTheKeysMoveWholeRowsOrColumns)
{
    // x = 10 falls in the 30 pixel wide row heading, which selects the whole row instead of one
    // cell.
    click(10, cy(3)); // row 3
    key(vk::Down);
    // A reference, so the checks after the second key read the selection as it is then.
    const TableSelection &s = g().sel;
    EXPECT_EQ((std::array<int, 4>{s.Sel_Row1, s.Sel_Col1, s.Sel_Row2, s.Sel_Col2}),
              (std::array<int, 4>{4, 1, 4, 4}));
    // The frame starts one pixel outside and is three larger than the row: top 22 + 72 - 1 = 93,
    // width 30 + 256 + 3 = 289, height 27.
    EXPECT_EQ(view().shape, QRect(-1, 22 + 3 * 24 - 1, 30 + 4 * 64 + 3, 24 + 3));
    click(cx(2), 10); // column 2
    key(vk::Right);
    EXPECT_EQ((std::array<int, 4>{s.Sel_Row1, s.Sel_Col1, s.Sel_Row2, s.Sel_Col2}),
              (std::array<int, 4>{1, 3, 10, 3}));
    EXPECT_EQ(view().shape.topLeft(), QPoint(30 + 2 * 64 - 1, -1));
    // With a whole column selected, the text position is that of its topmost cell, (1, 3), which
    // is where the next edit would go.
    EXPECT_EQ(vars().Cell_TextPos, Grid_CellTextPos(item().FileText, 1, 3, 4, false));
}

TEST_F(GridKeys, TypingGoesOnInTheBoxAndEnterOrEscapeStoresIt)
{
    // Escape is no cancel in this window: it stores the text just as Enter does.
    for (int closer : {int(vk::Enter), int(vk::Escape)}) {
        newTable("14");
        click(cx(2), cy(3));
        key('H');
        type(U'H');
        boxText(q("Hello"));
        // Text changed after the box opened is only marked as pending; the cell receives it when
        // the box closes.
        EXPECT_EQ(vars().Cell_Dirty, 1);
        // boxKey returns false when the key handler has set the code to 0, which means the grid
        // used the key and the box must not see it.
        EXPECT_FALSE(boxKey(closer, 0, char32_t(closer))) << closer;
        EXPECT_EQ(cell(3, 2), q("Hello")) << closer;
        EXPECT_FALSE(view().wordVisible) << closer;
        EXPECT_EQ(view().focus, GridFocus::KeyBox) << closer;
        EXPECT_EQ(tableModel().Table_CurRow, 3) << "the current cell stays";
    }
}

TEST_F(GridKeys, ShiftEnterMakesALineBreakStoredAsCrLf)
{
    click(cx(1), cy(1));
    Grid_DblClick(win);
    boxText(q("ab"));
    EXPECT_TRUE(boxKey(vk::Enter, Shift_Shift, U'\r')) << "the box takes the line break";
    // Once the box is in multi-line mode, Up is left to the text cursor; in a one-line box the
    // same key closes it.
    EXPECT_EQ(g().Cell_MultiLine, Shift_Shift);
    boxText(q("ab\r\ncd"));
    EXPECT_TRUE(boxKey(vk::Up)) << "Up moves between the lines";
    EXPECT_TRUE(view().wordVisible);
    EXPECT_FALSE(boxKey(vk::Enter, 0, U'\r'));
    EXPECT_EQ(cell(1, 1), q("ab\r\ncd"));
    Grid_DblClick(win);
    EXPECT_EQ(view().wordText, q("ab\r\ncd"));
    // Opening a cell that already holds a line break turns multi-line mode on by itself, with no
    // Shift+Enter needed.
    EXPECT_EQ(g().Cell_MultiLine, 1);
}

TEST_F(GridKeys, UpOnAOneLineBoxClosesAndStores)
{
    click(cx(2), cy(4));
    Grid_DblClick(win);
    boxText(q("one line"));
    // With no line to move to, Up is used by the grid: it stores the text and closes the box, but
    // the current row stays 4.
    EXPECT_FALSE(boxKey(vk::Up));
    EXPECT_EQ(cell(4, 2), q("one line"));
    EXPECT_FALSE(view().wordVisible);
    EXPECT_EQ(tableModel().Table_CurRow, 4);
}

TEST_F(GridKeys, NoSeparatorOrControlCharacterReachesACellOrATitle)
{
    click(cx(1), cy(2));
    Grid_DblClick(win);
    // The literal is cut after each escape because a hex escape takes in every hex digit that
    // follows: \x01 directly before b would be read as the one character 0x1b.
    boxText(q("a\x01"
              "b\x05"
              "c\x1b"
              "d\r\ne\x06"
              "f\t"));
    boxKey(vk::Enter, 0, U'\r');
    EXPECT_EQ(cell(2, 1), q("abcd\r\nef"));
    // A separator that got through would have split the text and pushed part of it into this next
    // cell.
    EXPECT_EQ(cell(2, 2), QString());

    TableModel &m = tableModel();
    // Table_EditTarget picks what CellText_Save writes: 1 the top title, 2 the left title, 0 the
    // current cell. It has to go back to 0, or later cell edits would be saved as a title.
    m.Table_EditTarget = 1;
    m.Table_TitleTop = q("Top\x03 title\x02");
    CellText_Save(win);
    m.Table_EditTarget = 2;
    m.Table_TitleLeft = q("Left\x04");
    CellText_Save(win);
    m.Table_EditTarget = 0;
    // Called for its side effect: it parses the stored strings into scratch, whose titles are then
    // compared. This proves what was saved, not what the live model holds.
    const TableContentParts parts = Table_Read(item().FileText, item().FileFont, TableKind::Table, scratch);
    EXPECT_EQ(scratch.Table_TitleTop, q("Top title"));
    EXPECT_EQ(scratch.Table_TitleLeft, q("Left"));
    EXPECT_EQ(cell(2, 1), q("abcd\r\nef"));
    (void)parts;
}

TEST_F(GridKeys, ACellWithoutItsEndIsReportedAndNothingIsMarked)
{
    click(cx(4), cy(10));                                                             // the last cell
    // The position counts from 1 and truncate from 0, hence the - 1. The click comes first so that
    // the current cell is set while the table is still whole.
    item().FileText.truncate(Grid_CellTextPos(item().FileText, 10, 4, 4, false) - 1); // its text and end gone
    const QString before = item().FileText;
    unmark();
    draws = 0;
    type(U'x');
    // A save that cannot find the cell's end must give up before changing anything: the text stays
    // the same, the error is shown, and nothing is drawn or left pending.
    EXPECT_EQ(item().FileText, before);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.back(), QM_ProPlay_Lang_Text(30600));
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(vars().Cell_Dirty, 0);
}

TEST_F(GridKeys, TheCellClipboardCopiesPastesCutsAndUndoes)
{
    auto fmt = [](const char *font) {
        // A cell's format is a fixed 60 characters, so the font name is padded with blanks; a
        // shorter string would shift the formats of all later cells.
        QString f(60, u' ');
        f.replace(0, int(qstrlen(font)), QString::fromLatin1(font));
        return f;
    };
    auto setFormat = [this](int r, int c, const QString &f) {
        item().FileFont.replace(CellFormat_Pos(r, c, 4), 60, f);
    };
    struct Case {
        const char *name;
        std::function<void(GridTest &)> steps;
        std::vector<std::pair<const char *, const char *>> cells; // A1, B1, C1: text | font
    };
    const std::vector<Case> cases = {
        {"copy, then paste into another cell",
         [](GridTest &t) {
             t.click(cx(1), cy(1));
             t.key(vk::C, Shift_Ctrl);
             t.click(cx(2), cy(1));
             t.key(vk::V, Shift_Ctrl);
         },
         {{"one", "FontA"}, {"one", "FontA"}, {"three", "FontC"}}},
        {"Ctrl+Insert copies as Ctrl+C; undo on a third cell",
         [](GridTest &t) {
             t.click(cx(1), cy(1));
             t.key(vk::Insert, Shift_Ctrl);
             t.click(cx(2), cy(1));
             t.key(vk::V, Shift_Ctrl);
             t.click(cx(3), cy(1));
             // Undo writes the content that the last paste replaced into the cell selected now.
             // The paste overwrote "two" with FontB in column 2, so column 3 receives them and
             // column 2 keeps "one".
             t.key(vk::Z, Shift_Ctrl);
         },
         {{"one", "FontA"}, {"one", "FontA"}, {"two", "FontB"}}},
        {"paste before anything was copied empties the text, keeps the format",
         [](GridTest &t) {
             t.click(cx(2), cy(1));
             // The empty clipboard has a text to paste, the empty one, but no format, so FontB
             // survives.
             t.key(vk::V, Shift_Ctrl);
         },
         {{"one", "FontA"}, {"", "FontB"}, {"three", "FontC"}}},
        {"cut, then paste elsewhere",
         [](GridTest &t) {
             t.click(cx(1), cy(1));
             // Cut empties only the text; the cell keeps its format, and the paste carries both
             // text and format to the new place.
             t.key(vk::X, Shift_Ctrl);
             t.click(cx(3), cy(1));
             t.key(vk::V, Shift_Ctrl);
         },
         {{"", "FontA"}, {"two", "FontB"}, {"one", "FontA"}}},
        {"C without Ctrl is no copy",
         [](GridTest &t) {
             t.click(cx(1), cy(1));
             t.key(vk::C, 0);
             t.click(cx(2), cy(1));
             t.key(vk::V, Shift_Ctrl);
         },
         {{"one", "FontA"}, {"", "FontB"}, {"three", "FontC"}}},
    };
    for (const Case &c : cases) {
        newTable("14");
        // The clipboard belongs to the grid module and outlives newTable, so without this a case
        // would paste what the one before it copied.
        gridModule().clip = {};
        setCell(1, 1, q("one"));
        setCell(1, 2, q("two"));
        setCell(1, 3, q("three"));
        setFormat(1, 1, fmt("FontA"));
        setFormat(1, 2, fmt("FontB"));
        setFormat(1, 3, fmt("FontC"));
        c.steps(*this);
        for (int col = 1; col <= 3; ++col) {
            EXPECT_EQ(cell(1, col), q(c.cells[size_t(col - 1)].first)) << c.name << " column " << col;
            EXPECT_EQ(format(1, col), fmt(c.cells[size_t(col - 1)].second)) << c.name << " column " << col;
        }
        EXPECT_EQ(cell(2, 1), QString()) << c.name;
    }
}

TEST_F(GridKeys, TheClipboardWorksAcrossTables)
{
    setCell(3, 3, q("from the first"));
    click(cx(3), cy(3));
    key(vk::C, Shift_Ctrl);
    // Replaces the item's strings with a table of another kind. The copied text is still there
    // because it is not kept in the table.
    newTable("19");
    click(cx(1), cy(2));
    key(vk::V, Shift_Ctrl);
    EXPECT_EQ(cell(2, 1), q("from the first"));
    EXPECT_EQ(modified(), 1);
}

TEST_F(GridKeys, TheDatabaseEditorsKeysAndBox)
{
    layout().Cur_FileKind = q("16");
    item().FileInfo = columnsText(200, {{1, q("16")}, {4, q("00000000")}});
    TableModel &m = tableModel();
    // The column count is set before the build, so the strings are laid out for three columns.
    m.Table_Cols = 3;
    const TableStrings t = PlayFileTable_Build(0, QString(), QString(), TableKind::Database, {}, m);
    item().FileText = t.content;
    item().FileFont = t.formats;
    load(GridWin::Access);
    // The row's middle comes from the model's height, since cy counts on rows of 24 pixels.
    const int row1 = 22 + m.height(1) / 2;
    // A capital typed with Shift starts an edit of a column name.
    click(cx(2), row1);
    // Here Shift with a letter opens the box, while in the table window it leaves the cell alone.
    key('N', Shift_Shift);
    type(U'N');
    EXPECT_TRUE(view().wordVisible);
    boxText(q("Name"));
    EXPECT_TRUE(boxKey(vk::Escape, 0, 27)) << "Escape does nothing in the database box";
    EXPECT_TRUE(view().wordVisible);
    // Enter stores the name and also moves down, unlike in the table window, where closing the box
    // keeps the current row.
    EXPECT_FALSE(boxKey(vk::Enter, 0, U'\r'));
    EXPECT_FALSE(view().wordVisible);
    EXPECT_EQ(m.Table_CurRow, 2) << "Enter moves one row down";
    const std::vector<QString> names = Table_CellTexts(
        item().FileText, Table_Read(item().FileText, item().FileFont, TableKind::Database, scratch).texts, 1,
        3);
    EXPECT_EQ(names.at(1), q("Name"));
    // Rows 2 and 3 hold no texts: typing there stores nothing.
    const QString before = item().FileText;
    // The current row is now 2, and the typed character must leave the content string unchanged
    // without raising an error.
    type(U'x');
    std::fprintf(stderr, "DBG sel %d,%d edit %d,%d\nB[%s]\nA[%s]\n", g().sel.Sel_Row1, g().sel.Sel_Col1,
                 g().Edit_Row, g().Edit_Col, qPrintable(before.right(40).replace(QChar(1), u'|')),
                 qPrintable(item().FileText.right(40).replace(QChar(1), u'|')));
    EXPECT_EQ(item().FileText, before);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    key(vk::Enter);
    // The first Enter goes from row 2 to 3, the second stays there.
    key(vk::Enter);
    EXPECT_EQ(m.Table_CurRow, 3);
    key(vk::C, Shift_Ctrl); // no clipboard here
    EXPECT_EQ(gridModule().clip.Cell_Clip[1], QString());
}

} // namespace
} // namespace qm::editor::table::test

namespace qm::editor::table::test {
namespace {

TEST_F(GridKeys, TheOtherPartsReachTheGridThroughTheHooks)
{
    Grid_Install();
    TableEditHooks &h = tableEdit().hooks;
    // ASSERT rather than EXPECT: the hooks are called below, so the test must stop if one was not
    // installed.
    ASSERT_TRUE(h.CellText_Save && h.Grid_Refresh && h.Grid_Reset && h.PicTable_MoveDo && h.Grid_Selection &&
                h.Grid_Focus && h.TextWord_Format);
    click(cx(3), cy(2));
    EXPECT_EQ(h.Grid_Selection(win).Sel_Col1, 3);
    // A title typed in the property tab.
    TableModel &m = tableModel();
    m.Table_EditTarget = 1;
    m.Table_TitleTop = q("Sales");
    h.CellText_Save(win);
    m.Table_EditTarget = 0;
    Table_Read(item().FileText, item().FileFont, TableKind::Table, scratch);
    EXPECT_EQ(scratch.Table_TitleTop, q("Sales"));
    EXPECT_EQ(modified(), 1);
    // The in-place box follows the format bars; the focus goes back to the key box.
    Grid_DblClick(win);
    WordFormat &f = cmdsWin(win).word;
    f.font = q("Courier");
    f.points = 20;
    f.bold = true;
    f.fore = 0x0000FF;
    // The bars keep the format in the command state of the window; this hook carries it over to
    // the open box.
    h.TextWord_Format(win);
    EXPECT_EQ(view().wordFont, q("Courier"));
    EXPECT_EQ(view().wordSize, 20);
    EXPECT_TRUE(view().wordBold);
    EXPECT_EQ(view().wordColor, 0x0000FF);
    h.Grid_Focus(win);
    EXPECT_EQ(view().focus, GridFocus::KeyBox);
    // A block drawn again.
    g().sel = {2, 1, 3, 2};
    h.PicTable_MoveDo(win);
    EXPECT_EQ(view().shape, QRect(29, 45, 131, 51));
    h.Grid_Reset(win);
    EXPECT_FALSE(view().shapeVisible);
    // The click above had left row 2 current, so the reset really moves back to row 1.
    EXPECT_EQ(tableModel().Table_CurRow, 1);
}

} // namespace
} // namespace qm::editor::table::test
