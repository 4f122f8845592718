#pragma once
// The controller window's menus and main tool bar without the window: the
// menu tree as indexed arrays (CM_MENU 0-6 and the arrays below them), what
// every entry and every tool-bar button does as a command, and the click
// handlers that carry the commands out through hooks the window fills.
//
// Menu bar: 0 system (IDD_WORK), 1 edit (IDD_EDIT), 2-5 the tab menus
// (distribution IDD_NET, remote control IDD_LOOK, play queue, log; only the
// current tab's is shown), 6 help (I_HELP). IDD_NET(6) and IDD_LOOK(6) also
// pop up over the task grid, the information box and the monitoring picture.
//
// The groups and players item and the configuration item ask the first-level
// operator password (services/msgbox.h); a refusal leaves everything as it
// was. Dialogs and windows that come with later parts of the system go to
// the "not yet" list (Command_NotYet).

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace qm::netctl {

inline constexpr int32_t NetMenu_Separator = -1;
enum : uint8_t { NetMenu_Hidden = 1, NetMenu_Disabled = 2 };

// One entry of the menu tree. A caption is the numbered text, else the
// fixed label (kept in every language), then the suffix text when not 0.
struct NetMenuEntry {
    const char *array;   // "IDD_WORK"; the menu bar's titles are "CM_MENU"
    int16_t index;       // entry number in its array
    int32_t text;        // text number, 0 none, NetMenu_Separator
    const char *label;   // fixed caption when text is 0 (nullptr none)
    const char *submenu; // the array this entry opens, nullptr none
    uint8_t init;        // NetMenu_* flags at build
    int32_t suffix = 0;  // text appended to the caption
};
std::span<const NetMenuEntry> NetMenu_Tree();
// The entry (array, index), nullptr when there is none.
const NetMenuEntry *NetMenu_Find(std::string_view array, int16_t index);

// What an entry or a button does.
enum class NetAct : uint8_t {
    Nothing,
    Groups,          // groups and players dialog after the password (screens stopped)
    Config,          // network configuration dialog after the password
    NotYet,          // Command_NotYet (array, index)
    ScreensActive,   // enabled play-out windows shown and raised
    ScreensShowExit, // enabled play-out windows shown or hidden together, sent back
    Exit,            // the controller's exit
    Tab,             // tab arg selected
    ListChooseAll,   // choose all/none on the current tab's tree or list
    ListExpand,      // expand/contract
    Play,            // the main window's play menu with arg
    Scale,           // display scale arg (0-5)
    DemoFile,        // the current task's layout previewed
    NetClick,        // the distribution menu with arg
    TextNetClear,
    TextNetCopy,
    LookNormal,
    LookFull,
    LookView,        // the monitoring view changed (no setting of its own)
    LookCells,
    LookColor,
    LookQuality,
    LookChoose,      // remote-control choice arg
    Help,            // help window with text arg
    Language,        // language switch with arg
    PanelTree,       // tree alone / tree above list
    PanelList,       // list alone / tree above list
};
struct NetCmd {
    NetAct act = NetAct::Nothing;
    int16_t arg = 0;
    bool operator==(const NetCmd &) const = default;
};

// The command of menu entry (array, index); Nothing for separators,
// submenu holders and unknown entries.
NetCmd NetMenu_Command(std::string_view array, int16_t index);
// The main tool bar's button (1-19).
NetCmd ToolbarMenu_Command(int16_t button);
// The remote-control tool bar's button (1-13).
NetCmd ToolbarLook_Command(int16_t button);
// The status bar's panel (1-3).
NetCmd StatusBar_Command(int16_t panel);
// Buttons 3, 7 and 11 of the remote-control tool bar have a drop-down
// arrow: the array it opens and the offset in pixels from the tool bar's
// top-left corner. Other buttons: nullptr.
struct NetDropDown {
    const char *array;
    int dx, dy;
};
const NetDropDown *ToolbarLook_DropDown(int16_t button);

// What the commands reach outside the controller's state. Unset hooks are
// left out (the defaults named are filled by NetMenus_DefaultHooks()).
struct NetMenuHooks {
    std::function<void()> Groups_Show; // groups and players dialog (modal)
    std::function<void()> Config_Show; // network configuration dialog (modal)
    std::function<void()> Link_Stop;   // the link's wait cleared, the relay poll stopped
    std::function<void()> Screens_Stop; // default: the play command stop for every screen
    std::function<void(const char *array, int16_t index)> NotYet;
    // Play-out windows (screen 1-based): shown/raised, hidden, sent back,
    // visible. Default: screens/screens.h.
    std::function<bool(int16_t screen)> PlayWindow_Visible;
    std::function<void(int16_t screen, bool shown)> PlayWindow_Show;
    std::function<void(int16_t screen)> PlayWindow_Raise;
    std::function<void(int16_t screen)> PlayWindow_Lower;
    std::function<bool(int16_t screen)> Screen_Disabled; // default: mainwin/screenlist.h
    std::function<void()> Exit;                          // default: QM_ZNet_IDD_EXIT_Click
    std::function<void(int16_t tab)> Tab_Select;         // the window's tab control (raises the change)
    std::function<void(int16_t index)> Play_Click;       // default: the main window's play menu
    std::function<void()> Screens_Place;                 // default: Screen_Playing
    std::function<void(int16_t screen)> Screen_Show;     // default: QM_Program_Screen_Show
    std::function<void()> TaskPanel_Toggle;              // the distribution menu's item 0
    std::function<void()> TextNet_Clear;
    std::function<void()> TextNet_Copy;                  // selection, else everything; empty box: ""
    std::function<void(int16_t full)> Look_InitDraw;     // the monitoring cells laid out anew
    std::function<void(int16_t choice)> Look_Choose;     // the remote-control run's choice
    std::function<void(int32_t text)> Help_Info;         // the help window (admin's)
    std::function<void(int16_t lang)> Language_Set;      // default: the language switch
    std::function<void(const std::exception &e)> Error_Show; // message box, title text 1
    // A check mark the commands changed (the window follows it).
    std::function<void(const char *array, int16_t index, bool on)> Check_Set;
    // ---- status bar hot zones ----
    // A left press on status panel 2 or 3; unset: the panel's command at once.
    std::function<void(int16_t panel)> StatusPanel_Press;
};
NetMenuHooks &netMenuHooks();
// The defaults above for the hooks that are unset.
void NetMenus_DefaultHooks();

// The chosen display scale (Play_ZoomSet) is the main window's network
// scale (mainwin/screenlist.h, Play_ScaleNet), which its configuration keeps.
struct NetMenuState {
    // Check marks of the arrays the commands tick (by entry).
    std::array<bool, 6> Scale_Checked{true, false, false, false, false, false};
    std::array<bool, 2> LookShow_Checked{};
    std::array<bool, 6> LookWin_Checked{true, false, false, false, false, false};
    std::array<bool, 3> LookColor_Checked{true, false, false};
    std::array<bool, 5> LookPic_Checked{true, false, false, false, false};
};
NetMenuState &netMenus();

// The scale of each entry of the scale menu.
float NetScale_Of(int16_t index);
// The scale entry that matches a scale (-1 none).
int16_t NetScale_Index(float zoom);
// At load and reload: the scale entry matching the chosen scale and the
// monitoring items from the settings (out-of-range values become 0).
void NetMenus_TicksFromState();

// Carries out the command of entry or button `index` of `array` (errors
// trapped and shown; a not-yet command reports the opener that comes later,
// "IDD_QM_Sys", "IDD_QM_About", "IDD_QM_Update", "IDD_QM_SysLog" or
// "QM_UpdateDemo", with 0).
void NetMenu_Run(const NetCmd &cmd, const char *array, int16_t index);

// The handlers (by entry number).
void IDD_WORK_Click(int16_t index);
void IDD_EDIT_Click(int16_t index);
void IDD_EDIT_Page_Click(int16_t index);
void IDD_EDIT_Mode_Click(int16_t index);
void IDD_EDIT_Play_Click(int16_t index);
void IDD_EDIT_Play_Scale_Click(int16_t index);
void IDD_NET_Menu_Click(int16_t index);
void IDD_NET_Play_Click(int16_t index);
void IDD_LOOK_Click(int16_t index);
void IDD_LOOK_Play_Click(int16_t index);
void IDD_LOOK_Work_Click(int16_t index);
void IDD_LOOK_Work_Do_Click(int16_t index);
void IDD_LOOK_Show_Click(int16_t index);
void IDD_LOOK_Show_Win_Click(int16_t index);
void IDD_LOOK_Show_Color_Click(int16_t index);
void IDD_LOOK_Show_Pic_Click(int16_t index);
void I_HELP_Click(int16_t index);
void I_HELP_Language_Click(int16_t index);
void ToolbarMenu_ButtonClick(int16_t button);
void ToolbarLook_ButtonClick(int16_t button);
void StatusBar_PanelRun(int16_t panel);
// Any array by name (the window's single entry point).
void NetMenu_Click(std::string_view array, int16_t index);
// The clock label: the desktop's date and time tool as an argument list
// (mainwin's choice of tool); none set: nothing.
void LabTime_Click();

} // namespace qm::netctl
