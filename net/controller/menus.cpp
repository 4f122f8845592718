/*
 * Turns clicks on the controller's menus, tool bars and status bar into commands and runs them. A
 * menu click goes through NetMenu_Click, which has NetMenu_Command translate the menu name and
 * index into a NetCmd and hands that to NetMenu_Run; the monitoring tool bar and the status bar
 * bring their own translation and meet the same runner. The runner changes settings in netCtl and
 * the tick marks in netMenus, and reaches windows and the link mostly through hooks.
 * NetMenus_DefaultHooks should run before the first click, because an unset hook is passed over in
 * silence.
 */
#include "net/controller/menus.h"

#include "platform/context.h"
#include "layout/layoutmodel.h"
#include "mainwin/menus.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "net/controller/ctlstate.h"
#include "net/controller/startstop.h"
#include "net/controller/taskops.h"
#include "net/controller/trees.h"
#include "net/link/netconfig.h"
#include "net/link/slots.h"
#include "platform/process.h"
#include "render/layers.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <exception>
#include <stdexcept>

namespace qm::netctl {

namespace {

// Short names that keep the rows of the table below readable: two flags for the last column and
// the mark that stands in the text column of a separator.
constexpr uint8_t H = NetMenu_Hidden;
constexpr uint8_t D = NetMenu_Disabled;
constexpr int32_t S = NetMenu_Separator;

// Each row gives the menu it belongs to, its index there, a text number or a separator, a fixed
// caption, the submenu it opens and its flags. A submenu's name is the first column of its own
// rows. Separators take an index too, so inserting a row shifts the numbers that NetMenu_Command
// switches on. Hidden rows are still found and still give their command. The rows of
// IDD_EDIT_Play_Scale follow the order of kScales, and those of IDD_LOOK_Show_Win the settings of
// Look_GridOf: row 3, captioned 9, is the 3 x 3 grid.
const NetMenuEntry kTree[] = {
    {"CM_MENU", 0, 2702, nullptr, "IDD_WORK", 0},
    {"CM_MENU", 1, 2703, nullptr, "IDD_EDIT", 0},
    {"CM_MENU", 2, 2710, nullptr, "IDD_NET", 0},
    {"CM_MENU", 3, 2711, nullptr, "IDD_LOOK", H},
    {"CM_MENU", 4, 2712, nullptr, nullptr, H},
    {"CM_MENU", 5, 2713, nullptr, nullptr, H},
    {"CM_MENU", 6, 105, nullptr, "I_HELP", 0},

    {"IDD_WORK", 0, 2707, nullptr, nullptr, D},
    {"IDD_WORK", 1, 2708, nullptr, nullptr, 0},
    {"IDD_WORK", 2, 2709, nullptr, nullptr, 0},
    {"IDD_WORK", 3, S, nullptr, nullptr, 0},
    {"IDD_WORK", 4, 133, nullptr, nullptr, 0},
    {"IDD_WORK", 5, 2719, nullptr, nullptr, 0},
    {"IDD_WORK", 6, 2720, nullptr, nullptr, 0},
    {"IDD_WORK", 7, 0, nullptr, "IDD_WORK_Auto", H},
    {"IDD_WORK", 8, 109, nullptr, nullptr, 0},
    {"IDD_WORK_Auto", 0, 0, nullptr, nullptr, 0},
    {"IDD_WORK_Auto", 1, 0, nullptr, nullptr, 0},

    {"IDD_EDIT", 0, 2710, nullptr, nullptr, 0},
    {"IDD_EDIT", 1, 2711, nullptr, nullptr, 0},
    {"IDD_EDIT", 2, 2712, nullptr, nullptr, H},
    {"IDD_EDIT", 3, 2713, nullptr, nullptr, H},
    {"IDD_EDIT", 4, S, nullptr, nullptr, 0},
    {"IDD_EDIT", 5, 2721, nullptr, "IDD_EDIT_Page", H},
    {"IDD_EDIT", 6, 2722, nullptr, "IDD_EDIT_Mode", H},
    {"IDD_EDIT", 7, 2723, nullptr, "IDD_EDIT_Play", 0},
    {"IDD_EDIT_Page", 0, 2830, nullptr, nullptr, 0},
    {"IDD_EDIT_Page", 1, S, nullptr, nullptr, 0},
    {"IDD_EDIT_Page", 2, 2831, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 0, 2745, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 1, 2746, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 2, S, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 3, 2747, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 4, 2748, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 5, 2749, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 6, 2750, nullptr, nullptr, 0},
    {"IDD_EDIT_Mode", 7, 2751, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 0, 178, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 1, 110, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 2, 111, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 3, S, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 4, 2833, nullptr, nullptr, H},
    {"IDD_EDIT_Play", 5, 2834, nullptr, nullptr, H},
    {"IDD_EDIT_Play", 6, 2835, nullptr, "IDD_EDIT_Play_Scale", 0},
    {"IDD_EDIT_Play", 7, S, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 8, 179, nullptr, nullptr, 0},
    {"IDD_EDIT_Play", 9, 2719, nullptr, nullptr, H},
    {"IDD_EDIT_Play", 10, 2720, nullptr, nullptr, H},
    {"IDD_EDIT_Play_Scale", 0, 0, "100%", nullptr, 0},
    {"IDD_EDIT_Play_Scale", 1, 0, "75%", nullptr, 0},
    {"IDD_EDIT_Play_Scale", 2, 0, "65%", nullptr, 0},
    {"IDD_EDIT_Play_Scale", 3, 0, "50%", nullptr, 0},
    {"IDD_EDIT_Play_Scale", 4, 0, "35%", nullptr, 0},
    {"IDD_EDIT_Play_Scale", 5, 0, "25%", nullptr, 0},

    {"IDD_NET", 0, 2739, nullptr, nullptr, 0},
    {"IDD_NET", 1, 2741, nullptr, nullptr, 0},
    {"IDD_NET", 2, 2742, nullptr, nullptr, 0},
    {"IDD_NET", 3, 2743, nullptr, nullptr, 0},
    {"IDD_NET", 4, 2744, nullptr, nullptr, 0},
    {"IDD_NET", 5, S, nullptr, nullptr, 0},
    {"IDD_NET", 6, 2737, nullptr, "IDD_NET_Play", 0},
    {"IDD_NET_Play", 0, 2738, nullptr, nullptr, 0},
    {"IDD_NET_Play", 1, S, nullptr, nullptr, 0},
    {"IDD_NET_Play", 2, 2739, nullptr, nullptr, 0},
    {"IDD_NET_Play", 3, 2705, nullptr, nullptr, 0},
    {"IDD_NET_Play", 4, 174, nullptr, nullptr, 0},

    {"IDD_LOOK", 0, 2790, nullptr, nullptr, 0},
    {"IDD_LOOK", 1, 2791, nullptr, nullptr, 0},
    {"IDD_LOOK", 2, 2792, nullptr, nullptr, 0},
    {"IDD_LOOK", 3, S, nullptr, nullptr, 0},
    {"IDD_LOOK", 4, 2900, nullptr, "IDD_LOOK_Play", 0},
    {"IDD_LOOK", 5, 2901, nullptr, "IDD_LOOK_Work", 0},
    {"IDD_LOOK", 6, 2902, nullptr, "IDD_LOOK_Show", 0},
    {"IDD_LOOK_Play", 0, 2793, nullptr, nullptr, 0},
    {"IDD_LOOK_Play", 1, 2794, nullptr, nullptr, 0},
    {"IDD_LOOK_Play", 2, 2795, nullptr, nullptr, 0},
    {"IDD_LOOK_Play", 3, S, nullptr, nullptr, 0},
    {"IDD_LOOK_Play", 4, 110, nullptr, nullptr, 0},
    {"IDD_LOOK_Play", 5, 111, nullptr, nullptr, 0},
    {"IDD_LOOK_Work", 0, 2798, nullptr, nullptr, 0},
    {"IDD_LOOK_Work", 1, 2799, nullptr, nullptr, 0},
    {"IDD_LOOK_Work", 2, 2800, nullptr, nullptr, 0},
    {"IDD_LOOK_Work", 3, S, nullptr, nullptr, 0},
    {"IDD_LOOK_Work", 4, 2797, nullptr, "IDD_LOOK_Work_Do", 0},
    {"IDD_LOOK_Work_Do", 0, 2801, nullptr, nullptr, 0},
    {"IDD_LOOK_Work_Do", 1, 2802, nullptr, nullptr, 0},
    {"IDD_LOOK_Work_Do", 2, 2803, nullptr, nullptr, 0},
    {"IDD_LOOK_Work_Do", 3, 2804, nullptr, nullptr, 0},
    {"IDD_LOOK_Show", 0, 2905, nullptr, nullptr, 0},
    {"IDD_LOOK_Show", 1, 2906, nullptr, nullptr, 0},
    {"IDD_LOOK_Show", 2, 2907, nullptr, "IDD_LOOK_Show_Win", 0},
    {"IDD_LOOK_Show", 3, 2908, nullptr, "IDD_LOOK_Show_Color", 0},
    {"IDD_LOOK_Show", 4, 2909, nullptr, "IDD_LOOK_Show_Pic", 0},
    {"IDD_LOOK_Show_Win", 0, 0, "  1", nullptr, 0, 2910},
    {"IDD_LOOK_Show_Win", 1, 0, "  4", nullptr, 0, 2910},
    {"IDD_LOOK_Show_Win", 2, 0, "  6", nullptr, 0, 2910},
    {"IDD_LOOK_Show_Win", 3, 0, "  9", nullptr, 0, 2910},
    {"IDD_LOOK_Show_Win", 4, 0, "16", nullptr, 0, 2910},
    {"IDD_LOOK_Show_Win", 5, 0, "25", nullptr, 0, 2910},
    {"IDD_LOOK_Show_Color", 0, 2911, nullptr, nullptr, 0},
    {"IDD_LOOK_Show_Color", 1, 2912, nullptr, nullptr, 0},
    {"IDD_LOOK_Show_Color", 2, 2913, nullptr, nullptr, 0},
    {"IDD_LOOK_Show_Pic", 0, 0, "100%", nullptr, 0},
    {"IDD_LOOK_Show_Pic", 1, 0, "80%", nullptr, 0},
    {"IDD_LOOK_Show_Pic", 2, 0, "50%", nullptr, 0},
    {"IDD_LOOK_Show_Pic", 3, 0, "20%", nullptr, 0},
    {"IDD_LOOK_Show_Pic", 4, 0, "10%", nullptr, 0},

    {"I_HELP", 0, 135, nullptr, nullptr, 0},
    {"I_HELP", 1, 136, nullptr, nullptr, 0},
    {"I_HELP", 2, S, nullptr, nullptr, 0},
    {"I_HELP", 3, 81, nullptr, "I_HELP_Language", 0},
    {"I_HELP", 4, S, nullptr, nullptr, 0},
    {"I_HELP", 5, 82, nullptr, nullptr, 0},
    {"I_HELP", 6, S, nullptr, nullptr, H},
    {"I_HELP", 7, 134, nullptr, nullptr, 0},
    {"I_HELP_Language", 0, 85, nullptr, nullptr, 0},
    {"I_HELP_Language", 1, 86, nullptr, nullptr, 0},
    {"I_HELP_Language", 2, 87, nullptr, nullptr, 0},
    {"I_HELP_Language", 3, 88, nullptr, nullptr, 0},
    {"I_HELP_Language", 4, 0, nullptr, nullptr, H},
    {"I_HELP_Language", 5, 0, nullptr, nullptr, H},
    {"I_HELP_Language", 6, 0, nullptr, nullptr, H},
};

// The openers that come later, reported by the "not yet" list.
enum : int16_t { Later_Sys, Later_About, Later_Update, Later_SysLog, Later_Advert };
// Gives the NotYet hook a name to report. The last name serves Later_Advert and also any number
// outside the list.
const char *laterName(int16_t which)
{
    switch (which) {
    case Later_Sys: return "IDD_QM_Sys";
    case Later_About: return "IDD_QM_About";
    case Later_Update: return "IDD_QM_Update";
    case Later_SysLog: return "IDD_QM_SysLog";
    default: return "QM_UpdateDemo";
    }
}

// The position is the menu index in IDD_EDIT_Play_Scale, so a change of order or length must be
// made in the table too, and in the limits of 6 in scale, NetScale_Of and NetScale_Index.
constexpr float kScales[6] = {1.0f, 0.75f, 0.65f, 0.5f, 0.35f, 0.25f};

// Skips an empty hook without a word. It drops any result, so hooks that answer a question, such
// as Screen_Disabled, are tested and called by hand.
template <typename F, typename... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

// Asks for the password before a protected step. Without a hook to ask with, the stored
// PassUser_NoPassword decides; with one, only the answer 1 lets the user through.
bool passUser()
{
    const MsgBoxState &b = msgBox();
    if (!b.PassUser_Ask)
        return b.PassUser_NoPassword;
    auto ask = b.PassUser_Ask; // the dialog may replace the hook while it asks
    return ask(0, 0) == 1;
}

// Without the hook every screen counts as enabled, so the loops below leave none out.
bool disabled(int16_t s)
{
    const NetMenuHooks &h = netMenuHooks();
    return h.Screen_Disabled ? h.Screen_Disabled(s) : false;
}

// Makes the marks of one menu exclusive: each mark is written, not just the two that change, and
// the menu hears of each one. An index that fits no mark, such as the -1 of NetScale_Index, clears
// them all.
template <size_t N> void tickOne(std::array<bool, N> &marks, const char *array, int16_t index)
{
    for (size_t i = 0; i < N; ++i) {
        const bool on = int(i) == index;
        marks[i] = on;
        call(netMenuHooks().Check_Set, array, int16_t(i), on);
    }
}

// Only sets a mark, so several changes in a row leave it as one does.
void viewChanged()
{
    trees().Net_ViewChanged[1] = 1;
}

// Screens count from 1. Each enabled one is shown before it is raised, and as the last raise wins,
// the highest enabled screen ends on top where windows overlap.
void screensActive()
{
    const NetMenuHooks &h = netMenuHooks();
    const int16_t n = layout().Screen_Count;
    for (int16_t s = 1; s <= n; ++s) {
        if (disabled(s))
            continue;
        call(h.PlayWindow_Show, s, true);
        call(h.PlayWindow_Raise, s);
    }
}

void screensShowExit()
{
    const NetMenuHooks &h = netMenuHooks();
    // Read once before the loop, since the loop also changes the current screen's window. That one
    // window decides for all: if it is visible and two others are not, all three end hidden.
    // Without the hook it counts as hidden, so the windows are shown.
    const bool shown = h.PlayWindow_Visible && h.PlayWindow_Visible(layout().Cur_Screen);
    const int16_t n = layout().Screen_Count;
    for (int16_t s = 1; s <= n; ++s) {
        if (disabled(s))
            continue;
        call(h.PlayWindow_Show, s, !shown);
        // Lowered in either direction, so windows that have just been shown go behind the others
        // instead of covering the controller.
        call(h.PlayWindow_Lower, s);
    }
}

// Applies one of the six zoom choices; index 2 sets 0.65. The value goes both to Play_ScaleNet,
// from which the tick is restored later, and to Play_Zoom. Both are written, and Play_PlaceKept is
// cleared, before the two hooks run, so whatever they read is already the new state.
void scale(int16_t index)
{
    if (index < 0 || index >= 6)
        return;
    const float z = kScales[index];
    mainwin::view().Play_ScaleNet = z;
    tickOne(netMenus().Scale_Checked, "IDD_EDIT_Play_Scale", index);
    sys().Play_Zoom = z;
    mainwin::playControl().Play_PlaceKept = 0;
    const NetMenuHooks &h = netMenuHooks();
    call(h.Screens_Place);
    call(h.Screen_Show, layout().Cur_Screen);
}

// Item 0 is the normal view and item 1 full screen; the item also indexes the marks, so no other
// value may come in. Any setting other than 1 counts as off and becomes 1.
void lookToggle(int16_t item)
{
    NetCtlState &s = netCtl();
    NetMenuState &m = netMenus();
    int16_t &v = item == 0 ? s.Net_LookNormal : s.Net_LookFull;
    v = v == 1 ? 0 : 1;
    m.LookShow_Checked[size_t(item)] = v == 1;
    call(netMenuHooks().Check_Set, "IDD_LOOK_Show", item, v == 1);
    // Full screen moves the grid to another picture, so it has to be laid out again. The new
    // setting, 1 or 0, is passed on as the target, after the setting itself has been stored.
    if (item == 1)
        call(netMenuHooks().Look_InitDraw, s.Net_LookFull);
}

} // namespace

// The table is constant and lives as long as the program, so the span and the entries in it may be
// kept.
std::span<const NetMenuEntry> NetMenu_Tree()
{
    return kTree;
}

// A plain search of the table that compares the text of the name, not its address. Flags are not
// looked at, and a pair that is not in the table gives nullptr.
const NetMenuEntry *NetMenu_Find(std::string_view array, int16_t index)
{
    for (const NetMenuEntry &e : kTree)
        if (e.index == index && array == e.array)
            return &e;
    return nullptr;
}

// Only translates and changes nothing, so it can be called to ask what an entry would do. The
// result depends on the name and index alone; hidden or disabled entries translate like the
// others.
NetCmd NetMenu_Command(std::string_view a, int16_t i)
{
    using A = NetAct;
    const NetMenuEntry *e = NetMenu_Find(a, i);
    // Separators and entries that open a submenu have no command of their own. This lookup also
    // keeps the index within the table's rows, which is why the branches below can pass it on as
    // the argument without testing it again.
    if (!e || e->text == NetMenu_Separator || e->submenu)
        return {};
    if (a == "IDD_WORK") {
        switch (i) {
        case 1: return {A::Groups};
        case 2: return {A::Config};
        case 4: return {A::NotYet, Later_Sys};
        case 5: return {A::ScreensActive};
        case 6: return {A::ScreensShowExit};
        case 8: return {A::Exit};
        default: return {};
        }
    }
    // The first four entries are the tabs, and the index is the tab's number.
    if (a == "IDD_EDIT")
        return i <= 3 ? NetCmd{A::Tab, i} : NetCmd{};
    if (a == "IDD_EDIT_Page")
        return i == 0 ? NetCmd{A::ListChooseAll} : i == 2 ? NetCmd{A::ListExpand} : NetCmd{};
    if (a == "IDD_EDIT_Play") {
        switch (i) {
        case 0:
        case 1:
        case 2: return {A::Play, i};
        // Menu index and play command number are the same for entries 0 to 2 only; entry 8 is play
        // command 4.
        case 8: return {A::Play, 4};
        case 9: return ToolbarMenu_Command(6);
        case 10: return ToolbarMenu_Command(7);
        default: return {};
        }
    }
    if (a == "IDD_EDIT_Play_Scale")
        return {A::Scale, i};
    if (a == "IDD_NET")
        return {A::NetClick, i};
    if (a == "IDD_NET_Play") {
        switch (i) {
        case 0: return {A::DemoFile};
        // The same command as entry 0 of IDD_NET, whose text number it shares: NetMenu_Run takes 0
        // as a switch of the task panel.
        case 2: return {A::NetClick, 0};
        case 3: return {A::TextNetClear};
        case 4: return {A::TextNetCopy};
        default: return {};
        }
    }
    if (a == "IDD_LOOK")
        return {A::LookChoose, int16_t(i + 1)};
    if (a == "IDD_LOOK_Play")
        return {A::LookChoose, int16_t(i < 3 ? 11 + i : 10 + i)};
    if (a == "IDD_LOOK_Work")
        return {A::LookChoose, int16_t(20 + i)};
    if (a == "IDD_LOOK_Work_Do")
        return {A::LookChoose, int16_t(23 + i)};
    if (a == "IDD_LOOK_Show")
        return i == 0 ? NetCmd{A::LookNormal} : i == 1 ? NetCmd{A::LookFull} : NetCmd{A::LookView};
    if (a == "IDD_LOOK_Show_Win")
        return {A::LookCells, i};
    if (a == "IDD_LOOK_Show_Color")
        return {A::LookColor, i};
    if (a == "IDD_LOOK_Show_Pic")
        return {A::LookQuality, i};
    if (a == "I_HELP") {
        switch (i) {
        case 0: return {A::Help, 10043};
        case 1: return {A::NotYet, Later_About};
        case 5: return {A::NotYet, Later_Update};
        case 7: return {A::NotYet, Later_SysLog};
        default: return {};
        }
    }
    if (a == "I_HELP_Language")
        return {A::Language, i};
    return {};
}

// Most buttons borrow the command of a menu entry, so button and menu cannot drift apart; the
// indexes must follow when rows of the table move. Buttons 14 and 16 point at hidden entries and
// still work, as the lookup ignores flags. Numbers not listed give an empty command.
NetCmd ToolbarMenu_Command(int16_t b)
{
    using A = NetAct;
    switch (b) {
    case 1: return {A::PanelTree};
    case 2: return {A::PanelList};
    case 4: return NetMenu_Command("IDD_WORK", 1);
    case 5: return NetMenu_Command("IDD_WORK", 2);
    case 7: return NetMenu_Command("IDD_WORK", 4);
    case 8: return NetMenu_Command("IDD_WORK", 5);
    case 10: return NetMenu_Command("IDD_EDIT", 0);
    case 12: return NetMenu_Command("IDD_EDIT", 1);
    case 14: return NetMenu_Command("IDD_EDIT", 2);
    case 16: return NetMenu_Command("IDD_EDIT", 3);
    case 18: return NetMenu_Command("I_HELP", 0);
    case 19: return NetMenu_Command("IDD_WORK", 6);
    default: return {};
    }
}

// Yields the same command numbers as the monitoring menus, with the gaps between button groups
// taken out: buttons 5 to 7 give 11 to 13, and 9 and 10 give 14 and 15. Button 6 thus does what
// entry 1 of IDD_LOOK_Play does, by 6 + 6 = 12 here and 11 + 1 = 12 there.
NetCmd ToolbarLook_Command(int16_t b)
{
    using A = NetAct;
    switch (b) {
    case 1:
    case 2:
    case 3: return {A::LookChoose, b};
    case 5:
    case 6:
    case 7: return {A::LookChoose, int16_t(b + 6)};
    case 9:
    case 10: return {A::LookChoose, int16_t(b + 5)};
    case 11: return {A::LookChoose, 20};
    case 13: return {A::Help, 10045};
    default: return {};
    }
}

NetCmd StatusBar_Command(int16_t panel)
{
    // This panel's meaning depends on the variant: variant 2 reports an opener that comes later,
    // the others open the groups, with the password question that NetMenu_Run puts before it.
    if (panel == 2)
        return sys().Sys_Variant == 2 ? NetCmd{NetAct::NotYet, Later_Advert} : NetCmd{NetAct::Groups};
    if (panel == 3)
        return {NetAct::NotYet, Later_About};
    return {};
}

// Names the menu that drops down from a button; the name is the first column of that menu's rows
// in the table. The entries are static, so the pointer stays valid. Buttons without a menu give
// nullptr.
const NetDropDown *ToolbarLook_DropDown(int16_t button)
{
    static const NetDropDown kDrops[3] = {
        {"IDD_LOOK_Show", 60, 63}, {"IDD_LOOK_Play", 176, 63}, {"IDD_LOOK_Work", 290, 63}};
    switch (button) {
    case 3: return &kDrops[0];
    case 7: return &kDrops[1];
    case 11: return &kDrops[2];
    default: return nullptr;
    }
}

NetMenuHooks &netMenuHooks()
{
    return ctx().get<NetMenuHooks>();
}

NetMenuState &netMenus()
{
    return ctx().get<NetMenuState>();
}

// Fills only hooks that are still empty, so those set earlier win and a second call changes
// nothing. Some hooks get no default here, among them Tab_Select, Groups_Show, Look_InitDraw and
// Check_Set; until the window sets them, their commands change state at most.
void NetMenus_DefaultHooks()
{
    NetMenuHooks &h = netMenuHooks();
    if (!h.Link_Stop)
        h.Link_Stop = [] {
            // No reply is waited for any more, and a relay poll ends.
            net::NetLinkState &link = net::netLink();
            if (!link.Net_Link.empty())
                net::Net_Cancel(link.Net_Slot);
            netCtl().Net_RelayWait = 0;
            if (link.Net_LinkMode == 2)
                if (const auto &poll = net::netConfig().hooks.Relay_Poll)
                    poll(false);
        };
    if (!h.Screens_Stop)
        h.Screens_Stop = [] { QM_ProPlay_Screen_Play_Key(2, 0); };
    if (!h.NotYet)
        h.NotYet = [](const char *array, int16_t index) {
            // Fetched at each report and not when the defaults are set, so a NotYet_Seen hook that
            // is installed later is reached as well.
            if (auto seen = mainwin::menuHooks().NotYet_Seen)
                seen(array, index);
        };
    if (!h.PlayWindow_Visible)
        h.PlayWindow_Visible = [](int16_t s) {
            const screens::Form_Playing *w = screens::Screen_FormPlaying(s);
            return w && w->isVisible();
        };
    if (!h.PlayWindow_Show)
        h.PlayWindow_Show = [](int16_t s, bool shown) {
            screens::Form_Playing *w = screens::Screen_FormPlaying(s);
            if (!w)
                return;
            // A window that nothing has placed yet (the play control places
            // them when the screens play) comes at its screen's place.
            if (shown && !w->isVisible() && mainwin::playControl().Play_PlaceKept == 0 &&
                !w->property("qmPlacedByMenu").toBool()) {
                // Done once for a window, and only while it is hidden and the play control keeps
                // no place. After that a window the user has moved stays where it is when it is
                // hidden and shown again.
                const QRect place = mainwin::Screen_RecordPlace(s);
                if (place.isValid())
                    w->placeOn(place);
                // Set also when the screen had no valid place, so it is not tried again. The mark
                // sits on the window itself, and a newly made window therefore starts without it.
                w->setProperty("qmPlacedByMenu", true);
            }
            // Comes after the placing, so the window appears at its place and does not jump there.
            w->setVisible(shown);
        };
    if (!h.PlayWindow_Raise)
        h.PlayWindow_Raise = [](int16_t s) {
            if (screens::Form_Playing *w = screens::Screen_FormPlaying(s))
                w->raise();
        };
    if (!h.PlayWindow_Lower)
        h.PlayWindow_Lower = [](int16_t s) {
            if (screens::Form_Playing *w = screens::Screen_FormPlaying(s))
                w->lower();
        };
    if (!h.Screen_Disabled)
        h.Screen_Disabled = [](int16_t s) { return qm::Screen_Disabled(s); };
    if (!h.Exit)
        h.Exit = [] { QM_ZNet_IDD_EXIT_Click(); };
    if (!h.Play_Click)
        h.Play_Click = [](int16_t i) { mainwin::I_PLAY_Click(i); };
    if (!h.Screens_Place)
        h.Screens_Place = [] { mainwin::Screen_Playing(); };
    if (!h.Screen_Show)
        h.Screen_Show = [](int16_t s) { ::QM_Program_Screen_Show(s); };
    if (!h.Language_Set)
        h.Language_Set = [](int16_t n) { QM_ProPlay_Lang_Set(n); };
    if (!h.Error_Show)
        h.Error_Show = [](const std::exception &e) {
            QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
        };
}

// An index outside the six choices gives full size, so the result can be used as a factor without
// a test.
float NetScale_Of(int16_t index)
{
    return index >= 0 && index < 6 ? kScales[index] : 1.0f;
}

int16_t NetScale_Index(float zoom)
{
    // Compared with a tolerance, since a zoom that was stored and read back need not be the same
    // float. The choices lie at least 0.1 apart, so no more than one can match: 0.6504 gives 2,
    // and 0.7 gives -1.
    for (int16_t i = 0; i < 6; ++i)
        if (qAbs(kScales[i] - zoom) < 0.001f)
            return i;
    return -1;
}

// Brings the tick marks in line with the settings, for instance once these have been loaded. Call
// it after the menus' Check_Set hook is in place, or only the stored marks are updated.
void NetMenus_TicksFromState()
{
    NetCtlState &s = netCtl();
    NetMenuState &m = netMenus();
    // Values out of range are put right in the state itself and not just for the ticks, because
    // the grid and other users read the same fields. A cell setting of 9 becomes 0, the single
    // cell.
    if (s.Net_LookCells < 0 || s.Net_LookCells > 5)
        s.Net_LookCells = 0;
    if (s.Net_LookColor < 0 || s.Net_LookColor > 2)
        s.Net_LookColor = 0;
    if (s.Net_LookQuality < 0 || s.Net_LookQuality > 4)
        s.Net_LookQuality = 0;
    // A zoom that is none of the six choices is left as it is and simply shows no tick.
    tickOne(m.Scale_Checked, "IDD_EDIT_Play_Scale", NetScale_Index(mainwin::view().Play_ScaleNet));
    m.LookShow_Checked = {s.Net_LookNormal == 1, s.Net_LookFull == 1};
    call(netMenuHooks().Check_Set, "IDD_LOOK_Show", int16_t(0), s.Net_LookNormal == 1);
    call(netMenuHooks().Check_Set, "IDD_LOOK_Show", int16_t(1), s.Net_LookFull == 1);
    tickOne(m.LookWin_Checked, "IDD_LOOK_Show_Win", s.Net_LookCells);
    tickOne(m.LookColor_Checked, "IDD_LOOK_Show_Color", s.Net_LookColor);
    tickOne(m.LookPic_Checked, "IDD_LOOK_Show_Pic", s.Net_LookQuality);
    call(netMenuHooks().Check_Set, "IDD_EDIT_Page", int16_t(2), s.Net_TreeMode == 1);
}

// The one place where commands take effect, whichever control they came from. The hooks are looked
// up afresh on each run. Arguments are tested again here, because a command need not have been
// built from the table.
void NetMenu_Run(const NetCmd &cmd, const char *array, int16_t index)
{
    const NetMenuHooks &h = netMenuHooks();
    NetCtlState &s = netCtl();
    (void)array;
    (void)index;
    // Qt does not support exceptions passing through its event loop, and this runs from click
    // handlers, so they end here as a message. Steps done before the throw are not undone.
    try {
        switch (cmd.act) {
        case NetAct::Nothing: break;
        case NetAct::Groups:
            // The password comes first, so a refused user leaves playing and link untouched. Then
            // the screens stop if they play, then the link, and only after that do the groups
            // open.
            if (!passUser())
                return;
            if (sys().Play_State == 1)
                call(h.Screens_Stop);
            call(h.Link_Stop);
            call(h.Groups_Show);
            break;
        case NetAct::Config:
            if (!passUser())
                return;
            // The link is stopped before the settings open, but unlike for the groups the screens
            // play on.
            call(h.Link_Stop);
            call(h.Config_Show);
            break;
        case NetAct::NotYet: call(h.NotYet, laterName(cmd.arg), int16_t(0)); break;
        case NetAct::ScreensActive: screensActive(); break;
        case NetAct::ScreensShowExit: screensShowExit(); break;
        case NetAct::Exit: call(h.Exit); break;
        case NetAct::Tab:
            if (cmd.arg < 0 || cmd.arg > 3)
                break;
            if (h.Tab_Select)
                h.Tab_Select(cmd.arg);
            break;
        case NetAct::ListChooseAll: Net_ChooseAll(); break;
        case NetAct::ListExpand:
            Net_ExpandContract();
            // Net_TreeMode is read after the call, so the tick shows the mode that the call has
            // left behind.
            call(h.Check_Set, "IDD_EDIT_Page", int16_t(2), s.Net_TreeMode == 1);
            break;
        case NetAct::Play: call(h.Play_Click, cmd.arg); break;
        case NetAct::Scale: scale(cmd.arg); break;
        case NetAct::DemoFile: {
            // The task is looked up at the click, so the file shown is that of the task current
            // now. A task without a path does nothing.
            const QString path = Net_TaskAt(s.Net_TaskCur).TaskPath;
            if (!path.isEmpty())
                call(fileListHooks().Show_DemoFile, path);
            break;
        }
        case NetAct::NetClick:
            // 0 only switches the task panel; 1 to 4 are real distribution commands and go to
            // IDD_NET_Click. Other numbers are dropped.
            if (cmd.arg == 0)
                call(h.TaskPanel_Toggle);
            else if (cmd.arg >= 1 && cmd.arg <= 4)
                IDD_NET_Click(cmd.arg);
            break;
        case NetAct::TextNetClear: call(h.TextNet_Clear); break;
        case NetAct::TextNetCopy: call(h.TextNet_Copy); break;
        case NetAct::LookNormal:
            lookToggle(0);
            viewChanged();
            break;
        case NetAct::LookFull:
            lookToggle(1);
            viewChanged();
            break;
        case NetAct::LookView: viewChanged(); break;
        case NetAct::LookCells:
            if (cmd.arg < 0 || cmd.arg > 5)
                break;
            // Stored before Look_InitDraw runs, because LIST_Init_Draw takes its grid from this
            // field and not from an argument. Setting 4 makes 4 x 4 cells, 160 x 120 pixels each
            // on the default 640 x 480 picture.
            s.Net_LookCells = cmd.arg;
            tickOne(netMenus().LookWin_Checked, "IDD_LOOK_Show_Win", cmd.arg);
            viewChanged();
            call(h.Look_InitDraw, s.Net_LookFull);
            break;
        case NetAct::LookColor:
            if (cmd.arg < 0 || cmd.arg > 2)
                break;
            // Colour, like quality below, does not change the cells, so the grid is not laid out
            // again and the frames already drawn stay.
            s.Net_LookColor = cmd.arg;
            tickOne(netMenus().LookColor_Checked, "IDD_LOOK_Show_Color", cmd.arg);
            viewChanged();
            break;
        case NetAct::LookQuality:
            if (cmd.arg < 0 || cmd.arg > 4)
                break;
            s.Net_LookQuality = cmd.arg;
            tickOne(netMenus().LookPic_Checked, "IDD_LOOK_Show_Pic", cmd.arg);
            viewChanged();
            break;
        case NetAct::LookChoose: call(h.Look_Choose, cmd.arg); break;
        case NetAct::Help: call(h.Help_Info, int32_t(cmd.arg)); break;
        case NetAct::Language: {
            // Read before Language_Set, since afterwards the number may be that of the new
            // language and the old tick could no longer be found. The range 0 to 6 covers the
            // seven rows of the language menu.
            const int32_t old = lang().Sys_LangNo;
            if (old >= 0 && old <= 6)
                call(h.Check_Set, "I_HELP_Language", int16_t(old), false);
            call(h.Language_Set, cmd.arg);
            break;
        }
        case NetAct::PanelTree:
        case NetAct::PanelList:
            // The arrangement is the panels' (net/controller/panels.h),
            // reached through the tool bar's handler.
            break;
        }
    } catch (const std::exception &e) {
        if (h.Error_Show)
            h.Error_Show(e);
    }
}

// The way in for all menu entries. The name passed on comes from the table, because a string_view
// need not end in a zero while the runner takes a C string. An unknown pair gives an empty name
// and an empty command.
void NetMenu_Click(std::string_view array, int16_t index)
{
    const NetMenuEntry *e = NetMenu_Find(array, index);
    NetMenu_Run(NetMenu_Command(array, index), e ? e->array : "", index);
}

// One handler per menu, each binding the menu's name for NetMenu_Click. The one for IDD_NET is
// called IDD_NET_Menu_Click, as IDD_NET_Click is the function that carries out the distribution
// commands and would otherwise be taken for it.
void IDD_WORK_Click(int16_t i) { NetMenu_Click("IDD_WORK", i); }
void IDD_EDIT_Click(int16_t i) { NetMenu_Click("IDD_EDIT", i); }
void IDD_EDIT_Page_Click(int16_t i) { NetMenu_Click("IDD_EDIT_Page", i); }
void IDD_EDIT_Mode_Click(int16_t i) { NetMenu_Click("IDD_EDIT_Mode", i); }
void IDD_EDIT_Play_Click(int16_t i) { NetMenu_Click("IDD_EDIT_Play", i); }
void IDD_EDIT_Play_Scale_Click(int16_t i) { NetMenu_Click("IDD_EDIT_Play_Scale", i); }
void IDD_NET_Menu_Click(int16_t i) { NetMenu_Click("IDD_NET", i); }
void IDD_NET_Play_Click(int16_t i) { NetMenu_Click("IDD_NET_Play", i); }
void IDD_LOOK_Click(int16_t i) { NetMenu_Click("IDD_LOOK", i); }
void IDD_LOOK_Play_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Play", i); }
void IDD_LOOK_Work_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Work", i); }
void IDD_LOOK_Work_Do_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Work_Do", i); }
void IDD_LOOK_Show_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Show", i); }
void IDD_LOOK_Show_Win_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Show_Win", i); }
void IDD_LOOK_Show_Color_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Show_Color", i); }
void IDD_LOOK_Show_Pic_Click(int16_t i) { NetMenu_Click("IDD_LOOK_Show_Pic", i); }
void I_HELP_Click(int16_t i) { NetMenu_Click("I_HELP", i); }
void I_HELP_Language_Click(int16_t i) { NetMenu_Click("I_HELP_Language", i); }

// Goes straight to the runner, since the tool bar has no rows in the table and NetMenu_Click would
// find nothing under its name.
void ToolbarLook_ButtonClick(int16_t b)
{
    NetMenu_Run(ToolbarLook_Command(b), "ToolbarLook", b);
}

void StatusBar_PanelRun(int16_t panel)
{
    NetMenu_Run(StatusBar_Command(panel), "StatusBarList", panel);
}

// Starts the system's date and time tool: the first item of the list is the program, the rest are
// its arguments. An empty list means there is no such tool, and the click does nothing. A
// Program_Start hook takes the place of the real start.
void LabTime_Click()
{
    const QStringList tool = mainwin::Menu_DateTimeTool();
    if (tool.isEmpty())
        return;
    const auto &start = mainwin::menuHooks().Program_Start;
    const QString program = tool.value(0);
    const QStringList args = tool.mid(1);
    if (start)
        start(program, args);
    else
        qm::process::start(program, args);
}

} // namespace qm::netctl
