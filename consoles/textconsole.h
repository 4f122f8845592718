#pragma once
// The stage-text console QM__PlayText, start window of qmtext (work mode 9),
// without its window: its settings file "qmtext.cfg" (the console frame's,
// consoles/consoleframe.h, with the line 1 suffix ", PlayText"), the
// settings string Opt_TextConsole (render's TextDrawState: the renderer and
// the play engine read columns 23-28), the start and the exit.
//
// The stage-text play (the text grid, the play modes, the tool bar's play
// buttons, start and stop) plugs in through TextPlayHooks; the window
// (consoles/textconsole_ui.h) fills TextConsoleWindowHooks, through which the
// play reaches the window's controls.
//
// Tool bar buttons: 1 file frame, 2 previous row, 3 next row, 4 move up,
// 8 settings frame, 9 black screen, 11 play or stop, 12 help. Buttons 1 and 8
// are the console's own; the others go to TextPlayHooks::ToolbarMenu_ButtonClick.

#include "consoles/consoleframe.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace qm::consoles {

// The window's size as designed (8280 x 6945 twips) and its minimum (3300 x 2000).
inline constexpr QSize TextConsole_DesignSize{552, 463};
inline constexpr QSize TextConsole_MinSize{220, 133};
// Tool bar images of button 11: stopped, playing.
inline constexpr int TextConsole_ImagePlay = 10;
inline constexpr int TextConsole_ImageStop = 11;

struct TextConsoleState {
    QString Opt_TextConsoleMemo; // line 3 of qmtext.cfg, kept unchanged
    int16_t Icon_Phase = 0;      // which blink icon comes next (0 image 1, 1 image 2)
    int16_t Loaded = 0;          // 1 once the console is loaded: the exit then saves it
    std::unique_ptr<ConsoleFrame> frame; // the console frame over "qmtext.cfg"
};
TextConsoleState &textConsole();

// The frame of the stage-text console (created on first use).
ConsoleFrame &TextConsole_Frame();
// Its kind: "qmtext.cfg", ", PlayText", Opt_TextConsole, Opt_TextConsoleMemo.
ConsoleKind TextConsole_Kind();

// What the stage-text play gives the console (its install fills it).
struct TextPlayHooks {
    // The text grid, created inside the window (it stands under the frames).
    std::function<QWidget *(QWidget *parent)> Grid_Create;
    // The play's tool bar buttons (2, 3, 4, 9, 11, 12).
    std::function<void(int button)> ToolbarMenu_ButtonClick;
    // The play mode options and the move-up points box (the box's text).
    std::function<void(int16_t index)> OptWork_Click;
    std::function<void(const QString &text)> ComboWork_Click;
    // The grid reloaded from the renderer's recorded pages; a click on the row counter.
    std::function<void()> LIST_UpDn_Refresh;
    std::function<void()> SSpGridNo_Click;
    // The main window stopped the play (the play bar's close): the play's
    // own marks of it go.
    std::function<void()> Play_Stopped;
    // Start or stop of the stage-text play (the system menu's play-all in work mode 9).
    std::function<void()> QM_Playing;
    // The first item of a new document by the play mode (LaterHooks::TextConsole_New).
    std::function<void()> TextConsole_New;
};
TextPlayHooks &textPlayHooks();

// What the play reaches of the window (the window fills it; without a
// window each does nothing).
struct TextConsoleWindowHooks {
    std::function<void(int button, bool enabled)> Toolbar_Enable;
    std::function<void(int button, int image)> Toolbar_Image;
    std::function<void(int16_t mode)> OptWork_Show;       // the chosen play mode option
    std::function<void(bool shown)> ComboWork_Show;       // the move-up points box
    std::function<void(const QString &text)> ComboWork_Text;
    std::function<void(const QString &text)> SSpGridNo_Text; // the row counter "1/12"
    std::function<void()> Grid_Focus;                     // the focus to the grid when it is visible
    std::function<void()> TopMost_Again;                  // top-most again at its place and size
    std::function<void()> Window_Minimise;                // minimised, or restored when it was
};
TextConsoleWindowHooks &textConsoleWindowHooks();

// The controls of a play mode (LIST_UpDn and the mode options): buttons 2
// and 3 enabled unless the mode is 2 or 3, button 4 unless it is 1, the
// points box shown for 2 and 3 only. Modes above 3 count as 0.
void TextConsole_Mode_Show(int16_t mode);
// Column 23 as a mode 0 to 3 (above 3, or not a digit: 0).
int16_t TextConsole_Mode(const QString &settings);
// Columns 24-28 as points (0 automatic).
int32_t TextConsole_Points(const QString &settings);

// LIST_UpDn: the lock box, the level option, the mode option and its
// controls, the points box (Sys_Loading 0 meanwhile).
void TextConsole_LIST_UpDn();
// The console level: Sys_EditLevel[0], the main window's edit, tools and
// system menus shown only at level 2, its common tool band refreshed.
void QM__PlayText_Level_Set();
// The exit's save (the main window's exit in work mode 9).
void QM__PlayText_IDD_EXIT_Click();
// The tool bar's own buttons (1 file frame, 8 settings frame); the others
// go to the play.
void TextConsole_ToolbarMenu_ButtonClick(int button);
// The 500 ms timer: the clock text, and the next blink icon (1 or 2) while
// Play_Console is 1, else 0.
int TextConsole_Timer_Tick();

} // namespace qm::consoles
