#pragma once
// The table menu of the current item (menu arrays IDD_FILE_TABLE,
// IDD_FILE_TABLE_List, IDD_FILE_TABLE_Mode, IDD_FILE_TABLE_Show under the
// hidden CM_TABLE) and the background-picture command that the item editors
// share, without the window. The table and database editors pop up the whole
// menu; the other item editors only the background submenu. Which editor is
// open follows from Cur_FileKindShown: "14" and "19" the table editor, "16"
// the database editor.
//
// Fields of the current item written here: FileInfo column 3 picture mode
// (0 auto, 1 stretch, 2 centre, 3 tile, 4 own size), FilePic the background
// pictures (a counted list), and in a table's content header FileText
// column 19 line style (0 solid, 1 none, 2 dash-dot, 3 dash) and column 24
// line weight (0 single, 1 thick, 2 frame).

#include <QString>

#include <cstdint>

namespace qm::mainwin {

struct TableMenuState {
    // The value the cell-format entries hand to the table editor's grid
    // command: text direction 0 across, 1 upright; diagonal 0 none, 1 "\",
    // 2 "/", 3 "X".
    int16_t Table_SelValue = 0;
};

TableMenuState &tableMenus();

void IDD_FILE_TABLE_Click(int16_t index);
void IDD_FILE_TABLE_List_Click(int16_t index);
void IDD_FILE_TABLE_Mode_Click(int16_t index);
void IDD_FILE_TABLE_Show_Click(int16_t index);

// The check marks of the picture-mode entries from the current item (every
// item editor's reload calls it): entry m + 2 is marked exactly when
// FileInfo column 3 reads m.
void SSCmdPic_ModeShow();
// Lets the operator choose the current item's background pictures in the
// file chooser; a new choice is stored (SSCmdPic_Take).
void SSCmdPic_Click();
// Stores a choice of the file chooser as the current item's pictures and
// puts its tool tip on the open editor's picture button; false (and nothing
// changed) when it equals the pictures the item has.
bool SSCmdPic_Take(const QString &filePic);
// The picture button's tool tip for a picture list: text 722 for none, the
// path for one, else text 722 followed by the count (" 3").
QString SSCmdPic_ToolTip(const QString &filePic);
// The file chooser's filter for pictures.
QString SSCmdPic_Filter();

} // namespace qm::mainwin
