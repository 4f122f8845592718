#pragma once
// The one start-up sequence of every display program (MDIForm_Load of the
// main window), as a table of numbered steps that run in order, each in the
// work modes that have it. The steps reach the main window through
// StartupHooks and the subsystems that come later through LaterHooks; a hook
// that is not installed leaves its part of the step out, so the sequence
// runs headless (tests drive it with fakes).
//
// Failures: the configuration reader reports its own. Any other step that
// fails shows one message box (its description, text 1, warning icon); a
// failure before the page timer step skips to that step, and from then on
// failures are ignored: the failing step is left and the next one runs.
// No step runs twice.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm::mainwin {

// What the start-up and the shut-down need of the main window.
struct StartupHooks {
    std::function<void()> Menus_HideInitial;      // hides Help 6, System 14 and 15, menu-bar menus 5 to 9
    std::function<void()> StatusBarList_Info;     // the texts of the current language
    // The scroll strips around the canvas; unset: they keep the sizes that
    // the main window gives them when it builds them.
    std::function<void()> Scroll_Frame;
    std::function<QSize()> Desktop_Size;          // desktop in pixels; without it the primary screen
    std::function<void(int16_t mode)> Screen_Add; // screen list: tables, canvases, play-out windows
    std::function<void()> Options_Show;           // edit lock and password check marks, tool-bar image
    std::function<void()> InitMode;               // zoom list and play-option check marks
    std::function<void()> Variant_Menus;          // menu captions and entries of the customer variants
    std::function<void(int16_t level)> I_SYS_Use_Click;                    // applies the user level
    std::function<void(const QRect &pixels, bool maximised)> Window_Place; // main window place and state
    std::function<void()> Window_Show;                                     // shows the main window
    std::function<void(int16_t screen)> Form_Play_Show; // creates and shows the screen's canvas
    std::function<void()> Screen_Playing;               // shows every play-out window at its place
    std::function<void()> Screen_List;                  // places the canvases or play-out windows
    std::function<void()> Window_Minimise;              // minimises the main window
    std::function<void()> Toolbar_Refresh;              // main tool bar button 1 image 1, cool bar refresh
};

StartupHooks &startupHooks();

// The interfaces of subsystems that are not there yet, in one place: each
// is filled by its subsystem once it exists; until then the step that calls
// it does what is written beside it (mostly nothing).
struct LaterHooks {
    // Users and passwords: reads the users file (start-up). Nothing yet.
    std::function<void()> Users_Read_File_CFG;
    // About box as the splash: shows it (true when shown) and unloads it.
    // Not yet: no splash, and no half-second wait for it.
    std::function<bool()> About_Show;
    std::function<void()> About_Unload;
    // Queue player and network programs: their tables (Queue_Rec, Net_Link).
    std::function<void()> Queue_Rec_Dim;
    std::function<void()> Net_Link_Dim;
    // Timers of the main window: the 1000 ms page timer, then the system,
    // refresh and Flash timers. Not yet: none runs; the start actions of the
    // system timer's first tick (Sys_Ready and Sys_Started -1) are taken at
    // once after the last step.
    std::function<void()> TimerPlayPage_Enable;
    std::function<void()> Timers_Enable;
    // Customer variant 24: the shift-counter database, opened at start and
    // closed at exit. Nothing yet.
    std::function<void()> Shift_Open;
    std::function<void()> Shift_Close;
    // Layout editor: the page tree window (opened docked at 0, 0; its place
    // for the exit) and the property tool window (shown and reloaded; shown
    // or not and its place for the exit). A window that is not there keeps
    // its stored columns unchanged at exit.
    std::function<void()> Opt_Tools_Open;
    std::function<std::optional<QPoint>()> Opt_Tools_Place;
    std::function<void()> Opt_Mode_Show;
    std::function<bool()> Opt_Mode_Visible;
    std::function<std::optional<QPoint>()> Opt_Mode_Place;
    // Layout editor: inserts page 1 of a new document into the page tree.
    // Not yet: the new document gets one empty page here.
    std::function<void(int16_t screen)> Tools_AddPage;
    // Workspace background window: shown behind the other windows. Nothing yet.
    std::function<void()> Play_Back_Show;
    // Play bar: loaded (not shown) at start. Nothing yet.
    std::function<void()> Play_Bar_Load;
    // Notice manager and queue-calling console: their place in pixels when
    // shown in the normal state (taken at exit). Not yet: the stored places stay.
    std::function<std::optional<QPoint>()> Notice_Place;
    std::function<std::optional<QPoint>()> QueueCall_Place;
    // Consoles of work modes 7, 8, 9: their exit command stores their
    // settings. Nothing yet.
    std::function<void()> Console_Exit;
    // Network status line and run log (QM_Net_Info: flag, colour, text).
    // Not yet: the stand-in keeps the text as Net_Message and appends it to
    // the run log while the run-log option is on, as the editor's does.
    std::function<void(int16_t flag, int16_t colour, const QString &text)> Net_Info;
    // Office render: quits Word (0) or Excel (1) when this program started it.
    std::function<void(int16_t which)> Office_Quit;
    // Serial ports: closes every open port slot. Nothing yet (none is opened).
    std::function<void()> Com_Close_All;
    // Page template gallery after a new document (IDD_ModePage). Nothing yet.
    std::function<void(int16_t mode)> IDD_ModePage;
    // USB-disk export dialog (file menu entry 5). Nothing yet.
    std::function<void()> Udisk_Show;
    // Stage-text console (work mode 9): the first item of a new document by
    // the console's play mode, and the refresh of its document list. Nothing yet.
    std::function<void()> TextConsole_New;
    std::function<void()> TextConsole_FileList_Refresh;
    // ---- LED display functions ----
    // The display-function dialog QM_SysInfo (system menu entry 14), shown
    // modally. Not yet: the command is one that comes later.
    std::function<void()> WorkInfo_Show;
};

LaterHooks &laterHooks();

// QM_Net_Info through the network's hook, or the stand-in above.
void QM_Net_Info(int16_t flag, int16_t colour, const QString &text);

// Paths and values that the start-up sets for the whole run.
struct StartupState {
    QString Sys_AppPath;                 // program folder, trailing "/"
    QString Sys_FilePath;                // folder of the last layout document used
    QString Sys_WinPath;                 // no Windows folders here: empty
    QString Sys_SysPath;                 // empty, as Sys_WinPath
    QString Sys_PathCopy;                // Sys_AppPath + "copy/"
    QString Sys_NetFolder;               // Sys_AppPath + "qmnet/"
    QString Sys_IniNet;                  // Sys_AppPath + "qm_net.ini"
    QString Sys_IniNetPlay;              // Sys_AppPath + "qmnet/qm_net.ini"
    QString Sys_IniPlay;                 // Sys_AppPath + "qmplay.ini" (the settings INI)
    QString Sys_IniFile;                 // Sys_AppPath + "qmfile.ini"
    QString Sys_NetDll;                  // Sys_AppPath + "qmnet/qmplay.lang" (the language library)
    QString Sys_IniUdisk;                // Sys_AppPath + "qm_udisk.ini"
    std::array<QString, 21> Sys_LogFile; // run log of each work mode for this year
    QString Sys_VersionShort = QStringLiteral("08.20"); // shown in the about box and titles
    int16_t Sys_NetMode = 0;                            // 1 in work mode 4
    int16_t Com_SlotMax = 10;                           // serial slots in use (48 in customer variant 24)
    std::array<QString, 2> Log_Mark;                    // "Play", "Work"
    uint64_t Sys_TimeStart = 0;                         // millisecond clock of the last operator activity
    int16_t Led_Reload = 1;       // the LED link reads its port settings before its first exchange
    int16_t Play_ScreenFirst = 1; // play range, set again by the play control
    int16_t Play_ScreenLast = 1;
    int16_t Play_BarScreen = 1; // screen chosen in the play bar

    int16_t Startup_Ran = 0;            // 1 once the sequence ran (it runs once per program run)
    int16_t Startup_FailedStep = 0;     // number of the first step that failed, 0 none
    QString Startup_FailedText;         // its description
    std::vector<int16_t> Startup_Steps; // numbers of the steps run, in order
};

StartupState &startup();

// How the start-up ended.
enum class StartResult {
    Started,       // the program runs (timers on, window shown by work mode)
    Refused,       // the start password was refused: restart block cleared, end the program
    Ended,         // the program was ended while it started (a signal): end it, nothing more runs
    AlreadyRunning // the sequence had run before in this program run; nothing done
};

// One step of the sequence.
struct StartStep {
    int16_t number;   // 1 .. 33
    const char *name; // what it does, for logs and tests
    uint32_t modes;   // work modes that run it: bit m for work mode m
};

// The step table in its order.
std::vector<StartStep> Startup_Table();
// True when the step runs in the work mode.
bool Startup_Runs(const StartStep &step, int32_t workMode);

// The start-up sequence. Work mode 0 becomes 1.
StartResult MDIForm_Load();

// Reads every screen's layout document, last screen first; the command line
// replaces screen 1's document (and its record takes it). Sys_FileName ends
// as the current screen's document.
void QM__MDI_Documents_Load();

// The operator check of a password switch: 0 the start password, 1 the exit
// password; 1 when the program may go on. Until the users' password prompt
// is installed (MsgBox PassUser_Ask), a switch that is on is named in a box
// and a run-log line (texts 30020, 30021) and the check passes, as if no
// password were set.
int16_t QM__MDI_Password_Check(int16_t which);

// The run-log line of the start (text 2890) and of the exit (text 2888):
// "(" + general date + ") [" + work-mode text + "] " + text.
QString Startup_RunLogLine(int32_t textNumber);

} // namespace qm::mainwin
