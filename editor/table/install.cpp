#include "editor/table/install.h"

#include "editor/frame/itemframe.h"
#include "editor/table/cmds.h"
#include "editor/table/grid.h"
#include "editor/table/gridpanel.h"
#include "editor/table/source.h"
#include "editor/table/tableedit.h"
#include "editor/table/tablewin.h"
#include "editor/table/tablewin_ui.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "render/tabledraw.h"
#include "screens/itemchooser.h"
#include "tables/tablemodel.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include <cstring>
#include <utility>

namespace qm::editor::table {

namespace {

screens::ItemEditor editorOf(GridWin w)
{
    return w == GridWin::Table ? screens::ItemEditor::Table : screens::ItemEditor::Access;
}

GridWin winOf(TableKind k)
{
    return k == TableKind::Database ? GridWin::Access : GridWin::Table;
}

bool widgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The editor that the main window's table menus act on: by the kind shown.
bool shownEditor(GridWin &w)
{
    return TableWin_ForKind(mainwin::view().Cur_FileKindShown, w);
}

ItemFrameKind kindOf(GridWin w)
{
    ItemFrameKind k;
    k.editor = editorOf(w);
    k.name = w == GridWin::Table ? QStringLiteral("QM_Opt_ToolsTable") : QStringLiteral("QM_Opt_ToolsAccess");
    k.make = [w](QWidget *parent) -> ItemFrame * { return new TableEditorWindow(w, parent); };
    if (w == GridWin::Access)
        // A new database item opens on its source.
        k.added = [](ItemFrame &f, int16_t, const QString &, int16_t, int32_t) {
            static_cast<TableEditorWindow &>(f).Tab_Select(Tab_AccessSource);
        };
    return k;
}

} // namespace

TableEditorWindow *TableEditor_Window(GridWin w, bool make)
{
    if (make && !widgets())
        make = false;
    return static_cast<TableEditorWindow *>(ItemFrame_Window(editorOf(w), make));
}

void TableEditors_Install()
{
    // The commands and the sources first: the frame's hooks below wrap some of theirs.
    Grid_Install();
    Cmds_Install();
    Source_Install();
    ItemFrame_Register(kindOf(GridWin::Table));
    ItemFrame_Register(kindOf(GridWin::Access));

    TableEditHooks &h = tableEdit().hooks;
    h.LIST_UpDn = [](GridWin w) {
        if (TableEditorWindow *win = TableEditor_Window(w))
            win->LIST_UpDn();
        else
            TableWin_LIST_UpDn(w);
    };
    // The database box of the property tab shows or hides the table editor's database tab.
    h.Tab_Show = [](GridWin w, int16_t tab, bool shown) {
        FrameView &v = frameView(w);
        if (tab < 0 || size_t(tab) >= v.tabVisible.size())
            return;
        v.tabVisible.at(size_t(tab)) = shown;
        if (TableEditorWindow *win = TableEditor_Window(w, false))
            win->View_Show();
    };
    h.Tab_Select = [](GridWin w, int16_t tab) {
        if (TableEditorWindow *win = TableEditor_Window(w))
            win->Tab_Select(tab);
        else
            TableWin_TabClick(w, tab);
    };

    // The renderer draws the editor's grid into the window's grid box; its
    // first draw loads the window (hidden).
    tableDraw().PicTable = [](TableKind k) -> PictureBox * {
        const GridWin w = winOf(k);
        if (TableEditorWindow *win = TableEditor_Window(w))
            if (auto *panel = win->findChild<GridPanel *>())
                return &panel->picTable();
        return &tableWin().PicTable.at(size_t(w));
    };

    TableModel &m = tableModel();
    // The builder resets the editor of the table it built: the window is
    // loaded first.
    m.LIST_UpDn_Init = [](TableKind k) {
        const GridWin w = winOf(k);
        TableEditor_Window(w);
        if (auto &init = tableEdit().hooks.LIST_UpDn_Init) {
            init(w);
            return;
        }
        TableModel &tm = tableModel();
        tm.Table_CurRow = 1;
        tm.Table_CurCol = 1;
        gridVars(w).Cell_Dirty = 0;
    };
    // A click into the grid enables the row buttons (heading column) or
    // the column buttons (heading band) of the table editor.
    gridModule().hooks.Row_Buttons = [](bool rows, bool cols) {
        FrameView &v = frameView(GridWin::Table);
        v.rowButtons = rows;
        v.colButtons = cols;
        if (TableEditorWindow *win = TableEditor_Window(GridWin::Table, false))
            win->Buttons_Show();
    };
    m.Row_Label = [](int16_t row, int16_t rows) {
        FrameView &v = frameView(GridWin::Table);
        v.LabPageNo = QStringLiteral("%1/%2").arg(row).arg(rows);
        gridState(GridWin::Table).view.labPageNo = v.LabPageNo;
        if (TableEditorWindow *win = TableEditor_Window(GridWin::Table, false))
            win->View_Show();
    };
}

void TableEditors_Install(QM__MDI &mdi)
{
    TableEditors_Install();
    // Tool bar button 1 pops the main window's table menu up at the pointer.
    QPointer<QM__MDI> main(&mdi);
    tableCmds().hooks.Table_Menu = [main] {
        if (!main)
            return;
        if (QMenu *m = main->menus().menu(QStringLiteral("IDD_FILE_TABLE")))
            m->popup(QCursor::pos());
    };
    // A right click on the grid pops the main window's cell menu (text
    // direction and diagonals) up at the pointer.
    gridModule().hooks.Cell_Menu = [main](GridWin w, int32_t x, int32_t y) {
        if (!main)
            return;
        QMenu *m = main->menus().menu(main->menus().submenuOf(QStringLiteral("IDD_FILE_TABLE"), 3));
        if (!m)
            return;
        QPoint at = QCursor::pos();
        if (TableEditorWindow *win = TableEditor_Window(w, false))
            if (auto *canvas = win->findChild<GridCanvas *>())
                at = canvas->mapToGlobal(QPoint(x, y));
        m->popup(at);
    };
    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before = std::move(before)](const char *array, int16_t index) {
        GridWin w;
        TableEditHooks &h = tableEdit().hooks;
        if (std::strcmp(array, "IDD_FILE_TABLE") == 0 && index == 0 && shownEditor(w)) {
            h.Tab_Select(w, Tab_Props);
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::editor::table
