// The controller window's wiring (offscreen): the reload rebuilds both
// trees with their selections, ticks that code sets reach no handler, the
// menu's task-panel item, the placement's arrangement of tree and list, the
// task panel's captions, the controller's status, log and progress hooks and
// the status bar's hot zones.
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/menus_ui.h"
#include "net/controller/netwin.h"
#include "net/controller/panels.h"
#include "net/controller/select.h"
#include "net/controller/startstop.h"
#include "net/controller/status.h"
#include "net/controller/statusbar_ui.h"
#include "net/controller/taskops.h"
#include "net/controller/taskpanel.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"
#include "net/controller/trees_ui.h"

#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qm::netctl;
using qm::netctl::test::u;

namespace {

// Builds the controller window over a known table: North with East and West, South with Pier. The
// order matters: the table and the task state come before the window that shows them, and the
// hooks are installed before Team_GridFill is called through them.
struct Window {
    std::unique_ptr<QM_ZNet> w;
    Window()
    {
        // Replaces the message box with an empty function, so that a message raised on the way
        // cannot hold the test up waiting for an answer.
        qm::msgBox().show = [](const QString &, const QString &, int32_t) {};
        test::table({{"North", {{"East"}, {"West"}}}, {"South", {{"Pier"}}}});
        Net_Task_Reset();
        w = std::make_unique<QM_ZNet>();
        w->Hooks_Install();
        ZNet_InstallStatusBar(*w);
        netCtlHooks().Team_GridFill();
        w->show();
        // -1 means that nothing is being loaded. At 0 the trees ignore ticks and clicks, so the
        // tests could not play the operator.
        qm::sys().Sys_Loading = -1;
    }
    // Keys are "p", three digits for the group from 1 and three for the player from 0: "p001001"
    // is West, the second player of the first group.
    QTreeWidgetItem *item(int16_t tree, const char *key) const { return ZNet_TreeView(tree)->item(u(key)); }
};

// Delivers the event at once, without the event queue, so its effects can be checked on the next
// line. A move carries no button, a press reports the left one as held, and a release names it but
// no longer holds it, as Qt itself does.
void mouse(QWidget *w, QEvent::Type type, QPoint local)
{
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), b,
                  type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::MouseButtons(), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(NetWindowWiring, TheReloadRebuildsBothTreesWithTheirSelections)
{
    Window f;
    // The list starts with a three-digit count, then gives two digits for the group from 1 and two
    // for the player from 0: "001" "01" "01" is one player, group 1, second entry.
    Net_TaskAt(1).TaskPlayers = u("0010101");         // West
    netCtl().Net_TreeSel[1] = u("0010200");           // Pier
    netCtl().Net_TreeMode = 1;
    // The table grows behind the trees' back: a third group.
    test::table({{"North", {{"East"}, {"West"}}}, {"South", {{"Pier"}}}, {"Quay", {{"Dock"}}}});
    QM_ZNet_LIST_UpDn();
    // The reload has to leave the flag at -1, or the tick further down would be ignored.
    EXPECT_EQ(qm::sys().Sys_Loading, -1);
    for (int16_t t : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(f.w->treeView(t)->topLevelItemCount(), 4); // "All" and three groups
        // Dock, the first player of the added group, which shows that the group came with its
        // players and not just its heading.
        ASSERT_NE(f.item(t, "p003000"), nullptr);
    }
    EXPECT_EQ(f.item(0, "p001001")->checkState(0), Qt::Checked);
    EXPECT_EQ(f.item(0, "p001000")->checkState(0), Qt::Unchecked);
    // The second tree takes its ticks from Net_TreeSel[1] and not from the task, so Pier is ticked
    // here while West belongs to the first tree.
    EXPECT_EQ(f.item(1, "p002000")->checkState(0), Qt::Checked);
    // A tick after the reload keeps the players the tree shows.
    f.item(0, "p001000")->setCheckState(0, Qt::Checked);
    // Two players now, in tree order: 002, then 0100 for East and 0101 for West.
    EXPECT_EQ(Net_TaskAt(1).TaskPlayers, u("00201000101"));
    // The menus' marks follow the settings.
    ASSERT_NE(NetMenu_Action(u("IDD_EDIT_Page"), 2), nullptr);
    EXPECT_TRUE(NetMenu_Action(u("IDD_EDIT_Page"), 2)->isChecked());
}

TEST(NetWindowWiring, TicksAndClicksWhileLoadingReachNoHandler)
{
    // Two separate flags can mute the handlers, and either one at 0 is enough. The operator's tick
    // counts only in the last case, where both are -1.
    struct Case {
        const char *name;
        int16_t sysLoading, treesLoading;
        bool acts;
    } cases[] = {
        {"a window fills its controls", 0, -1, false},
        {"the selection routines tick", -1, 0, false},
        {"the operator ticks", -1, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window f;
        Net_TaskAt(1).TaskPlayers = u("0010100"); // East
        // East is brought into the tree before the flags are set to the case's values, so that
        // only the tick and the click below run under them.
        LIST_UpDn_Page(0);
        ZNet_TreeRefresh(0);
        qm::sys().Sys_Loading = c.sysLoading;
        trees().Sys_Loading = c.treesLoading;
        // West is ticked through its box and Pier by a click on its item, so both signals are
        // covered. When they act, the task holds 003, then 0100, 0101 and 0200.
        f.item(0, "p001001")->setCheckState(0, Qt::Checked);
        emit f.w->TreeViewPage_0->itemClicked(f.item(0, "p002000"), 0);
        // The fixture sets only the first of these flags, so the trees' own flag must be put back
        // here before the next round builds its window.
        qm::sys().Sys_Loading = -1;
        trees().Sys_Loading = -1;
        EXPECT_EQ(Net_TaskAt(1).TaskPlayers, c.acts ? u("003010001010200") : u("0010100"));
        // By now setCheckState has turned West's box whatever the flags say. Finding it unticked
        // in the muted cases means that the widget was put back to the stored selection.
        EXPECT_EQ(f.item(0, "p001001")->checkState(0), c.acts ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(f.item(0, "p002000")->checkState(0), c.acts ? Qt::Checked : Qt::Unchecked);
    }
}

TEST(NetWindowWiring, TheMenusTaskPanelItemGoesThroughThePanel)
{
    Window f;
    // The same hook is called twice: the first call shows the panel, which starts hidden, and the
    // second hides it. The stored flag and the widget must agree each time.
    for (bool shown : {true, false}) {
        netMenuHooks().TaskPanel_Toggle();
        EXPECT_EQ(taskPanel().visible, shown);
        EXPECT_EQ(f.w->PicModeShow_0->isVisible(), shown);
    }
}

TEST(NetWindowWiring, EveryPlacementArrangesTreeAndList)
{
    // Mode 0 comes last because the measurements after the loop need both the tree and the list on
    // screen.
    struct Case {
        int16_t mode;
        bool tree, list;
    } cases[] = {{1, true, false}, {2, false, true}, {0, true, true}};
    Window f;
    QTest::qWait(20);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        netCtl().Net_TabLayout[0] = c.mode;
        // Each round gives the window a new size, and the direct call arranges the controls
        // without waiting for a resize event.
        f.w->resize(f.w->width() + 10, f.w->height() + 10);
        f.w->Form_Resize();
        EXPECT_EQ(f.w->TreeViewPage_0->isVisible(), c.tree);
        EXPECT_EQ(f.w->NetList_0->isVisible(), c.list);
    }
    // Tree above list: the list's 3660 twips under the tree.
    EXPECT_EQ(f.w->NetList_0->height(), 3660 / 15);
    // At 15 twips to the pixel the list is 244 pixels high, and the gap of 200 twips becomes 13
    // pixels by integer division.
    EXPECT_EQ(f.w->NetList_0->y(), f.w->TreeViewPage_0->y() + f.w->TreeViewPage_0->height() + 200 / 15);
}

TEST(NetWindowWiring, TheFirstTabStepRunsTheTabChange)
{
    Window f;
    // The tab widget already stands at 0, and Qt sends no change signal when the index stays the
    // same. The hook therefore has to run the tab change itself, which the wrong values set below
    // make visible.
    ASSERT_EQ(f.w->SSTabMode->currentIndex(), 0);
    netPanels().view.Menu_TitleVisible = {false, true, false, false};
    netCtl().Net_Tab = 3;
    netStartHooks().Tab_First();
    EXPECT_EQ(netCtl().Net_Tab, 0);
    EXPECT_TRUE(netPanels().view.Menu_TitleVisible[0]);
    EXPECT_FALSE(netPanels().view.Menu_TitleVisible[1]);
}

TEST(NetWindowWiring, TheCaptionsRenameTheTaskPanelsChoices)
{
    Window f;
    // The captions are emptied first, so that a match afterwards can come only from
    // StatusBarList_Info and not from the window's construction.
    for (QRadioButton *o : f.w->OptMode)
        o->setText(QString());
    f.w->StatusBarList_Info();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.w->OptMode[size_t(i)]->text(), QM_ProPlay_Lang_Text(2787 + i));
}

TEST(NetWindowWiring, StatusLogAndProgressReachTheWindow)
{
    Window f;
    QM_ZNet &w = *f.w;
    const NetCtlHooks &h = netCtlHooks();
    h.Status_Panel(2, u("relay"));
    EXPECT_EQ(w.StatusBarList_Panel[2]->text(), u("relay"));
    EXPECT_EQ(Bar_PanelText(2), u("relay"));
    h.Status_Panel(9, u("nowhere")); // no such panel: nothing

    // The line end must give a single new block, and the tags in the second text must stay as
    // typed, so the log takes plain text and not HTML.
    h.TextNet_Add(QColor(Qt::red), u("first\r\n"));
    h.TextNet_Add(QColor(Qt::blue), u("<b>second</b>"));
    EXPECT_EQ(w.TextNet->toPlainText(), u("first\n<b>second</b>"));
    const QTextBlock second = w.TextNet->document()->lastBlock();
    // Stops the test here if the block has no format, since first() on an empty list is not
    // allowed.
    ASSERT_FALSE(second.textFormats().isEmpty());
    EXPECT_EQ(second.textFormats().first().format.foreground().color(), QColor(Qt::blue));

    // A fraction above 1 is held at the full width, so 1.5 gives 1000 per mille. At 0 the bar is
    // hidden and -1 skips the width check.
    struct Step {
        float fraction;
        bool bar;
        int width; // of the bar, per mille of the caption's
    } steps[] = {{0.5f, true, 500}, {1.5f, true, 1000}, {0.0f, false, -1}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.fraction);
        h.LabNet_Progress(s.fraction, u("copying"));
        EXPECT_EQ(w.LabNet_0->text(), u("copying"));
        EXPECT_EQ(w.LabNet_1->isVisible(), s.bar);
        if (s.width >= 0) {
            EXPECT_EQ(w.LabNet_1->width(), w.LabNet_0->width() * s.width / 1000);
        }
    }
    h.LabNet_Caption(1, u("done"));
    EXPECT_EQ(w.LabNet_1->text(), u("done"));
}

TEST(NetWindowWiring, TheStatusPanelsActInTheirHotZonesOnly)
{
    Window f;
    QM_ZNet &w = *f.w;
    QStringList ran;
    NetStatusHooks &sh = netStatus().hooks;
    sh.Net_Params = [&] { ran << u("params"); };
    // No case expects "demo". It is recorded so that a press running the wrong action shows up in
    // the comparison.
    sh.Update_Demo = [&] { ran << u("demo"); };
    sh.About_Show = [&] { ran << u("about"); };
    struct Case {
        const char *name;
        int panel;
        int dx; // pixels from the panel's left edge
        bool hot;
        const char *runs;
    } cases[] = {
        {"panel 2 in its zone", 2, 12, true, "params"},
        {"panel 2 beyond its zone", 2, 40, false, ""},
        {"panel 3 in its zone", 3, 20, true, "about"},
        {"panel 3 before its zone", 3, 3, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        QLabel *panel = w.StatusBarList_Panel[size_t(c.panel)];
        // The move comes before the press, as with a real mouse, and sets the hot panel and the
        // cursor. A hot panel of 0 means none.
        mouse(panel, QEvent::MouseMove, QPoint(c.dx, 5));
        EXPECT_EQ(netStatus().Bar_HotPanel, c.hot ? c.panel : 0);
        EXPECT_EQ(w.StatusBarList->cursor().shape(), c.hot ? Qt::PointingHandCursor : Qt::ArrowCursor);
        mouse(panel, QEvent::MouseButtonPress, QPoint(c.dx, 5));
        mouse(panel, QEvent::MouseButtonRelease, QPoint(c.dx, 5));
        // Press and release are both sent, but the action may run just once: a second run would
        // give "params,params".
        EXPECT_EQ(ran.join(u','), u(c.runs));
    }
}

TEST(NetWindowWiring, TheLoadsScreenChoiceKeepsTheTasksPlayers)
{
    Window f;
    int16_t refill = 0;
    f.w->Screen_Add(refill);
    // With a single entry there would be no real choice to make, and the checks below would prove
    // little.
    ASSERT_GT(f.w->ComboScreenShow->count(), 1);
    Net_TaskAt(1).TaskPlayers = u("0010100");
    LIST_UpDn_Page(0);
    netCtl().Net_Tab = 0;
    netCtl().Net_TaskModified = 0;
    // Choosing a screen as part of a load must neither write the tree back into the task nor mark
    // the task as modified.
    netStartHooks().Screen_Show();
    EXPECT_EQ(Net_TaskAt(1).TaskPlayers, u("0010100"));
    EXPECT_EQ(netCtl().Net_TaskModified, 0);
}

TEST(NetWindowWiring, AClickOnATickBoxTicksOnce)
{
    // A release on the tick box turns the tick, then reports the click on
    // the same item: one toggle, not two.
    Window f;
    f.item(0, "p001001")->setCheckState(0, Qt::Checked);
    emit f.w->TreeViewPage_0->itemClicked(f.item(0, "p001001"), 0);
    EXPECT_EQ(Net_TaskAt(1).TaskPlayers, u("0010101"));
    EXPECT_EQ(f.item(0, "p001001")->checkState(0), Qt::Checked);
    // A later click on the text (after a new press) toggles it off.
    mouse(f.w->TreeViewPage_0->viewport(), QEvent::MouseButtonPress, QPoint(1, 1));
    // The press above went to the viewport, which is where an item view receives its mouse events.
    // This click therefore counts as a new one and unticks West, leaving the bare count "000".
    emit f.w->TreeViewPage_0->itemClicked(f.item(0, "p001001"), 0);
    EXPECT_EQ(Net_TaskAt(1).TaskPlayers, u("000"));
}
