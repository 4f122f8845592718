/*
 * Carries out the format, merge, colour and name commands of the table and database editors by
 * writing fixed-column fields into the current item's texts. The cell and colour commands run
 * through onOwnItem, which checks that the item belongs to the window and rereads its table into
 * the shared model before anything is computed from it. GridSel_Do receives just a code and takes
 * the value from the window's CmdsWin, so a control must store its state there before calling it.
 * Changes end in Item_Written, and Cmds_Install connects the functions to the hooks through which
 * the grid, the model and the main window's menus reach them.
 */
#include "editor/table/cmds.h"

#include "editor/frame/itemframe.h"
#include "editor/frame/sizes.h"
#include "editor/text/colorpick.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QMessageBox>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace qm::editor::table {

TableCmdsState &tableCmds()
{
    return ctx().get<TableCmdsState>();
}

// The GridWin value is the array index here and in the Shown hooks, so a new window needs its own
// place below GridWin_Count.
CmdsWin &cmdsWin(GridWin w)
{
    return tableCmds().win[static_cast<size_t>(w)];
}

// On false w is left as it was, so callers must test the result before using it.
bool Table_WinOf(const QString &kind, GridWin &w)
{
    if (kind == u"16") {
        w = GridWin::Access;
        return true;
    }
    if (kind == u"14" || kind == u"19") {
        w = GridWin::Table;
        return true;
    }
    return false;
}

ItemTexts *Table_OwnItem(GridWin w)
{
    ItemTexts &it = Current_Item();
    GridWin own{};
    if (!Table_WinOf(columns(it.FileInfo, 1, 2), own) || own != w)
        return nullptr;
    return &it;
}

// The parts returned hold offsets into FileText as it is now; they no longer fit once text before
// them is inserted or removed.
TableContentParts Table_Reread(GridWin, ItemTexts &it)
{
    TableModel &m = tableModel();
    const TableKind kind = tableKindOf(columns(it.FileInfo, 1, 2));
    const TableContentParts parts = Table_Read(it.FileText, it.FileFont, kind, m);
    if (kind == TableKind::Database) {
        // A database view has as many columns as its query has fields (the
        // width entries before the four heights) and three rows of formats.
        const qsizetype top = parts.sizes >= 0 ? it.FileText.indexOf(Table_TopMark, parts.sizes) : -1;
        // Each size entry is three characters wide. Five widths and four heights span 27
        // characters, so 27 / 3 - 4 gives 5 entries; a missing top mark gives 0 and leaves the
        // column count as Table_Read set it.
        const qsizetype entries = top > parts.sizes ? (top - parts.sizes) / 3 - Table_DbHeights : 0;
        // Entry 0 is the width of the left title, hence one column fewer than entries: 5 entries
        // make 4 columns.
        if (entries >= 2)
            m.Table_Cols = int16_t(std::min<qsizetype>(entries - 1, Table_MaxSize));
        m.Table_Rows = Table_DbHeights - 1;
    }
    // What the item's texts hold is what a rebuild keeps.
    m.Table_OldRows = m.Table_Rows;
    m.Table_OldCols = m.Table_Cols;
    return parts;
}

// Without a Grid_Selection hook the current cell alone is the selection. The result is ordered and
// inside the table, so callers can loop from the first to the second bound without checks of their
// own.
TableSelection Table_Selected(GridWin w)
{
    const TableModel &m = tableModel();
    TableSelection s;
    if (auto &f = tableEdit().hooks.Grid_Selection)
        s = f(w);
    else
        s = {m.Table_CurRow, m.Table_CurCol, m.Table_CurRow, m.Table_CurCol};
    // At least 1, because std::clamp needs an upper bound that is not below the lower one, even
    // for an empty table.
    const int16_t rows = std::max<int16_t>(m.Table_Rows, 1), cols = std::max<int16_t>(m.Table_Cols, 1);
    auto hold = [](int16_t v, int16_t hi) { return std::clamp<int16_t>(v, 1, hi); };
    s.Sel_Row1 = hold(s.Sel_Row1, rows);
    s.Sel_Row2 = hold(s.Sel_Row2, rows);
    s.Sel_Col1 = hold(s.Sel_Col1, cols);
    s.Sel_Col2 = hold(s.Sel_Col2, cols);
    // Bounds are held first and ordered afterwards: rows 5 to 2 dragged upwards in a table of 4
    // rows become 4 to 2, then 2 to 4.
    if (s.Sel_Row1 > s.Sel_Row2)
        std::swap(s.Sel_Row1, s.Sel_Row2);
    if (s.Sel_Col1 > s.Sel_Col2)
        std::swap(s.Sel_Col1, s.Sel_Col2);
    return s;
}

namespace {

void shown(GridWin w)
{
    if (auto &f = tableCmds().hooks.Bars_Shown[size_t(w)])
        f();
}

// The cells' changes are done: focus back, marked, the grid rebuilt, redrawn.
void cellsWritten(GridWin w)
{
    if (auto &f = tableEdit().hooks.Grid_Focus)
        f(w);
    tableModel().Table_Changed = -1;
    Item_Written(true);
}

// Runs body on the window's own item, its table reread into the model, inside
// the editor's trap; nothing without an own item. False when body failed.
template <class F> bool onOwnItem(GridWin w, F &&body)
{
    return Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        Table_Reread(w, *it);
        body(*it);
    });
}

// The value a code writes, taken from the window's controls.
struct CodeValue {
    int col = 0, width = 0;
    QString text;
};

// Returns false for a code without a field, and v is then not to be used. It throws for a font
// name that is too long, which happens before GridSel_Do has changed any text.
bool codeValue(GridWin w, int16_t code, CodeValue &v)
{
    const CmdsWin &cw = cmdsWin(w);
    auto digit = [](int n) { return QString::number(n); };
    switch (code) {
    case 0: {
        const QString name = cw.bars.font;
        if (name.size() > Table_FontColumns)
            throw std::runtime_error(QM_ProPlay_Lang_Text(Text_FontTooLong).toStdString());
        // Control characters become spaces one for one, so the length checked above stays the
        // same.
        QString clean;
        for (QChar c : name)
            clean += c.unicode() < 32 ? QChar(u' ') : c;
        v = {1, Table_FontColumns, fixedWidth(clean, Table_FontColumns)};
        return true;
    }
    case 1:
        v = {21, 3, Size_Stored(cw.word.points)};
        return true;
    case 2:
    case 3:
    case 4: {
        const bool on[] = {cw.bars.bold, cw.bars.italic, cw.bars.underline};
        // Codes 2, 3 and 4 map to columns 24, 25 and 26; code 3 takes on[1], the italic state.
        v = {22 + code, 1, digit(on[code - 2])};
        return true;
    }
    case 9:
    case 10: {
        QString s;
        Write_Colour(s, 1, cw.bars.colour[size_t(code - 9)]);
        v = {code == 9 ? 29 : 37, 8, s};
        return true;
    }
    case 14:
    case 15:
        // The field has a single column, so the menu's option is held to one digit.
        v = {code == 14 ? 54 : 55, 1, digit(std::clamp<int16_t>(tableEdit().Table_CellOption, 0, 9))};
        return true;
    default:
        break;
    }
    // The codes that write one fixed digit: strike off, the alignments.
    struct Fixed {
        int16_t code;
        int col, digit;
    };
    constexpr Fixed fixed[] = {{5, 27, 0}, {6, 28, 0}, {7, 28, 2}, {8, 28, 1}, {11, 45, 0}, {12, 45, 2}, {13, 45, 1}};
    for (const Fixed &f : fixed)
        if (f.code == code) {
            v = {f.col, 1, digit(f.digit)};
            return true;
        }
    return false;
}

} // namespace

void GridSel_Do(GridWin w, int16_t code)
{
    onOwnItem(w, [&](ItemTexts &it) {
        const TableModel &m = tableModel();
        CodeValue v;
        if (codeValue(w, code, v)) {
            const QString before = it.FileFont; // the merge test reads the formats as they were
            QString &f = it.FileFont;
            // pos counts from 0 and v.col from 1. For the left title pos is 60, so the text colour
            // at column 29 lands in column 89 of FileFont. The text is filled up first so that the
            // whole format exists.
            auto place = [&](qsizetype pos) {
                fillTo(f, int(pos) + Table_FormatWidth);
                setColumns(f, int(pos) + v.col, v.width, v.text);
            };
            if (m.Table_EditTarget == 1) {
                place(0);
            } else if (m.Table_EditTarget == 2) {
                place(Table_FormatWidth);
            } else {
                const TableSelection s = Table_Selected(w);
                for (int32_t r = s.Sel_Row1; r <= s.Sel_Row2; ++r)
                    for (int32_t c = s.Sel_Col1; c <= s.Sel_Col2; ++c) {
                        const qsizetype pos = CellFormat_Pos(r, c, m.Table_Cols);
                        const CellFormat cf = CellFormat_Read(before, pos);
                        // In a block from row 2, column 2 to row 3, column 3, cell (2,3) holds
                        // first column 2, which is less than 3, and is skipped; cell (2,2) is
                        // written.
                        if (cf.mergeRow >= 1 && (cf.mergeRow < r || cf.mergeCol < c))
                            continue; // the block's first cell stands for it
                        place(pos);
                    }
            }
        }
        // Reached for unknown codes too, so the focus returns and the grid is rebuilt even when no
        // format changed.
        cellsWritten(w);
    });
}

void GridSel_Unite(GridWin w)
{
    onOwnItem(w, [&](ItemTexts &it) {
        const TableModel &m = tableModel();
        const TableSelection s = Table_Selected(w);
        QString &f = it.FileFont;
        // The first selected cell alone decides between splitting and merging, whatever the other
        // cells hold.
        const bool split =
            CellFormat_Read(f, CellFormat_Pos(s.Sel_Row1, s.Sel_Col1, m.Table_Cols)).mergeRow > 0;
        // The lower right bounds are the largest after ordering, so testing them covers all four.
        // Splitting writes zeros and needs no limit. The throw comes before the first write, so a
        // refused merge leaves the formats unchanged.
        if (!split && (s.Sel_Row2 > Table_MaxMerge || s.Sel_Col2 > Table_MaxMerge))
            throw std::runtime_error(QM_ProPlay_Lang_Text(Text_MergeBeyond).toStdString());
        // Rows 2 to 3 and columns 2 to 4 give "02020304", which is written alike into each cell of
        // the block.
        const QString block = zeroPadded(s.Sel_Row1, 2) + zeroPadded(s.Sel_Col1, 2) +
                              zeroPadded(s.Sel_Row2, 2) + zeroPadded(s.Sel_Col2, 2);
        for (int32_t r = s.Sel_Row1; r <= s.Sel_Row2; ++r)
            for (int32_t c = s.Sel_Col1; c <= s.Sel_Col2; ++c) {
                const int pos = int(CellFormat_Pos(r, c, m.Table_Cols));
                fillTo(f, pos + Table_FormatWidth);
                // Zeroing the first row and column is enough to split, since a cell counts as
                // merged by its first row being above 0; the last row and column stay in the text.
                if (split)
                    setColumns(f, pos + 46, 4, QStringLiteral("0000"));
                else
                    setColumns(f, pos + 46, 8, block);
            }
        cellsWritten(w);
    });
}

void SSCmdWordColor_Click(GridWin w, int16_t index)
{
    if (index < 0 || index > 3)
        return;
    // Set when a text or cell background colour was chosen. The trap also succeeds after a
    // cancelled picker or without an own item, and then no cell may be written.
    bool cells = false;
    const bool done = onOwnItem(w, [&](ItemTexts &it) {
        CmdsWin &cw = cmdsWin(w);
        int32_t value = cw.bars.colour[size_t(index)], mode = 0, show = 0, check = 0, flag = 1;
        // The table background is read from the item itself, together with the picker's mode, show
        // and check values, as the bar keeps just the colour.
        if (index == 2) {
            value = Read_Colour(it.FileInfo, 4);
            mode = Read_Number(it.FileInfo, 13, 2);
            show = Read_Number(it.FileInfo, 15, 2);
            check = Read_Number(it.FileInfo, 17, 1);
            flag = 0;
        } else if (index == 3) {
            value = tableModel().Table_Color;
        }
        TableCmdsHooks &h = tableCmds().hooks;
        // The picker changes its arguments in place; a cancelled one returns before anything is
        // stored.
        const bool chosen = h.Color_Pick ? h.Color_Pick(value, mode, show, check, flag)
                                         : color::QM_Edit_Color_Pick(value, mode, show, check, flag);
        if (!chosen)
            return;
        switch (index) {
        case 0:
            cw.word.fore = value;
            break;
        case 1:
            cw.word.back = value;
            break;
        case 2:
            Write_Colour(it.FileInfo, 4, value);
            Write_Number(it.FileInfo, 13, 2, mode);
            Write_Number(it.FileInfo, 15, 2, show);
            Write_Number(it.FileInfo, 17, 1, check);
            break;
        default:
            fillTo(it.FileText, Table_HeaderWidth);
            Write_Colour(it.FileText, 11, value);
            break;
        }
        if (index <= 1) {
            if (auto &f = tableEdit().hooks.TextWord_Format)
                f(w);
        }
        // Must be set before GridSel_Do runs, because codes 9 and 10 read colour[0] and colour[1]
        // from the bars.
        cw.bars.colour[size_t(index)] = value;
        shown(w);
        if (index <= 1) {
            cells = true;
            return;
        }
        tableModel().Table_Changed = -1;
        Item_Written(true);
    });
    // Runs after the trap has ended, as GridSel_Do opens its own and reads the table again.
    if (done && cells)
        GridSel_Do(w, int16_t(index == 0 ? 9 : 10));
}

// Ignored while the editor is loading, or filling the box would count as a rename. The table is
// not reread or marked changed, since the name is no part of it.
void TextWordFile_Change(GridWin w, const QString &text)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        cmdsWin(w).bars.wordFile = text;
        it->FileTitle = text;
        if (auto &f = tableCmds().hooks.Item_Node)
            f(text);
        Item_Written(false);
    });
}

// Line breaks survive but a tab does not: "A", tab, "B", CR, LF becomes "AB", CR, LF.
QString Table_CleanTitle(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32 || c == u'\r' || c == u'\n')
            out += c;
    return out;
}

// The hooks of tableedit.h and of the menus are overwritten, while Redraw_Current, Pic_Click and
// Clear_Ask keep a function that was set earlier.
void Cmds_Install()
{
    TableEditHooks &h = tableEdit().hooks;
    h.LIST_UpDn_Table = [](GridWin w) { LIST_UpDn_Table(w); };
    h.GridSel_Do = [](GridWin w, int16_t code) { GridSel_Do(w, code); };
    h.LIST_UpDn_Init = [](GridWin w) { Props_Init(w); };
    h.SSCmdWordColor_Click = [](GridWin w, int16_t i) { SSCmdWordColor_Click(w, i); };
    h.GridSel_Unite = [](GridWin w) { GridSel_Unite(w); };
    TableModel &m = tableModel();
    m.LIST_UpDn_Init = [](TableKind kind) {
        Props_Init(kind == TableKind::Database ? GridWin::Access : GridWin::Table);
    };
    if (!m.Redraw_Current)
        m.Redraw_Current = [] { mainwin::MenuCmd_DrawCurrent(); };
    // The main window's cell and colour menus act on the editor shown.
    mainwin::MenuCmdHooks &mh = mainwin::menuCmdHooks();
    mh.Table_GridSel_Do = [](const QString &kind, int16_t code) {
        GridWin w{};
        if (!Table_WinOf(kind, w))
            return;
        // Codes 14 and 15 take their digit from Table_CellOption, so the menu's value must be
        // copied before the command runs.
        tableEdit().Table_CellOption = mainwin::tableMenus().Table_SelValue;
        GridSel_Do(w, code);
    };
    mh.Table_Color_Click = [](const QString &kind, int16_t index) {
        GridWin w{};
        if (Table_WinOf(kind, w))
            SSCmdWordColor_Click(w, index);
    };
    TableCmdsHooks &ch = tableCmds().hooks;
    if (!ch.Pic_Click)
        ch.Pic_Click = [] { mainwin::SSCmdPic_Click(); };
    if (!ch.Clear_Ask)
        ch.Clear_Ask = [] {
            QMessageBox box(QMessageBox::Information, QM_ProPlay_Lang_Text(7), QM_ProPlay_Lang_Text(1452),
                            QMessageBox::Yes | QMessageBox::No);
            // Pressing Enter at once answers No, so clearing takes a deliberate Yes.
            box.setDefaultButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes;
        };
}

} // namespace qm::editor::table
