#pragma once
// The page schedule: whether the page of a layer may play at this moment by
// its timing rule (always, switched off, inside or outside a window of dates,
// times of day and weekdays, or the rule of another page).
//
// PageInfo columns 28-30 the rule (0 always, 1 off, 2 inside, 3 outside,
// 10 + N the rule of play page N), 31-46 start and end month, day, hour and
// minute (two digits each; a blank field takes the present value), 47-49 the
// weekday mask (bit 0 Monday .. bit 6 Sunday; 0 and 127 every day).
//
// A time range whose end lies before its start runs over midnight, a date
// range whose end lies before its start runs over the year's end; dates are
// compared as dates (month, then day). A chain of links that comes back to a
// page it has passed already (other than the page tested) is switched off.

#include "layout/attrcols.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace qm::play {

// Schedule results (Layer_ScheduleOff).
enum : int16_t { Schedule_Plays = 0, Schedule_Off = 1, Schedule_NotNow = 2 };

// The result of the rule of page `page` of screen s at the moment `now`,
// whatever the play state.
int16_t Page_Schedule_At(int16_t s, int16_t page, const QDateTime &now);

// The present moment of the schedules (PlayHooks::Now, else the platform's wall clock).
QDateTime Schedule_Now();

// A two-character field of a schedule text: a field that sorts before "0"
// (a blank one) takes the present value.
int32_t Schedule_Field(const QString &info, int col, int present);
// The same for a named timing field of a PageInfo.
int32_t Schedule_Field(const QString &info, NumField f, int present);

// Whether v lies in [from, to]; a range whose end lies before its start runs
// over the end of its cycle (midnight, the year's end).
template <class T> bool Schedule_InRange(const T &v, const T &from, const T &to)
{
    if (from <= to)
        return from <= v && v <= to;
    return from <= v || v <= to;
}

} // namespace qm::play

// Tests the schedule of the page of a layer now and stores the result in
// Layer_ScheduleOff(layer, screen). Outside a normal play (a preview, or no
// play) every page may play.
void QM_ZPlaying_Page_Schedule(int16_t screen, int16_t layer, int16_t page);
