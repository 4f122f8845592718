#pragma once
// The grid of the table and database editors without widgets: what the
// mouse and the keys do on the renderer-drawn grid box (PicTable), the
// selection frame, the size drags, the in-place text box and the storing of
// cell texts, and the program's own cell clipboard.
//
// Grid geometry (pixels of the grid box): the heading band is y < 22, the
// heading column x < 30; cells start at (30, 22) with the model's widths and
// heights at scale 1. Columns are always shown from column 1; rows page by
// page (the renderer publishes the page in Table_FirstRow .. Table_LastRow).
// The database editor's grid has three rows: the names row and the two
// format rows.
//
// Every handler reads the current item's strings into the shared table model
// first (other drawings may have filled it with another table since the last
// event), works on the model and the window's variables, writes the item and
// leaves what the controls show in GridView; the window only forwards events
// and shows the view. Failures are trapped and shown in the plain warning box.
//
// Key codes are the platform's virtual-key codes (Enter 13, Page Up 33 ...);
// shift states sum 1 Shift, 2 Ctrl, 4 Alt; mouse buttons 1 left, 2 right,
// 4 middle.

#include "editor/table/tableedit.h"
#include "tables/tablemodel.h"

#include <QLine>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::editor::table {

inline constexpr int32_t Grid_HeadWidth = 30;  // the heading column
inline constexpr int32_t Grid_HeadHeight = 22; // the heading band
inline constexpr int32_t Grid_DbRows = 3;      // rows of the database editor's grid
inline constexpr int32_t Grid_MinSize = 5;     // smallest width or height a drag takes
inline constexpr int32_t Grid_MaxSize = 999;   // largest (three digits in the content)

// Virtual-key codes the grid reacts to.
namespace vk {
inline constexpr int Back = 8, Enter = 13, Shift = 16, Escape = 27, PageUp = 33, PageDown = 34, End = 35,
                     Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, C = 67,
                     V = 86, X = 88, Z = 90;
}
inline constexpr int Shift_Shift = 1, Shift_Ctrl = 2, Shift_Alt = 4;
inline constexpr int Mouse_Left = 1, Mouse_Right = 2;

enum class GridCursor { Normal, SizeWE, SizeNS };
enum class GridFocus { None, KeyBox, Word };

// What the controls on and around the grid box show.
struct GridView {
    // ShapeTable, the selection frame; `single` draws an inverted outline,
    // else the block is XOR-filled.
    bool shapeVisible = false;
    QRect shape;
    bool shapeSingle = true;
    // LineTable, the marker line of a size drag.
    bool lineVisible = false;
    QLine line;
    // TextWord, the in-place box, dressed in the cell's format.
    bool wordVisible = false;
    QString wordText; // carriage return and line feed between lines
    QRect wordRect;
    QString wordFont;
    int32_t wordSize = 0;
    bool wordBold = false, wordItalic = false, wordUnderline = false;
    int16_t wordAlign = 0; // 0 left, 1 right, other centred
    int32_t wordColor = 0xFFFFFF, wordBack = 0x800000;
    // The scroll bars.
    int32_t vValue = 1, vMax = 1, vLarge = 1;
    int32_t hValue = 1, hMax = 1;
    // Labels.
    QString labPageNo, labPic, labTable = QStringLiteral("0,0");
    GridCursor cursor = GridCursor::Normal;
    GridFocus focus = GridFocus::None;
};

// The grid variables of one editor window (beside GridWinVars).
struct GridState {
    TableSelection sel;
    int16_t Sel_Kind = 0;       // 0 cells, 1 whole columns, 2 whole rows, 3 the whole table
    int16_t Click_Area = 0;     // last press: 0 cells, 1 heading band, 2 heading column, 3 corner
    int16_t Click_AreaLast = 0; // Click_Area after the previous press or release
    int16_t Line_Hover = 0;     // 1 on a column line, 2 on a row line
    int16_t Mouse_Held = 0;     // -1 while a button (not the right one) is down
    int16_t Drag_Kind = 0;      // 1 a column width, 2 a row height is dragged
    int16_t Drag_Row = 0, Drag_Col = 0;
    int32_t Drag_Size = 0; // the size the drag holds
    int32_t Sel_Left = 0, Sel_Top = 0, Sel_Width = 0, Sel_Height = 0;
    int16_t Shift_Extend = 0;   // -1: the next press extends the block
    int16_t Key_Shift = 0;      // the shift state of the last key down (table editor)
    int16_t Cell_MultiLine = 0; // Up and Down stay in the box (table editor)
    int32_t Mouse_LastX = 0, Mouse_LastY = 0;
    // The cell whose text the box holds (the block's first cell when the
    // text position was taken): a pending text goes there and nowhere else.
    int16_t Edit_Row = 1, Edit_Col = 1;
    GridView view;
    // Called after a change of the view made outside the window's own events.
    std::function<void(GridWin)> View_Changed;
};

// The program's cell clipboard: (1) the copied text and format, (0) what
// the last paste replaced. Empty at start, kept for the run.
struct CellClipState {
    std::array<QString, 2> Cell_Clip, Format_Clip;
};

// What the grid needs of the other parts of the window (filled by
// TableEditors_Install; each may be empty, and the step is then left out).
struct GridHooks {
    // The main window's cell menu popped up at a grid point (a right click).
    std::function<void(GridWin, int32_t x, int32_t y)> Cell_Menu;
    // The table editor's row buttons (insert / delete row) and column
    // buttons (insert / delete column) enabled or not.
    std::function<void(bool rows, bool cols)> Row_Buttons;
};

struct GridModule {
    std::array<GridState, GridWin_Count> win{};
    CellClipState clip;
    GridHooks hooks;
};

GridModule &gridModule();
GridState &gridState(GridWin w);

// ---- The table the window works on -----------------------------------------------------

// The kind the window's current item draws as (the table editor: table or
// table text by the item's kind; the database editor: database).
TableKind Grid_Kind(GridWin w);
// The current item's strings read into the shared model (the database grid
// with its three rows and the columns of its names).
TableContentParts Grid_Read(GridWin w);
// Rows the grid walks: the table's, or the database grid's three.
int32_t Grid_Rows(GridWin w);

// 1-based position in `content` where the text of cell (row, col) begins,
// 0 when the content has no cell texts. The database content's names end at
// Chr(6): positions past it are not cells.
int32_t Grid_CellTextPos(const QString &content, int32_t row, int32_t col, int32_t cols, bool database);
// The text from a 1-based position to the next `end` character (empty when
// none follows or it stands right there).
QString Grid_TextAt(const QString &content, int32_t pos, QChar end);
// A text as it may go into the content: the characters below 32 but the
// line breaks (carriage return, line feed) taken out.
QString Grid_CleanText(const QString &text);
// The name of a cell ("B1"): the column's character, then the row.
QString Grid_CellName(int32_t row, int32_t col);

// ---- Drawing --------------------------------------------------------------------------

// The grid box painted again by the renderer (the table editor's grid
// directly, the database editor's through the item's drawing).
void Grid_Paint(GridWin w);
// The selection drawing: frame, text and format positions, the format bars,
// the row label. A pending in-place text is stored into its cell first.
void PicTable_MoveDo(GridWin w);
// After the current cell moved: repaint, the block is the current cell, the
// selection drawn.
void Grid_Scroll(GridWin w);
// The grid repainted and the selection drawn (the hook Grid_Refresh).
void Grid_Refresh(GridWin w);
// The load of an item: the grid variables back to the first cell, the
// controls on the grid hidden.
void Grid_Init(GridWin w);

// ---- Mouse ----------------------------------------------------------------------------

void Grid_MouseDown(GridWin w, int button, int shift, double x, double y);
void Grid_MouseMove(GridWin w, int buttons, int shift, double x, double y);
void Grid_MouseUp(GridWin w, int button, int shift, double x, double y);
void Grid_DblClick(GridWin w);
// The scroll bars' change (only when not loading).
void Grid_VScroll(GridWin w, int32_t value);
void Grid_HScroll(GridWin w, int32_t value);

// ---- Keys and the in-place box ------------------------------------------------------

// The key box (TextPicMove). `key` is set to 0 when the key is swallowed.
void KeyBox_KeyDown(GridWin w, int &key, int shift);
void KeyBox_KeyPress(GridWin w, char32_t &ch);
void KeyBox_KeyUp(GridWin w, int key, int shift);
// The in-place box (TextWord): its text changed by the user (line breaks
// as carriage return and line feed), a key down, a character typed (ch set
// to 0 when swallowed).
void Word_Change(GridWin w, const QString &text);
void Word_KeyDown(GridWin w, int &key, int shift);
void Word_KeyPress(GridWin w, char32_t &ch);

// Stores the box's text into its cell, or a title (Table_EditTarget 1 or 2)
// into the content; marks the screen modified and redraws the item. A
// content without the end character is left alone, reported and not marked.
void CellText_Save(GridWin w);

// The cell clipboard (table editor).
void Cell_Copy(GridWin w);
void Cell_Paste(GridWin w);
void Cell_Cut(GridWin w);
void Cell_Undo(GridWin w);

// The in-place box dressed in the window's word format (the format bars').
void Grid_WordFormat(GridWin w);

// Fills the grid's entries of tableEdit().hooks.
void Grid_Install();

} // namespace qm::editor::table
