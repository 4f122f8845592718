/*
 * Works out a movie's frame from a start time t0_ and a start frame f0_, without a timer: callers
 * pass in the time. load leaves the count standing at frame 0, play and restart set the start
 * time, and pause stores the frame reached for the next play.
 */
#include "hosted/flash/flashclock.h"

#include <algorithm>
#include <cmath>

namespace qm::hosted::flash {

double Flash_SpeedRate(int32_t speed)
{
    // Speed 4 means a frame every 50 ms: 100 / 5 = 20 frames a second.
    return speed > 0 ? 100.0 / double(speed + 1) : 0.0;
}

void FlashClock::load(double rate, int32_t frames, bool loop, int32_t hold)
{
    rate_ = rate > 0 && std::isfinite(rate) ? rate : 0.0;
    frames_ = std::max<int32_t>(1, frames);
    loop_ = loop;
    hold_ = hold < 0 ? -1 : std::min(hold, frames_ - 1);
    playing_ = false;
    t0_ = 0;
    f0_ = 0;
}

int32_t FlashClock::stopFrame() const
{
    if (hold_ >= 0)
        return hold_;
    return loop_ ? -1 : frames_ - 1;
}

int64_t FlashClock::rawFrame(uint64_t now) const
{
    // t0_ may lie in the future; the count then waits at f0_, and the unsigned subtraction below
    // cannot wrap.
    if (!playing_ || now <= t0_)
        return f0_;
    // Whole frames since the start; a tiny allowance keeps exact frame
    // boundaries (such as 60 ms at 16.67 frames a second) on their frame.
    const double frames = double(now - t0_) * rate_ / 1000.0;
    return int64_t(f0_) + int64_t(std::floor(frames + 1e-9));
}

int32_t FlashClock::frameAt(uint64_t now) const
{
    const int64_t f = rawFrame(now);
    const int32_t stop = stopFrame();
    if (stop >= 0)
        return int32_t(std::min<int64_t>(f, stop));
    return int32_t(f % frames_);
}

bool FlashClock::atStop(uint64_t now) const
{
    const int32_t stop = stopFrame();
    return stop >= 0 && rawFrame(now) >= stop;
}

int64_t FlashClock::msToStop(uint64_t now) const
{
    const int32_t stop = stopFrame();
    if (!playing_ || stop < 0 || rate_ <= 0)
        return -1;
    if (rawFrame(now) >= stop)
        return 0;
    // From frame 0 to stop 9 at 20 frames a second takes 450 ms. Rounding up avoids waking before
    // the frame is reached.
    const double at = double(t0_) + double(stop - f0_) * 1000.0 / rate_;
    return std::max<int64_t>(0, int64_t(std::ceil(at - double(now) - 1e-6)));
}

void FlashClock::play(uint64_t now)
{
    if (playing_)
        return;
    t0_ = now;
    playing_ = true;
}

void FlashClock::pause(uint64_t now)
{
    if (!playing_)
        return;
    // Read while playing_ is still set, since rawFrame would otherwise return the old f0_.
    f0_ = frameAt(now);
    playing_ = false;
}

void FlashClock::restart(uint64_t now)
{
    f0_ = 0;
    t0_ = now;
    playing_ = true;
}

} // namespace qm::hosted::flash
