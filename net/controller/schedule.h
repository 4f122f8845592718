#pragma once
// The timed distribution: the window's half-second clock tick on the wall
// clock (qm::clock::wallNow(), which tests drive through a virtual wall
// time), the countdown of tasks due within the hour, and the start of their
// send runs.
//
// A task whose state (column 4) is "2" is timed; its due moment is the date
// in columns 5-14 (blank: every day) and the time in 15-22. Within the hour
// before the moment its trigger (column 2) reads "1" (armed) and its run cell
// shows ">mm:ss"; at the first tick at or after the moment the trigger becomes
// "2" (started) and the task joins the due queue. Due tasks start one after
// the other in the order they came due (row order within one tick): a task
// never starts while a run or a relay wait goes on, and never stops one; it
// starts at the tick after that run ended, or at once when the run reports
// its end through Net_Schedule_RunEnded().
//
// An armed task whose moment was moved more than an hour away is disarmed and
// waits for its new moment.
//
// A timed task whose date or time cannot be read shows "X " and the reason in
// its run cell and is passed over; the rows below it are still examined.

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

namespace qm::netctl {

inline constexpr int Net_TickMs = 500; // the clock timer's period

struct ScheduleHooks {
    // True while a distribution or command run goes on, or a relay job still
    // waits for its answers. Unset: Net_Running or Net_RelayWait of netCtl().
    std::function<bool()> Run_Active;
    // Starts the send run of task i (Net_TaskCur and the current screen are
    // already set). Unset: NetCtlHooks::NetSend_Do(1).
    std::function<void(int32_t task)> Run_Start;
    // The status bar's panels 1-3 and the clock label changed.
    std::function<void()> Status_Changed;
};
ScheduleHooks &scheduleHooks();

struct ScheduleState {
    std::deque<int32_t> Net_DueQueue;     // rows that came due and wait for the run to end
    std::array<QString, 4> Net_StatusPanel; // status bar panels 1-3 (0 unused)
    QString Net_ClockText;                  // the clock label
    QString Net_LookLabel;                  // the monitoring label on the remote tab (Net_Message)
    // Blink phases: 0 the run indicator, 1 monitoring or timed, 2 the timed
    // button; the pictures they choose (run 1/2, timed 3/4, button 1/2; 0 none).
    std::array<int16_t, 3> Net_Blink{};
    int16_t Net_RunImage = 0;
    int16_t Net_TimedImage = 0;
    int16_t Net_ButtonImage = 0;
    int16_t Look_RunMode = 0;               // monitoring runs (copied in by the monitor)
};
ScheduleState &schedule();

// The due moment of a task read from columns 5-22.
struct DueMoment {
    bool ok = false;
    QString reason;  // why it cannot be read
    bool daily = false;
    QDate date;      // when not daily
    int32_t seconds = 0; // time of day in seconds
};
DueMoment Net_DueMoment(const QString &taskInfo);

// Seconds from now to the task's next moment as the countdown counts them:
// today or tomorrow only (a daily task at hour 0 counts as tomorrow's from
// 23:00 on); false when the moment is neither today nor tomorrow.
bool Net_DueIn(const DueMoment &m, const QDateTime &now, int32_t *seconds);

// One clock tick: clock text, indicators, and when timed distribution is on
// the countdowns, the due queue and the start of the next due task.
void TimerTime_Timer();
// Starts the task at Net_QueuePos: run cell ">>>", panel 1, the busy mark,
// the current task and screen, then the send run.
void QM_ZNet_Team_Next();
// The run that the scheduler started has ended (or any run): clears the busy
// mark and starts the next due task when nothing else runs.
void Net_Schedule_RunEnded();

// The clock label's text for a moment (language code: 1028, 2052 and 3076
// end with text 2173 and the weekday character of text 2181).
QString Net_ClockText(const QDateTime &now, int32_t language);

} // namespace qm::netctl
