#pragma once
// The network controller's state: one struct reached through netCtl().
//
// The controller shares some values with the link and the services; each
// lives in one place and is reached through the accessors below, never
// copied:
//   Net_Slot, Net_LinkMode, Net_CurGroup, Net_CurEntry, Net_RelayTimerOn,
//   Net_TimeOut: the link's slot state (net/link/slots.h);
//   Net_ChunkSize, Net_ChunkCode, Net_TimeOutSec, Net_CopyRule,
//   Net_RelayRefresh: the settings (net/link/settings.h);
//   Net_Group, Net_GroupCount: the player-group list (net/link/groups.h);
//   Net_FtpHead: the relay hand-over (net/link/relayctl.h);
//   MsgBox_Off (1 while a run goes on: the message box shows nothing):
//   services/msgbox.h; Net_Setting: qm::sys().

#include "net/controller/tasks.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::netctl {

inline constexpr int Net_TabCount = 11;      // tabs remembered (0 distribution, 1 remote control, 2 play list, 3 log)
inline constexpr int Net_TabLayoutCount = 10;

struct NetCtlState {
    // ---- window state ----
    int16_t Net_Tab = 0;                        // current tab
    int16_t Net_Screen = 1;                     // screen chosen for the current tab (1-based)
    std::array<int16_t, Net_TabCount> Net_TabScreen{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int16_t Net_TimedOn = 0;                    // 1 while timed distribution is on
    int16_t Net_ScreenSel = 1;                  // the screen chosen in the window
    int16_t Net_ScreenKeep = 1;                 // Cur_Screen at load

    // ---- the task table ----
    std::vector<NetTask> Net_Task{NetTask{}, NetTask{}}; // 0 .. Net_TaskCount, element 0 unused
    int32_t Net_TaskCount = 1;
    int32_t Net_TaskCur = 1;
    int16_t Net_TaskModified = 0;               // -1 after an unsaved change
    QString Net_TaskFile = QStringLiteral("Noname.zff");

    // ---- what qmnet.cfg holds besides Net_Setting ----
    std::array<QString, 3> Net_TreeSel;         // 1 remote-control tree selection, 2 kept
    std::array<QString, 3> Net_ListMask;        // 1 remote-control list mask, 2 kept
    QString Net_NameList;                       // task names, CRLF separated
    QString Net_CfgSpare;                       // line 4, kept
    QString Net_CfgVersion;                     // version item of line 1 as read

    // ---- values of the settings text the window uses ----
    int16_t Net_TreeMode = 0;                   // column 9
    std::array<int16_t, Net_TabLayoutCount> Net_TabLayout{}; // columns 25-34
    int16_t Net_LookNormal = 0;                 // columns 4-8
    int16_t Net_LookFull = 0;
    int16_t Net_LookCells = 0;
    int16_t Net_LookColor = 0;
    int16_t Net_LookQuality = 0;
    int16_t Net_WindowState = 0;                // column 260 (2 maximised)
    std::array<int32_t, 4> Net_WindowPlace{};   // left, top, width, height in pixels (261-280)

    QString Net_LocalMac;                       // this PC's adapter address
    QString Net_LogName;                        // "qmnet" + today's short date

    // ---- the task grid: row 0 the titles, row i task i, columns 0-9 ----
    std::vector<std::array<QString, 10>> Net_Grid = std::vector<std::array<QString, 10>>(size_t(Net_GridRows));

    // ---- timed distribution ----
    int32_t Net_QueuePos = 0;                   // task the timed run starts
    int16_t Net_QueueBusy = 0;                  // 1 while a timed task's run goes on
    qint64 Net_QueueStart = 0;

    // ---- run state ----
    int16_t Net_Running = 0;                    // a distribution or command run goes on
    // The run's start, counts, blink and per-player labels live in the run's own state (net/controller/run.h).
    int16_t Net_RelayWait = 0;                  // a relay job is out, waiting for its answer
    qint64 Net_RelayWaitStart = 0;
    int16_t Net_RelayDone = 0;
    std::array<int32_t, 3> Net_RelayCounts{};   // ok, failed, total of the relay job
    // ---- the monitoring picture (drawn by the monitoring run, shown by the window) ----
    QImage PicLook;                             // the cells as last drawn
    QString LabLook;                            // its label ("0.0s")
};

NetCtlState &netCtl();

// What the controller's window fills in; unset hooks are left out.
struct NetCtlHooks {
    std::function<void(const QString &caption)> Caption_Set; // the window caption
    std::function<void()> Team_GridFill;                     // the task grid from the table
    std::function<void(int32_t task)> Team_Row;              // one grid row from its task
    std::function<void()> Team_Edit;                         // the task panel shows Net_TaskCur
    // Shows or hides the task panel (the distribution menu's first item,
    // the task tool bar's "show"); unset: nothing.
    std::function<void()> TaskPanel_Toggle;
    // The distribution run (mode 0 test, 1 send) and its stop (fromRun 0:
    // from outside the run); filled by the run.
    std::function<void(int16_t mode)> NetSend_Do;
    std::function<void(int16_t fromRun)> NetSend_CloseDo;
    // The window's questions and file dialogs; unset: No, and no file.
    std::function<int(const QString &text, const QString &title)> Question_YesNoCancel; // 0 yes, 1 no, 2 cancel
    std::function<bool(const QString &text, const QString &title)> Question_YesNo;
    std::function<QString(bool save, const QString &title, const QString &fileName)> File_Dialog;
    std::function<void(int button, bool enabled)> Toolbar_Enable;  // task tool bar buttons 14-16
    std::function<void()> Window_Minimise;
    std::function<void()> Look_Paint;                              // PicLook / LabLook changed
    // ---- task panel and trees ----
    // Tree 0 or 1 changed in the model (rebuilt by Tools_Add_TreePage or
    // re-ticked by LIST_UpDn_Page): the window shows it again.
    std::function<void(int16_t tree)> Tree_Refresh;
    // ---- link hooks ----
    std::function<void(int panel, const QString &text)> Status_Panel;        // StatusBarList panels 1-3
    std::function<void(const QColor &colour, const QString &line)> TextNet_Add;  // the information box
    // The live log box (TextLook 0). Unset, as in the program, whose log
    // tab takes the link's lines itself (logtab_ui.cpp): nothing.
    std::function<void(const QColor &colour, const QString &line)> TextLook_Add;
    std::function<void(float fraction, const QString &text)> LabNet_Progress;   // caption and bar (0 hides it)
    std::function<void(int element, const QString &text)> LabNet_Caption;      // one label of the LabNet pair
    std::function<void(bool on)> TimerFTP_Enable;                              // the relay poll's timer
    std::function<void(int16_t fromRun)> NetLook_CloseDo;                      // ends a remote-control run
    std::function<void()> Trees_Changed;                                       // both trees rebuilt and re-ticked: shown again
};
NetCtlHooks &netCtlHooks();

// The shared values (see above).
int16_t &Net_Slot();
int16_t &Net_LinkMode();
int16_t &Net_CurGroup();
int16_t &Net_CurEntry();
int16_t &Net_RelayTimerOn();
int32_t &MsgBox_Off();

// The task table back to one empty task, current 1, not modified.
void Net_Task_Reset();
// The current task (element Net_TaskCur, clamped into 1..Net_TaskCount).
NetTask &Net_TaskAt(int32_t index);

// Window state: what the window load sets (tabs to 1, timed off, tab 0 with
// its screen); a tab change; a screen chosen on the current tab.
void Net_State_Load(int16_t curScreen);
void Net_TabChange(int16_t tab);
void Net_ScreenChoose(int16_t screen);

} // namespace qm::netctl
