#pragma once
// One screen whose current item (window 0, item 0 of page 1) is a table
// built by the table builder; the real renderer draws the canvas and the
// editor's grid box (the box of the table window or of the database window).
#include "editor/frame/itemframe.h"
#include "editor/table/grid.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "render/controls.h"
#include "render/itemdraw.h"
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

namespace qm::editor::table::test {

using qm::test::columnsText;

inline QString q(const char *t)
{
    return QString::fromUtf8(t);
}

class GridTest : public ::testing::Test {
public:
    PictureBox grid;
    QStringList errors;
    int draws = 0;

    void SetUp() override
    {
        qm::test::drawnWindowLayout(300, 200);
        QM_Render_Install();
        QM_Engine_Install();
        QM_Program_Screen_Controls(1, 0);
        tableDraw().PicTable = [this](TableKind) { return &grid; };
        grid.resize(500, 300);
        TableModel &m = tableModel();
        m.Table_ViewWidth = 500;
        m.Table_ViewHeight = 220; // rows 1 to 8 of 24 pixels
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t s, int16_t p, int16_t w, int16_t f) {
            ++draws;
            int16_t mode = 0;
            QM_Program_Item_Draw(s, p, w, f, mode);
        };
        itemFrame().hooks.Error_Box = [this](const QString &t) { errors << t; };
        msgBox().show = [this](const QString &text, const QString &, int32_t) { errors << text; };
        gridModule() = GridModule{};
        tableEdit().win = {};
        newTable("14");
    }

    // A new table of the kind (10 rows, 4 columns, widths 64, heights 24),
    // loaded into the window as the current item.
    void newTable(const char *kind, GridWin w = GridWin::Table)
    {
        layout().Cur_FileKind = QString::fromLatin1(kind);
        item().FileInfo = columnsText(200, {{1, QString::fromLatin1(kind)}, {4, QStringLiteral("00000000")}});
        TableModel &m = tableModel();
        const TableKind k = tableKindOf(QString::fromLatin1(kind));
        const TableStrings t = PlayFileTable_Build(0, QString(), QString(), k, {}, m);
        item().FileText = t.content;
        item().FileFont = t.formats;
        load(w);
    }
    // The window's reload: first cell, grid painted, selection drawn.
    void load(GridWin w = GridWin::Table)
    {
        win = w;
        Grid_Init(w);
        Grid_Refresh(w);
        layout().Screen_Modified[1] = 0;
        draws = 0;
    }

    static ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }
    GridState &g() { return gridState(win); }
    GridView &view() { return gridState(win).view; }
    GridWinVars &vars() { return gridVars(win); }
    static int16_t modified() { return layout().Screen_Modified[1]; }
    static void unmark() { layout().Screen_Modified[1] = 0; }

    // Texts of cells (row, col) of the current item.
    QString cell(int r, int c)
    {
        const TableContentParts parts = Table_Read(item().FileText, item().FileFont, Grid_Kind(win), scratch);
        const std::vector<QString> t =
            Table_CellTexts(item().FileText, parts.texts, scratch.Table_Rows, scratch.Table_Cols);
        const size_t i = size_t((r - 1) * scratch.Table_Cols + (c - 1));
        return i < t.size() ? t[i] : QString();
    }
    void setCell(int r, int c, const QString &text)
    {
        const int32_t pos =
            Grid_CellTextPos(item().FileText, r, c, tableModel().Table_Cols, win == GridWin::Access);
        const qsizetype end = item().FileText.indexOf(Table_TextEnd, pos - 1);
        item().FileText.replace(pos - 1, end - (pos - 1), text);
    }
    // The 60 format characters of cell (r, c).
    QString format(int r, int c)
    {
        Table_Read(item().FileText, item().FileFont, Grid_Kind(win), scratch);
        return item().FileFont.mid(CellFormat_Pos(r, c, scratch.Table_Cols), 60);
    }
    // The three digits of the width of column c (0 the title's).
    QString widthEntry(int c)
    {
        const qsizetype p = item().FileText.indexOf(Table_Sizes, 49) + 1;
        return item().FileText.mid(p + 3 * c, 3);
    }
    QString heightEntry(int r)
    {
        Table_Read(item().FileText, item().FileFont, Grid_Kind(win), scratch);
        const qsizetype p = item().FileText.indexOf(Table_Sizes, 49) + 1;
        return item().FileText.mid(p + 3 * (scratch.Table_Cols + 1) + 3 * r, 3);
    }

    // The pointer: a rest, a press, a drag, a release.
    void hover(double x, double y) { Grid_MouseMove(win, 0, 0, x, y); }
    void press(double x, double y, int button = Mouse_Left)
    {
        hover(x, y);
        Grid_MouseDown(win, button, 0, x, y);
    }
    void drag(double x, double y) { Grid_MouseMove(win, Mouse_Left, 0, x, y); }
    void release(double x, double y, int button = Mouse_Left) { Grid_MouseUp(win, button, 0, x, y); }
    void click(double x, double y)
    {
        press(x, y);
        release(x, y);
    }
    // Centre of cell (r, c) of a grid of 64 x 24 cells.
    static double cx(int c) { return 30 + 64 * (c - 1) + 32; }
    static double cy(int r) { return 22 + 24 * (r - 1) + 12; }

    // Keys of the key box and the in-place box.
    void key(int code, int shift = 0)
    {
        int k = code;
        KeyBox_KeyDown(win, k, shift);
    }
    void type(char32_t ch)
    {
        char32_t c = ch;
        KeyBox_KeyPress(win, c);
    }
    void keyUp(int code) { KeyBox_KeyUp(win, code, 0); }
    // Typing into the open box: its text becomes `text`.
    void boxText(const QString &text) { Word_Change(win, text); }
    // A key in the open box, with its character when it has one.
    bool boxKey(int code, int shift = 0, char32_t ch = 0)
    {
        int k = code;
        Word_KeyDown(win, k, shift);
        if (k == 0)
            return false;
        if (ch != 0) {
            char32_t c = ch;
            Word_KeyPress(win, c);
            return c != 0;
        }
        return true;
    }

    GridWin win = GridWin::Table;
    TableModel scratch;
};

} // namespace qm::editor::table::test
