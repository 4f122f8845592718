#pragma once
// What the edit, place, size and table menu commands (mainwin/editmenus.h,
// mainwin/placemenus.h, mainwin/tablemenus.h) need of the windows: the check
// marks of the main window's menus, the canvas redraw, and the windows that
// come with later parts of the system (property tool window, notice manager,
// table editors, file chooser, live media). The main window's install
// (MenuCmds_Install, mainwin/menucmds_ui.h) fills the first ones; the later
// windows fill their own. Without a hook the step is left out.

#include <QString>

#include <cstdint>
#include <functional>

namespace qm::mainwin {

struct MenuCmdHooks {
    // The check mark of entry `index` of menu array `array`.
    std::function<void(const char *array, int16_t index, bool on)> Menu_Check;
    // A command whose window comes later (the main window's Command_NotYet).
    std::function<void(const char *array, int16_t index)> Command_NotYet;
    // Redraws one item on its screen's canvas (QM_Program_Item_Draw, mode 0);
    // the main window's status panels then show the current window's count
    // and rectangle again.
    std::function<void(int16_t screen, int16_t page, int16_t window, int16_t item)> Item_Draw;

    // Property tool window QM_Opt_Mode: caption of button 1 (entry effect)
    // or 2 (display mode) of its effect tool bar ToolbarMode_Move, and its
    // window boxes TextWin(0) left, (1) top, (2) width, (3) height.
    std::function<void(int16_t button, const QString &caption)> ToolbarMode_Move_Caption;
    std::function<void(int16_t box, const QString &text)> TextWin_Set;
    // Notice manager QM__PlayLive: the effect choices of its notice item.
    std::function<void(int16_t code, const QString &caption)> Move_InMode;
    std::function<void(int16_t code, const QString &caption)> Move_DemoMode;
    // Live media of the current window: the size that changed (1 width,
    // 2 height, 3 both) becomes Win_ResizeMark and the media are re-placed
    // (QM_ProPlay_Mci_Window_Put); filled by the hosted items.
    std::function<void(int16_t resizeMark)> Mci_Window_Put;
    // The file chooser QM_FileChoose, shown modally with filter, title and
    // file name; returns its FileName afterwards (the old one when left
    // without a new choice).
    std::function<QString(const QString &filter, const QString &title, const QString &fileName)>
        QM_FileChoose;
    // The table and database editors, picked by the kind of the editor shown:
    // the grid command (14 direction, 15 diagonal, with Table_SelValue) and
    // the colour command (2 table background, 3 line colour).
    std::function<void(const QString &kind, int16_t code)> Table_GridSel_Do;
    std::function<void(const QString &kind, int16_t index)> Table_Color_Click;
    // Tool tip of button `button` of tool bar `toolbar` of item editor `form`.
    std::function<void(const QString &form, const QString &toolbar, int16_t button, const QString &tip)>
        Button_ToolTip;
};

MenuCmdHooks &menuCmdHooks();

// Helpers of the three command modules.
void MenuCmd_Check(const char *array, int16_t index, bool on);
void MenuCmd_NotYet(const char *array, int16_t index);
// Redraws the current item (Cur_Screen, Cur_Page, Cur_Win, Cur_File).
void MenuCmd_DrawCurrent();

} // namespace qm::mainwin
