#pragma once
// The editing state of the table editor (QM_Opt_ToolsTable: tables "14" and
// table texts "19") and the database editor (QM_Opt_ToolsAccess: database
// views "16"). The table itself (size, texts, formats, current cell,
// selection) lives in the shared table model (tables/tablemodel.h), which
// the renderer reads again on every drawing; what stands here belongs to
// the editor windows only: one set of grid variables per window.

#include "tables/tablemodel.h"

#include <array>
#include <cstdint>
#include <functional>

namespace qm::editor::table {

// The two editor windows.
enum class GridWin : int16_t { Table = 0, Access = 1 };
inline constexpr size_t GridWin_Count = 2;

// The variables of one editor window's grid.
struct GridWinVars {
    int16_t Grid_PageNo = 1;    // table page shown in the window on the canvas (from 1)
    int16_t Grid_PageCount = 0; // pages of the item as last counted by the renderer
    int16_t Hover_Row = 1;      // row under the pointer; also the scroll bars' value on load
    int16_t Hover_Col = 1;      // column under the pointer
    int16_t Cell_Dirty = 0;     // 1 while the in-place text holds a change not yet stored
    int32_t Cell_TextPos = 0;   // 1-based position in the content of the text now edited
    int32_t Cell_FormatPos = 0; // position in the formats of the cell format now shown
};

// What the parts of one editor window call of each other (the grid view,
// the commands and format bars, the property tab, the source tabs, the
// window frame). Each part fills its own entries at install; an empty entry
// does nothing. Add entries in the section of the part that fills them.
struct TableEditHooks {
    // grid view (grid, mouse, keys, in-place text)
    std::function<void(GridWin)> CellText_Save;   // stores a pending in-place text
    std::function<void(GridWin)> Grid_Refresh;    // the grid box drawn again (mode 10)
    std::function<void(GridWin)> PicTable_MoveDo; // the selection drawn (positions, format bars)
    // commands, format bars, property tab
    std::function<void(GridWin)> LIST_UpDn_Table; // the format at Cell_FormatPos into the bars
    std::function<void(GridWin, int16_t code)> GridSel_Do;
    std::function<void(GridWin)> LIST_UpDn_Init; // editing state reset, property tab filled
    std::function<void(GridWin, int16_t index)> SSCmdWordColor_Click; // 0 text, 1 cell, 2 table back, 3 lines
    std::function<void(GridWin)> GridSel_Unite;                       // merge or split the selected block
    //   ... and what they call of the grid view and the window frame:
    std::function<TableSelection(GridWin)> Grid_Selection; // the selected block (default the current cell)
    std::function<void(GridWin)> Grid_Reset; // selection, current cell, offsets, flags, scroll bars on load
    std::function<void(GridWin)> Grid_Focus; // the focus back to the key box TextPicMove
    std::function<void(GridWin)> TextWord_Format; // the in-place box takes the window's word format
    std::function<void(GridWin, int16_t tab, bool shown)> Tab_Show; // a tab shown or hidden
    // sources
    std::function<void(GridWin)> Source_Load; // the window's source tabs loaded for the current item
    // window frame
    std::function<void(GridWin)> LIST_UpDn;           // the current item loaded into the window
    std::function<void(GridWin, int16_t tab)> Tab_Select; // a tab chosen as by a click
};

struct TableEditState {
    TableEditHooks hooks;
    std::array<GridWinVars, GridWin_Count> win{}; // by GridWin
    // The choice of the main window's cell menu, set just before it sends
    // the selection command 14 or 15: text direction (0 horizontal,
    // 1 vertical) or diagonal (0 none, 1 top left to bottom right, 2 bottom
    // left to top right, 3 both).
    int16_t Table_CellOption = 0;
};

TableEditState &tableEdit();
GridWinVars &gridVars(GridWin w);

} // namespace qm::editor::table
