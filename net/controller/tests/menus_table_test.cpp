// The controller's menus and tool bars: every entry and button to its
// command, and what the commands do through their hooks.
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/panels.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace qm::netctl;

namespace {

using A = NetAct;

// An entry is known by its array and its index in it, and cmd is what NetMenu_Command must give
// for that pair. A new entry that acts has to be added to the table below, or the test of the
// remaining entries fails on it.
struct ItemCase {
    const char *array;
    int16_t index;
    NetCmd cmd;
};

// Every entry that does something; every other entry of the tree does nothing.
const ItemCase kItems[] = {
    {"IDD_WORK", 1, {A::Groups}},
    {"IDD_WORK", 2, {A::Config}},
    {"IDD_WORK", 4, {A::NotYet, 0}},
    {"IDD_WORK", 5, {A::ScreensActive}},
    {"IDD_WORK", 6, {A::ScreensShowExit}},
    {"IDD_WORK", 8, {A::Exit}},
    {"IDD_EDIT", 0, {A::Tab, 0}},
    {"IDD_EDIT", 1, {A::Tab, 1}},
    {"IDD_EDIT", 2, {A::Tab, 2}},
    {"IDD_EDIT", 3, {A::Tab, 3}},
    {"IDD_EDIT_Page", 0, {A::ListChooseAll}},
    {"IDD_EDIT_Page", 2, {A::ListExpand}},
    {"IDD_EDIT_Play", 0, {A::Play, 0}},
    {"IDD_EDIT_Play", 1, {A::Play, 1}},
    {"IDD_EDIT_Play", 2, {A::Play, 2}},
    {"IDD_EDIT_Play", 8, {A::Play, 4}},
    {"IDD_EDIT_Play", 10, {A::NotYet, 0}}, // the tool bar's button 7: screen settings
    {"IDD_EDIT_Play_Scale", 0, {A::Scale, 0}},
    {"IDD_EDIT_Play_Scale", 1, {A::Scale, 1}},
    {"IDD_EDIT_Play_Scale", 2, {A::Scale, 2}},
    {"IDD_EDIT_Play_Scale", 3, {A::Scale, 3}},
    {"IDD_EDIT_Play_Scale", 4, {A::Scale, 4}},
    {"IDD_EDIT_Play_Scale", 5, {A::Scale, 5}},
    {"IDD_NET", 0, {A::NetClick, 0}},
    {"IDD_NET", 1, {A::NetClick, 1}},
    {"IDD_NET", 2, {A::NetClick, 2}},
    {"IDD_NET", 3, {A::NetClick, 3}},
    {"IDD_NET", 4, {A::NetClick, 4}},
    {"IDD_NET_Play", 0, {A::DemoFile}},
    {"IDD_NET_Play", 2, {A::NetClick, 0}},
    {"IDD_NET_Play", 3, {A::TextNetClear}},
    {"IDD_NET_Play", 4, {A::TextNetCopy}},
    {"IDD_LOOK", 0, {A::LookChoose, 1}},
    {"IDD_LOOK", 1, {A::LookChoose, 2}},
    {"IDD_LOOK", 2, {A::LookChoose, 3}},
    {"IDD_LOOK_Play", 0, {A::LookChoose, 11}},
    {"IDD_LOOK_Play", 1, {A::LookChoose, 12}},
    {"IDD_LOOK_Play", 2, {A::LookChoose, 13}},
    {"IDD_LOOK_Play", 4, {A::LookChoose, 14}},
    {"IDD_LOOK_Play", 5, {A::LookChoose, 15}},
    {"IDD_LOOK_Work", 0, {A::LookChoose, 20}},
    {"IDD_LOOK_Work", 1, {A::LookChoose, 21}},
    {"IDD_LOOK_Work", 2, {A::LookChoose, 22}},
    {"IDD_LOOK_Work_Do", 0, {A::LookChoose, 23}},
    {"IDD_LOOK_Work_Do", 1, {A::LookChoose, 24}},
    {"IDD_LOOK_Work_Do", 2, {A::LookChoose, 25}},
    {"IDD_LOOK_Work_Do", 3, {A::LookChoose, 26}},
    {"IDD_LOOK_Show", 0, {A::LookNormal}},
    {"IDD_LOOK_Show", 1, {A::LookFull}},
    {"IDD_LOOK_Show_Win", 0, {A::LookCells, 0}},
    {"IDD_LOOK_Show_Win", 1, {A::LookCells, 1}},
    {"IDD_LOOK_Show_Win", 2, {A::LookCells, 2}},
    {"IDD_LOOK_Show_Win", 3, {A::LookCells, 3}},
    {"IDD_LOOK_Show_Win", 4, {A::LookCells, 4}},
    {"IDD_LOOK_Show_Win", 5, {A::LookCells, 5}},
    {"IDD_LOOK_Show_Color", 0, {A::LookColor, 0}},
    {"IDD_LOOK_Show_Color", 1, {A::LookColor, 1}},
    {"IDD_LOOK_Show_Color", 2, {A::LookColor, 2}},
    {"IDD_LOOK_Show_Pic", 0, {A::LookQuality, 0}},
    {"IDD_LOOK_Show_Pic", 1, {A::LookQuality, 1}},
    {"IDD_LOOK_Show_Pic", 2, {A::LookQuality, 2}},
    {"IDD_LOOK_Show_Pic", 3, {A::LookQuality, 3}},
    {"IDD_LOOK_Show_Pic", 4, {A::LookQuality, 4}},
    {"I_HELP", 0, {A::Help, 10043}},
    {"I_HELP", 1, {A::NotYet, 1}},
    {"I_HELP", 5, {A::NotYet, 2}},
    {"I_HELP", 7, {A::NotYet, 3}},
    {"I_HELP_Language", 0, {A::Language, 0}},
    {"I_HELP_Language", 1, {A::Language, 1}},
    {"I_HELP_Language", 2, {A::Language, 2}},
    {"I_HELP_Language", 3, {A::Language, 3}},
    {"I_HELP_Language", 4, {A::Language, 4}},
    {"I_HELP_Language", 5, {A::Language, 5}},
    {"I_HELP_Language", 6, {A::Language, 6}},
};

// The key of an entry, such as "IDD_WORK(5)", used in the sets of the first test and in its
// failure messages.
std::string name(const char *array, int16_t index)
{
    return std::string(array) + "(" + std::to_string(index) + ")";
}

// Records what the hooks were asked, in order.
struct Recorder {
    // One list for the different hooks, so a test can compare the order of calls across them and
    // not only their number.
    QStringList calls;
    // 1 lets the user in; the password test shows that 0 and 2 both refuse.
    int16_t passAnswer = 1;

    // Replaces the hooks of the current context with lambdas that point into this object. It must
    // be made after a reset of the context and stay alive while commands run. A test may
    // afterwards replace single hooks with its own.
    Recorder()
    {
        NetMenuHooks &h = netMenuHooks();
        h.Groups_Show = [this] { calls << "groups"; };
        h.Config_Show = [this] { calls << "config"; };
        h.Link_Stop = [this] { calls << "linkstop"; };
        h.Screens_Stop = [this] { calls << "stop"; };
        h.NotYet = [this](const char *a, int16_t i) { calls << QStringLiteral("notyet %1 %2").arg(a).arg(i); };
        h.Exit = [this] { calls << "exit"; };
        h.Tab_Select = [this](int16_t t) { calls << QStringLiteral("tab %1").arg(t); };
        h.Play_Click = [this](int16_t i) { calls << QStringLiteral("play %1").arg(i); };
        // Records the zoom in force at the moment of the call, so a scale that was set only after
        // the windows were placed would show up as the old number.
        h.Screens_Place = [this] { calls << QStringLiteral("place %1").arg(qm::sys().Play_Zoom); };
        h.Screen_Show = [this](int16_t s) { calls << QStringLiteral("show %1").arg(s); };
        h.TaskPanel_Toggle = [this] { calls << "panel"; };
        h.TextNet_Clear = [this] { calls << "clear"; };
        h.TextNet_Copy = [this] { calls << "copy"; };
        h.Look_InitDraw = [this](int16_t f) { calls << QStringLiteral("draw %1").arg(f); };
        h.Look_Choose = [this](int16_t c) { calls << QStringLiteral("look %1").arg(c); };
        h.Help_Info = [this](int32_t t) { calls << QStringLiteral("help %1").arg(t); };
        h.Language_Set = [this](int16_t n) { calls << QStringLiteral("lang %1").arg(n); };
        h.Error_Show = [this](const std::exception &e) { calls << QStringLiteral("error %1").arg(e.what()); };
        h.PlayWindow_Visible = [this](int16_t s) { return shown.count(s) > 0; };
        // Keeps `shown` up to date as real windows would, so a later question about visibility
        // gets the answer the earlier call caused.
        h.PlayWindow_Show = [this](int16_t s, bool on) {
            calls << QStringLiteral("win %1 %2").arg(s).arg(on ? "on" : "off");
            if (on)
                shown.insert(s);
            else
                shown.erase(s);
        };
        h.PlayWindow_Raise = [this](int16_t s) { calls << QStringLiteral("raise %1").arg(s); };
        h.PlayWindow_Lower = [this](int16_t s) { calls << QStringLiteral("lower %1").arg(s); };
        h.Screen_Disabled = [this](int16_t s) { return off.count(s) > 0; };
        fileListHooks().Show_DemoFile = [this](const QString &p) { calls << "demo " + p; };
        // Stands in for the password dialog. The two arguments are recorded so the tests can also
        // tell which right was asked for.
        qm::msgBox().PassUser_Ask = [this](int16_t level, int16_t action) -> int16_t {
            calls << QStringLiteral("ask %1 %2").arg(level).arg(action);
            return passAnswer;
        };
    }
    // The screens whose windows show and the screens that are disabled; a test fills them to set
    // the scene.
    std::set<int16_t> shown, off;
};

} // namespace

TEST(NetMenus, EveryEntryReachesItsCommandAndTheRestDoNothing)
{
    // Collects the entries of the table, so the walk over the tree below can tell which ones must
    // have no command.
    std::set<std::string> acting;
    for (const ItemCase &c : kItems) {
        // Makes sure that the pair is in the tree at all; otherwise a misspelt array in the table
        // would only show as a wrong command.
        ASSERT_NE(NetMenu_Find(c.array, c.index), nullptr) << name(c.array, c.index);
        EXPECT_EQ(NetMenu_Command(c.array, c.index), c.cmd) << name(c.array, c.index);
        acting.insert(name(c.array, c.index));
    }
    std::set<std::string> seen;
    for (const NetMenuEntry &e : NetMenu_Tree()) {
        // insert().second is false for a key already present, so two entries with the same array
        // and index are reported.
        EXPECT_TRUE(seen.insert(name(e.array, e.index)).second) << "twice: " << name(e.array, e.index);
        if (e.submenu) {
            // An entry that opens a submenu names the array of its entries. A name that no entry
            // carries would open an empty menu.
            EXPECT_TRUE(std::any_of(NetMenu_Tree().begin(), NetMenu_Tree().end(),
                                    [&](const NetMenuEntry &x) { return std::string(x.array) == e.submenu; }))
                << e.submenu << " has no entries";
        }
        // An entry of the tree that the table does not list must give the empty command, so
        // nothing acts without being listed.
        if (!acting.count(name(e.array, e.index))) {
            EXPECT_EQ(NetMenu_Command(e.array, e.index), NetCmd{}) << name(e.array, e.index);
        }
    }
    // Entries outside the arrays do nothing.
    EXPECT_EQ(NetMenu_Command("IDD_WORK", 9), NetCmd{});
    // The scale entries run from 0 to 5, so 6 is the first index past them.
    EXPECT_EQ(NetMenu_Command("IDD_EDIT_Play_Scale", 6), NetCmd{});
    EXPECT_EQ(NetMenu_Command("NO_SUCH", 0), NetCmd{});
    // The tab menus after the first are hidden at build; the scale and
    // monitoring captions are fixed labels.
    for (int16_t i = 3; i <= 5; ++i)
        EXPECT_TRUE(NetMenu_Find("CM_MENU", i)->init & NetMenu_Hidden) << i;
    EXPECT_STREQ(NetMenu_Find("IDD_EDIT_Play_Scale", 2)->label, "65%");
    EXPECT_STREQ(NetMenu_Find("IDD_LOOK_Show_Win", 0)->label, "  1");
    // The caption has two parts: the fixed label "  1" and a suffix given by its number.
    EXPECT_EQ(NetMenu_Find("IDD_LOOK_Show_Win", 0)->suffix, 2910);
}

TEST(NetMenus, ToolBarButtonsAndStatusPanels)
{
    // Buttons with {} have no command. Buttons 10, 12, 14 and 16 choose tabs 0 to 3, and button 19
    // does the same as entry 6 of IDD_WORK.
    const std::pair<int16_t, NetCmd> menu[] = {
        {1, {A::PanelTree}},  {2, {A::PanelList}},     {3, {}},          {4, {A::Groups}},   {5, {A::Config}},
        {6, {}},              {7, {A::NotYet, 0}},     {8, {A::ScreensActive}}, {9, {}},   {10, {A::Tab, 0}},
        {11, {}},             {12, {A::Tab, 1}},       {13, {}},         {14, {A::Tab, 2}},  {15, {}},
        {16, {A::Tab, 3}},    {17, {}},                {18, {A::Help, 10043}}, {19, {A::ScreensShowExit}},
        {20, {}}};
    for (const auto &[b, cmd] : menu)
        EXPECT_EQ(ToolbarMenu_Command(b), cmd) << "ToolbarMenu " << b;
    const std::pair<int16_t, NetCmd> look[] = {
        {1, {A::LookChoose, 1}},  {2, {A::LookChoose, 2}},  {3, {A::LookChoose, 3}},  {4, {}},
        {5, {A::LookChoose, 11}}, {6, {A::LookChoose, 12}}, {7, {A::LookChoose, 13}}, {8, {}},
        {9, {A::LookChoose, 14}}, {10, {A::LookChoose, 15}}, {11, {A::LookChoose, 20}}, {12, {}},
        {13, {A::Help, 10045}}};
    for (const auto &[b, cmd] : look)
        EXPECT_EQ(ToolbarLook_Command(b), cmd) << "ToolbarLook " << b;

    struct Drop {
        int16_t button;
        const char *array;
        int dx, dy;
    };
    // Buttons 3, 7 and 11 also have a command of their own in the table above; the drop-down is
    // looked up separately. dx and dy are the offsets kept with it.
    for (const Drop &d : {Drop{3, "IDD_LOOK_Show", 60, 63}, Drop{7, "IDD_LOOK_Play", 176, 63},
                          Drop{11, "IDD_LOOK_Work", 290, 63}}) {
        const NetDropDown *got = ToolbarLook_DropDown(d.button);
        ASSERT_NE(got, nullptr) << d.button;
        EXPECT_STREQ(got->array, d.array);
        EXPECT_EQ(got->dx, d.dx);
        EXPECT_EQ(got->dy, d.dy);
    }
    // A button without a drop-down gives a null pointer, which a caller has to check before use.
    EXPECT_EQ(ToolbarLook_DropDown(1), nullptr);

    EXPECT_EQ(StatusBar_Command(1), NetCmd{});
    EXPECT_EQ(StatusBar_Command(2), NetCmd{A::Groups});
    EXPECT_EQ(StatusBar_Command(3), (NetCmd{A::NotYet, 1}));
    // The variant changes panel 2 alone in these checks: from the groups dialog to entry 4 of the
    // not-yet list.
    qm::sys().Sys_Variant = 2;
    EXPECT_EQ(StatusBar_Command(2), (NetCmd{A::NotYet, 4}));
}

TEST(NetMenus, PasswordGuardsTheTwoDialogs)
{
    // The expected calls are in order: the question first, then the play-out stop, the link stop
    // and the dialog. After a refusal the question is the only call.
    struct Case {
        const char *what;
        int16_t answer;
        int16_t playState;
        int16_t item;
        QStringList calls;
    };
    const Case cases[] = {
        {"groups accepted, playing", 1, 1, 1, {"ask 0 0", "stop", "linkstop", "groups"}},
        {"groups accepted, stopped", 1, 0, 1, {"ask 0 0", "linkstop", "groups"}},
        {"groups refused, playing", 0, 1, 1, {"ask 0 0"}},
        {"groups: any answer but 1 refuses", 2, 1, 1, {"ask 0 0"}},
        {"config accepted, playing: screens go on", 1, 1, 2, {"ask 0 0", "linkstop", "config"}},
        {"config refused", 0, 0, 2, {"ask 0 0"}},
    };
    for (const Case &c : cases) {
        // The reset comes first because the hooks live in the context; a Recorder made before it
        // would no longer be called.
        qm::ctx().reset();
        Recorder r;
        r.passAnswer = c.answer;
        // Only the groups dialog stops the screens, and only while something plays. The config
        // dialog stops the link and leaves them running.
        qm::sys().Play_State = c.playState;
        IDD_WORK_Click(c.item);
        EXPECT_EQ(r.calls, c.calls) << c.what;
    }
    // The tool bar and the status panel ask the same way.
    qm::ctx().reset();
    Recorder r;
    // With a refusal only the questions are left in the list, one for each of the three ways in:
    // two to the groups and one to the config.
    r.passAnswer = 0;
    ToolbarMenu_ButtonClick(4);
    StatusBar_PanelRun(2);
    ToolbarMenu_ButtonClick(5);
    EXPECT_EQ(r.calls, QStringList({"ask 0 0", "ask 0 0", "ask 0 0"}));
}

TEST(NetMenus, LaterDialogsGoToTheNotYetList)
{
    // The number in a NotYet command picks the dialog: 0 is IDD_QM_Sys, 1 IDD_QM_About, 2
    // IDD_QM_Update, 3 IDD_QM_SysLog and 4 QM_UpdateDemo. Different entries and buttons share a
    // number, so some names come up again.
    Recorder r;
    IDD_WORK_Click(4);
    ToolbarMenu_ButtonClick(7);
    IDD_EDIT_Play_Click(10);
    I_HELP_Click(1);
    I_HELP_Click(5);
    I_HELP_Click(7);
    StatusBar_PanelRun(3);
    // Set this late because the variant turns panel 2 from the groups dialog into QM_UpdateDemo.
    qm::sys().Sys_Variant = 2;
    StatusBar_PanelRun(2);
    EXPECT_EQ(r.calls, QStringList({"notyet IDD_QM_Sys 0", "notyet IDD_QM_Sys 0", "notyet IDD_QM_Sys 0",
                                    "notyet IDD_QM_About 0", "notyet IDD_QM_Update 0", "notyet IDD_QM_SysLog 0",
                                    "notyet IDD_QM_About 0", "notyet QM_UpdateDemo 0"}));
}

TEST(NetMenus, ScaleTicksOneEntryAndPlacesTheWindowsAnew)
{
    // In the order of the menu entries, so the index into this list is also the index of the
    // entry.
    const float scales[] = {1.0f, 0.75f, 0.65f, 0.5f, 0.35f, 0.25f};
    Recorder r;
    QStringList ticks;
    // Only ticks being set are written down, so the list shows that exactly one entry was ticked;
    // the unticking is checked through Scale_Checked.
    netMenuHooks().Check_Set = [&](const char *a, int16_t i, bool on) {
        if (on)
            ticks << QStringLiteral("%1 %2").arg(a).arg(i);
    };
    qm::layout().Screen_Count = 3;
    qm::layout().Cur_Screen = 2;
    // A mixed order, so each click has to take the tick from a different entry than its neighbour
    // in the menu.
    for (int16_t i : {2, 5, 0, 3, 1, 4}) {
        r.calls.clear();
        ticks.clear();
        // Set before each click to show that the command clears it. The same click must place the
        // windows anew at the new scale.
        qm::mainwin::playControl().Play_PlaceKept = 1;
        IDD_EDIT_Play_Scale_Click(i);
        EXPECT_FLOAT_EQ(qm::sys().Play_Zoom, scales[i]) << i;
        EXPECT_FLOAT_EQ(qm::mainwin::view().Play_ScaleNet, scales[i]) << i;
        EXPECT_EQ(qm::mainwin::playControl().Play_PlaceKept, 0) << i;
        // For entry 2 this reads "place 0.65", then "show 2": the windows are placed first and the
        // current screen, 2, is drawn after that.
        EXPECT_EQ(r.calls, QStringList({QStringLiteral("place %1").arg(scales[i]), "show 2"})) << i;
        EXPECT_EQ(ticks, QStringList({QStringLiteral("IDD_EDIT_Play_Scale %1").arg(i)})) << i;
        for (int16_t k = 0; k < 6; ++k)
            EXPECT_EQ(netMenus().Scale_Checked[size_t(k)], k == i) << i << " " << k;
        // The way back from scale to entry must agree with the list, since the ticks at load
        // depend on it.
        EXPECT_EQ(NetScale_Index(scales[i]), i);
    }
    // At load the entry of the kept scale is ticked; a scale off the list ticks none.
    qm::mainwin::view().Play_ScaleNet = 0.35f;
    NetMenus_TicksFromState();
    EXPECT_EQ(netMenus().Scale_Checked, (std::array<bool, 6>{false, false, false, false, true, false}));
    // 0.4 lies between the entries 0.35 and 0.5 and must not be rounded to either of them.
    qm::mainwin::view().Play_ScaleNet = 0.4f;
    NetMenus_TicksFromState();
    EXPECT_EQ(netMenus().Scale_Checked, (std::array<bool, 6>{}));
}

TEST(NetMenus, ScreenActiveAndShowExitSkipDisabledScreens)
{
    Recorder r;
    qm::layout().Screen_Count = 3;
    r.off = {2};
    IDD_WORK_Click(5);
    // Screen 2 is disabled and gets no call at all. For the others each window is shown first and
    // raised after that.
    EXPECT_EQ(r.calls, QStringList({"win 1 on", "raise 1", "win 3 on", "raise 3"}));

    // Show/exit decides by the current screen's window alone.
    r.calls.clear();
    // Screen 3 shows and the current screen 1 does not, so the choice falls on showing, and screen
    // 3 is switched on once more along with the rest.
    r.shown = {3};
    qm::layout().Cur_Screen = 1;
    ToolbarMenu_ButtonClick(19);
    // Show/exit lowers the windows in both directions, unlike the command above, which raises
    // them.
    EXPECT_EQ(r.calls, QStringList({"win 1 on", "lower 1", "win 3 on", "lower 3"}));
    r.calls.clear();
    // The last call left window 1 showing, so the same command now hides both enabled screens.
    IDD_WORK_Click(6);
    EXPECT_EQ(r.calls, QStringList({"win 1 off", "lower 1", "win 3 off", "lower 3"}));
}

TEST(NetMenus, MonitoringViewSettings)
{
    Recorder r;
    NetCtlState &s = netCtl();
    IDD_LOOK_Show_Click(0);
    EXPECT_EQ(s.Net_LookNormal, 1);
    EXPECT_TRUE(netMenus().LookShow_Checked[0]);
    // This flag marks that the view settings have changed. It is set back to 0 below before it is
    // checked a second time.
    EXPECT_EQ(trees().Net_ViewChanged[1], 1);

    trees().Net_ViewChanged[1] = 0;
    IDD_LOOK_Show_Click(1);
    // The second click takes back the first. Both draw the grid, each with the new value of the
    // switch, which gives "draw 1" and then "draw 0".
    IDD_LOOK_Show_Click(1);
    EXPECT_EQ(s.Net_LookFull, 0);
    EXPECT_FALSE(netMenus().LookShow_Checked[1]);
    EXPECT_EQ(r.calls, QStringList({"draw 1", "draw 0"}));

    // The cell count lays the grid out where the full-screen switch says;
    // colour and compression only raise the change flag.
    r.calls.clear();
    // Set directly and not by a click, so the "draw 1" expected below can only come from the cell
    // count reading this switch.
    s.Net_LookFull = 1;
    IDD_LOOK_Show_Win_Click(3);
    EXPECT_EQ(s.Net_LookCells, 3);
    EXPECT_EQ(netMenus().LookWin_Checked, (std::array<bool, 6>{false, false, false, true, false, false}));
    // Cleared after the cell count was chosen, so the 1 found afterwards comes from the colour and
    // compression commands.
    trees().Net_ViewChanged[1] = 0;
    IDD_LOOK_Show_Color_Click(2);
    IDD_LOOK_Show_Pic_Click(4);
    EXPECT_EQ(s.Net_LookColor, 2);
    EXPECT_EQ(s.Net_LookQuality, 4);
    EXPECT_EQ(netMenus().LookColor_Checked, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(netMenus().LookPic_Checked, (std::array<bool, 5>{false, false, false, false, true}));
    EXPECT_EQ(trees().Net_ViewChanged[1], 1);
    // One draw for the cell count and none for colour or compression.
    EXPECT_EQ(r.calls, QStringList({"draw 1"}));

    // Values read from the settings outside their lists become 0.
    s.Net_LookCells = 9;
    s.Net_LookColor = -1;
    s.Net_LookQuality = 5;
    NetMenus_TicksFromState();
    EXPECT_EQ(s.Net_LookCells, 0);
    EXPECT_EQ(s.Net_LookColor, 0);
    EXPECT_EQ(s.Net_LookQuality, 0);
    // The tick follows the corrected value and not the 9 that was stored.
    EXPECT_TRUE(netMenus().LookWin_Checked[0]);
}

TEST(NetMenus, OtherCommandsReachTheirHooks)
{
    // Five of the clicks below must leave no call: the open without a file, IDD_EDIT 4,
    // IDD_EDIT_Play 9, and IDD_WORK 0 and 7. They stand between acting ones, so a stray call would
    // upset the order of the list.
    Recorder r;
    // Open file with no file in the current task does nothing.
    IDD_NET_Play_Click(0);
    // Gives the current task a file, so the same click as before now reaches the hook with this
    // path.
    Net_TaskAt(1).TaskPath = QStringLiteral("/d/show.zpa");
    IDD_NET_Play_Click(0);
    IDD_NET_Play_Click(2);
    IDD_NET_Play_Click(3);
    IDD_NET_Play_Click(4);
    // Has the same effect as IDD_NET_Play 2 above, which is why "panel" appears twice.
    IDD_NET_Menu_Click(0);
    IDD_EDIT_Click(3);
    ToolbarMenu_ButtonClick(12);
    IDD_EDIT_Click(4);
    IDD_EDIT_Play_Click(0);
    // Entry 8 passes on 4 and not its own index, so the call reads "play 4".
    IDD_EDIT_Play_Click(8);
    IDD_EDIT_Play_Click(9);
    IDD_LOOK_Work_Do_Click(2);
    ToolbarLook_ButtonClick(9);
    // The help of this bar is topic 10045, while button 18 of the menu bar opens topic 10043.
    ToolbarLook_ButtonClick(13);
    ToolbarMenu_ButtonClick(18);
    IDD_WORK_Click(8);
    IDD_WORK_Click(0);
    IDD_WORK_Click(7);
    EXPECT_EQ(r.calls, QStringList({"demo /d/show.zpa", "panel", "clear", "copy", "panel", "tab 3", "tab 1",
                                    "play 0", "play 4", "look 25", "look 14", "help 10045", "help 10043",
                                    "exit"}));
}

TEST(NetMenus, LanguageUnticksTheOldOneAndSwitches)
{
    Recorder r;
    QStringList ticks;
    // Takes the place of any earlier hook and records ticks both set and cleared, as 1 and 0.
    netMenuHooks().Check_Set = [&](const char *a, int16_t i, bool on) {
        ticks << QStringLiteral("%1 %2 %3").arg(a).arg(i).arg(on);
    };
    qm::lang().Sys_LangNo = 1;
    I_HELP_Language_Click(2);
    // The handler clears only the mark of the old language, 1. It sets none for the new one and
    // leaves the rest to Language_Set.
    EXPECT_EQ(ticks, QStringList({"I_HELP_Language 1 0"}));
    EXPECT_EQ(r.calls, QStringList({"lang 2"}));
}

TEST(NetMenus, ExpandContractFlipsTheTreeModeAndItsMark)
{
    Recorder r;
    QStringList ticks;
    netMenuHooks().Check_Set = [&](const char *a, int16_t i, bool on) {
        ticks << QStringLiteral("%1 %2 %3").arg(a).arg(i).arg(on);
    };
    // The command works on the tree of the current tab, so the checks below read Net_Tree[1].
    netCtl().Net_Tab = 1;
    IDD_EDIT_Page_Click(2);
    // The first click sets the mode to 1, hides the expanded state and sets the mark; the second
    // click turns both back. The mark is therefore on while expandShown is false.
    EXPECT_EQ(netCtl().Net_TreeMode, 1);
    EXPECT_FALSE(trees().Net_Tree[1].expandShown);
    IDD_EDIT_Page_Click(2);
    EXPECT_TRUE(trees().Net_Tree[1].expandShown);
    EXPECT_EQ(ticks, QStringList({"IDD_EDIT_Page 2 1", "IDD_EDIT_Page 2 0"}));
}

TEST(NetMenus, AFailureIsShownAndTheHandlerEnds)
{
    Recorder r;
    // Replaces the recorder's own hook, so "exit" cannot appear in the list.
    netMenuHooks().Exit = [] { throw std::runtime_error("disk gone"); };
    // The exception must end inside the handler. If it got out, the test would fail here before
    // reaching the check, and in the window it would pass into Qt's event handling.
    IDD_WORK_Click(8);
    // Error_Show receives the exception's own text, and it is the only call made.
    EXPECT_EQ(r.calls, QStringList({"error disk gone"}));
}
