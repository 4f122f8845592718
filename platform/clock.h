#pragma once
// The millisecond clock (GetTickCount and GetTickCount64) and the waits that
// keep the event loop alive. Tests install a virtual clock and drive it.

#include <QDateTime>

#include <cstdint>
#include <functional>

namespace qm::clock {

// Milliseconds since an arbitrary start, 32 bits with its wrap.
uint32_t tick32();
// Milliseconds since the same start, 64 bits.
uint64_t tick64();
// Elapsed milliseconds between two 32-bit readings across the wrap.
inline uint32_t elapsed32(uint32_t from, uint32_t to) { return to - from; }

// Lets pending events, timers and socket notifications run once
// (QCoreApplication::processEvents), then calls the test hook if one is set.
void yieldEvents();

// Virtual time for tests: while set, tick32/tick64 read the virtual clock.
// start is the first 64-bit reading; the 32-bit reading is its low 32 bits.
void useVirtualClock(uint64_t start);
void useRealClock();
bool isVirtual();
// Advances the virtual clock (no effect on the real one).
void advance(uint64_t ms);
// Called by every yieldEvents(); tests use it to move virtual time on.
void setYieldHook(std::function<void()> hook);

// The local date and time (the wall clock). While a virtual wall time is
// set, it is that time moved on with the millisecond clock since it was set,
// so that tests drive the time of day with the virtual clock.
QDateTime wallNow();
// Sets the virtual wall time at the present clock reading; an invalid time
// returns to the system's.
void setVirtualWallTime(const QDateTime &at);

} // namespace qm::clock
