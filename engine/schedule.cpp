/*
 * Answers whether a page may play at one moment, from the timing rule in its PageInfo text.
 * QM_ZPlaying_Page_Schedule reads the clock once and hands that moment to Page_Schedule_At, which
 * follows links until a page holds a rule of its own. windowTest then checks weekday, time and
 * date against the same moment, each later test running only while the earlier ones still hold.
 * Nothing is kept between calls; only the stored layer result changes.
 */
#include "engine/schedule.h"

#include "engine/playstate.h"
#include "layout/attrcols.h"
#include "platform/clock.h"
#include "services/globals.h"

#include <array>
#include <bitset>

namespace qm::play {

int32_t Schedule_Field(const QString &info, int col, int present)
{
    const QString f = columns(info, col, 2);
    // This is a text comparison: an empty field sorts before "0" too, but "00" does not, so a
    // stored midnight is read as a number and not replaced.
    if (f < QStringLiteral("0"))
        return present;
    return Column_Number(f, 1, 2);
}

int32_t Schedule_Field(const QString &info, NumField f, int present)
{
    if (fieldText(info, f) < QStringLiteral("0"))
        return present;
    return readField(info, f);
}

namespace {

// The window test of page q with rule n (2 inside, 3 outside).
int16_t windowTest(const QString &info, int32_t n, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    const int32_t mask = readField(info, PageInfoCol::Weekdays);
    bool inside = true;
    // With mask 31 (Monday to Friday) a Saturday has bit 5, 31 >> 5 is 0, and the day is outside.
    if (mask != 0 && mask != 127) {
        const int bit = d.dayOfWeek() - 1; // Monday 0 .. Sunday 6
        const bool set = ((mask >> bit) & 1) != 0;
        if (!set)
            inside = false;
        else if (n == 3)
            return Schedule_NotNow;
    }
    if (inside) {
        // Seconds are dropped, so the end minute counts as inside in full: an end of 18:30 still
        // holds at 18:30:59. A range 22:00 to 02:00 is 79200 to 7200 and holds at 23:00 (82800).
        const int32_t nowTime = t.hour() * 3600 + t.minute() * 60;
        const int32_t fromTime = Schedule_Field(info, PageInfoCol::StartHour, t.hour()) * 3600 +
                                 Schedule_Field(info, PageInfoCol::StartMinute, t.minute()) * 60;
        const int32_t toTime = Schedule_Field(info, PageInfoCol::EndHour, t.hour()) * 3600 +
                               Schedule_Field(info, PageInfoCol::EndMinute, t.minute()) * 60;
        inside = Schedule_InRange(nowTime, fromTime, toTime);
    }
    if (inside) {
        using Day = std::pair<int32_t, int32_t>; // (month, day)
        const Day today{d.month(), d.day()};
        const Day from{Schedule_Field(info, PageInfoCol::StartMonth, d.month()),
                       Schedule_Field(info, PageInfoCol::StartDay, d.day())};
        const Day to{Schedule_Field(info, PageInfoCol::EndMonth, d.month()),
                     Schedule_Field(info, PageInfoCol::EndDay, d.day())};
        inside = Schedule_InRange(today, from, to);
    }
    if (n == 2)
        return inside ? Schedule_Plays : Schedule_NotNow;
    return inside ? Schedule_NotNow : Schedule_Plays;
}

} // namespace

QDateTime Schedule_Now()
{
    const PlayHooks &h = playState().hooks;
    return h.Now ? h.Now() : clock::wallNow();
}

int16_t Page_Schedule_At(int16_t s, int16_t page, const QDateTime &now)
{
    const LayoutState &lay = layout();
    const int16_t count = lay.Screen_PageCount(s);
    std::bitset<PageSlots> visited;
    int32_t q = page;
    for (;;) {
        if (q < 0 || q >= PageSlots)
            return Schedule_Plays;
        visited.set(size_t(q));
        const QString &info = lay.Page_Rec(q, s).PageInfo;
        const int32_t n = readField(info, PageInfoCol::Timing);
        switch (n) {
        case 0:
            return Schedule_Plays;
        case 1:
            return Schedule_Off;
        case 2:
        case 3:
            return windowTest(info, n, now);
        default:
            break;
        }
        // Rule 12 on page 1 gives N = 2; rule 11 on page 2 then leads back to page 1, which plays.
        // A number outside the page range, as from rules 4 to 9, falls back to page 1.
        int32_t N = n - 10;
        if (N > count || N < 0)
            N = 1;
        // Must come before the visited test, because the page tested was itself marked in the
        // first pass.
        if (N == page)
            return Schedule_Plays;
        if (visited.test(size_t(N)))
            return Schedule_Off; // a loop of links that never comes back to the page tested
        q = N;
    }
}

} // namespace qm::play

void QM_ZPlaying_Page_Schedule(int16_t screen, int16_t layer, int16_t page)
{
    using namespace qm::play;
    // The default is stored as well, so outside normal play it overwrites an earlier off result.
    int16_t result = Schedule_Plays;
    if (qm::sys().Play_State == 1)
        result = Page_Schedule_At(screen, page, Schedule_Now());
    Layer_ScheduleOff(layer, screen) = result;
}
