/*
 * Works out what the table and database editor windows show of the current item and keeps it in a
 * FrameView, apart from the widgets. A load checks that the item belongs to the window, runs the
 * renderer's grid pass and then fills the view from the item and the table model; other parts of
 * the editor join in through the hooks of tableEdit(). Both windows work on the same table model,
 * so a tab click reads the item into it again before it sets positions. A resize computes the
 * layout first, stores the sizes and then draws.
 */
#include "editor/table/tablewin.h"

#include "editor/frame/itemframe.h"
#include "editor/table/cmds.h"
#include "editor/table/grid.h"
#include "editor/table/texts.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "platform/context.h"
#include "render/dbdraw.h"
#include "render/tabledraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tables/dbsource.h"
#include "tables/tablemodel.h"

#include <algorithm>
#include <stdexcept>

namespace qm::editor::table {

namespace {

enum : int32_t {
    Text_Table = 1400,
    Text_TableText = 1470,
};
// Images of the main window's page images.
enum : int16_t { Icon_Table = 16, Icon_TableText = 21 };

QString currentKind()
{
    return columns(Current_Item().FileInfo, 1, 2);
}

// The window's own kinds.
bool owns(GridWin w, const QString &kind)
{
    // k is left unset when the kind is unknown; the && keeps it from being read then.
    GridWin k;
    return TableWin_ForKind(kind, k) && k == w;
}

QString &winState()
{
    const LayoutState &lay = layout();
    // The indexes are the current screen, layer and window, so the text returned belongs to the
    // window now selected. It is a reference: the caller's column write goes straight into
    // Win_State.
    QString &s =
        screenTables().Win_State.at(size_t(lay.Cur_Screen)).at(size_t(lay.Cur_Layer)).at(size_t(lay.Cur_Win));
    fillTo(s, 100);
    return s;
}

// The part of the load up to the source tabs (its failure is shown, and the
// load goes on after it).
void loadItem(GridWin w, FrameView &v)
{
    const bool table = w == GridWin::Table;
    ItemTexts &it = Current_Item();
    const QString kind = columns(it.FileInfo, 1, 2);
    if (table) {
        const bool text = kind == u"19";
        v.caption = QM_ProPlay_Lang_Text(text ? Text_TableText : Text_Table);
        v.icon = text ? Icon_TableText : Icon_Table;
        // The text source tab is for kind "19" only, the database source tab for items with "1" in
        // column 30 of FileText. The database editor has three tabs, so its fourth flag stays
        // false.
        v.tabVisible = {true, true, text, columns(it.FileText, 30, 1) == u"1"};
    } else {
        v.tabVisible = {true, true, true, false};
    }
    v.TextWordFile = it.FileTitle;
    TableWin_GridPass(w);
    // The drawing may have given the item a new table: read what it holds now.
    const ItemTexts &now = Current_Item();
    const TableModel &m = tableModel();
    // Entries 3 to 6 act as one choice: Table_LineStyle 2 marks entry 5 and clears the other
    // three. Entries 8 to 10 do the same for the line width.
    for (int16_t i = 3; i <= 6; ++i)
        mainwin::MenuCmd_Check("IDD_FILE_TABLE_List", i, i == 3 + m.Table_LineStyle);
    for (int16_t i = 8; i <= 10; ++i)
        mainwin::MenuCmd_Check("IDD_FILE_TABLE_List", i, i == 8 + m.Table_LineWidth);
    v.pictureTip = mainwin::SSCmdPic_ToolTip(now.FilePic);
    mainwin::SSCmdPic_ModeShow();
    GridWinVars &g = gridVars(w);
    g.Grid_PageNo = 1;
    setColumns(winState(), 1, 4, QStringLiteral("0001"));
    // The page count is read after the grid pass, from the item as the pass left it. The clamp
    // keeps the number within int16_t before it is narrowed.
    g.Grid_PageCount = int16_t(std::clamp<int32_t>(Read_Number(now.FileInfo, 31, 4), -32768, 32767));
    v.SspSum = QStringLiteral("%1/%2").arg(g.Grid_PageNo).arg(g.Grid_PageCount);
    const DbSourceState &db = dbSource();
    // One less than Db_Rows is shown, so 11 gives "10"; widening to 64 bits first keeps the
    // subtraction from overflowing.
    v.LabPageNo = QString::number(int64_t(db.Db_Rows) - 1);
    if (auto &f = tableEdit().hooks.Source_Load)
        f(w);
}

} // namespace

TableWinState &tableWin()
{
    return ctx().get<TableWinState>();
}

FrameView &frameView(GridWin w)
{
    return tableWin().view.at(size_t(w));
}

// w is written only when the result is true.
bool TableWin_ForKind(const QString &kind, GridWin &w)
{
    if (kind == u"14" || kind == u"19") {
        w = GridWin::Table;
        return true;
    }
    if (kind == u"16") {
        w = GridWin::Access;
        return true;
    }
    return false;
}

bool TableWin_OwnsCurrent(GridWin w)
{
    // Reading the kind can throw when there is no current item; that counts as not owned, so
    // callers need no check of their own.
    try {
        return owns(w, currentKind());
    } catch (const std::exception &) {
        return false; // no current item
    }
}

void TableWin_FormLoad(GridWin w)
{
    gridVars(w).Cell_Dirty = 0;
    frameView(w).tab = Tab_Grid;
    // The current cell stands in the shared model, so loading either window moves it back to the
    // first cell.
    TableModel &m = tableModel();
    m.Table_CurRow = 1;
    m.Table_CurCol = 1;
}

void TableWin_GridPass(GridWin w)
{
    const LayoutState &lay = layout();
    int16_t mode = 10;
    if (w == GridWin::Table)
        QM_Program_Item_Table(lay.Cur_Screen, lay.Cur_Layer, lay.Cur_Page, lay.Cur_Win, lay.Cur_File, mode);
    else
        QM_Program_Item_Database(lay.Cur_Screen, lay.Cur_Layer, lay.Cur_Page, lay.Cur_Win, lay.Cur_File,
                                 mode);
}

void TableWin_LIST_UpDn(GridWin w)
{
    // An item of another kind (the language switch reloads every editor) is
    // not touched: the grid pass would make it a table.
    if (!TableWin_OwnsCurrent(w))
        return;
    const bool table = w == GridWin::Table;
    FrameView &v = frameView(w);
    TableModel &m = tableModel();
    GridWinVars &g = gridVars(w);
    {
        // The guard spans both traps and ends before the selection is drawn. While
        // Editor_Loading() holds, TableWin_TabClick leaves the tab as it is.
        Editor_LoadingScope loading;
        Editor_Trap([&] { loadItem(w, v); });
        // A trap of its own, so the hover cell, the tab and the selection are reset even when
        // loadItem failed halfway.
        Editor_Trap([&] {
            if (table)
                v.rowButtons = v.colButtons = false;
            g.Hover_Row = 1;
            g.Hover_Col = 1;
            // A tab that the item does not have is not left shown.
            if (v.tab < 0 || v.tab >= int16_t(v.tabVisible.size()) || !v.tabVisible.at(size_t(v.tab)))
                v.tab = Tab_Grid;
            // An installed hook takes over the whole reset; the lines below stand in only when it
            // is empty.
            if (auto &init = tableEdit().hooks.LIST_UpDn_Init) {
                init(w);
            } else {
                m.Table_CurRow = 1;
                m.Table_CurCol = 1;
                g.Cell_Dirty = 0;
            }
        });
    }
    Editor_Trap([&] {
        m.Table_Changed = -1;
        // Without the hook, the table editor still needs the format position and the "row/rows"
        // label, for example "1/5", which is read again below.
        if (auto &move = tableEdit().hooks.PicTable_MoveDo) {
            move(w);
        } else if (table) {
            g.Cell_FormatPos = int32_t(CellFormat_Pos(m.Table_CurRow, m.Table_CurCol, m.Table_Cols));
            gridState(w).view.labPageNo = QStringLiteral("%1/%2").arg(m.Table_CurRow).arg(m.Table_Rows);
        }
        // Columns 1 to 26 become A to Z: column 3, row 5 gives "C5".
        v.LabPic = QString(QChar(char16_t(64 + m.Table_CurCol))) + QString::number(m.Table_CurRow);
        // What the grid page shows: the cell's name, the database editor's record total.
        GridView &gv = gridState(w).view;
        gv.labPic = v.LabPic;
        // The label travels in opposite directions: the table editor takes it from the grid view
        // and keeps the old one if that is empty, the database editor hands its record total to
        // the grid view.
        if (table)
            v.LabPageNo = gv.labPageNo.isEmpty() ? v.LabPageNo : gv.labPageNo;
        else
            gv.labPageNo = v.LabPageNo;
        if (table)
            v.rowPageSize = std::max(1, m.Table_LastRow - m.Table_FirstRow + 1);
    });
}

// The caller compares the result with the tab it asked for and switches back if they differ, so
// each refusal returns the tab still standing.
int16_t TableWin_TabClick(GridWin w, int16_t tab)
{
    FrameView &v = frameView(w);
    if (Editor_Loading())
        return v.tab;
    if (!TableWin_OwnsCurrent(w))
        return v.tab;
    const bool table = w == GridWin::Table;
    // Index 2 is the database editor's own source tab, hence the test for the table window. The
    // call repeats once at most, as Tab_Grid does not meet this condition.
    if (table && tab == Tab_TextSource && currentKind() != u"19")
        return TableWin_TabClick(w, Tab_Grid);
    v.tab = tab;
    // Other tables may have been drawn since the last event.
    const ItemTexts &it = Current_Item();
    TableModel &m = tableModel();
    const QString kind = columns(it.FileInfo, 1, 2);
    // Must come before the positions below, which are worked out from the model's current cell and
    // column count.
    Table_Read(it.FileText, it.FileFont, tableKindOf(kind), m);
    GridWinVars &g = gridVars(w);
    if (tab == Tab_Grid) {
        m.Table_EditTarget = 0;
        g.Cell_FormatPos = int32_t(CellFormat_Pos(m.Table_CurRow, m.Table_CurCol, m.Table_Cols));
        // indexOf counts from 0, so + 2 gives the 1-based position after the mark's first
        // character: index 49 gives 51. A mark that is not found gives 1.
        g.Cell_TextPos = int32_t(it.FileText.indexOf(Table_Texts) + 2);
    } else if (tab == Tab_Props) {
        m.Table_EditTarget = 1;
        g.Cell_FormatPos = 0;
        g.Cell_TextPos = int32_t(it.FileText.indexOf(Table_TopMark) + 2);
        if (table)
            Props_SizeBoxes(w);
    }
    if (auto &show = tableEdit().hooks.LIST_UpDn_Table)
        show(w);
    return v.tab;
}

ResizeOut TableWin_Layout(GridWin w, const ResizeIn &in)
{
    const bool table = w == GridWin::Table;
    ResizeOut out;
    out.tabs = in.tabs;
    out.picOuter = in.picOuter;
    out.textWordFileLeft = in.textWordFileLeft;
    // The grid box: the window's width less 350 twips.
    out.picOuter.setWidth(in.outerWidth - nearestInt(350.0 / 15.0));
    // The tab control holds the grid box 8 pixels (database editor 6) inside
    // its left edge and as much on its right.
    const int inset = table ? 8 : 6;
    // With outerWidth 420 the grid box is 420 - 23 = 397 wide and the table editor's tab control
    // 397 + 16 = 413.
    out.tabs.setWidth(out.picOuter.width() + 2 * inset);
    // Above 420 pixels the name box keeps 5 pixels from the right edge: 600 wide with a box of 150
    // puts it at 445. Otherwise it stays where it was.
    if (table && in.innerWidth > 420)
        out.textWordFileLeft = in.innerWidth - in.textWordFileWidth - 5;
    const int h = in.outerHeight - in.tabTop - 35; // whole pixels already
    // outerHeight 500 and tabTop 54 give h = 411, and a pageSpare of 20 still takes 30, leaving
    // 381 for the grid box. At 150 or less both heights stay as passed in.
    if (h > 150) {
        out.tabs.setHeight(h);
        out.picOuter.setHeight(h - std::max(30, in.pageSpare));
    }
    const int innerW = out.picOuter.width() - in.picBorder;
    const int innerH = out.picOuter.height() - in.picBorder;
    constexpr int Bar = 17;
    const int hWidth = innerW - in.pageNoWidth;
    const int hTop = out.picOuter.height() - Bar - 3;
    const int vHeight = innerH - Bar + 2;
    // TableWin_Resize calls this function before it stores anything, so the throw leaves the model
    // and the picture at their old sizes.
    if (hWidth < 0 || innerW - Bar < 0 || hTop < 0 || vHeight < 0)
        throw std::runtime_error(QM_ProPlay_Lang_Text(Text_TableBadLayout).toLocal8Bit().toStdString());
    out.pageNo = QRect(0, hTop, in.pageNoWidth, 19);
    out.hScroll = QRect(in.pageNoWidth, hTop, hWidth, Bar);
    out.vScroll = QRect(out.picOuter.width() - Bar - 3, 0, Bar, vHeight);
    // The view is what the two bars leave free: a box 397 wide with a border of 2 gives 397 - 2 -
    // 17 = 378.
    out.viewWidth = int16_t(std::clamp(innerW - Bar, 0, 32767));
    out.viewHeight = int16_t(std::clamp(innerH - Bar, 0, 32767));
    return out;
}

ResizeOut TableWin_Resize(GridWin w, const ResizeIn &in)
{
    const ResizeOut out = TableWin_Layout(w, in);
    TableModel &m = tableModel();
    m.Table_ViewWidth = out.viewWidth;
    m.Table_ViewHeight = out.viewHeight;
    tableWin().PicTable.at(size_t(w)).resize(std::max(1, out.picOuter.width() - in.picBorder),
                                             std::max(1, out.picOuter.height() - in.picBorder));
    // The sizes are stored in any case, but the grid pass runs only for an item of the window's
    // own kinds. The row bar's page size follows it, since the pass may change which rows are
    // shown.
    if (TableWin_OwnsCurrent(w)) {
        TableWin_GridPass(w);
        if (w == GridWin::Table)
            frameView(w).rowPageSize = std::max(1, m.Table_LastRow - m.Table_FirstRow + 1);
    }
    return out;
}

} // namespace qm::editor::table
