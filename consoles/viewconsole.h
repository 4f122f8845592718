#pragma once
// The live-broadcast console QM__PlayView, the start window of work mode 8:
// what it decides without a window.
//
//   qmview.cfg            three lines of quoted fields in the program folder:
//                         1 product line + ", PlayView", version, date (not read);
//                         2 Opt_ViewConsole (50 columns), Sys_FileName;
//                         3 Opt_ViewConsoleMemo (a quote inside stored as
//                           character 31), "" (not read)
//   Opt_ViewConsole       columns 1-20 width, height, left, top (pixels,
//                         five zero-padded digits; only left and top are
//                         read), 21 password lock "1", 22 console level
//                         "0" general, "1" standard, "2" professional;
//                         23-50 written back as read
//   tool bar              1 file frame, 2 page back, 3 page forward, 7 play
//                         every enabled screen, 8 black out Cur_Screen,
//                         10 settings frame (hidden while live), 11 help
//   live state            Play_Console, switched by the play-all command
//                         (I_SYS 0 in work mode 8); leaving it may ask the
//                         first-level password and never stops the screens
//   console level         Sys_EditLevel[0] and the main window's editing
//                         menus and tool bars that it allows
//
// The main window clears Play_Console when it leaves play-out after the play
// bar's close; the tool bar then leaves its live look too (at once through
// the play marks hook, and at the next timer tick whatever cleared it).
//
// The window (consoles/viewconsole_ui.h) fills ViewConsoleHooks.

#include "consoles/consoleframe.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QTime>

#include <cstdint>
#include <functional>
#include <memory>

namespace qm::consoles {

// The window's size as designed (9060 x 4740 twips), the size the fallback
// place is computed with, and the fixed size it then gets (4800 x 4300).
inline constexpr QSize ViewConsole_DesignSize{604, 316};
inline constexpr QSize ViewConsole_FixedSize{320, 287};
// Tool bar images of the play button: not live, live.
inline constexpr int ViewConsole_ImagePlay = 10;
inline constexpr int ViewConsole_ImageLive = 11;

// The console's own values.
struct ViewConsoleState {
    QString Opt_ViewConsole;             // the settings string, 50 columns
    QString Opt_ViewConsoleMemo;         // line 3 of qmview.cfg, kept unchanged
    int16_t Icon_Phase = 0;              // which blink icon comes next (0 image 1, 1 image 2)
    int16_t Tool_Live = 0;               // 1 while the tool bar shows the live look
    int16_t Loaded = 0;                  // 1 once the console is loaded: the exit then saves it
    std::unique_ptr<ConsoleFrame> frame; // the console frame over "qmview.cfg"
};
ViewConsoleState &viewConsole();

// The frame of the live-broadcast console (created on first use) and its
// kind: "qmview.cfg", ", PlayView", Opt_ViewConsole, Opt_ViewConsoleMemo.
ConsoleFrame &ViewConsole_Frame();
ConsoleKind ViewConsole_Kind();

// What the console shows and hides of the main window for a console level.
struct ViewLevelControls {
    int16_t level = 0;
    bool menus = false;       // CM_MENU 1, 2, 3 (edit, tools, system)
    bool mainButtons = false; // ToolbarMenu 5 and 7 to 18
    bool basicKinds = false;  // ToolbarTools 1, 7, 8, 10, 12
    bool fullKinds = false;   // ToolbarTools 5, 6, 9, 11, 13 to 17
    bool bands = false;       // ToolbarTools and ToolbarList (cool bar bands 2 and 3)
    bool treeBar = false;     // the layout tree's ToolbarOpt
};

// What the console needs of its window and of the main window beyond the
// frame's hooks (ViewConsole_Frame().hooks).
struct ViewConsoleHooks {
    // The tool bar's look: live (button 10 hidden, image 11 on button 7) or not.
    std::function<void(bool live)> Tool_Look;
    // The console top-most again at its place.
    std::function<void()> TopMost_Again;
    // The main window's controls for a level.
    std::function<void(const ViewLevelControls &controls)> Level_Apply;
    // The layout tree's tool bar shown or hidden (the editor's window).
    std::function<void(bool shown)> TreeBar_Show;
    // Minimised (the hide-player option when the screens play out); minimised
    // or restored (the main window's play menu).
    std::function<void()> Window_Minimise;
    std::function<void()> Window_Toggle;
};
ViewConsoleHooks &viewConsoleHooks();

// Reads qmview.cfg into the console's state and Sys_FileName; a missing or
// unreadable file is reported once (title text 223) and the defaults stay.
void ViewConsole_Cfg_Load();
// The exit: takes the window's place while it is in the normal state and
// writes qmview.cfg whole; a failure is reported and the exit goes on.
void QM__PlayView_IDD_EXIT_Click();

// ---- place, level ----------------------------------------------------------------------------

// The top left at start on a display of that size: left from columns
// 11-15, top from 16-20; one below 1 or at or beyond the display's width
// (height) centres the designed window on that axis. The stored width and
// height are not used: the window has its fixed size.
QPoint ViewConsole_Place(const QString &settings, const QSize &display);
// The level of the settings string (column 22) and what it allows.
int16_t ViewConsole_Level(const QString &settings);
ViewLevelControls ViewConsole_LevelControls(int16_t level);
// Sys_EditLevel[0] from column 22 and the main window's controls by it.
void QM__PlayView_Level_Set();

// ---- handlers --------------------------------------------------------------------------------

// Lock box (0 clear, 1 ticked) and level option (0 .. 2).
void QM__PlayView_CheckSet_Click(int16_t value);
void QM__PlayView_OptSet_Click(int16_t index);
// A tool bar button (1-based); buttons without a command do nothing.
void QM__PlayView_ToolbarMenu_ButtonClick(int button);
// The play-all command of work mode 8: switches the live state.
void QM__PlayView_QM_Playing();
// The tool bar follows Play_Console when something else cleared it.
void QM__PlayView_Follow();
// The file frame buttons on Cur_Screen: 0 page back, 1 page forward, 2 play, 3 stop.
void QM__PlayView_CmdPlay_Click(int16_t index);
// A chosen file of the list's folder opened into the current screen (a
// double-click, Enter, the open-file button); nothing without a name; no
// play follows.
void QM__PlayView_File_Choose(const QString &folder, const QString &name);

// The 500 ms timer: caption (text 1750 and the time of day), the clock
// panel text, the blink icon (0 none, 1 or 2 the image) while live.
struct ViewTick {
    QString caption;
    QString clock;
    int icon = 0;
};
ViewTick QM__PlayView_TimerList(const QTime &now);

} // namespace qm::consoles
