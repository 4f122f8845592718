#pragma once
// The controller window's frame around its tabs, without the window: the
// tab change (the tab's menu, the main tool bar's panel buttons, the screen
// box, the log box, the tab's screen and the play-list snapshot), the
// arrangement of player tree and player list on tabs 0 and 1, and the main
// tool bar's buttons.
//
// The play-list tab (2) shows its own layout while the distribution tab
// previews documents into the same page records: leaving tab 2 for any other
// tab, or changing between the others, takes a snapshot of every screen that
// holds a layout; entering tab 2 puts the last snapshot back. The copies are
// deep: neither side shares storage with the other.

#include "layout/layoutmodel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace qm::netctl {

// Tree and list of one tab, in twips (the window divides by 15).
struct NetPanelGeometry {
    bool treeVisible = true;
    bool listVisible = true;
    int32_t treeHeight = 0;
    int32_t listTop = 0;
    int32_t listHeight = 0;
};

// What the window shows; the presenter writes it, then calls the hooks.
struct NetPanelView {
    std::array<bool, 4> Menu_TitleVisible{true, false, false, false}; // CM_MENU 2-5
    std::array<bool, 2> Toolbar_Enabled{true, true};                  // main tool bar buttons 1, 2
    bool ScreenBox_Visible = false;
    bool TextLook0_Visible = false;
    int16_t ScreenBox_Entry = 0;
    std::array<NetPanelGeometry, 2> Panel{}; // tabs 0 and 1
};

struct NetPanelHooks {
    std::function<void()> Form_Resize;                   // the placement of the current tab
    std::function<void()> View_Apply;                    // NetPanelView changed
    // The tab control's height in pixels and the tree's top in twips.
    std::function<int32_t()> Tab_Height;
    std::function<int32_t(int16_t tab)> Tree_Top;
    // What the list and the tree report as their heights once set (twips);
    // unset: what was set.
    std::function<int32_t(int16_t tab, int32_t set)> List_Reported;
    std::function<int32_t(int16_t tab, int32_t set)> Tree_Reported;
    std::function<void(const std::exception &e)> Error_Show; // unset: the menus' error box
};
NetPanelHooks &netPanelHooks();

// The play-list tab's kept layout.
struct NetLayoutSaved {
    std::array<std::unique_ptr<ScreenLayout>, ScreenSlots> screens; // only the screens that held a layout
    int16_t pageCount = 0;
    int16_t curPage = 0;
    int16_t screen = 1;
    bool taken = false;
};

struct NetPanelState {
    int16_t Net_PanelToggle = 0; // -1: the next arrangement switches the tab's mode
    int32_t Rtf_HostMode = 0;    // Sys_EditMode while the play-list tab shows
    NetLayoutSaved Net_LayoutSaved;
    NetPanelView view;
};
NetPanelState &netPanels();

// 1 takes the snapshot, 0 puts it back, anything else does nothing.
void NetWord_PageCopy(int16_t mode);
// The tab control's change to `tab` (nothing while Sys_Loading is 0).
void SSTabMode_Click(int16_t tab);
// 0, 1, 2: arrange the current tab's tree and list (1 and 2 switch the mode
// first when Net_PanelToggle is -1); other requests nothing.
void Show_Function(int16_t request);
// The main tool bar (buttons 1-19).
void ToolbarMenu_ButtonClick(int16_t button);

} // namespace qm::netctl
