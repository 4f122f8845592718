/*
 * Builds a one-table screen in the shared program state and lets a test run the table commands on
 * it directly. The hooks stand in for the window: they answer from the fixture's members or record
 * the call there. A test sets the selection and the answers, runs a command, then compares the
 * item's strings with the recorded calls. Setup clears the change marks last, so a mark found
 * later comes from the test's own command.
 */
#pragma once
// One screen with one window holding one table item (kind 14 unless told),
// built as a new table; fakes of the redraw, the error box, the picker and
// the grid's selection.

#include "editor/frame/itemframe.h"
#include "editor/table/cmds.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tables/tablemodel.h"
#include "tests/support/layoutfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qm::editor::table::testing {

class CmdsFixture : public ::testing::Test {
protected:
    void SetUp() override { setUpTable(QStringLiteral("14")); }

    // A test may call this again for another kind. The item is then built anew, but the counts and
    // lists recorded so far are not cleared.
    void setUpTable(const QString &kind, int32_t lang = 1033)
    {
        lang_(lang);
        LayoutState &lay = qm::test::oneItemLayout();
        lay.Cur_FileKind = kind;
        setColumns(item().FileInfo, 1, 2, kind);
        sys().Sys_Loading = -1;
        screenTables().Win_State.at(1).at(1).at(0) = QString(100, u' ');

        itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) { ++draws; };
        mainwin::menuCmdHooks().Menu_Check = [this](const char *a, int16_t i, bool on) {
            if (QString::fromLatin1(a) == u"IDD_FILE_TABLE_Show")
                menuShow[i] = on;
        };
        // The fakes below go in after this call, so they stand even where it fills the same hooks.
        Cmds_Install();
        TableEditHooks &h = tableEdit().hooks;
        h.Grid_Selection = [this](GridWin) { return sel; };
        h.Tab_Select = [this](GridWin, int16_t t) { tabs.push_back(t); };
        h.Tab_Show = [this](GridWin, int16_t t, bool on) { shownTabs.emplace_back(t, on); };
        h.Grid_Refresh = [this](GridWin) { ++gridRefreshes; };
        TableCmdsHooks &ch = tableCmds().hooks;
        // The incoming colour is noted before it is overwritten. With no colourChosen this answers
        // false, as a cancelled dialog does; otherwise m, s and c come back as 3, 4 and 1, which a
        // table background stores as "003041".
        ch.Color_Pick = [this](int32_t &v, int32_t &m, int32_t &s, int32_t &c, int32_t flag) {
            pickFlags.push_back(flag);
            pickedFrom = v;
            if (!colourChosen)
                return false;
            v = *colourChosen;
            m = 3;
            s = 4;
            c = 1;
            return true;
        };
        ch.Clear_Ask = [this] { return clearYes; };
        ASSERT_TRUE(Table_Init_Item(1, 1, 0, 0, 0));
        layout().Screen_Modified[1] = 0;
        tableModel().Table_Changed = 0;
        tableModel().Table_EditTarget = 0;
    }

    static void lang_(int32_t n) { lang().Sys_Lang[0] = n; }

    static ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    static int16_t modified() { return layout().Screen_Modified[1]; }
    static int32_t cols() { return columns(item().FileText, 4, 3).toInt(); }
    static int32_t rows() { return columns(item().FileText, 1, 3).toInt(); }
    // Columns col .. col + len - 1 of the format of cell (r, c) (row 0: the titles, c 0 top, 1 left).
    static QString cell(int r, int c, int col, int len)
    {
        // A format takes 60 columns, the two titles first. In a table of four columns cell (2, 1)
        // starts at 120 + 4 * 60 = 360, so its size, column 21, is column 381 of FileFont.
        const qsizetype pos = r == 0 ? qsizetype(c) * 60 : CellFormat_Pos(r, c, cols());
        return columns(item().FileFont, int(pos) + col, len);
    }
    static void setCell(int r, int c, int col, const QString &v)
    {
        const qsizetype pos = r == 0 ? qsizetype(c) * 60 : CellFormat_Pos(r, c, cols());
        // The length of v is the width written, so a shorter value leaves the rest of the field as
        // it was; pad it to clear the field.
        setColumns(item().FileFont, int(pos) + col, int(v.size()), v);
    }
    static void select(TableSelection &s, int r1, int c1, int r2, int c2)
    {
        s = {int16_t(r1), int16_t(c1), int16_t(r2), int16_t(c2)};
    }

    TableSelection sel;
    int draws = 0, gridRefreshes = 0;
    std::vector<QString> errors;
    std::vector<int16_t> tabs;
    std::vector<std::pair<int16_t, bool>> shownTabs;
    std::vector<int32_t> pickFlags;
    int32_t pickedFrom = -1;
    std::optional<int32_t> colourChosen;
    bool clearYes = false;
    std::map<int16_t, bool> menuShow;
};

} // namespace qm::editor::table::testing
