// The controller window's tab change, its play-list snapshot and the
// arrangement of player tree and list.
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/panels.h"

#include "layout/layoutmodel.h"
#include "services/globals.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qm::netctl;
using qm::layout;

namespace {

// A screen's layout with n pages, its first page titled `title`.
void putLayout(int16_t s, int16_t pages, const QString &title)
{
    // Also serves to give a screen its first layout: the tests call it for screen 2 while
    // hasScreen(2) is still false.
    qm::ScreenLayout &l = layout().screen(s);
    l.Screen_PageCount = pages;
    l.page(1).PageInfo = title;
    l.page(1).WinInfo(2) = title + QStringLiteral(" window");
    // The two counts are arbitrary marks, 3 windows on page 1 and 4 files in its window 2. They
    // are read back to see that the counts travel with the texts.
    l.Page_WinCount[1] = 3;
    l.Win_FileCount[1][2] = 4;
}

QString title(int16_t s)
{
    return layout().hasScreen(s) ? layout().screen(s).page(1).PageInfo : QStringLiteral("<none>");
}

// Puts two screens and the load flag in place and records the hooks' calls. The hooks point into
// this object, so it must live as long as tabs are changed, and it must be made after any reset of
// the context.
struct Tabs {
    QStringList calls;
    Tabs()
    {
        layout().Screen_Count = 2;
        // At 0 a tab change is ignored, as the end of the first test shows, so the tests need
        // another value here.
        qm::sys().Sys_Loading = -1;
        // Writes down the tab number as it is at the moment of the call, which proves that Net_Tab
        // is already the new one when the resize is asked for.
        netPanelHooks().Form_Resize = [this] { calls << QStringLiteral("resize %1").arg(netCtl().Net_Tab); };
        netMenuHooks().Screen_Show = [this](int16_t s) { calls << QStringLiteral("show %1").arg(s); };
    }
};

} // namespace

TEST(NetTabs, EachTabShowsItsMenuButtonsAndBoxes)
{
    struct Case {
        int16_t tab;
        std::array<bool, 4> menus;
        bool buttons, screenBox, log;
        int32_t host;
    };
    const Case cases[] = {
        {1, {false, true, false, false}, true, true, false, 0},
        {2, {false, false, true, false}, false, true, false, 4},
        {3, {false, false, false, true}, false, false, true, 0},
        {0, {true, false, false, false}, true, false, false, 0},
    };
    Tabs t;
    qm::sys().Sys_WorkMode = 4;
    // The first four entries belong to tabs 0 to 3: screens 1, 2, 1, 2. Neighbouring tabs differ,
    // so a screen that was not changed would be noticed.
    netCtl().Net_TabScreen = {1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1};
    int applied = 0;
    netPanelHooks().View_Apply = [&] { ++applied; };
    for (const Case &c : cases) {
        t.calls.clear();
        // The cases run 1, 2, 3, 0 on the same window state, so each one must also take back what
        // the tab before it had shown.
        SSTabMode_Click(c.tab);
        const NetPanelView &v = netPanels().view;
        EXPECT_EQ(v.Menu_TitleVisible, c.menus) << c.tab;
        EXPECT_EQ(v.Toolbar_Enabled, (std::array<bool, 2>{c.buttons, c.buttons})) << c.tab;
        EXPECT_EQ(v.ScreenBox_Visible, c.screenBox) << c.tab;
        EXPECT_EQ(v.TextLook0_Visible, c.log) << c.tab;
        EXPECT_EQ(netPanels().Rtf_HostMode, c.host) << c.tab;
        // The tab's own screen becomes current.
        EXPECT_EQ(netCtl().Net_Tab, c.tab);
        EXPECT_EQ(netCtl().Net_Screen, netCtl().Net_TabScreen[size_t(c.tab)]) << c.tab;
        EXPECT_EQ(layout().Cur_Screen, netCtl().Net_Screen) << c.tab;
        // The resize is the first hook called. value(0) gives an empty string when nothing was
        // recorded, so the check fails without reading past the list.
        EXPECT_EQ(t.calls.value(0), QStringLiteral("resize %1").arg(c.tab));
    }
    // One application of the view for each tab change, four in all.
    EXPECT_EQ(applied, 4);

    // While a window fills its controls the change does nothing.
    qm::sys().Sys_Loading = 0;
    // The loop ended on tab 0, so the refused change must leave tab 0 current and the log box
    // hidden.
    SSTabMode_Click(3);
    EXPECT_EQ(netCtl().Net_Tab, 0);
    EXPECT_FALSE(netPanels().view.TextLook0_Visible);
}

TEST(NetTabs, PlayListKeepsItsLayoutAcrossPreviews)
{
    Tabs t;
    putLayout(1, 3, QStringLiteral("show"));
    layout().Cur_Page = 2;
    netCtl().Net_Screen = 1;
    SSTabMode_Click(0); // the load's first change takes the snapshot
    // The distribution tab previews another document into screen 1 and a
    // new one into screen 2.
    putLayout(1, 7, QStringLiteral("preview"));
    putLayout(2, 1, QStringLiteral("other"));
    layout().Cur_Page = 5;
    SSTabMode_Click(1); // 0 -> 1 takes a new snapshot
    putLayout(1, 9, QStringLiteral("later"));
    // Entering tab 2 puts the snapshot back: the 9 pages of "later" give way to the 7 of
    // "preview", which stood there when tab 0 was left, and page 5 is current again.
    SSTabMode_Click(2);
    EXPECT_EQ(title(1), QStringLiteral("preview"));
    EXPECT_EQ(layout().Screen_PageCount(1), 7);
    EXPECT_EQ(layout().Cur_Page, 5);
    EXPECT_EQ(title(2), QStringLiteral("other"));
    EXPECT_EQ(layout().Page_Rec(1, 1).WinInfo(2), QStringLiteral("preview window"));
    EXPECT_EQ(layout().Page_WinCount(1, 1), 3);
    // The window number comes first in this call, while the field set in putLayout is indexed by
    // page and then by window.
    EXPECT_EQ(layout().Win_FileCount(2, 1, 1), 4);
    EXPECT_TRUE(t.calls.contains(QStringLiteral("show 1")));

    // 2 -> 0 -> 1 -> 2 brings back what was there when tab 0 was left.
    SSTabMode_Click(0);
    putLayout(1, 2, QStringLiteral("preview 2"));
    // Leaving tab 0 replaces the snapshot with "preview 2". The next layout, "preview 3", is
    // written on tab 1 and so never gets into it.
    SSTabMode_Click(1);
    putLayout(1, 4, QStringLiteral("preview 3"));
    SSTabMode_Click(2);
    EXPECT_EQ(title(1), QStringLiteral("preview 2"));
    EXPECT_EQ(layout().Screen_PageCount(1), 2);
}

TEST(NetTabs, SnapshotCopiesOnlyScreensWithALayoutAndSharesNothing)
{
    Tabs t;
    putLayout(1, 2, QStringLiteral("kept"));
    // The test needs a screen without a layout. If one were left over, the empty slots below would
    // prove nothing.
    ASSERT_FALSE(layout().hasScreen(2));
    // Mode 1 takes the snapshot and mode 0 puts it back.
    NetWord_PageCopy(1);
    // Slots are indexed by the screen number itself, so screen 1 is in slot 1; the loop then goes
    // from 2 to the last slot.
    EXPECT_TRUE(netPanels().Net_LayoutSaved.screens[1] != nullptr);
    for (int s = 2; s < qm::ScreenSlots; ++s)
        ASSERT_EQ(netPanels().Net_LayoutSaved.screens[size_t(s)], nullptr) << s;

    // Changing the layout after the take leaves the snapshot alone.
    layout().Page_Rec(1, 1).PageInfo = QStringLiteral("changed");
    putLayout(2, 1, QStringLiteral("new"));
    // The put-back also removes: screen 2 got its layout after the take and must lose it again.
    NetWord_PageCopy(0);
    EXPECT_EQ(title(1), QStringLiteral("kept"));
    EXPECT_FALSE(layout().hasScreen(2)); // it had no layout when taken
    // ... and changing it after the put-back too.
    layout().Page_Rec(1, 1).PageInfo = QStringLiteral("again");
    // Had the put-back handed over the snapshot's own object, this title would read "again", and a
    // second put-back would bring the changed layout.
    EXPECT_EQ(netPanels().Net_LayoutSaved.screens[1]->page(1).PageInfo, QStringLiteral("kept"));
    NetWord_PageCopy(7); // any other mode does nothing
    EXPECT_EQ(title(1), QStringLiteral("again"));
}

TEST(NetTabs, EachScreenGetsItsOwnPageCountBack)
{
    // Put back while another screen is current: that screen keeps its own
    // page count, not the count of the screen current at the take.
    Tabs t;
    putLayout(1, 3, QStringLiteral("one"));
    putLayout(2, 1, QStringLiteral("two"));
    layout().Cur_Screen = 1;
    NetWord_PageCopy(1);
    layout().Cur_Screen = 2;
    // Screen 1 had 3 pages and was current at the take; screen 2 had 1 and is current now. Writing
    // the kept count to the current screen would give screen 2 three pages.
    NetWord_PageCopy(0);
    EXPECT_EQ(layout().Screen_PageCount(1), 3);
    EXPECT_EQ(layout().Screen_PageCount(2), 1);
    EXPECT_EQ(title(2), QStringLiteral("two"));
}

TEST(NetTabs, SnapshotScreenAndTheScreenBox)
{
    // keptScreen is current at the take and tabScreen is the tab's own entry; they differ so that
    // the result shows which one won. Entries of the box count from 0, so screen 2 is entry 1.
    struct Case {
        const char *what;
        int16_t screens, keptScreen, tabScreen;
        int16_t entry, netScreen;
    };
    const Case cases[] = {
        {"screen 0 is shown as screen 1", 3, 0, 3, 0, 1},
        {"two screens: the box records the kept screen", 2, 2, 1, 1, 2},
        {"one screen: the box changes nothing", 1, 2, 1, 1, 1},
    };
    for (const Case &c : cases) {
        // Each case starts from a new context. The reset comes before Tabs, which sets the flag
        // and the hooks the tab change needs.
        qm::ctx().reset();
        Tabs t;
        layout().Screen_Count = c.screens;
        netCtl().Net_TabScreen[2] = c.tabScreen;
        netCtl().Net_Screen = c.keptScreen;
        NetWord_PageCopy(1);
        // Moves away from the kept screen, so in the second case the 2 found afterwards can only
        // have come through the snapshot.
        netCtl().Net_Screen = 1;
        SSTabMode_Click(2);
        EXPECT_EQ(netPanels().view.ScreenBox_Entry, c.entry) << c.what;
        // With two screens the box takes effect and Net_Screen becomes 2. With one screen the box
        // still shows entry 1, but Net_Screen stays 1.
        EXPECT_EQ(netCtl().Net_Screen, c.netScreen) << c.what;
    }
}

TEST(NetPanels, ArrangementByModeAndToolBarButtons)
{
    Tabs t;
    // The hook reports pixels and the geometry is in twips, 15 to a pixel: 500 * 15 = 7500.
    netPanelHooks().Tab_Height = [] { return 500; }; // 7500 twips
    netPanelHooks().Tree_Top = [](int16_t) { return 400; };
    NetCtlState &s = netCtl();
    // A reference, so each step's checks read the geometry as it stands after that step.
    const NetPanelGeometry &g = netPanels().view.Panel[0];
    SSTabMode_Click(0);

    // A -1 means the value is not checked, as for the height of a panel that is hidden in that
    // step.
    struct Step {
        const char *what;
        int16_t button; // 0: the resize's request 0
        int16_t modeAfter;
        bool tree, list;
        int32_t treeHeight, listTop, listHeight;
    };
    // With both shown the list takes 3660, the tree 7500 - 3660 - 800 = 3040, and the list starts
    // at 400 + 3040 + 200 = 3640. Alone, the tree gets 7500 - 650 = 6850 and the list 7500 - 500 =
    // 7000. Each step starts from the mode the one before it left, so the order matters.
    const Step steps[] = {
        {"tree above list", 0, 0, true, true, 7500 - 3660 - 800, 400 + 3040 + 200, 3660},
        {"button 1: tree alone", 1, 1, true, false, 7500 - 650, -1, -1},
        {"button 1 again: both", 1, 0, true, true, 3040, 3640, 3660},
        {"button 2: list alone", 2, 2, false, true, -1, 400, 7500 - 500},
        {"button 1 from list alone: both", 1, 0, true, true, 3040, 3640, 3660},
        {"button 1, then 2 from tree alone: both", 1, 1, true, false, 6850, -1, -1},
        {"", 2, 0, true, true, 3040, 3640, 3660},
    };
    for (const Step &st : steps) {
        if (st.button == 0)
            Show_Function(0);
        else
            ToolbarMenu_ButtonClick(st.button);
        EXPECT_EQ(s.Net_TabLayout[0], st.modeAfter) << st.what;
        EXPECT_EQ(g.treeVisible, st.tree) << st.what;
        EXPECT_EQ(g.listVisible, st.list) << st.what;
        if (st.treeHeight >= 0) {
            EXPECT_EQ(g.treeHeight, st.treeHeight) << st.what;
        }
        if (st.listTop >= 0) {
            EXPECT_EQ(g.listTop, st.listTop) << st.what;
        }
        if (st.listHeight >= 0) {
            EXPECT_EQ(g.listHeight, st.listHeight) << st.what;
        }
        // The request is used up each time; a value left standing would act again at the next
        // resize.
        EXPECT_EQ(netPanels().Net_PanelToggle, 0) << st.what;
    }

    // The heights the controls report decide the tree's height and the list's top.
    netPanelHooks().List_Reported = [](int16_t, int32_t) { return 3600; };
    netPanelHooks().Tree_Reported = [](int16_t, int32_t v) { return v - 10; };
    Show_Function(0);
    EXPECT_EQ(g.treeHeight, 7500 - 3600 - 800);
    // The tree reports 10 less than it was asked for, and the list's top follows the report: 400 +
    // 3090 + 200 = 3690. The stored tree height stays at the 3100 asked for.
    EXPECT_EQ(g.listTop, 400 + 3100 - 10 + 200);
}

TEST(NetPanels, StoredDigitSevenAndTheOtherTabs)
{
    Tabs t;
    netPanelHooks().Tab_Height = [] { return 500; };
    NetCtlState &s = netCtl();
    // A stored 7 shows both panels, just as 0 does, but button 1 treats them differently: from 0
    // it goes to 1, from 7 to 0.
    s.Net_TabLayout[1] = 7;
    SSTabMode_Click(1);
    Show_Function(0);
    EXPECT_TRUE(netPanels().view.Panel[1].treeVisible);
    EXPECT_TRUE(netPanels().view.Panel[1].listVisible);
    EXPECT_EQ(netPanels().view.Panel[1].listHeight, 3660);
    ToolbarMenu_ButtonClick(1);
    EXPECT_EQ(s.Net_TabLayout[1], 0); // to 0, not to 1
    EXPECT_TRUE(netPanels().view.Panel[1].listVisible);

    // On the play-list and log tabs a request arranges nothing; requests
    // other than 0-2 do nothing anywhere.
    for (int16_t tab : {2, 3}) {
        SSTabMode_Click(tab);
        // A copy and not a reference, as the view itself may change in the calls that follow.
        const NetPanelView before = netPanels().view;
        // Mode 0 would arrange both panels on tabs 0 and 1, so unchanged heights are due to the
        // tab and not to the mode.
        s.Net_TabLayout[size_t(tab)] = 0;
        Show_Function(0);
        Show_Function(3);
        EXPECT_EQ(netPanels().view.Panel[0].treeHeight, before.Panel[0].treeHeight) << tab;
        EXPECT_EQ(netPanels().view.Panel[1].treeHeight, before.Panel[1].treeHeight) << tab;
    }
    SSTabMode_Click(0);
    // An arranging request resets this to 0. The -1 still being there after request 3 shows that
    // the request was left alone altogether.
    netPanels().Net_PanelToggle = -1;
    Show_Function(3);
    EXPECT_EQ(netPanels().Net_PanelToggle, -1);
    EXPECT_EQ(s.Net_TabLayout[0], 0);
}
