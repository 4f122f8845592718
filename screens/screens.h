#pragma once
// The screen windows of the program: one borderless play-out window per
// display screen (Form_Playing, screens/playwindow.h) and the one hidden work
// window (Form_Play_Use, screens/workwindow.h) that owns the program's message
// box and its closing timer.
//
// The windows are thin. What a play-out window shows comes from the window
// renderer through Playing_PaintControls. Its presses, keys and double
// clicks are decided here (screens/events.h), over the values and commands
// of the windows above this room: the main window, the play bar, the notice
// console, the queue manager, the network controller and the settings
// dialog, each installing its hooks below. Every hook is optional: unset,
// its part of the event does nothing (a window that does not exist yet).
//
// The windows need a QApplication; without one (headless programs and
// tests) no window is created and the accessors give nullptr.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include "screens/events.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace qm::screens {

class Form_Playing;
class Form_Play_Use;

// What the play-out windows read of the main window's values (owned there).
struct PlayingMain {
    int16_t Sys_SettingsOpen = 0;          // the system settings dialog is open
    int16_t Sys_TestOpen = 0;              // the screen test is open
    int16_t Opt_TopMost = 0;               // play-out windows top-most
    std::array<int16_t, 2> Opt_PlayShow{}; // 0 the play bar shown, 1 the notice console shown
    int16_t Play_BarScreen = 1;            // screen chosen in the play bar
};

// The system settings dialog's side of the screen setting: its working copy
// of the screen list (Screen_RecEdit with Screen_CountEdit entries, the
// edited entry Screen_CurEdit) and the fields of its screen tab. The dialog
// fills these while it is open; unset, the play-out windows have no entry to
// draw or write and leave the fields alone.
struct ScreenSettingHooks {
    std::function<int16_t()> Screen_CountEdit;
    std::function<int16_t()> Screen_CurEdit;
    std::function<void(int16_t screen)> Screen_CurEdit_Set;
    // The rectangle and ScreenInfo of entry s; false when there is none.
    std::function<bool(int16_t screen, QRect &place, QString &info)> RecEdit_Get;
    std::function<void(int16_t screen, const QRect &place, const QString &info)> RecEdit_Put;
    // Scr_Next (0 while the program fills the fields, -1 when they are the
    // operator's), Scr_Mark (1: unsaved changes), the position fields
    // TextXY(0..3) and the enabled state of the buttons SSCmdOk(i).
    std::function<void(int16_t value)> Scr_Next_Set;
    std::function<void(int16_t value)> Scr_Mark_Set;
    std::function<void(int index, const QString &text)> TextXY_Set;
    std::function<void(int index, bool enabled)> SSCmdOk_Enable;
    // Shows the fields of Screen_CurEdit; brings the dialog to the front.
    std::function<void()> Screen_List;
    std::function<void()> ToFront;
};

struct ScreensState {
    // Play-out window of each screen index (0 exists, screens use 1 upward),
    // created when first used; sized by the screen tables' re-size.
    std::vector<QPointer<Form_Playing>> Screen_FormPlaying;
    // The hidden work window, created when first used.
    QPointer<Form_Play_Use> workWindow;

    // ---- the screen test's colour view ----
    // -1 while the colour view of the hidden work window runs (set by the
    // screen test, cleared by the view at a press), else 0.
    int16_t Sys_MouseColor = 0;

    // ---- hooks of the main window ----------------------------------------
    // Play menu command by entry (0 play or stop, 6 screen show or exit).
    std::function<void(int16_t index)> I_PLAY_Click;
    // The exit command, the full shut-down.
    std::function<void()> IDD_EXIT_Click;
    // The main window's values that a press reads; unset: the defaults of
    // PlayingMain (no dialog open, no option on, the play bar on screen 1).
    std::function<PlayingMain()> Main_Values;
    // The play bar's screen (Play_BarScreen) follows the pressed window.
    std::function<void(int16_t screen)> Play_BarScreen_Set;
    // The pop-up menus, by kind, each installed by the window that owns it;
    // an unset kind shows nothing. Global position in pixels.
    std::array<std::function<void(QPoint global)>, PlayingMenu_Count> Playing_Popup;

    // ---- hooks of the floating windows of the front ends -------------------
    // Entry s of the play bar's and the notice console's screen lists.
    std::function<void(int16_t screen)> PlayBar_ScreenSelect;
    std::function<void(int16_t screen)> PlayLive_ScreenSelect;
    // The play bar: shown or not; brought to the front.
    std::function<bool()> PlayBar_Visible;
    std::function<void()> PlayBar_ToFront;
    // The queue manager's window is hidden (queue player).
    std::function<bool()> QueueManager_Hidden;
    // The network controller: its monitoring view shown full screen
    // (Net_LookFullScreen 1), and its grid laid out again on the play-out
    // window (LIST_Init_Draw).
    std::function<bool()> Net_LookFullScreen;
    std::function<void(int16_t mark)> ZNet_LIST_Init_Draw;

    // ---- the system settings dialog while the screens are being set up ----
    ScreenSettingHooks setting;

    // ---- hook of the window renderer -------------------------------------
    // Paints the window controls of a screen onto its play-out window, layer 0
    // first, over the back colour; exposed is the part to repaint.
    std::function<void(int16_t screen, QPainter &painter, const QRect &exposed)> Playing_PaintControls;

    // The platform's plain warning box of the windows' error traps (text,
    // title); unset: a modal box with the warning icon. Tests replace it.
    std::function<void(const QString &text, const QString &title)> plainWarning;

    ScreensState() = default;
    ScreensState(const ScreensState &) = delete;
    ScreensState &operator=(const ScreensState &) = delete;
    ~ScreensState(); // deletes the windows while the application still exists
};

ScreensState &screens();

// The play-out window of screen index s, created (hidden) when missing;
// nullptr for an index outside 0 .. Max_Screen or without a QApplication.
Form_Playing *Screen_FormPlaying(int16_t s);
// The same without creating it.
Form_Playing *Screen_FormPlaying_Find(int16_t s);
// Sizes the table for indexes 0 .. n: the windows up to n stay, those above
// are hidden and deleted once the event loop runs again (their screens no
// longer exist). Nothing is created here.
void Screen_FormPlaying_Redim(int16_t n);
// The screen a play-out window belongs to: the first index 0 .. n whose
// window it is; 1 when it is in none.
int16_t Playing_ScreenOf(const QWidget *window, int16_t n = INT16_MAX);

// The hidden work window, created on first use; creating it installs the
// message box's presenter and closing timer (services/msgbox.h). nullptr
// without a QApplication.
Form_Play_Use *workWindow();

// The main window's values (PlayingMain), the defaults without the hook.
PlayingMain Playing_MainValues();

// Columns 1-24 of a ScreenInfo: left, top, width and height, each as six
// zero-padded digits, a negative value as "-" and five digits (out of range
// values are held to the widest that fit).
void ScreenInfo_PutPlace(QString &info, const QRect &place);
// The text of the screen-setting frame: "(1) X=0 Y=0 W=1024 H=768".
QString Form_Draw_Text(int16_t screen, const QRect &place);

// Shows an error of a window's trap in the plain warning box, text 1 as title.
void Screens_PlainWarning(QWidget *owner, const QString &text);
// Runs a handler body and traps its errors into the plain warning box.
void Screens_Trap(QWidget *owner, const std::function<void()> &body);

} // namespace qm::screens
