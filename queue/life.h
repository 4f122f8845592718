#pragma once
// The queue manager's life in the queue player (work mode 3): one instance
// per user session, the load (the main window loaded hidden as the engine,
// "qmfile.cfg", the last queue, the notification area, the start actions),
// the close box and the exit, which saves the queue and "qmfile.cfg" and
// hands over to the main window's shut-down.
//
// Headless: the window QM__PlayFile fills LifeWindow with what it shows
// (tool bar, menus, places, tray icon, lists, captions); a hook left empty
// leaves its part out, so tests drive the steps with a recording window.
// Questions go through the standard modal question box of the file commands
// (mainwin/filecmds.h Ask), notices and errors through the program's message
// box (services/msgbox.h).
//
// Mended here:
// - An unattended exit (causes 2, 3, 10, 12) never asks, also not the save
//   question of a queue whose save failed: the queue stays on disk as it was,
//   "qmfile.cfg" is still written and the exit goes on, so a remote or timed
//   exit never waits for an answer nobody gives.
// - "qmfile.cfg" is written whole or not at all (a temporary file renamed
//   over the old one), so an exit cut short never leaves half a file.
// - A second instance whose first died: the dead one's lock is taken over.

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QLockFile;

namespace qm::queue {

// What the life steps ask of the queue manager window. Places are display
// pixels (the stored columns hold twips divided by 15, which are pixels).
struct LifeWindow {
    // Load step 1: tool bar button (1-based) enabled or not; an entry of a
    // menu ("I_SYS" the system menu, "I_HELP" the help menu) shown or hidden.
    std::function<void(int16_t button, bool enabled)> Toolbar_Enable;
    std::function<void(const QString &menu, int16_t entry, bool visible)> Menu_Visible;
    // Step 3: the editing frame's controls at their places (name-list panel,
    // command list over the path box, queue-file list level with the grid)
    // and the grid of 15 rows and 10 columns, every column centred.
    std::function<void()> Controls_Place;
    // Step 4: the screen list (mode 0), the captions of the language, the
    // count list's items ("1" .. "50", "999").
    std::function<void(int16_t mode)> Screen_Add;
    std::function<void()> StatusBarList_Info;
    std::function<void(const QStringList &items)> CountList_Fill;
    // Step 9: the play-property check marks (QM__PlayFile_Option_Marks) and
    // the name box (QM__PlayFile_Name_List_Fill).
    std::function<void()> Option_Marks;
    std::function<void()> Name_List_Fill;
    // Step 11: opens the queue file (QM__PlayFile_Queue_Open) and shows it
    // in the grid. Without it the life opens the file headless.
    std::function<void(const QString &path)> Queue_Open;
    // Step 12: both file lists show the folder; the window reloads.
    std::function<void(const QString &folder)> FileLists_Show;
    std::function<void()> LIST_UpDn;
    // Place and state. Window_Place puts the window in the normal state at
    // the place; Window_State answers 0 normal, 1 minimised, 2 maximised;
    // Window_NormalRect the place the window has (or would have) in the
    // normal state.
    std::function<void(const QRect &pixels)> Window_Place;
    std::function<int16_t()> Window_State;
    std::function<QRect()> Window_NormalRect;
    std::function<void()> Window_Hide;
    std::function<void()> Window_ShowNormal;
    // The notification-area icon: added with its tip text, removed at exit.
    std::function<void(const QString &tip)> Tray_Add;
    std::function<void()> Tray_Remove;
    // The window's 500 ms timer TimerFile (the scheduler's tick).
    std::function<void(bool on)> TimerFile_Enable;
};

// What the life asks of the program around the window.
struct LifeHooks {
    // Step 2: loads the main window hidden and runs the program's start-up
    // sequence; false when the start-up ended the program (refused password,
    // a signal). Without it nothing is loaded and the load goes on.
    std::function<bool()> MainWindow_Load;
    // Exit step 6: the main window's shut-down with the cause set; true when
    // the program ends. Without it mainwin's IDD_EXIT_Click.
    std::function<bool()> MainWindow_Exit;
    // Step 11: pending events run. Without it the platform's yield.
    std::function<void()> Events_Run;
};

// The life's state.
struct LifeState {
    LifeWindow window;
    LifeHooks hooks;
    std::shared_ptr<QLockFile> Instance_Lock; // held while this instance runs
    std::array<int16_t, 21> Opt_AutoRun{};    // per work mode: start with the session (column 22)
    int16_t AutoRun_Loaded = 0;               // column 22 as read (the autostart entry changes with it)
    int16_t Life_Loaded = 0;                  // 1 once Form_Load reached its last step
    int16_t Tray_Shown = 0;                   // 1 while the notification-area icon is there
    int16_t Hooks_Installed = 0;              // 1 once Queue_Install filled the hooks below
    int16_t Exit_Asking = 0; // 1 while the exit waits for an answer (a second exit is refused)
    QString Cfg_LastError;   // text of the last "qmfile.cfg" read or write failure ("" none)
};

LifeState &life();

// The lock file of the one instance: $XDG_RUNTIME_DIR/qmshow.lock, or, with
// no runtime folder, the temporary folder's qmshow-<uid>.lock.
QString Instance_LockPath();

// Form_Initialize: true when this is the only instance (the lock is held
// from now on, a dead instance's lock taken over); false when another
// instance runs: the program ends at once. An empty path takes
// Instance_LockPath().
bool Form_Initialize(const QString &lockPath = QString());

// The path of "qmfile.cfg" (the program folder's).
QString FileCfg_Path();

// Form_Load: the load of the queue manager (steps 1 to 15); false when the
// main window's start-up ended the program (nothing more runs).
bool Form_Load();

// Form_QueryUnload: true when the close request is cancelled (unload mode
// 0, the close box: the window is hidden); false lets it pass.
bool Form_QueryUnload(int16_t unloadMode);

// How an exit ended.
enum class LifeExit {
    Refused, // No, a refused password, Cancel or a failed save at the keep question: nothing written
    Saved,   // cause 3: the queue and "qmfile.cfg" saved, the program goes on
    Ended,   // handed over to the main window's shut-down, which ends the program
    GoesOn   // the main window's shut-down did not end the program
};

// IDD_EXIT_Click: the queue player's exit with the cause in Sys_ExitAction.
LifeExit IDD_EXIT_Click();

// "qmfile.cfg" written from the state now (exit step 4, without the
// window's columns); false with Cfg_LastError on failure.
bool Life_FileCfg_Save();

// Columns 59-79 of the option string from the window's state and place.
void OptString_Window(QString &opt, int16_t state, const QRect &normalPixels);

} // namespace qm::queue
