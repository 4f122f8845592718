/*
 * Runs the start and the end of the controller. QM_ZNet_Form_Load walks a table of numbered steps
 * and hands each to runLoadStep, which calls a window hook or sets state itself; unset hooks are
 * passed over. The settings text carries the options as single digits at fixed columns: the load
 * spreads them over the controller and the main configuration, and QM_ZNet_IDD_EXIT_Click gathers
 * them and saves the file. Hooks, the record of the steps run and the mark of a finished exit are
 * kept in the context, so they outlast each call.
 */
#include "net/controller/startstop.h"

#include "net/controller/ctlstate.h"
#include "net/controller/netcfg.h"
#include "net/controller/tasks.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/variant.h"
#include "net/link/groups.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/machine.h"
#include "services/msgbox.h"

#include <QDate>

#include <algorithm>
#include <exception>

namespace qm::netctl {

NetStartHooks &netStartHooks()
{
    return ctx().get<NetStartHooks>();
}

NetStartState &netStart()
{
    return ctx().get<NetStartState>();
}

namespace {

constexpr int16_t WorkMode = 4;
constexpr int16_t ResumeStep = 22; // a failure in the load goes on here

// The load runs these in the order listed, and runLoadStep picks the work by number. A number
// without a case there does nothing, so a new step needs an entry here and a case in the switch.
const std::vector<NetStep> LoadSteps{
    {1, "tool bar and help menu", true},
    {2, "work mode 4, main window loaded hidden", false},
    {3, "loading flags cleared", false},
    {4, "menus of the variant and the tabs", true},
    {5, "log file name", false},
    {6, "task grid", true},
    {7, "screen choices and captions", true},
    {8, "play counts", true},
    {9, "link defaults and run state", false},
    {10, "qmnet.cfg read", false},
    {11, "settings columns: tree mode, link mode, start options, tab layout, passwords", false},
    {12, "one empty task", false},
    {13, "arrangement of the controls", true},
    {14, "window place and state", false},
    {15, "window shown", true},
    {16, "tree mode into the trees", true},
    {17, "player-group list qmnet.zf1", false},
    {18, "monitoring view columns", false},
    {19, "task names", true},
    {20, "reload", false},
    {21, "adapter address", false},
    {22, "screens per tab", false},
    {23, "task file", false},
    {24, "screen shown", true},
    {25, "first tab", false},
    {26, "link mode", false},
    {27, "start-up guard cleared", false},
    {28, "clock timer", true},
};

// The exit routine does not walk this table; it only describes the order, so a change in
// QM_ZNet_IDD_EXIT_Click has to be repeated here.
const std::vector<NetStep> ExitSteps{
    {1, "exit question", true},
    {2, "exit password", false},
    {3, "save question for the task table", true},
    {4, "table marked saved", false},
    {5, "window's columns into the settings", false},
    {6, "window place", true},
    {7, "qmnet.cfg written", false},
    {8, "main window's exit", false},
};

void call(const std::function<void()> &f)
{
    if (f)
        f();
}

int16_t digit(const QString &s, int col)
{
    return int16_t(net::Net_SettingNumber(s, net::Column{col, 1}));
}

void putDigit(QString &s, int col, int v)
{
    // A column holds one character, so the value is clamped to a single digit: -1 is written as 0
    // and 12 as 9.
    net::Net_SetField(s, net::Column{col, 1}, QString::number(std::clamp(v, 0, 9)));
}

// These options hold one value per work mode; the controller reads and writes the one at index 4
// and leaves the others alone.
int16_t &opt(std::array<int16_t, 21> &a)
{
    return a[size_t(WorkMode)];
}

} // namespace

std::vector<NetStep> NetCtl_LoadTable()
{
    return LoadSteps;
}

std::vector<NetStep> NetCtl_ExitTable()
{
    return ExitSteps;
}

// Works from a copy that Net_SettingFixed has put in shape. Runs of options lie side by side: tab
// layout i at column 25 + i, the password flags at 40 to 43.
void NetCtl_ColumnsFromSetting(const QString &setting)
{
    const QString s = net::Net_SettingFixed(setting);
    NetCtlState &c = netCtl();
    mainwin::ConfigState &cfg = mainwin::cfg();
    c.Net_TreeMode = digit(s, 9);
    Net_LinkMode() = digit(s, 10);
    opt(cfg.Opt_RunWin) = digit(s, 23);
    opt(cfg.Opt_AutoPlay) = digit(s, 24);
    for (int i = 0; i < Net_TabLayoutCount; ++i)
        c.Net_TabLayout[size_t(i)] = digit(s, 25 + i);
    for (int i = 0; i < 4; ++i)
        cfg.Opt_PassAsk[size_t(i)] = digit(s, 40 + i);
    c.Net_WindowState = digit(s, 260);
    c.Net_WindowPlace = NetCfg_Place(s);
    c.Net_LookNormal = digit(s, 4);
    c.Net_LookFull = digit(s, 5);
    c.Net_LookCells = digit(s, 6);
    c.Net_LookColor = digit(s, 7);
    c.Net_LookQuality = digit(s, 8);
}

// The counterpart of NetCtl_ColumnsFromSetting, except that the link mode (column 10) and the
// password flags (40 to 43) are not written here: a change to those in the state alone does not
// reach the text.
void NetCtl_ColumnsToSetting(QString &setting)
{
    setting = net::Net_SettingFixed(setting);
    const NetCtlState &c = netCtl();
    mainwin::ConfigState &cfg = mainwin::cfg();
    putDigit(setting, 4, c.Net_LookNormal);
    putDigit(setting, 5, c.Net_LookFull);
    putDigit(setting, 6, c.Net_LookCells);
    putDigit(setting, 7, c.Net_LookColor);
    putDigit(setting, 8, c.Net_LookQuality);
    putDigit(setting, 9, c.Net_TreeMode);
    putDigit(setting, 23, opt(cfg.Opt_RunWin));
    putDigit(setting, 24, opt(cfg.Opt_AutoPlay));
    for (int i = 0; i < Net_TabLayoutCount; ++i)
        putDigit(setting, 25 + i, c.Net_TabLayout[size_t(i)]);
    putDigit(setting, 260, c.Net_WindowState);
    // The place is written with window state 0 alone; in other states this routine does not
    // replace the place held in the text.
    if (c.Net_WindowState == 0)
        NetCfg_SetPlace(setting, c.Net_WindowPlace);
}

namespace {

void runLoadStep(int16_t n, NetLoadResult &result)
{
    NetStartHooks &h = netStartHooks();
    NetCtlState &c = netCtl();
    switch (n) {
    case 1: call(h.Menus_Init); break;
    case 2:
        // A work mode set earlier is kept; only 0 is replaced. An unset Main_Load counts as
        // success, while one that returns false refuses the whole load.
        if (sys().Sys_WorkMode == 0)
            sys().Sys_WorkMode = WorkMode;
        if (h.Main_Load && !h.Main_Load())
            result = NetLoadResult::Refused;
        break;
    case 3: sys().Sys_Loading = 0; break;
    case 4: break; // menus: step 1's hook
    case 5: c.Net_LogName = QStringLiteral("qmnet") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); break;
    case 6: call(h.Grid_Init); break;
    case 7: call(h.Captions_Set); break;
    case 8: call(h.PlayCount_Fill); break;
    case 9: {
        // These defaults must come before step 10 reads the file and step 20 takes the link
        // settings, or they would overwrite what those steps put there.
        net::NetSettingState &ns = net::netSettings();
        ns.Net_ChunkSize = 4096;
        ns.Net_TimeOut = 3000;
        ns.Net_ChunkCode = 4;
        ns.Net_TimeOutSec = 2;
        net::Net_SetTimeOutSec(2);
        Net_CurGroup() = 1;
        Net_CurEntry() = 0;
        c.Net_TimedOn = 0;
        c.Net_Running = 0;
        c.Net_TaskFile = QStringLiteral("Noname.zff");
        break;
    }
    case 10: NetCfg_Load(NetCfg_Path()); break;
    // Reads Net_Setting, so it has to follow the file read in step 10; step 26 in turn relies on
    // the link mode set here.
    case 11: NetCtl_ColumnsFromSetting(sys().Net_Setting); break;
    case 12: Net_Task_Reset(); break;
    case 13: call(h.Layout_Init); break;
    case 14: call(h.Window_Place); break;
    case 15:
        call(h.Window_Show);
        call(h.Events_Process);
        break;
    case 16: call(h.Trees_Mode); break;
    case 17: net::QM_Net_ListLoad(QStringLiteral("qmnet.zf1")); break;
    case 18: break; // read with step 11
    case 19: call(h.NameList_Fill); break;
    // Leaves Sys_Loading at -1, so step 21 starts with that value and no longer with the 0 of step
    // 3.
    case 20: QM_ZNet_LIST_UpDn(); break;
    case 21: c.Net_LocalMac = QM_API_Mac_Address(); break;
    case 22: Net_State_Load(layout().Cur_Screen); break;
    case 23:
        call(h.Events_Process);
        QM_ZNet_Team_Load(c.Net_TaskFile);
        break;
    case 24: call(h.Screen_Show); break;
    case 25:
        Net_TabChange(0);
        call(h.Tab_First);
        break;
    case 26: QM_ZNet_LIST_UpDn_ShowForm(); break;
    case 27: mainwin::view().Sys_Ready = 0; break; // the main window's first system tick runs the start actions
    case 28: call(h.Clock_Start); break;
    default: break;
    }
}

} // namespace

NetLoadResult QM_ZNet_Form_Load()
{
    NetStartState &st = netStart();
    st.Load_Steps.clear();
    st.Load_Failed = 0;
    NetLoadResult result = NetLoadResult::Loaded;
    bool failed = false;
    for (const NetStep &step : LoadSteps) {
        // A failure in step 6 skips 7 to 21 and goes on with 22. One in step 23 skips nothing,
        // since the steps after it are all past 22.
        if (failed && step.number < ResumeStep)
            continue;
        // Noted before the step runs, so a step that fails is in the record too.
        st.Load_Steps.push_back(step.number);
        try {
            runLoadStep(step.number, result);
        } catch (const std::exception &e) {
            // The first failure is recorded and shown; later ones pass without a message. The
            // result stays Loaded in both cases, so a caller learns of a failure from Load_Failed.
            if (!failed) {
                failed = true;
                st.Load_Failed = step.number;
                QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
            }
        }
        // A refusal ends the load at once, without the jump to ResumeStep, so the clock is not
        // started.
        if (result == NetLoadResult::Refused)
            return result;
    }
    return result;
}

// Reports its own exceptions instead of passing them on, so a failure here, as load step 20, does
// not make the load skip step 21.
void QM_ZNet_LIST_UpDn()
{
    sys().Sys_Loading = 0;
    // Its destructor runs after the catch block as well, so the flag is still 0 while an error box
    // is up.
    struct Back {
        ~Back() { sys().Sys_Loading = -1; }
    } back;
    try {
        net::NetSettingState &ns = net::netSettings();
        NetCfg_TakeLink(sys().Net_Setting, ns);
        net::Net_SetTimeOutSec(int16_t(ns.Net_TimeOutSec));
        NetCtlState &c = netCtl();
        // A column can hold 0 to 9, but these choices end at 5, 2 and 4. A value beyond falls back
        // to 0 before Reload_Window runs: a stored 7 for the cells becomes 0.
        if (c.Net_LookCells < 0 || c.Net_LookCells > 5)
            c.Net_LookCells = 0;
        if (c.Net_LookColor < 0 || c.Net_LookColor > 2)
            c.Net_LookColor = 0;
        if (c.Net_LookQuality < 0 || c.Net_LookQuality > 4)
            c.Net_LookQuality = 0;
        call(netStartHooks().Reload_Window);
        if (netCtlHooks().Team_Row)
            netCtlHooks().Team_Row(c.Net_TaskCur);
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

void QM_ZNet_LIST_UpDn_ShowForm()
{
    if (Net_LinkMode() == 2) {
        Net_Slot() = 1;
        Net_RelayTimerOn() = 1;
        // The refresh value is multiplied by 1000 for the timer, so 5 gives 5000.
        if (netStartHooks().RelayTimer_Interval)
            netStartHooks().RelayTimer_Interval(net::netSettings().Net_RelayRefresh * 1000);
    } else {
        Net_Slot() = 0;
        Net_RelayTimerOn() = 0;
    }
}

// Each GoesOn is returned before the settings are touched. With unattended set, the questions, the
// password and the saving of the task table are all passed over.
NetExitResult QM_ZNet_IDD_EXIT_Click(bool unattended)
{
    NetStartHooks &h = netStartHooks();
    NetCtlState &c = netCtl();
    NetStartState &st = netStart();
    if (st.Exit_Done)
        return NetExitResult::Ended;
    if (!unattended) {
        if (h.Exit_Ask && !h.Exit_Ask())
            return NetExitResult::GoesOn;
        if (mainwin::cfg().Opt_PassAsk[1] == 1 && QM_ProPlay_PassUser_Check() == 0)
            return NetExitResult::GoesOn;
        if (c.Net_TaskModified == -1) {
            // Without a Save_Ask hook the answer is No: the exit goes on and the table is not
            // saved.
            const NetAnswer a = h.Save_Ask ? h.Save_Ask(QM_ProPlay_Lang_Text(217) + c.Net_TaskFile + QStringLiteral("\n")
                                                            + QM_ProPlay_Lang_Text(218),
                                                        QM_ProPlay_Lang_Text(2170))
                                           : NetAnswer::No;
            if (a == NetAnswer::Cancel)
                return NetExitResult::GoesOn;
            if (a == NetAnswer::Yes) {
                QM_ZNet_Team_Save(c.Net_TaskFile);
                // A mark still set after the save is taken as a failed save, so the exit stops and
                // the changes stay in memory.
                if (c.Net_TaskModified == -1)
                    return NetExitResult::GoesOn;
            }
        }
    }
    // From here on no answer or reported error holds the exit back.
    c.Net_TaskModified = 0;
    QString err;
    try {
        // Runs before the columns are gathered, so whatever it changes in the window state is part
        // of what gets saved.
        call(h.Window_Capture);
        // Filled in as a copy, so an exception on the way leaves Net_Setting as it was.
        QString setting = sys().Net_Setting;
        NetCtl_ColumnsToSetting(setting);
        sys().Net_Setting = setting;
        if (!NetCfg_Save(NetCfg_Path(), &err))
            QM_ProPlay_MsgBox_Error(err);
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
    // Set before the main window's exit, so a call that comes back here from it returns Ended at
    // once instead of asking and saving again.
    st.Exit_Done = 1;
    if (h.Main_Exit)
        h.Main_Exit();
    else
        mainwin::IDD_EXIT_Click();
    return NetExitResult::Ended;
}

} // namespace qm::netctl
