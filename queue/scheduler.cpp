/*
 * Moves one play position per screen through a shared list of records. QM_Playing_PlayFile sets
 * the positions and starts the screens; after that TimerFile_Timer checks each screen and, when
 * its count or time is used up, calls QM__PlayFile_Queue_Play_Next, which picks an entry and has
 * startEntry carry it out. Queue_Run_PassEnd only lowers the count, and a later tick acts on it.
 * The steps share one QueueState, whose screens and entries are counted from 1 and whose hooks and
 * clocks, when set, take the place of the real services.
 */
#include "queue/scheduler.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/playcmd.h"
#include "mainwin/startup.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "queue/handover.h"
#include "queue/queuestate.h"
#include "queue/record.h"
#include "queue/zeefile.h"
#include "services/cmdrecord.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace qm::queue {

namespace {

QueueState &Q()
{
    return queueState();
}

uint64_t monoNow()
{
    const QueueClocks &c = Q().clocks;
    return c.mono ? c.mono() : clock::tick64();
}

QDateTime wallNow()
{
    const QueueClocks &c = Q().clocks;
    return c.wall ? c.wall() : clock::wallNow();
}

bool fileExists(const QString &path)
{
    const QueueSchedulerHooks &h = Q().hooks;
    if (path.isEmpty())
        return false;
    return h.File_Exists ? h.File_Exists(path) : file::isRegular(path);
}

void message(const QString &text, const QString &title)
{
    const QueueSchedulerHooks &h = Q().hooks;
    if (h.Message)
        h.Message(text, title);
    else
        QM_ProPlay_MsgBox_Info(text, MB_Warning, title);
}

QString errorText(std::exception_ptr p)
{
    try {
        std::rethrow_exception(p);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

void panel(int16_t n, const QString &text)
{
    if (Q().view.Status_Panel)
        Q().view.Status_Panel(n, text);
}

void image(int16_t which, int16_t number)
{
    if (Q().view.Image_Set)
        Q().view.Image_Set(which, number);
}

// The run-column sizes follow the queue (the editor adds and deletes entries).
void fitSizes()
{
    QueueState &q = Q();
    // Rows count from 1, so the arrays need one slot more than there are entries. Queue_Rec only
    // grows here, while the other two follow the count exactly. INT64_MIN equals no real
    // occurrence, so a new entry counts as not yet started.
    const size_t n = size_t(std::max(q.Queue_Count, 0)) + 1;
    if (q.Queue_Rec.size() < n)
        q.Queue_Rec.resize(n, QueueRecord{QueueRecord_Blank(), QString()});
    if (q.Queue_RunText.size() != n)
        q.Queue_RunText.resize(n);
    if (q.Queue_TimedDone.size() != n)
        q.Queue_TimedDone.resize(n, INT64_MIN);
}

// Writes a run-column cell when its text changes.
void runCell(int32_t row, const QString &text)
{
    QueueState &q = Q();
    if (row < 1 || row > q.Queue_Count)
        return;
    QString &cell = q.Queue_RunText[size_t(row)];
    if (cell == text)
        return;
    cell = text;
    if (q.view.Run_Cell)
        q.view.Run_Cell(row, text);
}

QString hms(uint64_t ms)
{
    const uint64_t sec = ms / 1000;
    // Hours wrap after a day. 3725000 ms are 3725 s, shown as 01:02:05; the colons are left over
    // from the fill.
    const uint64_t h = (sec / 3600) % 24, m = (sec / 60) % 60, s = sec % 60;
    QString t(8, u':');
    t[0] = QChar(u'0' + int(h / 10));
    t[1] = QChar(u'0' + int(h % 10));
    t[3] = QChar(u'0' + int(m / 10));
    t[4] = QChar(u'0' + int(m % 10));
    t[6] = QChar(u'0' + int(s / 10));
    t[7] = QChar(u'0' + int(s % 10));
    return t;
}

QString screenTag(int16_t s)
{
    return QStringLiteral("(%1)").arg(s);
}

// Run flag 1 marks an entry that is switched off or had no file when the run was prepared; 2 marks
// a timed entry, which the walk passes over because timedEntries starts it. The file is looked up
// again each time, so one that has vanished since is skipped.
bool playable(int32_t i, int16_t s)
{
    const QueueRecord &r = Q().Queue_Rec[size_t(i)];
    const QChar run = QueueRecord_At(r.text, 1);
    if (run == u'1' || run == u'2')
        return false;
    if (QueueRecord_Screen(r.text) != s)
        return false;
    return QueueRecord_IsCommand(r.text) || fileExists(r.path);
}

bool validScreen(int16_t s)
{
    return s >= 1 && s <= Queue_ScreenCount();
}

// The value of the leading digits of columns col .. col + width - 1.
int32_t digitsAt(const QString &text, int col, int width)
{
    int32_t v = 0;
    int i = 0;
    // Leading blanks use up width: " 7" read with width 2 gives 7. A blank field gives 0, which in
    // the year field means every day.
    while (i < width && QueueRecord_At(text, col + i) == u' ')
        ++i;
    for (; i < width; ++i) {
        const QChar c = QueueRecord_At(text, col + i);
        if (c < u'0' || c > u'9')
            break;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Marks the entry of a screen as failed and shows the failure in panel 2.
void markFailed(int16_t s, const QString &why)
{
    QueueState &q = Q();
    if (!validScreen(s))
        s = 1;
    const int32_t pos = q.Queue_Pos[size_t(s)];
    q.Queue_Failed[size_t(s)] = 1;
    runCell(pos, QStringLiteral("XXX"));
    panel(2, QStringLiteral(" %1 X ").arg(pos) + screenTag(s) + QStringLiteral(" ") + why);
}

// Carries out the entry at Queue_Pos(s) (steps 5 to 9 of the move-on).
void startEntry(int16_t s)
{
    QueueState &q = Q();
    const int32_t pos = q.Queue_Pos[size_t(s)];
    // This is a copy: a resize of Queue_Rec while the command runs would leave a reference
    // dangling.
    const QueueRecord rec = q.Queue_Rec[size_t(pos)];
    q.Queue_Failed[size_t(s)] = 0;
    runCell(pos, screenTag(s) + QStringLiteral(">>"));
    if (s == Queue_CurScreen())
        panel(1, QStringLiteral(" %1 ").arg(pos) + screenTag(s) + QStringLiteral(" (00:00:00) "));
    int32_t mode = readField(rec.text, QueueCol::PlayMode);
    if (mode != 1 && mode != 2)
        mode = 0;
    q.Queue_Mode[size_t(s)] = mode;
    if (mode == 1) {
        const int32_t secs = QueueRecord_Seconds(rec.text, QueueCol::PlayTime);
        if (secs <= 0) {
            // A time entry without a usable time gets one pass instead; with a length of 0 the
            // next tick would find it due at once.
            q.Queue_Mode[size_t(s)] = 0;
            q.Queue_CountLeft[size_t(s)] = 1;
        } else {
            q.Queue_Length[size_t(s)] = uint64_t(secs) * 1000;
        }
    } else if (mode == 2) {
        // Queue_Run_PassEnd lowers only counts above 0, so -1 never reaches the 0 that makes a
        // screen due.
        q.Queue_CountLeft[size_t(s)] = -1;
    } else {
        q.Queue_CountLeft[size_t(s)] = QueueRecord_Count(rec.text);
    }
    // A command in count mode with count 1 stays until something moves the screen on.
    if (QueueRecord_IsCommand(rec.text) && q.Queue_CountLeft[size_t(s)] == 1)
        q.Queue_CountLeft[size_t(s)] = -1;
    layout().Sys_FileName = rec.path;
    q.Queue_EntryText = rec.text;
    SysGlobals &g = sys();
    g.Play_CmdSource = 2;
    bool ran = false;
    try {
        ran = q.hooks.Play_Command_Do ? q.hooks.Play_Command_Do(0, rec.path, rec.text)
                                      : QM_ProPlay_Play_Command_Do(0, rec.path, rec.text);
    } catch (...) {
        g.Play_CmdSource = 0;
        throw;
    }
    g.Play_CmdSource = 0;
    q.Queue_Switching[size_t(s)] = 0;
    // Taken after the command has returned, so the time it needs to start is not counted as play
    // time.
    q.Queue_Start[size_t(s)] = monoNow();
    q.Queue_StartWall[size_t(s)] = wallNow();
    q.Queue_Waiting = 0;
    image(0, 3);
    // The executor refused the entry (its file went missing): its own
    // screen's entry shows it at once.
    if (!ran)
        markFailed(s, QM_ProPlay_Lang_Text(2813));
}

// Seconds since the epoch of a day's second (local time).
int64_t occurrence(const QDate &day, int32_t second)
{
    return day.startOfDay().toSecsSinceEpoch() + second;
}

// Scans the entries with run flag 2. Column 2 holds their stage: 0 until less than an hour is
// left, 1 while the run column counts down, 2 once started. It goes back to 1 when another
// occurrence comes within the hour, which is how a daily entry repeats. Queue_TimedDone keeps the
// occurrence last started.
void timedEntries()
{
    QueueState &q = Q();
    const QDateTime now = wallNow();
    const QDate today = now.date();
    const QTime t = now.time();
    const int32_t nowSec = t.hour() * 3600 + t.minute() * 60 + t.second();
    const bool lateHour = t.hour() == 23;
    const int64_t todayJd = today.toJulianDay();
    const int64_t todayStart = occurrence(today, 0);
    // A wall clock set forward (beyond what the monotonic clock moved since
    // the last scan) jumps over the times from skipFrom to now: entries due
    // in between start now, armed or not.
    const uint64_t mono = monoNow();
    const int64_t nowEpoch = todayStart + nowSec;
    int64_t skipFrom = nowEpoch;
    if (q.Queue_LastScanMono != 0 && mono >= q.Queue_LastScanMono) {
        const int64_t expected = q.Queue_LastScanWall + int64_t((mono - q.Queue_LastScanMono) / 1000);
        // If 10:00:00 was expected and the clock shows 10:30:00, skipFrom is 10:00:00 and an entry
        // for 10:15:00 starts now. Without a jump skipFrom is the present second, so entries that
        // were already past when the run began are left alone.
        if (nowEpoch > expected + 2)
            skipFrom = expected;
    }
    q.Queue_LastScanMono = mono;
    q.Queue_LastScanWall = nowEpoch;
    QString count(6, u' ');
    count[0] = u'>';
    count[3] = u':';
    for (int32_t e = 1; e <= q.Queue_Count; ++e) {
        QueueRecord &rec = q.Queue_Rec[size_t(e)];
        const QString &text = rec.text;
        if (text.isEmpty() || text.at(0) != u'2')
            continue;
        const int32_t year = digitsAt(text, 5, 4);
        const int32_t hour = digitsAt(text, 15, 2);
        int32_t T = hour * 3600 + digitsAt(text, 18, 2) * 60 + digitsAt(text, 21, 2);
        if (year == 0) {
            // In the last hour of the day a daily entry for hour 0 belongs to tomorrow. At
            // 23:50:00 (85800) an entry for 00:05:00 has T = 300 + 86400 = 86700, so M is 900 and
            // the cell shows >15:00.
            if (lateHour && hour == 0)
                T += 86400;
        } else {
            const QDate d(year, digitsAt(text, 10, 2), digitsAt(text, 13, 2));
            if (!d.isValid())
                continue;
            const int64_t diff = d.toJulianDay() - todayJd;
            if (diff == 1)
                T += 86400;
            else if (diff != 0)
                continue;
        }
        const int32_t M = T - nowSec;
        const int64_t occ = todayStart + T;
        if (M > 0 && M < 3600) {
            if (q.Queue_TimedDone[size_t(e)] == occ)
                continue; // started already: the clock was set back
            QueueRecord_Put(rec.text, 2, u'1');
            const int mm = M / 60, ss = M % 60;
            count[1] = QChar(u'0' + mm / 10);
            count[2] = QChar(u'0' + mm % 10);
            count[4] = QChar(u'0' + ss / 10);
            count[5] = QChar(u'0' + ss % 10);
            runCell(e, count);
        } else if (QueueRecord_At(text, 2) == u'1' ||
                   (M <= 0 && occ > skipFrom && q.Queue_TimedDone[size_t(e)] != occ)) {
            // Marked before the start, so an entry whose start throws or whose screen does not
            // exist is not tried again at the next tick.
            QueueRecord_Put(rec.text, 2, u'2');
            q.Queue_TimedDone[size_t(e)] = occ;
            const int16_t s = QueueRecord_Screen(rec.text);
            if (!validScreen(s))
                continue;
            q.Queue_ReturnPos[size_t(s)] = q.Queue_Pos[size_t(s)];
            q.Queue_Pos[size_t(s)] = e;
            try {
                QM__PlayFile_Queue_Play_Next(1, s);
            } catch (...) {
                message(errorText(std::current_exception()), QM_ProPlay_Lang_Text(1));
            }
            // Carrying out the entry may have stopped the queue or called for a hand-over; the
            // rest of the scan would then start entries of a run that is over.
            if (Queue_NetMark() == HandOver_Now || Queue_Playing() != 1)
                return;
        }
    }
}

// The long time of the locale as the system's clocks show it: hours,
// minutes and seconds without the time zone's name.
QString longTime(const QLocale &loc)
{
    QString f = loc.timeFormat(QLocale::LongFormat);
    f.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?")));
    return f.trimmed();
}

void clockLabel()
{
    if (!Q().view.Clock_Label)
        return;
    const QDateTime now = wallNow();
    const QLocale loc;
    QString text = loc.toString(now.date(), QLocale::LongFormat) + u' ' + loc.toString(now.time(), longTime(loc)) + u' ';
    const int32_t lang = qm::lang().Sys_Lang[0];
    if (lang == 1028 || lang == 2052 || lang == 3076) {
        const QString days = QM_ProPlay_Lang_Text(2181);
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the remainder moves Sunday to 0.
        // A text too short for the day adds nothing.
        const int d = now.date().dayOfWeek() % 7; // Sunday first
        text += QM_ProPlay_Lang_Text(2173) + (d < days.size() ? QString(days.at(d)) : QString());
    } else {
        text += now.toString(QStringLiteral("ddd"));
    }
    Q().view.Clock_Label(text);
}

} // namespace

// Column 4 keeps the entry's own setting, and column 1 is worked out from it afresh, so an entry
// left out for a missing file comes back once the file does. An entry without its file gets flag 1
// and stays out, timed or not, until the next call.
void QM__PlayFile_Queue_Grid_Clear()
{
    QueueState &q = Q();
    fitSizes();
    for (int32_t n = 1; n <= q.Queue_Count; ++n) {
        QueueRecord &rec = q.Queue_Rec[size_t(n)];
        rec.text = QueueRecord_Fit(rec.text);
        runCell(n, QString());
        const QChar state = QueueRecord_At(rec.text, 4);
        if (state == u'1') {
            QueueRecord_Put(rec.text, 1, u'1');
            runCell(n, QStringLiteral("X "));
        } else if (!QueueRecord_IsCommand(rec.text) && !fileExists(rec.path)) {
            QueueRecord_Put(rec.text, 1, u'1');
            runCell(n, QStringLiteral("X ") + QM_ProPlay_Lang_Text(2813));
        } else {
            QueueRecord_Put(rec.text, 1, state);
        }
        QueueRecord_Put(rec.text, 2, u'0');
    }
}

// With how 1 the search is skipped, so a timed entry starts although playable would refuse it. An
// exception from the start goes up to the caller with Queue_Pos already moved to the new entry.
void QM__PlayFile_Queue_Play_Next(int16_t how, int16_t s)
{
    QueueState &q = Q();
    if (!validScreen(s) || q.Queue_Count < 1)
        return;
    fitSizes();
    q.Queue_Waiting = 1;
    int32_t &pos = q.Queue_Pos[size_t(s)];
    if (pos < 1 || pos > q.Queue_Count)
        pos = 1;
    {
        const QString &text = q.Queue_Rec[size_t(pos)].text;
        // Wipes the cell of the entry being left, but keeps the X of a switched-off entry and the
        // cells of other screens' entries.
        if (QueueRecord_Screen(text) == s && QueueRecord_At(text, 1) != u'1')
            runCell(pos, QString());
    }
    if (how == 2) {
        // After a timed entry the walk goes on behind the entry it interrupted: if 9 broke into 4,
        // pos goes back to 4 and then on to 5.
        if (QueueRecord_At(q.Queue_Rec[size_t(pos)].text, 1) == u'2')
            pos = q.Queue_ReturnPos[size_t(s)];
        ++pos;
        if (pos > q.Queue_Count || pos < 1) {
            pos = 1;
            // A hand-over set for the end of the pass becomes due here. Nothing more is started;
            // the next tick carries it out.
            if (Queue_NetMark() == HandOver_PassEnd) {
                Queue_NetMark() = HandOver_Now;
                return;
            }
        }
    }
    if (how == 0 || how == 2) {
        q.Queue_Switching[size_t(s)] = 1;
        int32_t found = 0;
        // Tries each entry once, the current one included: with 5 entries and pos 4 the order is
        // 4, 5, 1, 2, 3. A lone entry is therefore played again.
        for (int32_t k = 0, i = pos; k < q.Queue_Count; ++k) {
            if (playable(i, s)) {
                found = i;
                break;
            }
            if (++i > q.Queue_Count)
                i = 1;
        }
        // Queue_Switching stays 1 in this case, so the tick stops writing this screen's cell.
        if (found == 0)
            return; // nothing playable: the screen keeps what it does
        pos = found;
    }
    startEntry(s);
}

void QM_Playing_PlayFile()
{
    QueueState &q = Q();
    if (Queue_Playing() == 1) {
        Queue_Playing() = 0;
        image(3, 1);
        image(2, 1);
        q.Queue_Blink1 = q.Queue_Blink2 = 0;
        if (q.hooks.Screen_Play_Key)
            q.hooks.Screen_Play_Key(2, 0);
        else
            QM_ProPlay_Screen_Play_Key(2, 0);
        image(1, 5);
        image(0, 3);
        return;
    }
    q.Queue_LastScanMono = 0; // a clock set while stopped is no jump
    panel(1, QString());
    panel(2, QString());
    Queue_Playing() = 1;
    play::playState().Play_ErrorFlag = 0;
    image(2, 2);
    try {
        QM__PlayFile_Queue_Grid_Clear();
    } catch (...) {
        message(errorText(std::current_exception()), QM_ProPlay_Lang_Text(1));
    }
    const int16_t n = Queue_ScreenCount();
    // An empty queue gives row 1, and QM__PlayFile_Queue_Play_Next then returns before it touches
    // a record.
    const int32_t row = std::clamp(q.Queue_CurRow, 1, std::max(q.Queue_Count, 1));
    for (int16_t s = 1; s <= n; ++s) {
        q.Queue_Pos[size_t(s)] = row;
        // Count mode with one pass left is not due, so a screen that finds no entry stays idle and
        // does not search again at the next tick.
        q.Queue_Mode[size_t(s)] = 0;
        q.Queue_CountLeft[size_t(s)] = 1;
    }
    // Each screen starts on its own: a screen whose start fails leaves the others starting.
    for (int16_t s = 1; s <= n; ++s) {
        try {
            QM__PlayFile_Queue_Play_Next(0, s);
        } catch (...) {
            q.Queue_Switching[size_t(s)] = 0;
            sys().Play_CmdSource = 0;
            markFailed(s, errorText(std::current_exception()));
            message(errorText(std::current_exception()), QM_ProPlay_Lang_Text(2179));
        }
    }
}

// The order within a tick matters. A hand-over comes first and ends the tick, since it starts the
// screens itself. A failure reported by the engine is marked before its screen can move to another
// entry. Timed entries come last, so they interrupt an entry started in the same tick and not the
// other way round.
void TimerFile_Timer()
{
    QueueState &q = Q();
    if (q.view.Status_Panel && q.hooks.Status_Text)
        panel(3, q.hooks.Status_Text());
    clockLabel();
    if (Queue_Playing() != 1) {
        if (sys().Play_State == 1) {
            q.Queue_Blink2 ^= 1;
            image(1, int16_t(5 + q.Queue_Blink2));
            image(3, int16_t(1 + q.Queue_Blink2));
        }
        return;
    }
    fitSizes();
    q.Queue_Blink2 ^= 1;
    image(2, int16_t(1 + q.Queue_Blink2));
    image(3, int16_t(1 + q.Queue_Blink2));
    image(1, int16_t(5 + q.Queue_Blink2));
    if (q.Queue_Waiting == 1) {
        q.Queue_Blink1 ^= 1;
        image(0, int16_t(3 + q.Queue_Blink1));
    }
    // A size of 0 or more means that the mark could not be reset in the file. With the same time
    // and size it is the mark already dealt with; a changed file is a new request.
    if (Queue_NetMark() == HandOver_Now && q.Queue_NetStuckSize >= 0) {
        const QFileInfo fi(mainwin::startup().Sys_IniNetPlay);
        if (fi.lastModified() == q.Queue_NetStuckTime && fi.size() == q.Queue_NetStuckSize)
            Queue_NetMark() = 0; // the file handed over already
        else
            q.Queue_NetStuckSize = -1;
    }
    if (Queue_NetMark() == HandOver_Now) {
        try {
            Queue_HandOver();
        } catch (...) {
            message(errorText(std::current_exception()), QM_ProPlay_Lang_Text(1));
        }
        return;
    }
    play::PlayState &ps = play::playState();
    if (ps.Play_ErrorFlag == 1) {
        ps.Play_ErrorFlag = 0;
        markFailed(ps.Play_ErrorScreen, sys().Net_Message);
    }
    const uint64_t now = monoNow();
    const int16_t n = Queue_ScreenCount();
    const int16_t cur = Queue_CurScreen();
    for (int16_t s = 1; s <= n; ++s) {
        try {
            const size_t i = size_t(s);
            // The values are unsigned: a start later than now would wrap to a huge time and end a
            // time entry at once.
            const uint64_t elapsed = now >= q.Queue_Start[i] ? now - q.Queue_Start[i] : 0;
            // An entry of 10 s has a length of 10000 ms and ends at the first tick that finds at
            // least that much elapsed. Queue_Failed is not asked, so a failed time entry also
            // makes way when its time is up.
            const bool due = (q.Queue_Mode[i] == 0 && q.Queue_CountLeft[i] == 0) ||
                             (q.Queue_Mode[i] == 1 && elapsed >= q.Queue_Length[i]);
            if (due) {
                QM__PlayFile_Queue_Play_Next(2, s);
                if (Queue_NetMark() == HandOver_Now)
                    return; // the hand-over comes at the next tick
            } else if (q.Queue_Switching[i] == 0 && q.Queue_Failed[i] == 0) {
                const int32_t pos = q.Queue_Pos[i];
                const QString shown = screenTag(s) + u'>' + u'(' + hms(elapsed) + QStringLiteral(") ");
                runCell(pos, shown);
                if (s == cur && q.view.Status_Panel && pos >= 1 && pos <= q.Queue_Count) {
                    QString p1 = QStringLiteral(" %1 ").arg(pos) + shown + q.Queue_Rec[size_t(pos)].path;
                    if (q.Queue_Mode[i] == 0)
                        p1 += QStringLiteral(" (%1) ").arg(q.Queue_CountLeft[i]);
                    else
                        p1 += QStringLiteral(" (") + hms(q.Queue_Length[i]) + QStringLiteral(") ");
                    panel(1, p1);
                }
            }
        } catch (...) {
            sys().Play_CmdSource = 0;
            markFailed(s, errorText(std::current_exception()));
            message(errorText(std::current_exception()), QM_ProPlay_Lang_Text(1));
        }
    }
    timedEntries();
}

// With a count of 3 the calls leave 2, 1 and 0, and the third returns true. The count then stays 0
// until the tick moves the screen on. An endless -1 is neither lowered nor equal to 0.
bool Queue_Run_PassEnd(int16_t s)
{
    QueueState &q = Q();
    if (sys().Sys_WorkMode != 3 || Queue_Playing() != 1 || !validScreen(s) || q.Queue_Mode[size_t(s)] != 0)
        return false;
    int32_t &left = q.Queue_CountLeft[size_t(s)];
    if (left > 0)
        --left;
    return left == 0;
}

void Queue_HandOver()
{
    QueueState &q = Q();
    const QString ini = mainwin::startup().Sys_IniNetPlay;
    // Cleared before anything below can throw, so a hand-over that fails is not repeated at the
    // next tick.
    Queue_NetMark() = 0;
    const bool reset = q.hooks.Mark_Write ? q.hooks.Mark_Write(ini, 0) : HandOver_WriteMark(ini, 0);
    if (!reset) {
        // The mark stays 20 in the file: without this the queue would be
        // handed over again at every tick.
        const QFileInfo fi(ini);
        q.Queue_NetStuckTime = fi.lastModified();
        q.Queue_NetStuckSize = fi.size();
        const QString line = QM_ProPlay_Lang_Text(31002) + ini;
        if (q.hooks.Log_Line)
            q.hooks.Log_Line(line);
        else
            QM_RunLog_Write(line);
    }
    // Saved while Queue_FileName still names the running queue; once the new name is taken, this
    // would write the old entries over the new file.
    if (q.Queue_Modified != 0)
        QM__PlayFile_Queue_Save(q.Queue_FileName);
    q.Queue_Modified = 0;
    const QString name = HandOver_ReadName(ini);
    if (!name.isEmpty()) {
        const HandOverName r = HandOver_Resolve(name, q.Queue_FileName, mainwin::startup().Sys_AppPath,
                                                HandOver_Folders(), QStringList{HandOver_NetRoot()});
        if (!r.ok) {
            if (q.hooks.Log_Line)
                q.hooks.Log_Line(r.reason);
            else
                QM_RunLog_Write(r.reason);
            return; // the queue plays on
        }
        q.Queue_FileName = r.path;
    }
    QM__PlayFile_Queue_OpenDialog(2);
    // QM_Playing_PlayFile is a toggle: with 1 still set it would stop the queue. The 0 leads it to
    // its start part and leaves out the stop key.
    Queue_Playing() = 0;
    QM_Playing_PlayFile();
}

// Hooks already set are kept. File_Exists, Message, Mark_Write and the clocks are not filled in
// here, since the functions that use them fall back by themselves when they are empty.
void Queue_Scheduler_Defaults()
{
    QueueSchedulerHooks &h = Q().hooks;
    if (!h.Play_Command_Do)
        h.Play_Command_Do = [](int16_t first, const QString &path, const QString &record) {
            return QM_ProPlay_Play_Command_Do(first, path, record);
        };
    if (!h.Screen_Play_Key)
        h.Screen_Play_Key = [](int16_t code, int16_t screen) { QM_ProPlay_Screen_Play_Key(code, screen); };
    if (!h.Log_Line)
        h.Log_Line = [](const QString &line) { QM_RunLog_Write(line); };
}

} // namespace qm::queue
