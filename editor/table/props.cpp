// The property tab: rows and columns, titles, display flags and spacing,
// the structure commands of ToolbarNext and the page turning.
#include "editor/table/cmds.h"

#include "editor/frame/itemframe.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "services/lang.h"
#include "services/textfields.h"
#include "tables/dbsource.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qm::editor::table {

namespace {

// Called after the window's PropView has been changed; with no hook set for the window, the new
// values simply stay in the PropView.
void propsShown(GridWin w)
{
    if (auto &f = tableCmds().hooks.Props_Shown[size_t(w)])
        f();
}

// A typed number as a 16-bit value; beyond it the overflow error.
int32_t readShort(const QString &text)
{
    // Call this inside Editor_Trap, because the throw is what ends the handler: 32767 passes,
    // 32768 raises the error. Callers read the number before they change anything, so a value out
    // of range leaves item and model as they were.
    const int32_t n = Read_Number(text);
    if (n > std::numeric_limits<int16_t>::max() || n < std::numeric_limits<int16_t>::min())
        throw std::overflow_error(QM_ProPlay_Lang_Text(30380).arg(n).toStdString());
    return n;
}

// The play-state text of the current window, at least 100 columns.
QString &winState()
{
    // The result is a reference into the shared screen tables, so writing to it changes the play
    // state directly. The padding to 100 makes sure the columns written by pageReset and pageTurn
    // exist.
    const LayoutState &lay = layout();
    QString &s =
        screenTables().Win_State.at(size_t(lay.Cur_Screen)).at(size_t(lay.Cur_Layer)).at(size_t(lay.Cur_Win));
    fillTo(s, 100);
    return s;
}

// Page 1 into the window's play state (the canvas shows it from the next drawing).
void pageReset(GridWin w)
{
    // The page number is kept twice, as a number for the editor and as four digits in columns 1 to
    // 4 of the play state ("0001"). Both must change together, as they also do in pageTurn.
    gridVars(w).Grid_PageNo = 1;
    setColumns(winState(), 1, 4, zeroPadded(1, 4));
}

// The page count as the last drawing left it, shown with the page.
void pageShow(GridWin w, const ItemTexts &it)
{
    GridWinVars &v = gridVars(w);
    // The count stands in columns 31 to 34 of FileInfo. The clamp keeps an odd text within what
    // the int16_t holds. pageTurn later wraps at this stored count, so it has to be read again
    // after a drawing.
    v.Grid_PageCount = int16_t(std::clamp(Read_Number(it.FileInfo, 31, 4), 0, 9999));
    cmdsWin(w).bars.sspSum = Page_Text(v.Grid_PageNo, v.Grid_PageCount);
    if (auto &f = tableCmds().hooks.Bars_Shown[size_t(w)])
        f();
}

void tabSelect(GridWin w, int16_t tab)
{
    if (auto &f = tableEdit().hooks.Tab_Select)
        f(w, tab);
}

// Writes a title between its pair of marks behind the header; false when
// the content holds no such pair.
bool titleStore(QString &content, int16_t i, const QString &text)
{
    const QChar mark = i == 0 ? Table_TopMark : Table_LeftMark;
    // The search skips the header up to index Table_HeaderWidth - 1, so the same character earlier
    // in the header is not taken for a title mark.
    const qsizetype a = content.indexOf(mark, Table_HeaderWidth - 1);
    if (a < 0)
        return false;
    const qsizetype b = content.indexOf(mark, a + 1);
    if (b < 0)
        return false;
    // Only the text between the marks is replaced. With marks at 40 and 45, the four characters at
    // 41 to 44 go and both marks stay; with marks at 40 and 41 the old title is empty and the text
    // is inserted.
    content.replace(a + 1, b - a - 1, text);
    return true;
}

// Rebuilds the table with `mode` over the selected block.
void rebuild(GridWin w, int16_t mode)
{
    // Works on the shared tableModel(), so the caller must have run Table_Reread for this window's
    // item first, or the rebuild would use what another table left there.
    TableSelection s = Table_Selected(w);
    PlayFileTable_Init(mode, s);
}

} // namespace

// The page comes first, then the count: page 2 of 5 gives "2/5".
QString Page_Text(int32_t no, int32_t count)
{
    return QString::number(no) + u'/' + QString::number(count);
}

void Props_Init(GridWin w)
{
    // While this scope lives, handlers that test Editor_Loading() return at once, so filling the
    // controls is not taken for input by the user and written back to the item.
    Editor_LoadingScope loading;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        // Fills the shared model from the item's text; the values taken from the model below
        // belong to this item only because of this step.
        Table_Reread(w, *it);
        TableModel &m = tableModel();
        // The clamp comes before the narrowing to 16 bits, as a source can have more rows than the
        // model can hold. The row box below still shows the source's full number.
        if (w == GridWin::Access)
            m.Table_OldRows = int16_t(std::clamp<int32_t>(dbSource().Db_Rows, 0, Table_MaxSize));
        m.Table_CurRow = 1;
        m.Table_CurCol = 1;
        GridWinVars &v = gridVars(w);
        v.Cell_Dirty = 0;
        v.Hover_Row = 1;
        v.Hover_Col = 1;
        if (auto &f = tableEdit().hooks.Grid_Reset)
            f(w);
        const QString &c = it->FileText;
        PropView &p = cmdsWin(w).props;
        p.textNum = {QString::number(w == GridWin::Access ? dbSource().Db_Rows : m.Table_Rows),
                     QString::number(m.Table_Cols), QString::number(m.Table_FixedRows),
                     QString::number(m.Table_FixedCols)};
        p.textHead = {m.Table_TitleTop, m.Table_TitleLeft};
        p.checkHead = {m.Table_TopShow == 1, m.Table_LeftShow == 1, m.Table_TopCentre == 1,
                       m.Table_LeftCentre == 1};
        // Entry 0 of the heights and of the widths is the size of the title row and title column.
        // Either list may be empty, which shows as 0.
        p.textHeadNum = {QString::number(m.Table_RowHeight.empty() ? 0 : m.Table_RowHeight[0]),
                         QString::number(m.Table_ColWidth.empty() ? 0 : m.Table_ColWidth[0])};
        // The fourth flag is in column 30 and not 28, because columns 28 and 29 hold the spacing
        // read on the next line. CheckNum_Click and ComboNum_Click write to the same columns.
        p.checkNum = {Read_Flag(c, 25), Read_Flag(c, 26), Read_Flag(c, 27), Read_Flag(c, 30)};
        p.comboNum = int16_t(std::clamp(Read_Number(c, 28, 2), 0, Table_MaxGap));
        cmdsWin(w).bars.wordFile = it->FileTitle;
        propsShown(w);
    });
}

// Puts the item's real sizes back into the four boxes, replacing what was typed there but not
// carried out.
void Props_SizeBoxes(GridWin w)
{
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it || w != GridWin::Table)
            return;
        Table_Reread(w, *it);
        const TableModel &m = tableModel();
        cmdsWin(w).props.textNum = {QString::number(m.Table_Rows), QString::number(m.Table_Cols),
                                    QString::number(m.Table_FixedRows), QString::number(m.Table_FixedCols)};
        propsShown(w);
    });
}

void CheckHead_Click(GridWin w, int16_t i, bool on)
{
    if (Editor_Loading() || i < 0 || i > 3)
        return;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        // The content may be shorter than the header; padding it first makes sure the flag's
        // column exists.
        fillTo(it->FileText, Table_HeaderWidth);
        // Columns 20 to 23 hold show top, show left, centre top and centre left, so i = 2 writes
        // column 22.
        Write_Flag(it->FileText, 20 + i, on);
        PropView &p = cmdsWin(w).props;
        p.checkHead[size_t(i)] = on;
        // Only the first two boxes switch a title on or off, and with it the title's controls; the
        // other two just centre it.
        if (i <= 1)
            p.headEnabled[size_t(i)] = on;
        propsShown(w);
        Item_Written(true);
    });
}

void TitleFrame_Focus(GridWin w, int16_t frame)
{
    // Frame 0 selects target 1, the other frame target 2. The target is set before the call so
    // that the call already finds the new one.
    tableModel().Table_EditTarget = frame == 0 ? 1 : 2;
    LIST_UpDn_Table(w);
}

void TextHead_Change(GridWin w, int16_t i, const QString &text)
{
    if (Editor_Loading() || i < 0 || i > 1)
        return;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        const QString clean = Table_CleanTitle(text);
        // The content is changed first. If its marks are missing, the error leaves model and view
        // with the old title, so the three never disagree.
        if (!titleStore(it->FileText, i, clean))
            throw std::runtime_error(QM_ProPlay_Lang_Text(Text_TitleMissing).toStdString());
        TableModel &m = tableModel();
        (i == 0 ? m.Table_TitleTop : m.Table_TitleLeft) = clean;
        cmdsWin(w).props.textHead[size_t(i)] = clean;
        m.Table_Changed = -1;
        Item_Written(true);
    });
}

void TextHeadNum_Commit(GridWin w, int16_t i, const QString &text)
{
    if (i < 0 || i > 1)
        return;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        const int32_t n = std::clamp(readShort(text), 0, Table_MaxTitle);
        // Must come before the new size is set, since it fills the model from the item again and
        // would overwrite it. It also tells where the sizes start in the content.
        const TableContentParts parts = Table_Reread(w, *it);
        TableModel &m = tableModel();
        if (i == 0) {
            if (m.Table_RowHeight.empty())
                m.Table_RowHeight.resize(1);
            m.Table_RowHeight[0] = int16_t(n);
        } else {
            if (m.Table_ColWidth.empty())
                m.Table_ColWidth.resize(1);
            m.Table_ColWidth[0] = int16_t(n);
        }
        // A negative position means the content has no part for sizes; then only the model and the
        // view take the value.
        if (parts.sizes >= 0) {
            // Sizes are three digits each: first the widths of the title column and of all
            // columns, then the heights. With 4 columns the widths take 5 * 3 = 15 characters, so
            // the title row's height starts 15 after the beginning. The + 1 below turns this index
            // into a column counted from 1.
            const qsizetype at = parts.sizes + (i == 0 ? qsizetype(m.Table_Cols + 1) * 3 : 0);
            fillTo(it->FileText, int(at) + 3);
            setColumns(it->FileText, int(at) + 1, 3, zeroPadded(n, 3));
        }
        cmdsWin(w).props.textHeadNum[size_t(i)] = QString::number(n);
        propsShown(w);
        Item_Written(true);
    });
}

void CheckNum_Click(GridWin w, int16_t i, bool on)
{
    if (Editor_Loading() || i < 0 || i > 3 || (i == 3 && w != GridWin::Table))
        return;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        fillTo(it->FileText, Table_HeaderWidth);
        Write_Flag(it->FileText, i < 3 ? 25 + i : 30, on);
        cmdsWin(w).props.checkNum[size_t(i)] = on;
        if (i == 3) {
            // The fourth box also shows or hides tab 3. Switching it off empties every counter
            // text of the current screen, so nothing of them returns when it is switched on again.
            if (auto &f = tableEdit().hooks.Tab_Show)
                f(w, 3, on);
            if (!on)
                for (int e = 1; e <= Counter_Max; ++e)
                    textFields().Counter_Text(e, layout().Cur_Screen).clear();
        }
        // The order matters: page 1 is set before the change is reported, and pageShow comes last
        // because it reads the page count from the item.
        pageReset(w);
        Item_Written(true);
        pageShow(w, *it);
        propsShown(w);
    });
}

void ComboNum_Click(GridWin w, int16_t value)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        const int32_t n = std::clamp<int32_t>(value, 0, Table_MaxGap);
        fillTo(it->FileText, Table_HeaderWidth);
        Write_Number(it->FileText, 28, 2, n);
        cmdsWin(w).props.comboNum = int16_t(n);
        Item_Written(true);
    });
}

void TextNum_Commit(GridWin w, int16_t i, const QString &text, bool enter)
{
    if (i < 0 || i > 3 || w != GridWin::Table)
        return; // the database editor's size boxes only show the source's size
    const bool ok = Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        // Read before the box text is stored, so a number that is too large never reaches the
        // PropView.
        const int32_t n = readShort(text);
        cmdsWin(w).props.textNum[size_t(i)] = text;
        // Rows and columns (0 and 1) only wait in the PropView until SSCmdOk_Click reads them
        // there. The fixed counts take effect at once, in header columns 7 to 8 and 9 to 10, and
        // their box then shows the clamped number.
        if (i >= 2) {
            Table_Reread(w, *it);
            TableModel &m = tableModel();
            const int32_t fixed = std::clamp(n, 0, Table_MaxFixed);
            (i == 2 ? m.Table_FixedRows : m.Table_FixedCols) = int16_t(fixed);
            fillTo(it->FileText, Table_HeaderWidth);
            Write_Number(it->FileText, i == 2 ? 7 : 9, 2, fixed);
            cmdsWin(w).props.textNum[size_t(i)] = QString::number(fixed);
            propsShown(w);
        }
        Item_Written(false);
        if (auto &f = tableEdit().hooks.Grid_Refresh)
            f(w);
    });
    // Enter acts like OK, but not after a trapped error, which would otherwise rebuild the table
    // with the older box values.
    if (ok && enter)
        SSCmdOk_Click(w, 1);
}

void SSCmdOk_Click(GridWin w, int16_t index)
{
    if (w != GridWin::Table || (index != 1 && index != 2))
        return;
    bool toGrid = false;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        const PropView &p = cmdsWin(w).props;
        if (index == 2) {
            // Clear needs a clear yes: without a hook to ask, nothing is cleared.
            const auto &ask = tableCmds().hooks.Clear_Ask;
            if (!ask || !ask())
                return;
        }
        // Fewer than one row or column the builder makes 10 rows or 4 columns.
        const int32_t rows = std::min(readShort(p.textNum[0]), Table_MaxSize);
        const int32_t cols = std::min(readShort(p.textNum[1]), Table_MaxSize);
        Table_Reread(w, *it);
        TableModel &m = tableModel();
        // Set before the size test, so OK with unchanged sizes still goes to the grid, while a
        // declined Clear or an unreadable number stays on this tab.
        toGrid = true;
        // Only OK can stop here; Clear must rebuild even when the sizes are the same.
        if (index == 1 && rows == m.Table_Rows && cols == m.Table_Cols)
            return;
        // A typed -5 becomes 0, which leaves the choice of a default size to the builder.
        m.Table_Rows = int16_t(std::max(rows, 0));
        m.Table_Cols = int16_t(std::max(cols, 0));
        rebuild(w, index == 1 ? 2 : 0);
    });
    if (toGrid)
        tabSelect(w, 0);
}

void ToolbarNext_Click(GridWin w, int16_t button)
{
    const bool table = w == GridWin::Table;
    if (button == 2) {
        GridSel_Unite(w);
    } else if (table && (button == 4 || button == 5 || button == 7 || button == 8)) {
        Editor_Trap([&] {
            ItemTexts *it = Table_OwnItem(w);
            if (!it)
                return;
            Table_Reread(w, *it);
            // Buttons 4 and 5 stand for modes 5 and 6, while 7 and 8 are passed on as they are.
            rebuild(w, int16_t(button == 4 ? 5 : button == 5 ? 6 : button));
        });
    } else if (button == (table ? 11 : 5)) {
        Page_Prev(w);
    } else if (button == (table ? 12 : 6)) {
        Page_Next(w);
    }
}

namespace {

void pageTurn(GridWin w, bool next)
{
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        GridWinVars &v = gridVars(w);
        // Turning wraps around: with 5 pages, next from 5 gives 1 and previous from 1 gives 5.
        // With a count of 0 both directions give page 1.
        if (next)
            v.Grid_PageNo = v.Grid_PageNo < v.Grid_PageCount ? int16_t(v.Grid_PageNo + 1) : int16_t(1);
        else
            v.Grid_PageNo =
                v.Grid_PageNo > 1 ? int16_t(v.Grid_PageNo - 1) : std::max<int16_t>(v.Grid_PageCount, 1);
        // Written before the drawing, which takes the page from here; pageShow follows the drawing
        // so that it shows the count this drawing left.
        setColumns(winState(), 1, 4, zeroPadded(v.Grid_PageNo, 4));
        // Only the window's play state changed: the layout is not modified.
        mainwin::MenuCmd_DrawCurrent();
        pageShow(w, *it);
    });
}

} // namespace

void Page_Prev(GridWin w)
{
    pageTurn(w, false);
}

void Page_Next(GridWin w)
{
    pageTurn(w, true);
}

} // namespace qm::editor::table
