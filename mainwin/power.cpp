/*
 * Steps the power state on each timer tick by comparing the wall clock's minute with the on and
 * off times in the option string. State 0 watches for an off time while something plays, 11 counts
 * down on the screens, and 1 waits for an on time, which switches the monitors on, restarts
 * playing and returns to 0. The same tick then sends the brightness row covering the minute.
 * Power_Install connects both to the timer and gives the engine its monitor switching.
 */
#include "mainwin/power.h"

#include "engine/playstate.h"
#include "layout/docfile.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/monitorpower.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/runlog.h"

#include <QtGlobal>

namespace qm::mainwin {

PowerHooks &powerHooks()
{
    return ctx().get<PowerHooks>();
}

namespace {

template <class F, class... A> void call(const F &f, A &&...args)
{
    if (f)
        f(std::forward<A>(args)...);
}

QString hourMinute()
{
    return clock::wallNow().toString(QStringLiteral("HH:mm"));
}

double clockSeconds()
{
    return double(clock::tick64()) / 1000.0;
}

// The screens of the play range that are not disabled.
template <class F> void eachScreen(F &&f)
{
    const auto [first, last] = Timers_PlayRange();
    for (int16_t s = first; s <= last; ++s) {
        if (!Screen_Disabled(s))
            f(s);
    }
}

// The on or the off time of a power pair (0 .. 2) matches the minute; a pair
// of equal times never does.
bool pairMatches(const QString &o, const QString &now, bool offTime)
{
    // Pair 1 has its on time at column 80 and its off time at 85. Times are compared as text, so
    // they need the zero-padded form: "08:00" matches, "8:00" does not.
    for (int i = 0; i < 3; ++i) {
        const QString on = col::get(o, 70 + 10 * i, 5);
        const QString off = col::get(o, 75 + 10 * i, 5);
        if (on == off)
            continue;
        if ((offTime ? off : on) == now)
            return true;
    }
    return false;
}

// Stops what plays for the power-off: the queue player's running queue
// through the queue manager, else every screen (each gets its stop request;
// its step then goes black, see Power_PlayTail).
void stopPlaying()
{
    // The same hook stops the queue here and starts it in startPlaying, so the Queue_Running test
    // decides whether calling it is right.
    if (Sys_EditMode() == 3 && timers().Queue_Running == 1 && powerHooks().QM_Playing_PlayFile) {
        powerHooks().QM_Playing_PlayFile();
        return;
    }
    QM_ProPlay_Screen_Play_Key(2, 0);
}

// Playing again at an on time.
void startPlaying()
{
    if (Sys_EditMode() == 3 && timers().Queue_Running != 1 && powerHooks().QM_Playing_PlayFile) {
        powerHooks().QM_Playing_PlayFile();
        return;
    }
    QM_Playing(0, 0);
}

} // namespace

// State -1 switches on, 1 selects low power. A missing monitor control and a failed switch are
// each logged once, not at every call.
void Monitor_Power(int16_t screen, int16_t state)
{
    call(playControlHooks().Playing_Create, screen);
    PowerState &p = powerState();
    const std::shared_ptr<MonitorPower> impl = monitorPower().impl;
    if (!impl || !impl->available()) {
        if (!p.Monitor_Logged) {
            p.Monitor_Logged = true;
            QM_RunLog_Write(
                QM_ProPlay_Lang_Text(30061).arg(impl ? impl->why() : QStringLiteral("no X display")));
        }
        return;
    }
    // setState must stay the left operand: behind the flag, it would no longer run after the first
    // logged failure.
    if (!impl->setState(state) && !p.Monitor_FailLogged) {
        p.Monitor_FailLogged = true;
        QM_RunLog_Write(QM_ProPlay_Lang_Text(30062).arg(state));
    }
}

// A play start ends the off state, so off times are watched again; a running countdown (11) is
// left alone.
void Power_PlayStart()
{
    PowerState &p = powerState();
    if (p.Power_State == 1)
        p.Power_State = 0;
}

void QM__MDI_Power_Timer()
{
    const ConfigState &c = cfg();
    if (c.Opt_Power != 1)
        return;
    PowerState &p = powerState();
    const PowerHooks &h = powerHooks();
    const SysGlobals &g = sys();
    const QString now = hourMinute();
    switch (p.Power_State) {
    case 0:
        if (g.Play_State == 1 && pairMatches(c.OptionString, now, true)) {
            // Leaving state 0 keeps later ticks of the same minute from restarting the countdown.
            p.Power_State = 11;
            p.Power_OffDeadline = clockSeconds() + 10;
            eachScreen([&](int16_t s) {
                call(playControlHooks().Playing_Create, s);
                call(h.Panel_Show, s);
            });
        }
        break;
    case 11: {
        const double left = p.Power_OffDeadline - clockSeconds();
        if (left > 0) {
            const QString text = QLatin1Char(' ') + QString::number(qRound(left)) + QLatin1Char(' ') +
                                 QM_ProPlay_Lang_Text(1587);
            eachScreen([&](int16_t s) { call(h.Panel_Text, s, text); });
            break;
        }
        // State and tail marks are set before the stop request, so its effects already meet the
        // off state. If playing ended during the countdown, only the request is skipped.
        p.Power_State = 1;
        p.Power_TailDone.fill(0);
        eachScreen([&](int16_t s) { call(h.Panel_Hide, s); });
        if (g.Play_State == 1)
            stopPlaying();
        break;
    }
    case 1:
        if (pairMatches(c.OptionString, now, false)) {
            p.Power_State = 0;
            // Takes the whole play range, disabled screens included, unlike eachScreen.
            const auto [first, last] = Timers_PlayRange();
            for (int16_t s = first; s <= last; ++s)
                Monitor_Power(s, -1);
            if (sys().Play_State == 0)
                startPlaying();
        }
        break;
    default:
        break;
    }
}

bool QM_ProPlay_LedCard_Usb_Do(int16_t action)
{
    if (const auto &link = powerHooks().LedCard_Usb_Do)
        return link(action);
    // No LED controller link yet: nothing is taken; the flag is the link's to clear.
    powerState().Bright_Auto = 0;
    return false;
}

// The end is exclusive, and "00:00" as end means midnight: "18:00" to "00:00" covers 23:59. A row
// across midnight, such as "22:00" to "06:00", covers nothing.
bool Bright_RowCovers(const QString &start, const QString &end, const QString &hhmm)
{
    const QString to = end == u"00:00" ? QStringLiteral("24:00") : end;
    return start < to && start <= hhmm && hhmm < to;
}

void QM__MDI_Bright_Timer()
{
    const SysGlobals &g = sys();
    const ConfigState &c = cfg();
    if ((g.Sys_Variant != 18 && g.Sys_Variant != 20) || c.Opt_BrightMode != 0 || g.Play_State == 0 ||
        timers().Play_ComDelay != 0)
        return;
    PowerState &p = powerState();
    const QString now = hourMinute();
    const QString &m = c.Opt_ModeString;
    for (int r = 0; r < 5; ++r) {
        // Row 2 starts at column 45: start 45, end 50, value 55, enabled mark 58.
        const int at = 15 + 15 * r;
        if (col::get(m, at + 13, 1) != u"1")
            continue;
        if (!Bright_RowCovers(col::get(m, at, 5), col::get(m, at + 5, 5), now))
            continue;
        // The first row that covers the minute holds; sent already, it stays.
        if (p.Bright_RowSent[size_t(r)] == 1)
            return;
        p.Bright_Value = int16_t(col::num(m, at + 10, 3));
        p.Bright_Auto = 1;
        // Only an accepted send marks the row; otherwise later rows are tried, and the next tick
        // tries again. Clearing the other marks lets an earlier row be sent when its time returns.
        if (QM_ProPlay_LedCard_Usb_Do(2)) {
            p.Bright_RowSent.fill(0);
            p.Bright_RowSent[size_t(r)] = 1;
            return;
        }
    }
}

void Power_Install()
{
    timerHooks().Power_Brightness = [] {
        QM__MDI_Power_Timer();
        QM__MDI_Bright_Timer();
    };
    play::PlayHooks &ph = play::playState().hooks;
    ph.Monitor_On = [](int16_t s) { Monitor_Power(s, -1); };
    ph.Monitor_LowPower = [](int16_t s) { Monitor_Power(s, 1); };
    PlayControlHooks &h = playControlHooks();
    // Wraps the hook already installed; assigning it afresh later would lose the reset that makes
    // each play start send the current brightness row again.
    h.Serial_PlayInit = [later = h.Serial_PlayInit] {
        powerState().Bright_RowSent.fill(0);
        if (later)
            later();
    };
}

} // namespace qm::mainwin
