/*
 * Once per timer tick the task table is scanned: a timed task is armed when less than an hour
 * remains, queued when its moment comes, and started when no other run is active. The trigger
 * column carries this path, "0" waiting, "1" armed, "2" due, and the next tick relies on it.
 * Moments are parsed afresh from the task's text at each tick, so edits take effect at once. A
 * start raises Net_QueueBusy, which falls when the run reports its end or a tick finds nothing
 * running; either way the next queued row can then go.
 */
#include "net/controller/schedule.h"

#include "net/controller/ctlstate.h"
#include "net/controller/tasks.h"

#include "layout/layoutmodel.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace qm::netctl {

ScheduleHooks &scheduleHooks()
{
    return ctx().get<ScheduleHooks>();
}

ScheduleState &schedule()
{
    return ctx().get<ScheduleState>();
}

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// A set Run_Active hook replaces the test entirely. Without it, waiting for the relay counts as
// running too, so no queued task starts in that time.
bool runActive()
{
    if (scheduleHooks().Run_Active)
        return scheduleHooks().Run_Active();
    const NetCtlState &s = netCtl();
    return s.Net_Running != 0 || s.Net_RelayWait != 0;
}

void changed()
{
    if (scheduleHooks().Status_Changed)
        scheduleHooks().Status_Changed();
}

// The grid is grown before it is indexed, to at least one row more than the task count, because
// rows are 1-based and the last task's index equals the count.
QString &runCell(int32_t row)
{
    NetCtlState &s = netCtl();
    const size_t need = size_t(std::max<int32_t>(Net_GridRows, s.Net_TaskCount + 1));
    if (s.Net_Grid.size() < need)
        s.Net_Grid.resize(need);
    return s.Net_Grid[size_t(row)][1];
}

// Two digits at text position pos (0-based), or -1.
int twoDigits(const QString &t, int pos)
{
    if (pos + 2 > t.size() || !t.at(pos).isDigit() || !t.at(pos + 1).isDigit())
        return -1;
    return t.at(pos).digitValue() * 10 + t.at(pos + 1).digitValue();
}

QString two(int64_t v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Hours are not wrapped at 24, and a wall clock set back during the run shows 00:00:00. Example:
// 3725000 ms is 3725 s, shown as 01:02:05.
QString elapsedText(qint64 ms)
{
    const qint64 sec = std::max<qint64>(0, ms / 1000);
    return two(sec / 3600) + QLatin1Char(':') + two(sec / 60 % 60) + QLatin1Char(':') + two(sec % 60);
}

QString queueHead(int32_t pos)
{
    return QStringLiteral(" %1 ").arg(pos);
}

// The task at a row of the table, or null.
NetTask *taskAt(int32_t row)
{
    NetCtlState &s = netCtl();
    // Row 0 is no task. The size is tested as well as the count, so a table shorter than its count
    // gives null.
    if (row < 1 || row > s.Net_TaskCount || size_t(row) >= s.Net_Task.size())
        return nullptr;
    return &s.Net_Task[size_t(row)];
}

// Starts the head of the due queue when nothing runs. A row whose task is no
// longer timed or no longer started (the row check cleared it, the table
// changed) is dropped.
void startNextDue()
{
    ScheduleState &q = schedule();
    NetCtlState &s = netCtl();
    if (!s.Net_TimedOn) {
        q.Net_DueQueue.clear();
        return;
    }
    // Further turns happen only for dropped rows; the first valid row is started and ends the
    // loop.
    while (!q.Net_DueQueue.empty() && !runActive() && !s.Net_QueueBusy) {
        const int32_t row = q.Net_DueQueue.front();
        // Removed before the start: a run that ends inside the start call can come back here
        // through Net_Schedule_RunEnded, and must not find the same row at the head.
        q.Net_DueQueue.pop_front();
        const NetTask *t = taskAt(row);
        if (!t || Task_Status(*t) != QLatin1Char(Task_StatusTimed) || Task_Col(*t, task_col::Trigger) != u"2")
            continue;
        s.Net_QueuePos = row;
        QM_ZNet_Team_Next();
        return;
    }
}

} // namespace

DueMoment Net_DueMoment(const QString &taskInfo)
{
    DueMoment m;
    const QString info = Task_InfoFixed(taskInfo);
    const QString date = info.mid(task_col::Date.start - 1, task_col::Date.width);
    const QString time = info.mid(task_col::Time.start - 1, task_col::Time.width);
    const QString year = date.left(4).trimmed();
    bool yearOk = false;
    const int y = year.isEmpty() ? 0 : year.toInt(&yearOk);
    // An empty or zero year means every day, and month and day are then not looked at. A year that
    // is no number falls through to the date parse and is refused there.
    if (year.isEmpty() || (yearOk && y == 0)) {
        m.daily = true;
    } else {
        m.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
        if (!m.date.isValid()) {
            m.reason = text(32150);
            return m;
        }
    }
    const int h = twoDigits(time, 0), mi = twoDigits(time, 3), sec = twoDigits(time, 6);
    // The separators are tested last: by then the seconds were read at positions 6 and 7, so
    // positions 2 and 5 exist. Example: "07:30:15" becomes 27015 seconds.
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59 || time.at(2) != u':' || time.at(5) != u':') {
        m.reason = text(32151);
        return m;
    }
    m.seconds = h * 3600 + mi * 60 + sec;
    m.ok = true;
    return m;
}

// Gives the seconds left until the moment, zero or negative once it has passed today. A dated task
// counts only today or the day before; otherwise the result is false and *seconds stays untouched.
bool Net_DueIn(const DueMoment &m, const QDateTime &now, int32_t *seconds)
{
    if (!m.ok)
        return false;
    const QTime t = now.time();
    const int32_t T = t.hour() * 3600 + t.minute() * 60 + t.second();
    bool tomorrow = false;
    if (m.daily) {
        // Lets a daily task just after midnight be armed the evening before. At 23:50:00 (85800) a
        // moment of 00:10:00 (600) gives 600 + 86400 - 85800 = 1200 seconds; without the added day
        // it would look long past.
        tomorrow = t.hour() == 23 && m.seconds < 3600;
    } else {
        const qint64 k = now.date().daysTo(m.date);
        if (k != 0 && k != 1)
            return false;
        tomorrow = k == 1;
    }
    *seconds = m.seconds + (tomorrow ? 86400 : 0) - T;
    return true;
}

QString Net_ClockText(const QDateTime &now, int32_t language)
{
    const QLocale loc;
    // The long time without the time zone's name.
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    QString out = loc.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ')
                  + loc.toString(now.time(), timeFormat.trimmed()) + QLatin1Char(' ');
    if (language == 1028 || language == 2052 || language == 3076) {
        const int w = now.date().dayOfWeek() % 7; // Sunday 0
        // One character per weekday, starting with Sunday; a text that is too short leaves the
        // weekday out.
        const QString days = text(2181);
        out += text(2173) + (w < days.size() ? days.mid(w, 1) : QString());
    } else {
        out += loc.toString(now.date(), QStringLiteral("ddd"));
    }
    return out;
}

// Starts the task at Net_QueuePos, which the caller sets first; a row outside the table does
// nothing.
void QM_ZNet_Team_Next()
{
    NetCtlState &s = netCtl();
    ScheduleState &q = schedule();
    const int32_t row = s.Net_QueuePos;
    if (!taskAt(row))
        return;
    runCell(row) = QStringLiteral(">>>");
    q.Net_StatusPanel[1] = queueHead(row) + QStringLiteral("(00:00:00) ");
    changed();
    // Busy flag, start time and current task are set before the hook is called, since the run may
    // end within that call and clear the flag; setting it afterwards would leave the queue
    // blocked.
    s.Net_QueueBusy = 1;
    s.Net_QueueStart = clock::wallNow().toMSecsSinceEpoch();
    s.Net_TaskCur = row;
    const int32_t screens = std::max<int32_t>(1, layout().Screen_Count);
    layout().Cur_Screen = int16_t(Task_Screen(*taskAt(row), screens));
    if (scheduleHooks().Run_Start)
        scheduleHooks().Run_Start(row);
    else if (netCtlHooks().NetSend_Do)
        netCtlHooks().NetSend_Do(1);
    // A run that ended before it returned (nothing to do, refused at once).
    if (!runActive())
        s.Net_QueueBusy = 0;
}

// The flag has to fall first, because startNextDue starts nothing while it is set. If the run
// still counts as active here, the queue waits for a later tick.
void Net_Schedule_RunEnded()
{
    netCtl().Net_QueueBusy = 0;
    startNextDue();
}

void TimerTime_Timer()
{
    NetCtlState &s = netCtl();
    ScheduleState &q = schedule();
    try {
        const QDateTime now = clock::wallNow();
        // Panel 3: the running title, which the main window's system timer turns.
        q.Net_StatusPanel[3] = mainwin::variant().Sys_Marquee;
        q.Net_ClockText = Net_ClockText(now, lang().Sys_Lang[0]);
        const bool active = runActive();
        // Idle, the indicators rest on their first pictures (1 and 3) and
        // the timed button on its first face.
        if (active) {
            q.Net_Blink[0] ^= 1;
        } else {
            q.Net_Blink[0] = 0;
        }
        q.Net_RunImage = int16_t(q.Net_Blink[0] + 1);
        if (s.Net_Tab == 1)
            q.Net_LookLabel = sys().Net_Message;
        if (q.Look_RunMode > 0 || s.Net_TimedOn > 0)
            q.Net_Blink[1] ^= 1;
        else
            q.Net_Blink[1] = 0;
        q.Net_TimedImage = int16_t(q.Net_Blink[1] + 3);
        if (!s.Net_TimedOn) {
            q.Net_Blink[2] = 0;
            q.Net_ButtonImage = 1;
            q.Net_DueQueue.clear();
            changed();
            return;
        }
        q.Net_Blink[2] ^= 1;
        q.Net_ButtonImage = int16_t(q.Net_Blink[2] + 1);
        // The scheduler's run ended without telling.
        if (s.Net_QueueBusy && !active)
            s.Net_QueueBusy = 0;
        if (s.Net_QueueBusy) {
            // If the row has left the table, the panel keeps its previous text.
            if (const NetTask *t = taskAt(s.Net_QueuePos))
                q.Net_StatusPanel[1] = queueHead(s.Net_QueuePos)
                                       + QLatin1Char('(') + elapsedText(now.toMSecsSinceEpoch() - s.Net_QueueStart)
                                       + QStringLiteral(") ") + Task_Name(*t) + QLatin1Char(' ') + t->TaskPath;
        }
        for (int32_t i = 1; i <= s.Net_TaskCount; ++i) {
            NetTask *t = taskAt(i);
            if (!t)
                break;
            if (Task_Status(*t) != QLatin1Char(Task_StatusTimed))
                continue;
            const DueMoment m = Net_DueMoment(t->TaskInfo);
            if (!m.ok) {
                runCell(i) = QStringLiteral("X ") + m.reason;
                // Only an exact match with one of the two error texts is cleared, so a run's
                // result in the same cell survives.
                continue;
            }
            // A moment mended since the last tick loses its mark.
            if (runCell(i) == QStringLiteral("X ") + text(32150) || runCell(i) == QStringLiteral("X ") + text(32151))
                runCell(i).clear();
            int32_t v = 0;
            if (!Net_DueIn(m, now, &v))
                continue;
            // Arming ignores the previous trigger, which is how a daily task left at "2" becomes
            // ready again for its next day. Example: 754 seconds left shows ">12:34".
            if (v > 0 && v < 3600) {
                Task_SetCol(*t, task_col::Trigger, QStringLiteral("1"));
                runCell(i) = QLatin1Char('>') + two(v / 60) + QLatin1Char(':') + two(v % 60);
            } else if (v >= 3600 && Task_Col(*t, task_col::Trigger) == u"1") {
                // Moved more than an hour away since it was armed: it waits
                // for its new moment instead of starting now.
                Task_SetCol(*t, task_col::Trigger, QStringLiteral("0"));
                if (runCell(i).startsWith(u'>'))
                    runCell(i).clear();
            } else if (v <= 0 && Task_Col(*t, task_col::Trigger) == u"1") {
                Task_SetCol(*t, task_col::Trigger, QStringLiteral("2"));
                // A row still waiting in the queue can be armed and fall due again after its time
                // is edited; it keeps its one place.
                if (std::find(q.Net_DueQueue.begin(), q.Net_DueQueue.end(), i) == q.Net_DueQueue.end())
                    q.Net_DueQueue.push_back(i);
                if (runCell(i).startsWith(u'>'))
                    runCell(i) = QStringLiteral("...");
            }
        }
        // Started after the scan, so the run's hooks cannot change the table under the loop. Tasks
        // due in the same tick go in row order.
        startNextDue();
        changed();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
    }
}

} // namespace qm::netctl
