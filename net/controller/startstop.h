#pragma once
// The controller program's start and stop, without its window: the load as
// a table of steps (the window's steps call hooks that the window fills),
// the reload of the link values from the settings text, the link-mode
// switch and the exit.
//
// Load: work mode 4 with the main window loaded hidden as the engine, the
// link defaults (4096-byte chunks, 3000 ms), "qmnet.cfg", the settings'
// columns into the window's values, one empty task, the player-group list
// "qmnet.zf1", the reload, the task file, tab 0, the link mode, the clock.
// Exit: the question, the exit password and the save question (all three
// skipped when unattended), the window's columns into the settings text,
// "qmnet.cfg" written anew, then the main window's exit.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::netctl {

struct NetStep {
    int16_t number;
    const char *name;
    bool window; // carried out by a window hook (left out without one)
};

// The load's steps in their order, and the exit's.
std::vector<NetStep> NetCtl_LoadTable();
std::vector<NetStep> NetCtl_ExitTable();

// Answers of a Yes/No/Cancel question.
enum class NetAnswer { Yes, No, Cancel };

struct NetStartHooks {
    // Load.
    // 1, 4: tool bar and menus. Unset, as in the program: nothing (the
    // window builds its tool bars and menus with itself, before the load).
    std::function<void()> Menus_Init;
    std::function<bool()> Main_Load;               // 2: the main window loaded hidden; false: the start was refused
    std::function<void()> Grid_Init;               // 6: the task grid, 11 rows of 10 centred columns
    std::function<void()> Captions_Set;            // 7: screen choices and captions
    std::function<void()> PlayCount_Fill;          // 8: "1" to "50" and "999"
    std::function<void()> Layout_Init;             // 13: the arrangement of the controls
    std::function<void()> Window_Place;            // 14: place and state from netCtl()
    std::function<void()> Window_Show;             // 15
    std::function<void()> Trees_Mode;              // 16: Net_TreeMode into both trees
    std::function<void()> NameList_Fill;           // 19: the name box from Net_NameList
    std::function<void()> Screen_Show;             // 24
    std::function<void()> Tab_First;               // 25: tab 0 shown (the state is set without it)
    std::function<void()> Clock_Start;             // 28: the 500 ms clock timer
    std::function<void()> Events_Process;          // 15, 23: pending window events once
    // Reload: trees rebuilt, scale and monitoring menus, the cells laid out.
    std::function<void()> Reload_Window;
    // Link mode: the relay poll timer's interval in ms (left disabled).
    std::function<void(int32_t intervalMs)> RelayTimer_Interval;
    // Exit.
    std::function<bool()> Exit_Ask;                // 1: true to go on; unset: go on
    std::function<NetAnswer(const QString &text, const QString &title)> Save_Ask; // 3; unset: No
    std::function<void()> Window_Capture;          // 5-6: Net_WindowState and, when normal, Net_WindowPlace
    std::function<void()> Main_Exit;               // 8: the main window's exit; unset: mainwin's
};
NetStartHooks &netStartHooks();

struct NetStartState {
    std::vector<int16_t> Load_Steps; // steps carried out by the last load, in order
    int16_t Load_Failed = 0;          // first step that failed, 0 none
    int16_t Exit_Done = 0;            // 1 once the exit wrote its file and ended
};
NetStartState &netStart();

enum class NetLoadResult { Loaded, Refused };
enum class NetExitResult { GoesOn, Ended };

// The window load.
NetLoadResult QM_ZNet_Form_Load();
// The reload from the settings text (link values, window, current row).
void QM_ZNet_LIST_UpDn();
// The link mode applied to the relay poll.
void QM_ZNet_LIST_UpDn_ShowForm();
// The exit. Unattended: no question, no password, no save question (the
// task table is left unsaved); "qmnet.cfg" is written in every case.
NetExitResult QM_ZNet_IDD_EXIT_Click(bool unattended = false);

// The window's own columns written into a settings text (exit steps 5-6;
// the place only when the window state is normal).
void NetCtl_ColumnsToSetting(QString &setting);
// The columns read at load (steps 11, 14, 18).
void NetCtl_ColumnsFromSetting(const QString &setting);

} // namespace qm::netctl
