#pragma once
// Timed background music: music items (kind "09") of the bottom background
// area marked for timed play (FileInfo column 30 "1") are not started by the
// play engine; the system timer starts such an item when the present date,
// weekday and time fall into one of its five time slots and closes it when
// they no longer do. At most one timed item plays per screen
// (Screen_MusicItem), in the window that owns it (Win_MusicOwner).
//
// FileInfo of a timed item, 1-based columns:
//   107-109  weekday mask: bit 0 Monday .. bit 6 Sunday; 0 or 127 every day
//   110-114  first day "MM-DD" (the separator is not read)
//   115-119  last day, the same
//   120 + 10t .. 129 + 10t  slot t (0 .. 4): start "HH:MM", end "HH:MM"
// A blank two-column field stands for the present month, day, hour or
// minute. A slot runs from its start minute up to the minute before its
// end; a slot whose end is one minute after its start never plays.
//
// Dates are compared as dates (month, then day), and a range whose last day
// lies before its first runs over the year's end (12-01 to 01-31 holds in
// December and in January). A playing item is closed only in the window
// that owns it, and a closed play list does not go on to its next file.

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace qm::hosted {

// The first slot (0 .. 4) of a timed item's FileInfo that holds the moment
// `now`, or -1 when none does.
int16_t Music_SlotAt(const QString &fileInfo, const QDateTime &now);

} // namespace qm::hosted

// The system timer's step: while the system plays normally, starts and
// closes the timed music of every enabled screen of the play range at the
// present moment of the schedules (engine/schedule.h Schedule_Now). Nothing
// while no music handler is installed.
void QM_Program_Timed_Music();
