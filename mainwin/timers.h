#pragma once
// The main window's timers: one play timer per display screen
// (TimerPlayRun), the 1000 ms page timer (TimerPlayPage), the 500 ms refresh
// timer (TimerPlay), the 10 ms Flash timer (TimerMove) and the 500 ms system
// timer (TimerSystem), with their handlers.
//
// Play timers. Each tick of a screen's play timer runs one play step of the
// screen, as a 1 ms timer would, but the timer fires only when the engine
// next needs a step (engine/playstep.h QM_ZPlaying_Step_Due): at most
// Step_Poll ms after the last step, at once after a wake (yet a tick a
// millisecond at most), every millisecond while an effect draws each of its
// steps every millisecond, once a display frame while its steps are left
// undrawn (paced presents). A screen with nothing to step so costs a few
// cheap calls a second, and no core is kept busy.
//
// The service timers keep a fixed schedule (each due time the last one plus
// the interval, whatever the lateness of a tick), so that page times do not
// drift.
//
// Frame timer. A display shows a new picture once a frame (60 a second),
// while an effect may step every millisecond. The frame timer paces the
// presents: a form whose pictures changed asks for the next frame
// (render/controls.h Present_Request), and at that frame the timer first
// runs any play timer that is due by then, lets the engine draw the effect
// steps it left undrawn (engine/playstep.h QM_ZPlaying_Present_Draw), and
// then asks each changed form's window to repaint, once (Form_Present). It
// is armed only while something waits for a frame: at once when nothing was
// presented in the frame of the request yet, else for the next frame; frames
// fall on a fixed grid of the clock (render/controls.h Present_FrameNext).
//
// Time. While the platform clock is real, every timer is a single-shot
// QTimer armed for its next due time, run by the event loop. On the virtual
// clock no QTimer is armed: Timers_RunUntil runs the due timers in time
// order, moving the clock on, so that tests play on virtual time through the
// same handlers.
//
// Mended here: the system timer keeps a pending stop or black screen while
// an engine has not carried out its stop request yet (it completes it at a
// later tick), and the Flash timer passes a paused or stopping screen over
// instead of ending its tick there, so one screen's pause never holds the
// others.

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "layout/layoutmodel.h"

namespace qm::mainwin {

// Intervals of the service timers (ms).
inline constexpr uint64_t TimerPlayPage_Interval = 1000;
inline constexpr uint64_t TimerPlay_Interval = 500;
inline constexpr uint64_t TimerMove_Interval = 10;
inline constexpr uint64_t TimerSystem_Interval = 500;

// What the timers call in modules that come later; without a hook its part
// is left out.
struct TimerHooks {
    // System timer: the play-control block of the network receiver (the
    // main window's play clock), the timed monitor power and brightness
    // schedule, the timed background music, the shift marks' consumer.
    std::function<void()> QM__MDI_Play_Clock;
    std::function<void()> Power_Brightness;
    std::function<void()> Background_Music;
    // Start actions of the work modes: the queue player's queue, the
    // controller's timed distribution, the queue-calling console reopened,
    // the advertising window of customer variant 2.
    std::function<void()> Queue_Start;
    std::function<void()> Net_AutoPlay;
    std::function<void()> QueueCall_Open;
    std::function<void()> Demo_Show;
    // The queue player's start actions hide the play bar, its way in being
    // the notification-area icon; true keeps the bar shown (no notification
    // area holds the icon). Unset: hidden.
    std::function<bool()> Queue_BarKept;
    // Status bar: the marquee text (editor, not in play-out mode) and the
    // about picture's image number.
    std::function<void(const QString &text)> Marquee_Show;
    std::function<void(int16_t image)> PicAbout_Show; // unset (no main window): nothing is shown
    // Page timer: the serial output of the LED controller variants, the
    // score exchange, the USB-disk play package, a left or middle mouse
    // button down now.
    std::function<void()> Com_Output;
    std::function<void()> Score_Com;
    std::function<void(int16_t screen)> Udisk_Play;
    std::function<bool()> Mouse_Pressed;
    // Customer variant 22: the play-out window of screen 1 shown or hidden.
    std::function<void(int16_t screen, bool shown)> Playing_SetVisible;
    // Refresh timer: the hosted items' checks of a screen (media ends,
    // pause and resume, stay over), after the engine's share.
    std::function<void(int16_t screen)> Hosted_Refresh;
    // Flash timer: one Flash window with a step value (the hosted handler
    // counts its ticks and forwards the movie a frame). While this hook is
    // not installed the Flash timer is not run at all.
    std::function<void(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)> Flash_Step;
    // Play log: a start record (code 0) for the screens that the entry text names.
    std::function<void(int16_t code, const QString &file, const QString &entry)> PlayLog_Add;
};

TimerHooks &timerHooks();

class TimerBackend;

// The timers' state.
struct TimersState {
    // Switches and the next due time (clock::tick64) of each timer.
    bool pageOn = false, refreshOn = false, moveOn = false, systemOn = false;
    uint64_t pageDue = 0, refreshDue = 0, moveDue = 0, systemDue = 0;
    std::array<bool, ScreenSlots> playOn{};      // TimerPlayRun(s) enabled
    std::array<uint64_t, ScreenSlots> playDue{}; // when it fires next
    std::array<uint64_t, ScreenSlots> playLast{}; // when it fired last (once a millisecond at most)
    bool frameOn = false;                         // the frame timer waits for its frame
    uint64_t frameDue = 0;                        // that frame
    uint64_t frameLast = 0;                       // clock of the last present
    bool framePresenting = false;                 // inside the frame timer's present
    std::shared_ptr<TimerBackend> backend;       // the QTimers (real clock only)

    // Page timer.
    int32_t Back_SwitchTime = 0;  // workspace background switch seconds (the background dialog)
    int32_t Back_SwitchCount = 0; // its countdown
    std::array<std::array<int16_t, 11>, 6> Pass_Remembered{}; // remembered passwords, -1 accepted
    int16_t Pass_ClearCount = 0;                              // seconds since the last accepted password
    int16_t Play_ComDelay = 0;     // seconds before the LED controller link is used after a start
    int32_t Play_MousePointer = 0; // 0 default pointer, 99 the idle (invisible) pointer
    std::array<int32_t, ScreenSlots> pointerShown{}; // pointer each play-out window has (-1 unknown)
    int16_t Sys_SettingsOpen = 0;                    // 1 while the system settings dialog is open
    int16_t Sys_TestOpen = 0;                        // 1 while the screen test is open

    // System timer.
    int16_t PicAbout_Index = 1;                 // about picture shown next (1, 2)
    QString Shift_Time;                         // "HH:MM" seen at the last tick
    int16_t Shift_Pending = 0;                  // 1: a new shift began
    QDate Shift_Day;                            // date of the current shift day
    int16_t Queue_Running = 0;                  // 1 while the queue player's queue runs (the queue's Queue_Playing)
    int16_t Queue_HandOverMark = 0;             // "PlayFile Mark" of the network INI (the queue's Queue_NetMark)
    std::array<int16_t, 21> Opt_QueueAtStart{}; // per work mode: start the queue at start (Opt_AutoQueue)
    int16_t Start_Running = 0;                  // 1 while the start actions run (they yield)

    // Counts (tests and benchmarks).
    uint64_t Play_Steps = 0; // play steps run by the play timers
    uint64_t Frames = 0;     // frames presented by the frame timer

    TimersState() { pointerShown.fill(-1); }
};

TimersState &timers();

// The play range (first and last screen), held to the screens that exist.
std::pair<int16_t, int16_t> Timers_PlayRange();

// ---- the handlers ---------------------------------------------------------------

void TimerPlayRun_Timer(int16_t index);
void TimerPlayPage_Timer();
void TimerPlay_Timer();
void TimerMove_Timer();
void TimerSystem_Timer();
void TimerFrame_Timer();

// ---- switching ----------------------------------------------------------------------

// A screen's play timer on or off (the engine's play timer hook).
void TimerPlayRun_Enable(int16_t screen, bool on);
// The screen's play timer fires at once (something outside changed).
void TimerPlayRun_Wake(int16_t screen);
// Something waits for the next display frame (the renderer's present
// request): the frame timer is armed for it.
void TimerFrame_Request();
// The page timer on (early in the start-up), the other service timers on
// (at the end of the start-up).
void TimerPlayPage_Enable();
void Timers_Enable();
// Every timer off.
void Timers_Disable();

// Installs the timers into the start-up (LaterHooks) and the engine (its
// play timer hook).
void Timers_Install();
// The frame timer paces the renderer's presents (the program's windows:
// installed with the play control's windows).
void TimerFrame_Install();

// Virtual time: runs every timer due up to clock reading t in time order
// (the clock moves to each due time, and to t at the end). Nothing when the
// clock is real.
void Timers_RunUntil(uint64_t t);
void Timers_Run(uint64_t ms);

} // namespace qm::mainwin
