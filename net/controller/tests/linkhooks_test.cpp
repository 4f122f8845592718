// What the link reports reaches the controller: log lines by kind into the
// status bar and the two log boxes, the groups dialog's close (selections
// follow moved players, trees rebuilt and re-ticked, the list saved), the
// settings dialog's close (the link mode now in force) and the relay poll's
// view of the controller.
#include "net/controller/linkhooks.h"

#include "net/controller/ctlstate.h"
#include "net/controller/run.h"
#include "net/controller/startstop.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"

#include "mainwin/startup.h"
#include "net/link/grouplist.h"
#include "net/link/groups.h"
#include "net/link/netconfig.h"
#include "net/link/netlog.h"
#include "net/link/relayctl.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;
using qm::netctl::test::u;

namespace {

// What the controller's hooks delivered during one test. Vectors keep the order and number of
// calls, so a line sent twice or to the wrong box shows up as a wrong size; `before` counts calls
// of a line hook set ahead of the link's own.
struct Seen {
    std::vector<std::pair<int, QString>> panels;
    std::vector<std::pair<QColor, QString>> textNet, textLook;
    int before = 0;
    int treesChanged = 0;
};

// The lambdas keep a reference to `seen`, so it must outlive every call of these hooks; the
// fixture holds it as a member for that reason.
void record(Seen &seen)
{
    NetCtlHooks &h = netCtlHooks();
    h.Status_Panel = [&seen](int panel, const QString &t) { seen.panels.emplace_back(panel, t); };
    h.TextNet_Add = [&seen](const QColor &c, const QString &l) { seen.textNet.emplace_back(c, l); };
    h.TextLook_Add = [&seen](const QColor &c, const QString &l) { seen.textLook.emplace_back(c, l); };
    h.Trees_Changed = [&seen] { ++seen.treesChanged; };
}

struct LinkHooks : ::testing::Test {
    QTemporaryDir dir;
    Seen seen;
    void SetUp() override
    {
        // The reset goes first: the work mode, the folder and the recording hooks set below belong
        // to the fresh state.
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        sys().Sys_WorkMode = 4;
        // The slash at the end is needed because file names are appended directly to this path.
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        sys().Net_Setting = net::Net_SettingFixed(QString());
        record(seen);
    }
    void TearDown() override { ctx().reset(); }
};

TEST_F(LinkHooks, LogLinesGoByKindAndKeepTheWindowHookBefore)
{
    // The program's own line hook was there first: it still gets every line.
    net::netLog().hooks.Controller_Line = [this](int16_t, const QColor &, const QString &, const QString &) {
        ++seen.before;
    };
    NetLinkHooks_Install();
    struct Case {
        const char *name;
        int16_t kind, colour;
        const char *line;
        const char *panel; // what status bar panel 1 shows
        bool inTextNet;
        QColor colourShown;
    };
    // Kind 0 reaches both log boxes and leaves the status text in the panel; kind 1 reaches only
    // the look box and shows its own line in the panel. Colour 1 gives green and 2 red, while 7
    // stands for a code without a colour of its own.
    const Case cases[] = {
        {"distribution line: panel shows the status text", 0, 1, "Send OK!\r\n", "the status", true, QColor(0, 128, 0)},
        {"status-only line: panel shows the line", 1, 2, "(12:00:00) refused\r\n", "(12:00:00) refused\r\n", false,
         QColor(255, 0, 0)},
        {"other colour codes are black", 0, 7, "glued", "the status", true, QColor(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        seen.panels.clear();
        seen.textNet.clear();
        seen.textLook.clear();
        // Set anew for each case, so the check at the end of the loop proves that this one call
        // left it unchanged.
        sys().Net_Message = u("the status");
        net::Net_Info(c.kind, c.colour, u(c.line));
        ASSERT_EQ(seen.panels.size(), 1u);
        EXPECT_EQ(seen.panels[0].first, 1);
        EXPECT_EQ(seen.panels[0].second, u(c.panel));
        ASSERT_EQ(seen.textLook.size(), 1u);
        EXPECT_EQ(seen.textLook[0].first, c.colourShown);
        EXPECT_EQ(seen.textLook[0].second, u(c.line)) << "the line goes as it came";
        EXPECT_EQ(seen.textNet.size(), c.inTextNet ? 1u : 0u);
        if (c.inTextNet) {
            EXPECT_EQ(seen.textNet[0], seen.textLook[0]);
        }
        EXPECT_EQ(sys().Net_Message, u("the status")) << "the controller leaves the status line alone";
    }
    // One call for each of the three cases, the status-only line included.
    EXPECT_EQ(seen.before, 3);
}

TEST_F(LinkHooks, GroupsDialogMoveIsFollowedByTheSelectionsTreesAndList)
{
    // One group with three players. A selection string is a three-digit count, then two digits of
    // group (from 1) and two of entry (from 0) per player: 002 0100 0102 is A and C.
    netctl::test::table({{"hall", {{"A"}, {"B"}, {"C"}}}});
    NetCtlState &s = netCtl();
    // Tasks are numbered from 1, so one task needs two elements and element 0 stays unused.
    s.Net_Task.assign(2, NetTask{});
    s.Net_TaskCount = 1;
    s.Net_TaskCur = 1;
    s.Net_Task[1].TaskPlayers = u("00201000102"); // A and C
    s.Net_TreeSel[1] = u("0010101");             // B
    NetLinkHooks_Install();

    net::GroupList_Load();
    // The key holds group and entry in three digits each, the entry again from 0: p001002 is the
    // third player. The click selects the node that the move then acts on.
    net::GroupList_NodeClick(u("p001002"), false); // C
    net::GroupList_Move(0);                        // C up over B
    // The close is the step that carries the move over to the selections, the trees and the file,
    // so the checks come after it.
    net::GroupList_Close();

    // C went from entry 2 to 1, so its pair 0102 became 0101; A kept 0100.
    EXPECT_EQ(s.Net_Task[1].TaskPlayers, u("00201000101")) << "C is entry 1 now";
    EXPECT_EQ(s.Net_TreeSel[1], u("0010102")) << "B is entry 2 now";
    EXPECT_EQ(s.Net_TaskModified, -1);
    // Both trees were rebuilt from the moved table and re-ticked.
    const PlayerTree &t0 = trees().Net_Tree[0];
    const int32_t n1 = t0.find(u("p001001")), n2 = t0.find(u("p001002"));
    // A key that is not found must stop the test here, before the number is used as an index.
    ASSERT_GE(n1, 0);
    ASSERT_GE(n2, 0);
    EXPECT_TRUE(t0.nodes[size_t(n1)].text.endsWith(u("C")));
    EXPECT_TRUE(t0.nodes[size_t(n1)].checked);
    EXPECT_FALSE(t0.nodes[size_t(n2)].checked);
    const PlayerTree &t1 = trees().Net_Tree[1];
    EXPECT_TRUE(t1.nodes[size_t(t1.find(u("p001002")))].checked);
    EXPECT_EQ(seen.treesChanged, 1);
    // The list went to qmnet.zf1 in the moved order.
    net::GroupState back;
    const QByteArray file = qm::test::readFile(dir.path() + u("/qmnet.zf1"));
    ASSERT_TRUE(net::Net_ListRead(file, back).ok);
    // Groups count from 1 but stations from 0, so StationInfo[1] is the second player, where C now
    // stands.
    ASSERT_EQ(back.Net_Group[1].Count, 3);
    EXPECT_EQ(net::Net_Field(back.Net_Group[1].StationInfo[1], net::station_col::Name), u("C"));
}

TEST_F(LinkHooks, SettingsCloseAppliesTheLinkMode)
{
    NetLinkHooks_Install();
    int interval = -1;
    netStartHooks().RelayTimer_Interval = [&interval](int32_t ms) { interval = ms; };
    net::netSettings().Net_RelayRefresh = 5;
    struct Case {
        int mode;
        int16_t slot, relayOn;
        int interval;
    };
    // Mode 2 runs first, so the two other modes also show that the slot and the relay timer go
    // back to 0. An interval of -1 means the timer hook must not be called.
    for (const Case &c : {Case{2, 1, 1, 5000}, Case{0, 0, 0, -1}, Case{1, 0, 0, -1}}) {
        SCOPED_TRACE(c.mode);
        // Cleared each round; otherwise the 5000 of the first case would look like a call in the
        // next ones.
        interval = -1;
        net::NetConfig_Open();
        net::NetConfig_LinkMode(c.mode);
        net::NetConfig_Close();
        EXPECT_EQ(Net_LinkMode(), c.mode);
        EXPECT_EQ(Net_Slot(), c.slot);
        EXPECT_EQ(Net_RelayTimerOn(), c.relayOn);
        // The refresh setting is in seconds and the hook takes milliseconds: 5 becomes 5000.
        EXPECT_EQ(interval, c.interval == -1 ? -1 : int(net::netSettings().Net_RelayRefresh) * 1000);
    }
}

TEST_F(LinkHooks, RelayPollSeesTheControllerAndKeepsHooksSetBefore)
{
    NetCtlState &s = netCtl();
    s.Net_Task.assign(3, NetTask{});
    s.Net_TaskCount = 2;
    // The current task is 2 while the run below uses task 1, and the three player lists differ, so
    // each result tells which source it came from.
    s.Net_TaskCur = 2;
    s.Net_Task[2].TaskPlayers = u("0010103");
    s.Net_TreeSel[1] = u("00201000101");
    std::vector<std::pair<int32_t, QString>> cells;
    netRun().hooks.Grid_Cell = [&cells](int32_t row, const QString &t) { cells.emplace_back(row, t); };
    bool ftpOn = true;
    netCtlHooks().TimerFTP_Enable = [&ftpOn](bool on) { ftpOn = on; };
    int lookClosed = 0;
    netCtlHooks().NetLook_CloseDo = [&lookClosed](int16_t flag) { lookClosed = flag; };
    // A hook the relay's own share filled before stays.
    int keptCalls = 0;
    net::relayCtl().hooks.Status_Panel = [&keptCalls](int, const QString &) { ++keptCalls; };
    // A reference, not a copy: the hooks filled in by the install below are visible through it.
    net::RelayCtlHooks &h = net::relayCtl().hooks;
    NetLinkHooks_Install();

    EXPECT_EQ(net::Relay_PlayerList(0), u("0010103")) << "no run: the current task's players";
    EXPECT_EQ(net::Relay_PlayerList(100), u("00201000101"));
    EXPECT_FALSE(h.Net_Running());
    h.Grid_Tally(u("1/0/1"));
    s.Net_Running = 1;
    netRun().Net_RunTask = 1;
    netRun().task.TaskPlayers = u("0010100");
    EXPECT_TRUE(h.Net_Running());
    EXPECT_EQ(net::Relay_PlayerList(1), u("0010100")) << "a run: its task's players";
    h.Grid_Tally(u("2/0/3"));
    // The tally goes to the current task's row 2 while nothing runs and to the running task's row
    // 1 during a run.
    EXPECT_EQ(cells, (std::vector<std::pair<int32_t, QString>>{{2, u("1/0/1")}, {1, u("2/0/3")}}));
    h.TimerFTP_Enable(false);
    EXPECT_FALSE(ftpOn);
    h.NetLook_CloseDo(1);
    EXPECT_EQ(lookClosed, 1);
    net::groupList().running = true;
    h.Test_Display_Stop();
    EXPECT_FALSE(net::groupList().running);
    h.Status_Panel(2, u("1/0/1"));
    EXPECT_EQ(keptCalls, 1);
    // The fixture's own panel hook records into `seen.panels`, so an entry here would mean the
    // call had been led to the controller instead.
    EXPECT_TRUE(seen.panels.empty()) << "the hook set before is not replaced";
    s.Net_Running = 0;
}

} // namespace
