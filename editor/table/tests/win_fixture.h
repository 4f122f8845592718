/*
 * Puts one item into the global layout and replaces the places where the editors would show a
 * message, mark a menu or redraw the canvas with lambdas that record the call. SetUp builds the
 * layout before anything writes into its records, then installs the renderer and hands it the
 * window's picture boxes. A test picks the item with setKind or giveTable, runs editor code, and
 * reads the outcome from the recorders or through the static accessors, which look straight into
 * the global state.
 */
#pragma once
// A one-screen layout whose window 0 of page 1 holds one item of a chosen
// kind, the real renderer (its grid pass draws into the frame's grid boxes),
// and fakes of the error box, the menu marks and the canvas redraw.
#include "editor/frame/itemframe.h"
#include "editor/table/tableedit.h"
#include "editor/table/tablewin.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "render/controls.h"
#include "render/tabledraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tables/tablemodel.h"

#include "editor/table/tests/window_layout.h"
#include "render/tests/text_fixture.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace qm::editor::table::testing {

class WinFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::test::drawnWindowLayout(200, 110);
        LayoutState &lay = layout();
        sys().Sys_Loading = -1;
        setKind("14");
        QM_Render_Install();
        QM_Engine_Install();
        QM_Program_Screen_Controls(1, 0);
        // The renderer asks by table kind, while the boxes are kept by editor: 1 for the database,
        // 0 for other kinds.
        tableDraw().PicTable = [](TableKind k) {
            return &tableWin().PicTable.at(k == TableKind::Database ? 1 : 0);
        };
        for (PictureBox &p : tableWin().PicTable)
            p.resize(400, 220);
        TableModel &m = tableModel();
        m.Table_ViewWidth = 380;
        m.Table_ViewHeight = 200;
        winState() = QString(100, u' ');
        // Cleared after the layout is built, so a test sees its own changes.
        lay.Screen_Modified[1] = 0;
        itemFrame().hooks.Error_Box = [this](const QString &t) { errors << t; };
        msgBox().show = [this](const QString &text, const QString &, int32_t) { errors << text; };
        mainwin::MenuCmdHooks &h = mainwin::menuCmdHooks();
        // A later call for the same entry overwrites the earlier one, so the map holds the menu's
        // last state.
        h.Menu_Check = [this](const char *array, int16_t i, bool on) {
            marks[{QString::fromLatin1(array), i}] = on;
        };
        h.Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) { ++draws; };
    }

    static PageRecord &rec() { return layout().Page_Rec(1, 1); }
    static ItemTexts &item() { return rec().item(itemSlot(0, 0)); }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    static int16_t modified() { return layout().Screen_Modified[1]; }
    static void setKind(const char *kind)
    {
        // Starting from blanks also wipes the other columns, such as the page count in 31 to 34.
        // Columns count from 1.
        item().FileInfo = QString(200, u' ');
        setColumns(item().FileInfo, 1, 2, QString::fromLatin1(kind));
        setColumns(item().FileInfo, 4, 8, QStringLiteral("00000000"));
        layout().Cur_FileKind = QString::fromLatin1(kind);
    }
    // A table item of kind 14 or 19 that already holds a table of rows x cols.
    void giveTable(const char *kind, int16_t rows, int16_t cols)
    {
        setKind(kind);
        TableModel &m = tableModel();
        m.Table_Rows = rows;
        m.Table_Cols = cols;
        TableStrings s = PlayFileTable_Build(0, {}, {}, tableKindOf(QString::fromLatin1(kind)), {}, m);
        // Set again because both builds work on the shared model: the second must start from the
        // asked size whatever the first left there.
        m.Table_Rows = rows;
        m.Table_Cols = cols;
        s = PlayFileTable_Build(2, s.content, s.formats, tableKindOf(QString::fromLatin1(kind)), {}, m);
        item().FileText = s.content;
        item().FileFont = s.formats;
        layout().Screen_Modified[1] = 0;
    }

    // Filled by the frame's error box and by the message box alike, in the order of the calls.
    QStringList errors;
    std::map<std::pair<QString, int16_t>, bool> marks;
    int draws = 0;
};

} // namespace qm::editor::table::testing
