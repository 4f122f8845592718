/*
 * Connects the link's callbacks to the controller, in both directions. Log lines and progress run
 * out to the window through netCtlHooks(), while the relay poll and the groups dialog are answered
 * from the controller's own state. The window's hooks are looked up at each call, so they may be
 * set or cleared after NetLinkHooks_Install. Call that once: its log hooks wrap whatever is there,
 * and a second call would show every line twice.
 */
#include "net/controller/linkhooks.h"

#include "net/controller/ctlstate.h"
#include "net/controller/run.h"
#include "net/controller/select.h"
#include "net/controller/startstop.h"
#include "net/controller/trees.h"
#include "net/link/groups.h"
#include "net/link/grouplist.h"
#include "net/link/netconfig.h"
#include "net/link/netlog.h"
#include "net/link/relayctl.h"

namespace qm::netctl {

// Panel 1 receives statusText for every kind; kind only decides whether the line also goes to
// TextNet_Add.
void NetLink_Line(int16_t kind, const QColor &colour, const QString &line, const QString &statusText)
{
    const NetCtlHooks &h = netCtlHooks();
    if (h.Status_Panel)
        h.Status_Panel(1, statusText);
    if (kind == 0 && h.TextNet_Add)
        h.TextNet_Add(colour, line);
    if (h.TextLook_Add)
        h.TextLook_Add(colour, line);
}

bool NetLink_GroupsSaved(const QString &path)
{
    // The selections followed the moved players already (the move report
    // comes first); the trees now show the table as it is.
    for (int16_t index : {int16_t(0), int16_t(1)}) {
        // The rebuild has to come before LIST_UpDn_Page, which sets the ticks on the rows of the
        // new tree.
        Tools_Add_TreePage(index);
        LIST_UpDn_Page(index);
    }
    if (const auto &changed = netCtlHooks().Trees_Changed)
        changed();
    return net::QM_Net_ListSave(path);
}

void NetLink_GridTally(const QString &tally)
{
    // With a run on task 3 and row 7 current, the tally goes to row 3; without a run, or while
    // Net_RunTask is 0, it goes to row 7.
    const int32_t row = netCtl().Net_Running != 0 && netRun().Net_RunTask > 0 ? netRun().Net_RunTask : netCtl().Net_TaskCur;
    if (const auto &cell = netRun().hooks.Grid_Cell)
        cell(row, tally);
}

namespace {

void relayHooks()
{
    // Only empty hooks are filled, so one set before the install keeps its own answer.
    net::RelayCtlHooks &h = net::relayCtl().hooks;
    if (!h.Task_Players)
        h.Task_Players = [] {
            // Same test as in NetLink_GridTally, so that players and tally belong to the same
            // task.
            if (netCtl().Net_Running != 0 && netRun().Net_RunTask > 0)
                return netRun().task.TaskPlayers;
            return Net_TaskAt(netCtl().Net_TaskCur).TaskPlayers;
        };
    if (!h.Tree_Selection)
        h.Tree_Selection = [] { return netCtl().Net_TreeSel[1]; };
    if (!h.Grid_Tally)
        h.Grid_Tally = [](const QString &tally) { NetLink_GridTally(tally); };
    if (!h.Status_Panel)
        h.Status_Panel = [](int panel, const QString &t) {
            if (const auto &p = netCtlHooks().Status_Panel)
                p(panel, t);
        };
    if (!h.LabNet_Caption)
        h.LabNet_Caption = [](int element, const QString &t) {
            if (const auto &c = netCtlHooks().LabNet_Caption)
                c(element, t);
        };
    if (!h.TimerFTP_Enable)
        h.TimerFTP_Enable = [](bool on) {
            if (const auto &e = netCtlHooks().TimerFTP_Enable)
                e(on);
        };
    if (!h.Test_Display_Stop)
        h.Test_Display_Stop = [] { net::groupList().running = false; };
    if (!h.NetSend_CloseDo)
        h.NetSend_CloseDo = [](int flag) { NetSend_CloseDo(int16_t(flag)); };
    if (!h.NetLook_CloseDo)
        h.NetLook_CloseDo = [](int flag) {
            if (const auto &c = netCtlHooks().NetLook_CloseDo)
                c(int16_t(flag));
        };
    if (!h.Net_Running)
        h.Net_Running = [] { return netCtl().Net_Running != 0; };
}

} // namespace

void NetLinkHooks_Install()
{
    net::NetLogHooks &log = net::netLog().hooks;
    // Copied out before the assignment and captured by value, so the earlier hook lives on inside
    // the new one.
    auto before = log.Controller_Line;
    log.Controller_Line = [before](int16_t kind, const QColor &colour, const QString &line, const QString &statusText) {
        if (before)
            before(kind, colour, line, statusText);
        NetLink_Line(kind, colour, line, statusText);
    };
    auto progressBefore = log.Progress;
    log.Progress = [progressBefore](float fraction, const QString &t) {
        if (progressBefore)
            progressBefore(fraction, t);
        if (const auto &p = netCtlHooks().LabNet_Progress)
            p(fraction, t);
    };

    net::GroupListHooks &g = net::groupList().hooks;
    g.Moved = [](const std::vector<net::StationMove> &moves) { Net_Select_Follow(moves); };
    g.Save = [](const QString &path) { return NetLink_GroupsSaved(path); };

    net::NetConfigHooks &c = net::netConfig().hooks;
    c.Mode_Apply = [](int16_t) { QM_ZNet_LIST_UpDn_ShowForm(); };
    net::NetConfig_FtpInstall();

    relayHooks();
}

} // namespace qm::netctl
