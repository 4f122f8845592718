#pragma once
// The floating play bar, without its window: the one command through which
// every play control of the system passes (ImageKey_Click), the bar's screen
// choice, its place on the desktop, its page counter and its picture phases.
//
// Command codes of ImageKey_Click (the keys pass their index):
//    0 play, 1 pause, 2 stop, 3 page back, 4 page forward: the per-screen
//      play command (0, 1, 2, 4, 5) on the target
//    5 close: work mode 3 hands play control back to the queue manager
//      (first-level password when its window is hidden); every other work
//      mode stops the target, asks every screen to stop and leaves the
//      play-out windows at the system timer's next tick; then the close step
//    6 minimise the bar, 7 exit (queue manager in work mode 3, the network
//      receiver in work mode 5, else the main window), 8 the tools popup
//   93 black screen, 99 play when not playing, else stop
// The target is the screen choice (0 all screens, n screen n) while the bar
// is shown (Opt_PlayShow(0) 1), else Play_BarScreen alone. After codes 0 to
// 4, 93 and 99 one play-log record is written while the run-log option is on.
//
// The window (consoles/playbar_ui.h) installs PlayBarState::hooks; without a
// hook its part is left out, so every code also runs headless.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::consoles {

// What the bar's model asks of its window and of the programs around it.
struct PlayBarHooks {
    // The window: shown top-most at its place without activation, hidden,
    // minimised, its top left in pixels, brought to the front.
    std::function<void()> Window_Show;
    std::function<void()> Window_Hide;
    std::function<void()> Window_Minimise;
    std::function<QPoint()> Window_Pos;
    std::function<void(QPoint)> Window_Move;
    std::function<void()> Window_Raise;
    // The screen choice's entries, its selection or its visibility changed;
    // the page counter, the animation frame or the window icon changed.
    std::function<void()> Choice_Refresh;
    std::function<void()> Picture_Refresh;
    // The bar's 500 ms timer on or off.
    std::function<void(bool on)> Timer_Enable;
    // Code 8: the main window's play-menu tools submenu popped up at the mouse.
    std::function<void()> Tools_Popup;
    // The primary display's size in pixels; without it 1920 x 1080.
    std::function<QSize()> Display_Size;

    // Work mode 3: the queue manager window visible, shown in its normal state.
    std::function<bool()> Queue_Visible;
    std::function<void()> Queue_ShowNormal;
    // Code 7: the exit of the queue manager (work mode 3), of the network
    // receiver (work mode 5), of the main window (the other work modes).
    std::function<void()> Queue_Exit;
    std::function<void()> Receiver_Exit;
    std::function<void()> Main_Exit;
};

// The bar's state (qm::ctx()).
struct PlayBarState {
    PlayBarHooks hooks;
    QStringList Bar_Entries;                 // the screen choice: "All", then "1.Name", "2.(停用)Hall" ...
    int16_t Bar_Choice = 0;                  // its selected entry (0 all screens, n screen n)
    bool Bar_ChoiceShown = false;            // the choice is shown with two screens or more
    bool Bar_Loaded = false;                 // Form_Load ran (the choice handler answers)
    bool Timer_On = false;                   // TimerTime runs (only while the bar is shown)
    int16_t Key_Hover = -1;                  // key showing its hover picture, -1 none
    std::array<int16_t, 2> Move_Phase{};     // 0 play animation frame, 1 icon blink phase
    QString Bar_Counter;                     // page counter text "3/12"
    bool Counter_White = true;               // counter text white (else black)
};

PlayBarState &playBar();

// The target screen of a command now: the choice while shown, else Play_BarScreen.
int16_t PlayBar_Target();

// The bar's command (codes above).
void ImageKey_Click(int16_t code);

// The 150-column play-log entry of a command code on a target, for the
// state after the command ran (the toggle logs what resulted); empty for
// codes that write no record.
QString PlayBar_LogEntry(int16_t code, int16_t target);

// The screen choice: mode 0 rebuilds it (selecting the main window's current
// screen), mode 1 rewrites its screen entries in place.
void Screen_Add(int16_t mode);
// An entry chosen: Play_BarScreen follows (1 for "All").
void ComboScreen_Click(int16_t index);
// A press on screen s's play-out window: Play_BarScreen, the choice while
// the bar is shown, and the visible bar brought to the front.
void PlayBar_ScreenSelect(int16_t s);

// The stored place with its defaults: a left of 0, -250 or less, or beyond
// the display's width becomes 50; a top of 0, -40 or less, or beyond its
// height becomes the height less 120.
QPoint PlayBar_PlaceDefault(QPoint stored, QSize display);

// Loading at start (hidden): choice built, place defaulted and stored back.
void PlayBar_Load();
// Shown (Opt_PlayShow(0) 1, timer on; minimised with the hide-player option).
void LIST_UpDn_ShowForm();
// The close step: hidden, place stored, Opt_PlayShow(0) 0, timer off.
void PlayBar_Close();
// The place after a drag, stored as the bar's.
void PlayBar_PlaceStore(QPoint topLeft);
// Shown or hidden without the close step (Opt_PlayShow(0) unchanged).
void PlayBar_Hide();

// The 500 ms tick: animation frame and page counter while playing, the
// icon blink in the queue player while its queue runs.
void TimerTime_Timer();
// The counter's colour turns between white and black.
void LabKey_Click();
// The page counter of a screen: "current/count".
QString PlayBar_Counter(int16_t screen);

} // namespace qm::consoles
