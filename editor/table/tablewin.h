#pragma once
// The frame of the table editor (QM_Opt_ToolsTable: tables "14" and table
// texts "19") and the database editor (QM_Opt_ToolsAccess: database views
// "16") without widgets: what the window shows of the current item, its
// load, its layout and its tab switch. The thin windows (tablewin_ui.h) only
// forward their events here and show the values of FrameView.
//
// Load (TableWin_LIST_UpDn): runs only when the current item is of the
// window's own kinds (the language switch reloads every loaded editor,
// whatever is selected; an item of another kind is left as it is). With
// Sys_Loading 0 it takes the caption and tabs by kind, the name, the
// renderer's grid pass (which makes a short item a new table), the menu
// marks, the picture tip, page 1 of the item, the source tabs; a failure up
// to there is shown and the load goes on with the row buttons, the hover
// cell, the reset of the selection (which ends the guard), the changed mark,
// the current cell's label and the page size of the row bar.
//
// Tab switch (TableWin_TabClick): re-reads the current item first (other
// tables may have been drawn since), then sets what the format bar edits:
// the grid tab the current cell, the property tab the top title.

#include "editor/table/tableedit.h"
#include "render/picturebox.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

namespace qm::editor::table {

// The tabs of SSTabTable.
enum : int16_t { Tab_Grid = 0, Tab_Props = 1, Tab_TextSource = 2, Tab_DbSource = 3 };
// The database editor's source tab.
inline constexpr int16_t Tab_AccessSource = 2;

// What the frame shows of the current item.
struct FrameView {
    QString caption;  // table editor: by kind (the database editor's is a text)
    int16_t icon = 0; // image of the main window's page images, 0 the window's own
    std::array<bool, 4> tabVisible{true, true, true, true};
    int16_t tab = 0;         // the tab shown
    QString TextWordFile;    // the item's name
    QString pictureTip;      // ToolbarOpt button 11
    QString SspSum;          // page shown / pages
    QString LabPic;          // the current cell's name ("A1")
    QString LabPageNo;       // "row/rows", the database editor the record total
    int32_t rowPageSize = 1; // the large change of VScrollRow
    bool rowButtons = false; // ToolbarNext 4, 5 (rows) enabled
    bool colButtons = false; // ToolbarNext 7, 8 (columns) enabled
};

// The frame's state (reached through qm::ctx()): one view and one grid box
// per window. The renderer's grid pass draws into the grid box.
struct TableWinState {
    std::array<FrameView, GridWin_Count> view;
    std::array<PictureBox, GridWin_Count> PicTable;
};

TableWinState &tableWin();
FrameView &frameView(GridWin w);

// The window that edits an item kind (two digits); false for none.
bool TableWin_ForKind(const QString &kind, GridWin &w);
// The current item's kind belongs to the window.
bool TableWin_OwnsCurrent(GridWin w);

// The window's load event: tab 0, the first cell, no pending cell text.
void TableWin_FormLoad(GridWin w);

// Loads the current item (see above).
void TableWin_LIST_UpDn(GridWin w);

// The tab click: returns the tab that stands (the table editor's source tab
// of a plain table falls back to the grid). Does nothing while the window
// fills its controls.
int16_t TableWin_TabClick(GridWin w, int16_t tab);

// The layout of the window, pixels.
struct ResizeIn {
    int outerWidth = 0, outerHeight = 0; // the window with its frame
    int innerWidth = 0;                  // the window's drawing area
    int tabTop = 54;                     // the tab control's top
    QRect tabs;                          // the tab control now
    QRect picOuter;                      // the grid box now (in its tab), with its border
    int picBorder = 2;                   // outer less inner size, each way
    int pageNoWidth = 40;                // LabPageNo
    int textWordFileLeft = 0, textWordFileWidth = 0;
    // The part of the tab control's height that its page does not offer the
    // grid box (tab row, frame, the box's top within the page); 0: the
    // original's 30 pixels. A taller tab row keeps the box inside its page.
    int pageSpare = 0;
};
struct ResizeOut {
    QRect tabs, picOuter;
    QRect hScroll, vScroll, pageNo;
    int textWordFileLeft = 0;
    int16_t viewWidth = 0, viewHeight = 0;
};
// Computes the layout, sets Table_ViewWidth and Table_ViewHeight, sizes the
// grid box's picture and draws the grid anew. A window too small for the
// page label and the bars throws (the window's trap shows it) and changes
// nothing.
ResizeOut TableWin_Resize(GridWin w, const ResizeIn &in);
// The layout alone (no draw, no state).
ResizeOut TableWin_Layout(GridWin w, const ResizeIn &in);

// The renderer's grid pass for the current item (mode 10).
void TableWin_GridPass(GridWin w);

} // namespace qm::editor::table
