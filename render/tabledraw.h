#pragma once
// Table drawing: table items (kind "14") and table-text items (kind "19")
// drawn as a grid of cells into a picture, page by page, from the item's own
// table content, cell formats and data source.
//
// A table that does not fit its window is shown a row page at a time (in
// play one page per stay of the item); columns that do not fit are not
// drawn. Rows may flow into blocks side by side, the grid may be centred,
// the fixed rows repeat on every page, and a top and a left title frame the
// grid. Mode 10 draws the editor's grid (rulers instead of titles) into the
// table editor's grid box.
//
// The drawing is a row of steps over one TableDrawCall, callable one by one,
// so that the database grid item lays out and draws its records with the
// same steps (it sets the rows, the row heights, the cell texts and formats
// of the call to its own). The drawing-wide values live in TableDrawState;
// the table itself in the shared table model (tables/tablemodel.h).
//
// Sizes and positions are 32-bit: a table of many records or rows draws
// where the 16-bit values of old overflowed.

#include "layout/layoutmodel.h"
#include "render/picturebox.h"
#include "tables/tablemodel.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

// The engine's grid body arrays of one window (index 0 .. 2 each): where the
// rows below the fixed rows lie, for the effects that move the body alone.
struct TableBodyRefs {
    std::array<int32_t, 3> *height = nullptr; // Win_BodyHeight
    std::array<int32_t, 3> *bottom = nullptr; // Win_BodyBottom
    std::array<int32_t, 3> *width = nullptr;  // Win_BodyWidth
    std::array<int32_t, 3> *right = nullptr;  // Win_BodyRight
};

struct TableDrawCall;

// State of the table drawing (reached through qm::ctx()).
struct TableDrawState {
    float Table_Zoom = 1.0f; // Play_Zoom in a window, 1.0 in the editor's grid
    // Columns shown by the editor's grid: first and last.
    std::array<int16_t, 2> Table_PreviewCols{1, 1};
    // Row and column page drawn last and the page counts (outside the editor's grid).
    int16_t Table_RowPage = 0, Table_RowPages = 0, Table_ColPage = 0, Table_ColPages = 0;
    int16_t Text_Direction = 0; // direction of the cell being drawn: 1 vertical

    // The engine's body arrays of window (window, layer, screen); installed
    // by the play engine. Without it the drawing writes them into ownBody.
    std::function<TableBodyRefs(int16_t window, int16_t layer, int16_t screen)> Win_Body;
    std::array<std::array<int32_t, 3>, 4> ownBody{};
    // The editors' grid box: the table editor's (TableKind::Table) or the
    // database editor's; null when there is none (mode 10 then draws nothing).
    std::function<PictureBox *(TableKind editor)> PicTable;
    // The database source of a kind "14" item, read at the start of every
    // drawing but the one right after the editor's grid refresh (it acts on
    // content column 30 "1"); installed by the database source, empty: no
    // database is read. (The table-text source of kind "19" is read through
    // tables/tabletext.h.) A failure it throws is shown and the table drawn.
    std::function<void(TableDrawCall &call)> Source_Db;
};

TableDrawState &tableDraw();

// The values of one drawing, shared by its steps. Names follow the grid
// they describe: R rows, C columns, FR and FC fixed rows and columns, Z the
// zoom; sizes are picture pixels.
struct TableDrawCall {
    // The item and the call.
    int16_t screen = 0, layer = 0, page = 0, window = 0, item = 0;
    int16_t mode = 0;
    int slot = 0;
    TableKind kind = TableKind::Table;
    bool preview = false;   // mode 10: the editor's grid
    bool playing = false;   // the screen plays
    bool readSource = true; // false right after the editor's grid refresh
    PictureBox *target = nullptr;
    QDateTime now; // the date and time the text fields of the drawing show

    // The item's strings (step 2).
    QString content, formats, path, fileInfo;
    TableContentParts parts;

    // The grid (step 5); the database grid sets R and C to its records and fields.
    int32_t R = 0, C = 0, FR = 0, FC = 0;
    double Z = 1.0;
    bool blocks = false;
    int32_t G = 0; // gap between blocks
    // Height of row r and width of column c, unscaled (default: the model's).
    std::function<int32_t(int32_t r)> rowHeight;
    std::function<int32_t(int32_t c)> colWidth;
    // Format and text of cell (r, c) (default: the item's formats and texts).
    std::function<CellFormat(int32_t r, int32_t c)> cellFormat;
    std::function<QString(int32_t r, int32_t c)> cellText;
    std::vector<QString> texts; // the item's cell texts, row by row (step 7)
    // Where the database grid draws otherwise (the defaults are the table's).
    bool mergeAgainOnPage = true; // the first body row of a later page draws a merged block again
    bool expandLeftTitle = false; // the left title's text fields are expanded
    int32_t rulerRowBase = 0;     // the editor's row ruler labels row r as r - rulerRowBase

    // Drawing rectangle (step 6).
    int32_t L0 = 0, T0 = 0, W = 0, H = 0;
    // Requested pages (step 8).
    int32_t Pr = 1, Pc = 1;
    // Fixed parts (step 9).
    int32_t Htop = 0, Wleft = 0, FRH = 0, FCW = 0, RB = 1, CB = 1;
    // Column pages (step 10): first and last column of the page, its width, the page count.
    int32_t F = 1, Lc = 0, P = 0, k = 1;
    // Blocks (step 11): further blocks beside the first, the block being drawn.
    int32_t B = 0, b = 0;
    // Row pages (step 12): page count, first row of the block, page height.
    int32_t j = 1, Fr = 1, PH = 0;
    // Placement (step 13).
    int32_t X = 0, Y = 0, BW = 0;
    // The pass (steps 15 to 18): the bottom of the last row drawn, the row
    // at which the pass ended (0 after the last row), the one-pixel shrink.
    int32_t y = 0;
    int32_t stopRow = 0;
    int32_t shrink = 0;

    int32_t h(int32_t r) const { return rowHeight(r); }
    int32_t w(int32_t c) const { return colWidth(c); }
};

// The steps, in the order Table_Draw runs them.
// 1. Start: the kind, the zoom and the target by the mode. False for mode
//    -1 (the item closes) or when there is nothing to draw into.
bool Table_Step_Start(TableDrawCall &c);
// 2. Item strings. False when the item has no table yet: it is given a new
//    one (through the editor's builder when it is the editor's current item,
//    else in place, never in another item) and drawn by that.
bool Table_Step_ItemStrings(TableDrawCall &c);
// 3., 4. The data source of kind "19", and of kind "14" with its database flag.
void Table_Step_Source(TableDrawCall &c);
// 5. Header: the model from the item, R, C, FR, FC, the blocks and their gap.
void Table_Step_Header(TableDrawCall &c);
// 6. Picture set-up and the drawing rectangle.
void Table_Step_PictureSetup(TableDrawCall &c);
// 7. Titles and the cell texts.
void Table_Step_Titles(TableDrawCall &c);
// 8. Requested pages from the window's play status.
void Table_Step_RequestedPages(TableDrawCall &c);
// 9. Fixed parts: title sizes, fixed rows' height and fixed columns' width.
void Table_Step_FixedParts(TableDrawCall &c);
// 10. Column pages.
void Table_Step_ColumnPages(TableDrawCall &c);
// 11. Blocks side by side.
void Table_Step_Blocks(TableDrawCall &c);
// 12. Row pages.
void Table_Step_RowPages(TableDrawCall &c);
// 13. Placement of the grid.
void Table_Step_Placement(TableDrawCall &c);
// 14. Drawing pass of one block: titles, the editor's rulers, the line style.
void Table_Step_DrawingPass(TableDrawCall &c);
// 15. Rows of the block (each through step 16).
void Table_Step_Rows(TableDrawCall &c);
// 16. One cell at x of the current row (c.y); rh is the row's height, which
//     a hidden fixed row sets to 0.
void Table_Step_Cell(TableDrawCall &c, int32_t r, int32_t col, int32_t x, int32_t &rh);
// 17. A cell's text laid out in the cell (x, y, cw, ch), cut where it no
//     longer fits.
void Table_Step_CellText(TableDrawCall &c, const QString &text, const CellFormat &f, int32_t x, int32_t y,
                         int32_t cw, int32_t ch);
// 18. End of a block: the body geometry, the block frame. True when another
//     block follows (the pass runs again from step 14).
bool Table_Step_BlockEnd(TableDrawCall &c);
// 19. Page state: the next row page in play, the page counts outside it.
void Table_Step_PageState(TableDrawCall &c);

// Steps 3 to 19 (the source read as the call says).
void Table_Draw(TableDrawCall &c);

// The engine's body arrays of the call's window.
TableBodyRefs Table_Body(const TableDrawCall &c);

} // namespace qm

// Draws a table or table-text item. Modes: -1 the item closes; 0 and 3 the
// window's container (after the editor's grid refresh when Table_Changed is
// -1); 1 the window's inner picture; 10 the editor's grid; any other the
// container.
void QM_Program_Item_Table(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode);
