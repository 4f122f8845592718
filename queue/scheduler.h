#pragma once
// The queue scheduler: plays the queue on every display screen, each screen
// walking through the entries that name it, by count, time or loop; timed
// entries interrupt their screen at their time of day; a queue handed over
// through the network INI replaces the running one.
//
// Everything runs on the queue manager's 500 ms timer (TimerFile_Timer) and
// in QM_Playing_PlayFile. Durations are measured on the monotonic clock of
// QueueState::clocks, the time of day of timed entries on its wall clock, so
// that a clock set forward or back never cuts an entry's play time. The tick
// never lets other events run.
//
// This scheduler's rules beyond the original's:
// - every screen is examined at every tick: a screen that finds nothing
//   playable (or moves on) holds neither the other screens nor the timed
//   entries;
// - a failure marks the failing screen's entry (the engine says which);
// - a screen whose start fails does not keep the others from starting;
// - a timed entry that started is not started again for the same
//   occurrence when the wall clock is set back; one whose armed hour is
//   jumped over by the clock starts at once.

#include <cstdint>

namespace qm::queue {

// Starts the queue when it is stopped, stops it otherwise.
void QM_Playing_PlayFile();
// The 500 ms tick.
void TimerFile_Timer();
// Prepares every entry for a run (run flags, timed markers, run column).
void QM__PlayFile_Queue_Grid_Clear();
// how 0: start the screen at Queue_Pos or the next playable entry; 1: start
// exactly Queue_Pos (a timed entry); 2: move on to the next playable entry.
void QM__PlayFile_Queue_Play_Next(int16_t how, int16_t s);
// The engine at the end of a pass through a screen's play pages: counts the
// entry's passes down; true when the screen stops (its count has run out).
bool Queue_Run_PassEnd(int16_t s);
// The hand-over of a new queue (mark 20).
void Queue_HandOver();
// Installs the defaults of the clocks and hooks that are not set.
void Queue_Scheduler_Defaults();

} // namespace qm::queue
