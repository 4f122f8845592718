/*
 * Runs the controller's tab switches and the tree and list arrangement of tabs 0 and 1, writing
 * the results into the shared panel state and leaving the drawing to hooks. A tab click either
 * takes a snapshot of the screen layouts or, on tab 2, puts the last one back. A panel button arms
 * a toggle, changes the tab's stored mode and computes the geometry from it. Exceptions from a tab
 * or panel switch end at the error hook.
 */
#include "net/controller/panels.h"

#include "layout/docfile.h"
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "platform/context.h"
#include "services/globals.h"

#include <exception>

namespace qm::netctl {

namespace {

// A hook that is not set is skipped, so the logic here also runs with no window attached.
template <typename F, typename... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

void showError(const std::exception &e)
{
    if (const auto &show = netPanelHooks().Error_Show)
        show(e);
    else if (const auto &menu = netMenuHooks().Error_Show)
        menu(e);
}

// Mode 1 shows the tree alone, 2 the list alone, anything else both. Sizes are in twips, hence the
// hook's height times 15.
void arrange(int16_t tab)
{
    const NetPanelHooks &h = netPanelHooks();
    const NetCtlState &s = netCtl();
    const int32_t H = (h.Tab_Height ? h.Tab_Height() : 0) * 15;
    const int32_t top = h.Tree_Top ? h.Tree_Top(tab) : 0;
    auto listReported = [&](int32_t v) { return h.List_Reported ? h.List_Reported(tab, v) : v; };
    auto treeReported = [&](int32_t v) { return h.Tree_Reported ? h.Tree_Reported(tab, v) : v; };
    NetPanelGeometry &g = netPanels().view.Panel[size_t(tab)];
    switch (s.Net_TabLayout[size_t(tab)]) {
    case 1:
        g.treeVisible = true;
        g.listVisible = false;
        g.treeHeight = H - 650;
        break;
    case 2:
        g.treeVisible = false;
        g.listVisible = true;
        g.listTop = top;
        g.listHeight = H - 500;
        break;
    default:
        g.treeVisible = true;
        g.listVisible = true;
        g.listHeight = 3660;
        // The tree gets what the list reports as its real height, not what was asked for, so the
        // list's height must be set first. With H 9000, top 0 and heights reported unchanged, the
        // tree gets 9000 - 3660 - 800 = 4540 and the list starts at 4740.
        g.treeHeight = H - listReported(g.listHeight) - 800;
        g.listTop = top + treeReported(g.treeHeight) + 200;
        break;
    }
    call(h.View_Apply);
}

} // namespace

NetPanelHooks &netPanelHooks()
{
    return ctx().get<NetPanelHooks>();
}

NetPanelState &netPanels()
{
    return ctx().get<NetPanelState>();
}

// Mode 1 takes the snapshot, mode 0 restores it, other values do nothing.
void NetWord_PageCopy(int16_t mode)
{
    LayoutState &L = layout();
    NetCtlState &s = netCtl();
    NetLayoutSaved &k = netPanels().Net_LayoutSaved;
    if (mode == 1) {
        // Only what exists is copied: a screen without a layout stays
        // without one when the snapshot comes back.
        k.pageCount = L.hasScreen(L.Cur_Screen) ? L.Screen_PageCount(L.Cur_Screen) : int16_t(0);
        k.curPage = L.Cur_Page;
        for (int sc = 0; sc < ScreenSlots; ++sc)
            k.screens[size_t(sc)] = L.hasScreen(sc) ? std::make_unique<ScreenLayout>(L.screen(sc)) : nullptr;
        k.screen = s.Net_Screen;
        k.taken = true;
    } else if (mode == 0) {
        // Every screen gets its own kept layout back, its page count with it.
        for (int sc = 0; sc < ScreenSlots; ++sc) {
            // Restores a copy, so the snapshot stays whole and can be put back again.
            if (const auto &kept = k.screens[size_t(sc)])
                L.setScreen(sc, std::make_unique<ScreenLayout>(*kept));
            else if (L.hasScreen(sc))
                L.takeScreen(sc);
        }
        L.Cur_Page = k.curPage;
        // Screens count from 1 and box entries from 0: a kept 0 becomes screen 1, entry 0.
        s.Net_Screen = k.screen < 1 ? int16_t(1) : k.screen;
        NetPanelView &v = netPanels().view;
        v.ScreenBox_Entry = int16_t(s.Net_Screen - 1);
        // The screen box's choice: with one screen it changes nothing.
        if (L.Screen_Count > 1)
            Net_ScreenChoose(s.Net_Screen);
    }
}

void SSTabMode_Click(int16_t tab)
{
    if (sys().Sys_Loading == 0)
        return;
    if (tab < 0 || tab > 3)
        return;
    try {
        NetCtlState &s = netCtl();
        NetPanelState &p = netPanels();
        NetPanelView &v = p.view;
        // Set before the hooks run, so that they find the new tab.
        s.Net_Tab = tab;
        call(netPanelHooks().Form_Resize);
        for (int i = 0; i < 4; ++i)
            v.Menu_TitleVisible[size_t(i)] = i == tab;
        v.Toolbar_Enabled = {tab <= 1, tab <= 1};
        v.ScreenBox_Visible = tab == 1 || tab == 2;
        v.TextLook0_Visible = tab == 3;
        if (tab == 2) {
            p.Rtf_HostMode = Sys_EditMode();
            // The layouts must be back before the current screen is shown.
            NetWord_PageCopy(0);
            call(netMenuHooks().Screen_Show, layout().Cur_Screen);
        } else {
            p.Rtf_HostMode = 0;
            NetWord_PageCopy(1);
        }
        Net_TabChange(tab);
        call(netPanelHooks().View_Apply);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void Show_Function(int16_t request)
{
    if (request < 0 || request > 2)
        return;
    try {
        NetCtlState &s = netCtl();
        NetPanelState &p = netPanels();
        const int16_t tab = s.Net_Tab;
        // The toggle works once: after the reset, further calls only arrange again. Either request
        // returns a single-panel mode to both, so request 1 turns mode 2 into 0, not 1.
        if (p.Net_PanelToggle == -1) {
            p.Net_PanelToggle = 0;
            if (tab >= 0 && size_t(tab) < s.Net_TabLayout.size()) {
                int16_t &mode = s.Net_TabLayout[size_t(tab)];
                if (request == 1)
                    mode = mode == 0 ? 1 : 0;
                else if (request == 2)
                    mode = mode == 0 ? 2 : 0;
            }
        }
        if (tab != 0 && tab != 1)
            return;
        arrange(tab);
    } catch (const std::exception &e) {
        showError(e);
    }
}

void ToolbarMenu_ButtonClick(int16_t button)
{
    const NetCmd cmd = ToolbarMenu_Command(button);
    if (cmd.act == NetAct::PanelTree || cmd.act == NetAct::PanelList) {
        // Without this the call below would arrange but leave the mode unchanged.
        netPanels().Net_PanelToggle = -1;
        Show_Function(cmd.act == NetAct::PanelTree ? 1 : 2);
        return;
    }
    NetMenu_Run(cmd, "ToolbarMenu", button);
}

} // namespace qm::netctl
