#pragma once
// Timed monitor power and the brightness schedule: two jobs of the system
// timer (mainwin/timers.h, TimerHooks::Power_Brightness) that run only while
// the screens play out.
//
// Timed power (OptionString column 64 "1"): three pairs of on and off times
// "HH:MM" (columns 70-99, on time first; a pair whose two times are equal is
// ignored). Times match by text, so a time holds for its whole minute.
//   state 0   an off time while everything plays normally (Play_State 1):
//             state 11, the countdown ends 10 s later; each play-out window
//             of the play range shows its message panel (SspShow) empty at
//             its top right corner
//   state 11  each panel shows " n " + text 1587 (n the seconds left, halves
//             up: 10 down to 1 in half-second ticks); at its end: state 1,
//             panels hidden, and what plays is stopped (the queue player's
//             running queue through the queue, else every screen). Each
//             screen's stopped step then goes black, its monitor to low
//             power, and with column 65 "1" the program ends (exit cause 10,
//             which shuts the machine down): mainwin/enginelink.cpp. Each
//             screen does so once a power-off, and only once it has stopped:
//             a screen started again while the monitors are off (by the
//             play-control block, or the editor's own play) plays on, and its
//             later stop neither blacks it nor ends the program.
//   state 1   an on time: state 0, every monitor of the play range on, and
//             playing starts again when nothing plays
// The state is Power_State, a value of its own. (Mended: it used to share the
// exit cause Sys_ExitAction, so that the queue player's configuration write,
// cause 3, stopped the timed power until the next play start.) A play start
// from state 1 goes back to 0, as before; a countdown runs on.
//
// Brightness schedule, customer variants 18 and 20 with brightness mode 0
// (Opt_ModeString column 11), while something plays and the LED link's
// start delay is over: of the five rows (Opt_ModeString columns 15 + 15r:
// start "HH:MM", end "HH:MM", brightness, "1" row on, a blank) the first
// that is on and covers the present minute (start <= now < end as text, an
// end "00:00" read as "24:00", start and end not equal after that) is sent
// to the LED controller unless it is the row sent last; once the controller
// takes it, that row is the one sent and the others are not. A refused send
// goes on with the next covering row and is tried again at the next tick.
// The marks clear at each play preparation (PlayControlHooks::Serial_PlayInit).
// (Mended: rows that overlap no longer take turns at every tick, each
// passing over the row sent last; the first covering row holds.)
//
// Monitor power goes through the platform's layer (platform/monitorpower.h)
// for the play-out window of a screen; where it is not available nothing is
// switched and the run log says so once a run.

#include "layout/layoutmodel.h"
#include "platform/context.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::mainwin {

// What the two jobs ask of the windows and of later parts; without a hook its
// part is left out (the LED link answers false).
struct PowerHooks {
    // The message panel of a screen's play-out window: placed at the top
    // right corner with an empty caption, in front and shown; its caption;
    // hidden.
    std::function<void(int16_t screen)> Panel_Show;
    std::function<void(int16_t screen, const QString &text)> Panel_Text;
    std::function<void(int16_t screen)> Panel_Hide;
    // The queue player's queue started or stopped (QM_Playing_PlayFile of
    // the queue manager).
    std::function<void()> QM_Playing_PlayFile;
    // The LED controller link (QM_ProPlay_LedCard_Usb_Do of the serial
    // services): true when the controller took it. Action 2 sends Bright_Value.
    std::function<bool(int16_t action)> LedCard_Usb_Do;
};

PowerHooks &powerHooks();

// The two jobs' state.
struct PowerState {
    int16_t Power_State = 0;      // 0 off times watched, 11 off countdown, 1 monitors off (on times watched)
    double Power_OffDeadline = 0; // end of the countdown, clock seconds (clock::tick64 / 1000)
    std::array<int16_t, 5> Bright_RowSent{}; // 1 for the brightness row sent last
    int16_t Bright_Value = 0;                // brightness handed to the LED controller link
    int32_t Bright_Auto = 0; // 1: the value comes from the schedule (the link shows no box, clears it)
    std::array<int16_t, ScreenSlots> Power_TailDone{}; // 1 once the screen went black for this power-off
    bool Monitor_Logged = false;     // the run log said this run that monitor power is not available
    bool Monitor_FailLogged = false; // ... that a monitor power command failed
};

inline PowerState &powerState()
{
    return ctx().get<PowerState>();
}

// One tick of each job (the system timer's step 6, in play-out mode).
void QM__MDI_Power_Timer();
void QM__MDI_Bright_Timer();
// Whether a brightness row from start to end ("HH:MM", an end of "00:00" read
// as "24:00") covers the minute hhmm: start <= hhmm < end. A row that would
// run across midnight (22:00-02:00) or whose start is its end never does.
bool Bright_RowCovers(const QString &start, const QString &end, const QString &hhmm);
// The LED controller link; false while none is installed.
bool QM_ProPlay_LedCard_Usb_Do(int16_t action);
// The monitor of a screen's play-out window: -1 on, 1 low power, 2 off.
void Monitor_Power(int16_t screen, int16_t state);
// A play start: the monitors-off state goes back to watching off times.
void Power_PlayStart();

// Installs the jobs into the system timer, the monitor commands into the
// engine (PlayHooks::Monitor_On, Monitor_LowPower) and the brightness marks'
// reset into the play preparation. Once a run, with the play control.
void Power_Install();

} // namespace qm::mainwin
