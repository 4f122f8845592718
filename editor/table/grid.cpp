/*
 * Runs the cell grid of the table and database editors: pointer, keys, scrolling, row and column
 * sizes, the in-place text box and the cell clipboard. The item's strings are the real store.
 * Handlers read them into the shared TableModel with Grid_Read(), work on GridState, splice
 * changes back into FileText or FileFont, and call notify() so that the view shows GridView. A
 * typed text is pending while Cell_Dirty is 1 and has to be stored before the selection moves on,
 * because moveDo() then sets a new Edit_Row and Edit_Col. Grid_Install() must run before the
 * commands can reach the grid through their hooks.
 */
#include "editor/table/grid.h"

#include "editor/table/cmds.h"

#include "editor/frame/itemframe.h"
#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "render/picturebox.h"
#include "render/tabledraw.h"
#include "services/lang.h"

#include <algorithm>
#include <stdexcept>

namespace qm::editor::table {

namespace {

// Text of ours: the cell's end is missing in the content.
constexpr int32_t Text_NoCellEnd = 30600;

bool isTable(GridWin w)
{
    return w == GridWin::Table;
}

int32_t clampSize(int32_t v)
{
    return std::clamp(v, Grid_MinSize, Grid_MaxSize);
}

// Handlers call this after their trap and not inside it, so the view is brought up to date even
// when the work failed halfway. Without a listener nothing happens.
void notify(GridWin w)
{
    if (auto &f = gridState(w).View_Changed)
        f(w);
}

// Marks the screen modified, the table changed, and draws the item (mode 0:
// the canvas, and first the editor's grid from the strings).
void written()
{
    tableModel().Table_Changed = -1;
    Item_Written(true);
}

// Three digits of a size list at a 0-based position.
void putSize(QString &content, qsizetype at, int32_t value)
{
    // Three characters replace three, so the positions of all that follows stay valid. A position
    // outside the content is dropped and never makes it longer.
    if (at < 0 || at + 3 > content.size())
        return;
    content.replace(at, 3, Format_Number(std::clamp(value, 0, Grid_MaxSize), 3));
}

// The database content's count of column names.
int32_t dbNameCount(const QString &content, qsizetype from)
{
    if (from < 0)
        return 0;
    // Without the end mark the names run to the end of the content. Ends are counted, not texts,
    // so a last name without its end does not count: two closed names and an open one give 2.
    qsizetype end = content.indexOf(Table_NamesEnd, from);
    if (end < 0)
        end = content.size();
    int32_t n = 0;
    for (qsizetype i = from; i < end; ++i)
        if (content.at(i) == Table_TextEnd)
            ++n;
    return n;
}

} // namespace

GridModule &gridModule()
{
    return ctx().get<GridModule>();
}

GridState &gridState(GridWin w)
{
    return gridModule().win[static_cast<size_t>(w)];
}

// ---- The table ------------------------------------------------------------------------

TableKind Grid_Kind(GridWin w)
{
    // The window alone decides for the database. In the table window the item's two-character kind
    // decides, and whatever is not TableText counts as a plain table.
    if (!isTable(w))
        return TableKind::Database;
    return tableKindOf(Current_Item().FileInfo.left(2)) == TableKind::TableText ? TableKind::TableText
                                                                                : TableKind::Table;
}

// Fills the shared model from the current item's strings. Callers run it before they use counts or
// sizes, since a command or another window may have left other values there.
TableContentParts Grid_Read(GridWin w)
{
    ItemTexts &it = Current_Item();
    TableModel &m = tableModel();
    const TableKind kind = Grid_Kind(w);
    const TableContentParts parts = Table_Read(it.FileText, it.FileFont, kind, m);
    if (kind == TableKind::Database) {
        m.Table_Rows = Grid_DbRows;
        const int32_t names = dbNameCount(it.FileText, parts.texts);
        // With no names found, the count from Table_Read() stays. The limit of 999 keeps the count
        // within three digits.
        if (names > 0)
            m.Table_Cols = int16_t(std::min(names, 999));
    }
    return parts;
}

int32_t Grid_Rows(GridWin w)
{
    return isTable(w) ? tableModel().Table_Rows : Grid_DbRows;
}

// Gives the 1-based position of a cell's text, or 0 if the content has no text part. The texts lie
// row by row, each closed by Table_TextEnd, so the cell is found by skipping the ends before it.
int32_t Grid_CellTextPos(const QString &content, int32_t row, int32_t col, int32_t cols, bool database)
{
    const qsizetype start = content.indexOf(Table_Texts, Table_HeaderWidth - 1);
    if (start < 0)
        return 0;
    qsizetype stop = content.size();
    // In the database content the column names stop at Table_NamesEnd; text ends after it belong
    // to something else and must not be counted.
    if (database) {
        const qsizetype e = content.indexOf(Table_NamesEnd, start);
        if (e >= 0)
            stop = e;
    }
    qsizetype pos = start + 1; // 0-based
    // With 4 columns, row 2, column 3 skips 1 x 4 + 2 = 6 ends. The product is taken in 64 bits so
    // that large counts cannot overflow, and rows or columns below 1 count as 1.
    const int64_t skip = int64_t(std::max(row - 1, 0)) * std::max(cols, 0) + std::max(col - 1, 0);
    for (int64_t i = 0; i < skip; ++i) {
        const qsizetype e = content.indexOf(Table_TextEnd, pos);
        // Too few ends: the position goes to the stop. In a table that is one past the content,
        // where Grid_TextAt() finds nothing and a store finds no cell end.
        if (e < 0 || e >= stop) {
            pos = stop;
            break;
        }
        pos = e + 1;
    }
    return int32_t(std::min<qsizetype>(pos + 1, INT32_MAX));
}

// The position is 1-based and the end character is not part of the result. In "ab|cd|" position 4
// with end '|' gives "cd". A missing end gives an empty text, just like an empty cell.
QString Grid_TextAt(const QString &content, int32_t pos, QChar end)
{
    if (pos < 1 || pos > content.size())
        return {};
    const qsizetype e = content.indexOf(end, pos - 1);
    if (e < 0)
        return {};
    return content.mid(pos - 1, e - (pos - 1));
}

// The content's separators are control characters, so one inside a text would split the cell and
// shift all cells after it. Only the two line break characters are let through.
QString Grid_CleanText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32 || c == u'\r' || c == u'\n')
            out += c;
    return out;
}

QString Grid_CellName(int32_t row, int32_t col)
{
    // Row 3, column 2 gives "B3". Past column 26 the characters that follow 'Z' are used, and the
    // limit keeps the code below the surrogates.
    return QString(QChar(char16_t(64 + std::clamp(col, 0, 0xD7FF - 64)))) + QString::number(row);
}

// ---- Drawing --------------------------------------------------------------------------

void Grid_Paint(GridWin w)
{
    // Draws without going through Item_Written(), as scrolling and selecting do not change the
    // item.
    const LayoutState &lay = layout();
    TableModel &m = tableModel();
    m.Table_Changed = -1;
    if (isTable(w)) {
        int16_t mode = 10;
        QM_Program_Item_Table(lay.Cur_Screen, lay.Cur_Layer, lay.Cur_Page, lay.Cur_Win, lay.Cur_File, mode);
    } else {
        mainwin::MenuCmd_DrawCurrent();
    }
}

namespace {

// A pending in-place text goes into the cell it was typed for.
void flushWord(GridWin w)
{
    // CellText_Save() clears Cell_Dirty, so calling this twice stores the text once.
    if (gridVars(w).Cell_Dirty == 1)
        CellText_Save(w);
}

// Turns the selection into the frame, the text and format positions and the scroll ranges. The
// steps depend on each other: the corners must be in order before merged blocks are looked up, and
// the block must be final before sizes are summed. It traps no errors itself, so callers run it
// inside a trap.
void moveDo(GridWin w)
{
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    TableModel &m = tableModel();
    GridView &view = g.view;
    TableSelection &s = g.sel;
    // 1. The box closes; its pending text is stored into its own cell.
    if (view.wordVisible) {
        // Must come before Edit_Row and Edit_Col change below, or the text would land in the newly
        // selected cell.
        flushWord(w);
        view.wordVisible = false;
        if (view.focus == GridFocus::Word)
            view.focus = GridFocus::KeyBox;
    }
    // Read only now, since the store above may have changed the strings.
    Grid_Read(w);
    const int32_t rows = Grid_Rows(w), cols = m.Table_Cols;
    const QString &formats = Current_Item().FileFont;
    // 2. Order.
    if (s.Sel_Row2 < s.Sel_Row1)
        std::swap(s.Sel_Row1, s.Sel_Row2);
    if (s.Sel_Col2 < s.Sel_Col1)
        std::swap(s.Sel_Col1, s.Sel_Col2);
    // 3. Merged blocks widen a block of cells (one pass).
    if (g.Sel_Kind == 0) {
        // The bounds are read again on each turn, so cells added on the right or below are visited
        // too, while those added above or on the left are not.
        for (int32_t r = s.Sel_Row1; r <= s.Sel_Row2; ++r)
            for (int32_t c = s.Sel_Col1; c <= s.Sel_Col2; ++c) {
                const CellFormat f = CellFormat_Read(formats, CellFormat_Pos(r, c, cols));
                // A mergeRow below 1 marks a cell outside any merged block. If cell (2, 2) belongs
                // to a block of rows 2 to 3 and columns 2 to 4, selecting it alone selects the
                // whole block.
                if (f.mergeRow >= 1) {
                    s.Sel_Row1 = std::min(s.Sel_Row1, f.mergeRow);
                    s.Sel_Row2 = std::max(s.Sel_Row2, f.mergeEndRow);
                    s.Sel_Col1 = std::min(s.Sel_Col1, f.mergeCol);
                    s.Sel_Col2 = std::max(s.Sel_Col2, f.mergeEndCol);
                }
            }
    }
    // 4. Across.
    g.Sel_Width = m.width(s.Sel_Col1);
    // Whole rows (or the whole table) begin at column 1, also after the keys
    // moved the current cell: the frame and the block's first cell agree.
    if (g.Sel_Kind >= 1 && (g.Click_Area == 2 || g.Click_Area == 3)) {
        s.Sel_Col1 = 1;
        g.Sel_Width = m.width(1);
        s.Sel_Col2 = int16_t(cols);
        // The frame of whole rows starts at the very left and includes the row heads, so the
        // head's width is added to the columns.
        g.Sel_Left = 0;
        g.Sel_Width += Grid_HeadWidth;
    } else {
        g.Sel_Left = Grid_HeadWidth;
    }
    for (int32_t i = 1; i <= s.Sel_Col2; ++i) {
        if (i < s.Sel_Col1)
            g.Sel_Left += m.width(i);
        else if (i > s.Sel_Col1)
            g.Sel_Width += m.width(i);
    }
    // 5. Down.
    g.Sel_Height = m.height(s.Sel_Row1);
    if (g.Sel_Kind >= 1 && (g.Click_Area == 1 || g.Click_Area == 3)) {
        s.Sel_Row1 = 1;
        g.Sel_Height = m.height(1);
        s.Sel_Row2 = int16_t(rows);
        g.Sel_Top = 0;
        g.Sel_Height += Grid_HeadHeight;
    } else {
        g.Sel_Top = Grid_HeadHeight;
    }
    // The loop starts after Table_RowOffset, so rows scrolled out at the top add nothing here.
    for (int32_t i = m.Table_RowOffset + 1; i <= s.Sel_Row2; ++i) {
        if (i < s.Sel_Row1)
            g.Sel_Top += m.height(i);
        else if (i > s.Sel_Row1)
            g.Sel_Height += m.height(i);
    }
    // 6., 7. The frame.
    view.shapeSingle = s.Sel_Row1 == s.Sel_Row2 && s.Sel_Col1 == s.Sel_Col2;
    // The frame lies just outside the block: a left edge of 100 and a width of 80 give a rectangle
    // from x = 99 to x = 181.
    view.shape = QRect(g.Sel_Left - 1, g.Sel_Top - 1, g.Sel_Width + 3, g.Sel_Height + 3);
    view.shapeVisible = true;
    // 8., 9. Where the current cell's format and the block's first text begin.
    v.Cell_FormatPos = int32_t(CellFormat_Pos(m.Table_CurRow, m.Table_CurCol, cols));
    v.Cell_TextPos = Grid_CellTextPos(Current_Item().FileText, s.Sel_Row1, s.Sel_Col1, cols, !isTable(w));
    // Kept for CellText_Save(), which finds the cell by these numbers and not by a position that
    // may be out of date.
    g.Edit_Row = s.Sel_Row1;
    g.Edit_Col = s.Sel_Col1;
    // An empty table still gets a range of 1, because the scroll values start at 1.
    view.vMax = std::max(rows, 1);
    view.hMax = std::max(cols, 1);
    // 10. The format bars.
    if (auto &f = tableEdit().hooks.LIST_UpDn_Table)
        f(w);
    // 11. The row label.
    if (isTable(w))
        view.labPageNo = QString::number(m.Table_CurRow) + u'/' + QString::number(m.Table_Rows);
}

} // namespace

// If the move fails the button counts as released, so the pointer moves that follow do not go on
// dragging a selection.
void PicTable_MoveDo(GridWin w)
{
    if (!Editor_Trap([w] { moveDo(w); }))
        gridState(w).Mouse_Held = 0;
    notify(w);
}

// Follows a change of the current cell: the pending text is stored for the old cell, the grid
// drawn, and the selection shrinks to the current cell. A caller that wants a larger block has to
// set it afterwards.
void Grid_Scroll(GridWin w)
{
    Editor_Trap([w] {
        flushWord(w);
        Grid_Paint(w);
        TableModel &m = tableModel();
        TableSelection &s = gridState(w).sel;
        s.Sel_Row1 = s.Sel_Row2 = m.Table_CurRow;
        s.Sel_Col1 = s.Sel_Col2 = m.Table_CurCol;
    });
    PicTable_MoveDo(w);
}

// Draws anew like Grid_Scroll() but keeps the selected block.
void Grid_Refresh(GridWin w)
{
    Editor_Trap([w] {
        flushWord(w);
        Grid_Paint(w);
    });
    PicTable_MoveDo(w);
}

// A pending text is dropped here, not stored. A caller who wants to keep it must run
// CellText_Save() first.
void Grid_Init(GridWin w)
{
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    TableModel &m = tableModel();
    v.Cell_Dirty = 0;
    g.Mouse_Held = 0;
    g.Drag_Kind = 0;
    g.sel = {};
    m.Table_CurRow = 1;
    m.Table_CurCol = 1;
    m.Table_RowOffset = 0;
    m.Table_ColOffset = 0;
    v.Hover_Row = 1;
    v.Hover_Col = 1;
    g.Edit_Row = 1;
    g.Edit_Col = 1;
    g.view.lineVisible = false;
    g.view.shapeVisible = false;
    g.view.wordVisible = false;
    g.view.vValue = 1;
    g.view.hValue = 1;
    notify(w);
}

// ---- Mouse ----------------------------------------------------------------------------

namespace {

// Finds the column and row under the pointer and whether it is near a line that can be dragged. It
// also carries on a selection while the button is held. The model must be read before, and errors
// go to the caller.
void hitTest(GridWin w, double x, double y)
{
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    const TableModel &m = tableModel();
    const bool held = g.Mouse_Held == -1;
    bool line = false;
    // 1. Columns.
    int32_t L = Grid_HeadWidth;
    for (int32_t i = m.Table_ColOffset + 1; i <= m.Table_Cols; ++i) {
        const int32_t R = L + m.width(i);
        // A column reaches 5 pixels past its right edge. With L = 100 and a width of 80, x = 183
        // still belongs to this column, so in the head it takes hold of this column's line and not
        // of the next column.
        const bool under = L < x && x < R + 5;
        if (under) {
            v.Hover_Col = int16_t(i);
            // A selection that is being dragged only needs the column; passing near a line must
            // not turn it into a size drag.
            if (held && g.Line_Hover == 0)
                break;
        }
        if (y < Grid_HeadHeight && R - 5 < x && x < R + 5) {
            g.view.cursor = GridCursor::SizeWE;
            g.Line_Hover = 1;
            // Line_Hover was set by a move before the press, so the first move with the button
            // held turns the hover into a drag.
            if (held)
                g.Drag_Kind = 1;
            line = true;
            break;
        }
        if (under)
            break;
        L = R;
    }
    // 2. Rows.
    if (!line) {
        int32_t T = Grid_HeadHeight;
        const int32_t rows = Grid_Rows(w);
        for (int32_t j = m.Table_RowOffset + 1; j <= rows; ++j) {
            const int32_t B = T + m.height(j);
            const bool under = T < y && y < B + 5;
            if (under) {
                v.Hover_Row = int16_t(j);
                if (held && g.Line_Hover == 0)
                    break;
            }
            if (x < Grid_HeadWidth && B - 5 < y && y < B + 5) {
                g.view.cursor = GridCursor::SizeNS;
                g.Line_Hover = 2;
                if (held)
                    g.Drag_Kind = 2;
                line = true;
                break;
            }
            if (under)
                break;
            T = B;
        }
    }
    // 3. No line: a drag selection follows the pointer.
    if (!line) {
        g.Drag_Kind = 0;
        g.view.cursor = GridCursor::Normal;
        g.Line_Hover = 0;
        // Runs only when the pointer has reached another cell, since moveDo() reads the whole
        // table again.
        if (held && (g.sel.Sel_Col2 != v.Hover_Col || g.sel.Sel_Row2 != v.Hover_Row)) {
            g.sel.Sel_Col2 = v.Hover_Col;
            g.sel.Sel_Row2 = v.Hover_Row;
            moveDo(w);
        }
    }
}

void labTable(GridWin w, int32_t row, int32_t col)
{
    const TableModel &m = tableModel();
    // The height comes first: a row of 20 and a column of 80 show as "20,80".
    gridState(w).view.labTable = QString::number(m.height(row)) + u',' + QString::number(m.width(col));
}

// Follows a size drag in the model and the guide line only. The item's strings stay as they are
// until Grid_MouseUp() writes the final size.
void sizeDrag(GridWin w, double x, double y)
{
    GridState &g = gridState(w);
    GridView &view = g.view;
    TableModel &m = tableModel();
    const int32_t xi = nearestInt(x), yi = nearestInt(y);
    // The change since the last pointer position is added to Drag_Size, so that position has to be
    // renewed after each move.
    const int32_t delta = g.Drag_Kind == 1 ? nearestInt(x - g.Mouse_LastX) : nearestInt(y - g.Mouse_LastY);
    const int32_t next = g.Drag_Size + delta;
    if (g.Drag_Kind == 1)
        view.line = QLine(xi, 0, xi, m.Table_ViewHeight);
    else
        view.line = QLine(0, yi, m.Table_ViewWidth, yi);
    // A step that would go below Grid_MinSize is left out altogether, while one beyond the maximum
    // stops at Grid_MaxSize.
    if (next >= Grid_MinSize)
        g.Drag_Size = std::min(next, Grid_MaxSize);
    // The one model entry follows the drag.
    std::vector<int16_t> &list = g.Drag_Kind == 1 ? m.Table_ColWidth : m.Table_RowHeight;
    const int32_t at = g.Drag_Kind == 1 ? g.Drag_Col : g.Drag_Row;
    if (at >= 0) {
        // The lists are indexed by the column or row number itself. A list that is too short is
        // filled up with zeros.
        if (size_t(at) >= list.size())
            list.resize(size_t(at) + 1, 0);
        list[size_t(at)] = int16_t(g.Drag_Size);
    }
    view.lineVisible = true;
    labTable(w, g.Drag_Row, g.Drag_Col);
    g.Mouse_LastX = xi;
    g.Mouse_LastY = yi;
}

} // namespace

void Grid_MouseMove(GridWin w, int buttons, int, double x, double y)
{
    GridState &g = gridState(w);
    (void)buttons;
    if (g.Mouse_Held == -1 && g.Drag_Kind != 0) {
        Editor_Trap([&] { sizeDrag(w, x, y); });
        // Set here as well, because an error in sizeDrag() would leave the old point and the next
        // move would count the distance twice.
        g.Mouse_LastX = nearestInt(x);
        g.Mouse_LastY = nearestInt(y);
        notify(w);
        return;
    }
    // Kept so that the start of a drag can be told from its continuation: Drag_Size may be loaded
    // from the model only once.
    const int16_t dragBefore = g.Drag_Kind;
    const auto body = [&] {
        Grid_Read(w);
        hitTest(w, x, y);
        // The drag starts here: it holds the size the table has now.
        if (dragBefore == 0 && g.Drag_Kind != 0) {
            const TableModel &m = tableModel();
            g.Drag_Size = g.Drag_Kind == 1 ? m.width(g.Drag_Col) : m.height(g.Drag_Row);
        }
    };
    // A pointer that only rests reports nothing (it passes over the grid
    // many times a second); a held one does.
    if (g.Mouse_Held == -1)
        Editor_Trap(body);
    else
        Editor_Ignore(body);
    g.Mouse_LastX = nearestInt(x);
    g.Mouse_LastY = nearestInt(y);
    notify(w);
}

// A press sets the clicked area, then either takes hold of a line, extends the block or moves the
// current cell. It relies on the hover cell and Line_Hover that the last pointer move left behind.
void Grid_MouseDown(GridWin w, int button, int, double x, double y)
{
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    // The right button only opens the menu and leaves the selection as it is.
    if (button == Mouse_Right) {
        if (auto &f = gridModule().hooks.Cell_Menu)
            f(w, nearestInt(x), nearestInt(y));
        return;
    }
    Editor_Trap([&] {
        GridView &view = g.view;
        view.focus = GridFocus::KeyBox;
        flushWord(w);
        Grid_Read(w);
        TableModel &m = tableModel();
        g.Mouse_Held = -1;
        auto &buttons = gridModule().hooks.Row_Buttons;
        bool rowsOn = false, colsOn = false;
        // The areas are 3 for the corner, 1 for the column heads, 2 for the row heads and 0 for
        // the cells. Sel_Kind uses the same numbers.
        if (x < Grid_HeadWidth && y < Grid_HeadHeight) {
            g.Click_Area = 3;
        } else if (y < Grid_HeadHeight) {
            g.Click_Area = 1;
            colsOn = true;
        } else if (x >= Grid_HeadWidth) {
            g.Click_Area = 0;
            g.Sel_Kind = 0;
        } else {
            g.Click_Area = 2;
            rowsOn = true;
        }
        if (isTable(w) && buttons)
            buttons(rowsOn, colsOn);
        // A press on a line keeps the selection kind, so that dragging one line of a selected
        // block can size the whole block.
        if (g.Line_Hover == 0 && g.Click_Area != 0)
            g.Sel_Kind = g.Click_Area;
        // The drag keeps the row and column of the press, because the hover cell changes while the
        // pointer moves.
        if (g.Line_Hover == 1 || g.Line_Hover == 2) {
            g.Drag_Row = v.Hover_Row;
            g.Drag_Col = v.Hover_Col;
            return;
        }
        // A press on the cell that is already current, in the same area, changes nothing more.
        // Mouse_Held is set by now, so a drag can still start from it.
        if (g.Click_AreaLast == g.Click_Area && m.Table_CurRow == v.Hover_Row &&
            m.Table_CurCol == v.Hover_Col)
            return;
        TableSelection &s = g.sel;
        const int16_t rows = int16_t(Grid_Rows(w)), cols = m.Table_Cols;
        // Only the far corner moves; the first corner and the current cell stay. The flag is used
        // up by one press until a key sets it again.
        if (g.Shift_Extend != 0) {
            g.Shift_Extend = 0;
            if (g.Click_Area == 1 || g.Click_Area == 3)
                s.Sel_Row2 = rows;
            if (g.Click_Area == 2 || g.Click_Area == 3)
                s.Sel_Col2 = cols;
            if (g.Click_Area == 0) {
                s.Sel_Row2 = v.Hover_Row;
                s.Sel_Col2 = v.Hover_Col;
            }
        } else {
            m.Table_CurRow = v.Hover_Row;
            m.Table_CurCol = v.Hover_Col;
            // The bars' change handling runs for each bar whose value changes.
            if (view.vValue != m.Table_CurRow) {
                view.vValue = m.Table_CurRow;
                Grid_Scroll(w);
            }
            if (view.hValue != m.Table_CurCol) {
                view.hValue = m.Table_CurCol;
                Grid_Scroll(w);
            }
            Grid_Read(w);
            switch (g.Click_Area) {
            case 1:
                s.Sel_Row1 = 1;
                s.Sel_Row2 = rows;
                break;
            case 2:
                s.Sel_Col1 = 1;
                s.Sel_Col2 = cols;
                break;
            case 3:
                // The order is first row, first column, last row, last column.
                s = {1, 1, rows, cols};
                break;
            default:
                s = {v.Hover_Row, v.Hover_Col, v.Hover_Row, v.Hover_Col};
                break;
            }
        }
        moveDo(w);
        g.Click_AreaLast = g.Click_Area;
        view.labPic = Grid_CellName(m.Table_CurRow, m.Table_CurCol);
    });
    notify(w);
}

// Ends a press. After a size drag the final size is written into the content, to one line or to
// the selected block, and the frame is computed again from it.
void Grid_MouseUp(GridWin w, int button, int, double, double)
{
    if (button == Mouse_Right)
        return;
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    Editor_Trap([&] {
        if (g.Mouse_Held == -1 && g.Drag_Kind != 0) {
            ItemTexts &it = Current_Item();
            Grid_Read(w);
            TableModel &m = tableModel();
            // The size lists begin right after this mark. Without it there is no place to write
            // to, so the drag ends with an error and the content stays untouched.
            const qsizetype sep = it.FileText.indexOf(Table_Sizes, Table_HeaderWidth - 1);
            if (sep < 0)
                throw std::runtime_error(QM_ProPlay_Lang_Text(Text_NoCellEnd).toStdString());
            const qsizetype P = sep + 1; // 0-based start of the width list
            const TableSelection &s = g.sel;
            const bool block = g.Sel_Kind >= 1;
            const int32_t size = clampSize(g.Drag_Size);
            if (g.Drag_Kind == 1) {
                // With whole columns 2 to 4 selected, dragging column 3 to 90 sets all three to
                // 90. Dragging column 6 sets only column 6.
                const bool all = block && g.Drag_Col >= s.Sel_Col1 && g.Drag_Col <= s.Sel_Col2;
                const int32_t from = all ? s.Sel_Col1 : g.Drag_Col, to = all ? s.Sel_Col2 : g.Drag_Col;
                for (int32_t d = from; d <= to; ++d)
                    putSize(it.FileText, P + 3 * qsizetype(d), size);
            } else {
                const bool all = block && g.Drag_Row >= s.Sel_Row1 && g.Drag_Row <= s.Sel_Row2;
                const int32_t from = all ? s.Sel_Row1 : g.Drag_Row, to = all ? s.Sel_Row2 : g.Drag_Row;
                // The heights follow the widths, which take one entry more than there are columns,
                // at three digits each. With 4 columns the height of row 2 is at P + 3 x 5 + 3 x 2
                // = P + 21.
                for (int32_t d = from; d <= to; ++d)
                    putSize(it.FileText, P + 3 * (qsizetype(m.Table_Cols) + 1) + 3 * qsizetype(d), size);
            }
            written();
            moveDo(w);
            if (isTable(w))
                g.view.vLarge = std::max(m.Table_LastRow - m.Table_FirstRow + 1, 1);
        }
        Grid_Read(w);
        labTable(w, v.Hover_Row, v.Hover_Col);
    });
    // Outside the trap, so that the drag ends even after an error; otherwise later moves would go
    // on sizing.
    g.Mouse_Held = 0;
    g.Drag_Kind = 0;
    g.view.lineVisible = false;
    g.Click_AreaLast = g.Click_Area;
    g.Line_Hover = 0;
    notify(w);
}

namespace {

// Fills the in-place box and places it over the block. It uses the positions and the frame from
// the last moveDo(), so that has to have run for this cell.
void openWord(GridWin w)
{
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    GridView &view = g.view;
    const ItemTexts &it = Current_Item();
    const TableModel &m = tableModel();
    // Titles are closed by their own mark, cell texts by Table_TextEnd.
    const QChar end = m.Table_EditTarget == 1   ? Table_TopMark
                      : m.Table_EditTarget == 2 ? Table_LeftMark
                                                : Table_TextEnd;
    // Put in without the box's change handling.
    view.wordText = Grid_TextAt(it.FileText, v.Cell_TextPos, end);
    if (isTable(w))
        g.Cell_MultiLine = view.wordText.contains(QStringLiteral("\r\n")) ? 1 : 0;
    const CellFormat f = CellFormat_Read(it.FileFont, v.Cell_FormatPos);
    view.wordColor = f.textColor;
    view.wordBack = f.backColor;
    view.wordFont = f.fontName;
    view.wordSize = f.size;
    view.wordBold = f.bold;
    view.wordItalic = f.italic;
    view.wordUnderline = f.underline;
    view.wordAlign = f.hAlign;
    view.wordRect =
        QRect(g.Sel_Left + 1, g.Sel_Top + 1, std::max(g.Sel_Width - 2, 1), std::max(g.Sel_Height - 2, 1));
    view.wordVisible = true;
    view.focus = GridFocus::Word;
}

} // namespace

void Grid_DblClick(GridWin w)
{
    Editor_Trap([w] {
        if (!isTable(w) && gridVars(w).Hover_Row > 1)
            return;
        Grid_Read(w);
        openWord(w);
    });
    notify(w);
}

void Grid_VScroll(GridWin w, int32_t value)
{
    GridView &view = gridState(w).view;
    view.vValue = value;
    // While the editor is loading the value is only shown; the current cell must not move.
    if (Editor_Loading())
        return;
    // The limits keep the value within the 16 bits of the model's field and the row at 1 or more.
    tableModel().Table_CurRow = int16_t(std::clamp(value, 1, 32767));
    Grid_Scroll(w);
}

void Grid_HScroll(GridWin w, int32_t value)
{
    GridView &view = gridState(w).view;
    view.hValue = value;
    if (Editor_Loading())
        return;
    tableModel().Table_CurCol = int16_t(std::clamp(value, 1, 32767));
    Grid_Scroll(w);
}

// ---- Keys -----------------------------------------------------------------------------

namespace {

void afterMove(GridWin w)
{
    GridState &g = gridState(w);
    Grid_Scroll(w);
    const TableModel &m = tableModel();
    // The bars follow the current cell. Grid_MouseDown() compares them with it and would otherwise
    // scroll without need.
    g.view.vValue = m.Table_CurRow;
    g.view.hValue = m.Table_CurCol;
    if (isTable(w))
        g.Cell_MultiLine = 0;
}

} // namespace

// Works out the target cell from the key and moves there only if it differs. The edit keys act at
// once and return before the move.
void KeyBox_KeyDown(GridWin w, int &key, int shift)
{
    GridState &g = gridState(w);
    if (isTable(w))
        g.Key_Shift = int16_t(shift);
    Editor_Trap([&] {
        Grid_Read(w);
        TableModel &m = tableModel();
        const int32_t rows = Grid_Rows(w), cols = m.Table_Cols;
        // One page is the number of rows shown, at least 1. With 10 rows shown, PageUp goes from
        // row 25 to row 15, and from row 4 to row 1.
        const int32_t page = std::max(m.Table_LastRow - m.Table_FirstRow + 1, 1);
        const bool ctrl = shift == Shift_Ctrl;
        int32_t row = m.Table_CurRow, col = m.Table_CurCol;
        switch (key) {
        case vk::Enter:
            // In the table window Enter with a modifier opens the box; otherwise it goes down one
            // row and stays on the last.
            if (isTable(w) && shift != 0) {
                openWord(w);
                return;
            }
            if (row < rows)
                ++row;
            break;
        case vk::PageUp:
            if (row > 1)
                row = ctrl ? 1 : std::max(row - page, 1);
            break;
        case vk::PageDown:
            if (row < rows)
                row = ctrl ? rows : std::min(row + page, rows);
            break;
        case vk::End:
            col = cols;
            break;
        case vk::Home:
            col = 1;
            break;
        case vk::Left:
            col = std::max(col - 1, 1);
            break;
        case vk::Right:
            // The inner limit keeps the column at 1 when the table has no columns.
            col = std::min(col + 1, std::max(cols, 1));
            break;
        case vk::Up:
            row = std::max(row - 1, 1);
            break;
        case vk::Down:
            row = std::min(row + 1, std::max(rows, 1));
            break;
        case vk::Delete:
            // The emptied box text is what CellText_Save() stores, so the cell is cleared without
            // opening the box.
            g.view.wordText.clear();
            CellText_Save(w);
            return;
        case vk::C:
        case vk::Insert:
        case vk::V:
        case vk::X:
        case vk::Z:
            // Ctrl has to be the only modifier, and the database window has no cell clipboard on
            // these keys.
            if (isTable(w) && ctrl) {
                if (key == vk::C || key == vk::Insert)
                    Cell_Copy(w);
                else if (key == vk::V)
                    Cell_Paste(w);
                else if (key == vk::X)
                    Cell_Cut(w);
                else
                    Cell_Undo(w);
                return;
            }
            if (shift == Shift_Shift)
                g.Shift_Extend = -1;
            return;
        default:
            // Sets the flag for the next press of the mouse, which then extends the block.
            // KeyBox_KeyUp() clears it when Shift is released.
            if (key == vk::Shift || shift == Shift_Shift)
                g.Shift_Extend = -1;
            return;
        }
        // At the table's edge nothing is drawn again, and a pending text stays pending.
        if (row == m.Table_CurRow && col == m.Table_CurCol)
            return;
        m.Table_CurRow = int16_t(row);
        m.Table_CurCol = int16_t(col);
        afterMove(w);
    });
    notify(w);
}

// A typed character replaces the whole text of the cell and opens the box to go on from there.
void KeyBox_KeyPress(GridWin w, char32_t &ch)
{
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    if (ch == char32_t(vk::Enter))
        return;
    if (isTable(w) && g.Key_Shift != 0)
        return;
    // Control characters start no edit (Backspace empties the cell).
    if (ch < 32 && ch != char32_t(vk::Back))
        return;
    // Surrogates and values above 0x10FFFF are no characters and must not reach the content.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return;
    Editor_Trap([&] {
        // The database grid's texts are its column names (row 1).
        if (!isTable(w) && g.sel.Sel_Row1 > 1)
            return;
        g.view.wordText = ch == char32_t(vk::Back) ? QString() : QString::fromUcs4(&ch, 1);
        // The character is stored first because openWord() fills the box from the content; without
        // the store the old text would show again.
        v.Cell_Dirty = 1;
        Item_Written(false);
        CellText_Save(w);
        if (!isTable(w) && v.Hover_Row > 1)
            return;
        Grid_Read(w);
        openWord(w);
    });
    notify(w);
}

void KeyBox_KeyUp(GridWin w, int key, int)
{
    if (key == vk::Shift)
        gridState(w).Shift_Extend = 0;
}

// Takes each change of the box. While the editor is loading the text is only kept, as it was not
// typed by the user.
void Word_Change(GridWin w, const QString &text)
{
    gridState(w).view.wordText = text;
    if (Editor_Loading())
        return;
    gridVars(w).Cell_Dirty = 1;
    Item_Written(false);
}

namespace {

void closeWord(GridWin w)
{
    GridState &g = gridState(w);
    // CellText_Save() traps its own errors, so the box closes even if the text could not be
    // stored.
    if (gridVars(w).Cell_Dirty == 1)
        CellText_Save(w);
    g.view.focus = GridFocus::KeyBox;
    g.view.wordVisible = false;
}

} // namespace

void Word_KeyDown(GridWin w, int &key, int shift)
{
    GridState &g = gridState(w);
    if (!isTable(w)) {
        // The database window treats both arrows as Enter. Setting key to 0 keeps the box from
        // handling it as well.
        if (key == vk::Up || key == vk::Down) {
            key = 0;
            char32_t enter = vk::Enter;
            Word_KeyPress(w, enter);
        }
        return;
    }
    g.Key_Shift = int16_t(shift);
    if (key == vk::Enter)
        g.Cell_MultiLine = int16_t(shift);
    if ((key == vk::Up || key == vk::Down) && g.Cell_MultiLine == 0) {
        key = 0;
        Editor_Trap([w] { closeWord(w); });
        notify(w);
    }
}

void Word_KeyPress(GridWin w, char32_t &ch)
{
    GridState &g = gridState(w);
    if (Editor_Loading())
        return;
    if (isTable(w)) {
        // Enter with a modifier is left to the box, which adds the line break.
        if (g.Key_Shift != 0)
            return;
        // Escape closes the box just as Enter does: a pending text is stored, not dropped.
        if (ch != char32_t(vk::Enter) && ch != char32_t(vk::Escape))
            return;
        g.Cell_MultiLine = 0;
        ch = 0;
        Editor_Trap([w] { closeWord(w); });
        notify(w);
        return;
    }
    if (ch != char32_t(vk::Enter))
        return;
    ch = 0;
    Editor_Trap([w] { closeWord(w); });
    int key = vk::Enter;
    // After the store the key goes on to the grid, which moves down to the next row.
    KeyBox_KeyDown(w, key, 0);
}

// ---- Storing ----------------------------------------------------------------------------

void CellText_Save(GridWin w)
{
    // Puts the box's text, or a title of the model, in place of the old text in the content and
    // draws the item. The end mark stays where it is, so the number of cells does not change.
    GridState &g = gridState(w);
    GridWinVars &v = gridVars(w);
    // Cleared before the work, so that a flushWord() on the way or after an error does not store
    // the same text again.
    v.Cell_Dirty = 0;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        TableModel &m = tableModel();
        QString &content = it.FileText;
        qsizetype pos0 = -1, end = -1;
        QString text;
        if (m.Table_EditTarget == 1 || m.Table_EditTarget == 2) {
            // A title lies between two equal marks, so the second search starts after the first
            // hit.
            const QChar mark = m.Table_EditTarget == 1 ? Table_TopMark : Table_LeftMark;
            const qsizetype open = content.indexOf(mark, Table_HeaderWidth - 1);
            if (open >= 0) {
                pos0 = open + 1;
                end = content.indexOf(mark, pos0);
            }
            text = m.Table_EditTarget == 1 ? m.Table_TitleTop : m.Table_TitleLeft;
        } else {
            // The text goes into the cell it was typed for, found anew in
            // the content as it stands now.
            TableModel local;
            const TableContentParts parts = Table_Read(content, QString(), Grid_Kind(w), local);
            int32_t cols = local.Table_Cols;
            if (!isTable(w)) {
                const int32_t names = dbNameCount(content, parts.texts);
                // Without any names in the content, the column count of the shared model is used.
                cols = names > 0 ? names : m.Table_Cols;
            }
            const int32_t pos = Grid_CellTextPos(content, g.Edit_Row, g.Edit_Col, cols, !isTable(w));
            v.Cell_TextPos = pos;
            if (pos >= 1) {
                pos0 = pos - 1;
                end = content.indexOf(Table_TextEnd, pos0);
                if (!isTable(w)) {
                    const qsizetype names = content.indexOf(Table_NamesEnd, pos0);
                    // A text end behind the names belongs to another part of the content; writing
                    // up to it would destroy what lies between.
                    if (names >= 0 && end > names)
                        end = -1;
                }
            }
            text = g.view.wordText;
        }
        // No end found means no known extent, so the store stops before the content is touched.
        if (end < 0)
            throw std::runtime_error(QM_ProPlay_Lang_Text(Text_NoCellEnd).toStdString());
        // In "Ab|Cd|" with pos0 = 3 and end = 5, storing "X" gives "Ab|X|".
        content = content.left(pos0) + Grid_CleanText(text) + content.mid(end);
        written();
    });
}

// ---- The cell clipboard -------------------------------------------------------------------

namespace {

struct CellAt {
    QString text, format;
};

CellAt currentCell(GridWin w)
{
    const ItemTexts &it = Current_Item();
    const GridWinVars &v = gridVars(w);
    // The text position is 1-based while the format position is 0-based, which is why clipWrite()
    // adds 1 to the latter for Write_Text().
    return {Grid_TextAt(it.FileText, v.Cell_TextPos, Table_TextEnd), it.FileFont.mid(v.Cell_FormatPos, 60)};
}

// Writes entry 1 of the clipboard, text and format, into the cell. Both positions must be up to
// date, which clipCommand() sees to.
void clipWrite(GridWin w)
{
    ItemTexts &it = Current_Item();
    const GridWinVars &v = gridVars(w);
    const CellClipState &c = gridModule().clip;
    const qsizetype pos0 = v.Cell_TextPos - 1;
    const qsizetype end = v.Cell_TextPos >= 1 ? it.FileText.indexOf(Table_TextEnd, pos0) : -1;
    if (end < 0)
        throw std::runtime_error(QM_ProPlay_Lang_Text(Text_NoCellEnd).toStdString());
    it.FileText = it.FileText.left(pos0) + Grid_CleanText(c.Cell_Clip[1]) + it.FileText.mid(end);
    // An empty format entry means that nothing was copied yet, so the cell keeps its own format.
    if (!c.Format_Clip[1].isEmpty())
        Write_Text(it.FileFont, v.Cell_FormatPos + 1, Table_FormatWidth, Grid_CleanText(c.Format_Clip[1]));
    written();
}

// Runs a clipboard command on the edited cell. The body gets the cell's text and format as they
// were before it changes anything.
void clipCommand(GridWin w, const std::function<void(CellClipState &, const CellAt &)> &body)
{
    Editor_Trap([&] {
        // The positions from the content as it stands.
        Grid_Read(w);
        const TableModel &m = tableModel();
        const GridState &g = gridState(w);
        GridWinVars &v = gridVars(w);
        v.Cell_TextPos =
            Grid_CellTextPos(Current_Item().FileText, g.Edit_Row, g.Edit_Col, m.Table_Cols, !isTable(w));
        v.Cell_FormatPos = int32_t(CellFormat_Pos(m.Table_CurRow, m.Table_CurCol, m.Table_Cols));
        body(gridModule().clip, currentCell(w));
    });
    notify(w);
}

} // namespace

void Cell_Copy(GridWin w)
{
    clipCommand(w, [](CellClipState &c, const CellAt &at) {
        // Entry 1 is what a paste writes; entry 0 keeps what a paste replaced.
        c.Cell_Clip[1] = at.text;
        c.Format_Clip[1] = at.format;
    });
}

void Cell_Paste(GridWin w)
{
    clipCommand(w, [w](CellClipState &c, const CellAt &at) {
        // The old cell is saved before the write, so that Cell_Undo() can bring it back.
        c.Cell_Clip[0] = at.text;
        c.Format_Clip[0] = at.format;
        clipWrite(w);
    });
}

void Cell_Cut(GridWin w)
{
    clipCommand(w, [w](CellClipState &c, const CellAt &at) {
        // The text entry is empty during the write, which clears the cell, while its own format is
        // written back unchanged. Only then does the entry take the cut text for a later paste.
        c.Cell_Clip[1].clear();
        c.Format_Clip[1] = at.format;
        clipWrite(w);
        c.Cell_Clip[1] = at.text;
    });
}

void Cell_Undo(GridWin w)
{
    clipCommand(w, [w](CellClipState &c, const CellAt &) {
        // clipWrite() writes only entry 1, so the saved cell is moved there. The next paste
        // therefore gives this text again.
        c.Cell_Clip[1] = c.Cell_Clip[0];
        c.Format_Clip[1] = c.Format_Clip[0];
        clipWrite(w);
    });
}

// Shows the format in the open box only; nothing is stored in the item here.
void Grid_WordFormat(GridWin w)
{
    const WordFormat &f = cmdsWin(w).word;
    GridView &view = gridState(w).view;
    view.wordFont = f.font;
    view.wordSize = nearestInt(f.points);
    view.wordBold = f.bold;
    view.wordItalic = f.italic;
    view.wordUnderline = f.underline;
    view.wordAlign = f.align;
    view.wordColor = f.fore;
    view.wordBack = f.back;
    notify(w);
}

// ---- Install --------------------------------------------------------------------------------

void Grid_Install()
{
    // The commands know the grid only through these hooks. Grid_Selection hands out the block as
    // moveDo() left it, ordered and widened, and Grid_Focus sends the keys back to the grid.
    TableEditHooks &h = tableEdit().hooks;
    h.CellText_Save = [](GridWin w) { CellText_Save(w); };
    h.Grid_Refresh = [](GridWin w) { Grid_Refresh(w); };
    h.PicTable_MoveDo = [](GridWin w) { PicTable_MoveDo(w); };
    h.Grid_Reset = [](GridWin w) { Grid_Init(w); };
    h.Grid_Selection = [](GridWin w) { return gridState(w).sel; };
    h.Grid_Focus = [](GridWin w) {
        gridState(w).view.focus = GridFocus::KeyBox;
        notify(w);
    };
    h.TextWord_Format = [](GridWin w) { Grid_WordFormat(w); };
}

} // namespace qm::editor::table
