#pragma once
// The frame counter of a Flash movie. The emulator tells a movie's size,
// frame rate, frame count and whether it has loaded, and plays or pauses
// it, but never which frame it shows; the frame shown is counted here on
// the platform clock from the moment it plays: it wraps to the first frame
// when the movie loops, else it stops at the last frame; a held counter
// (movies stepped at a speed of their own) stops at its hold frame.

#include <cstdint>

namespace qm::hosted::flash {

// The frame rate of a movie stepped at speed n (one frame every n + 1 ticks
// of the 10 ms timer); 0 and below: the movie's own rate (answered as 0).
double Flash_SpeedRate(int32_t speed);

class FlashClock {
public:
    // A movie of frames frames at rate frames a second, from the first frame,
    // not yet playing. hold >= 0 stops the count there.
    void load(double rate, int32_t frames, bool loop, int32_t hold = -1);
    // Plays on from the frame counted now (at time now, ms).
    void play(uint64_t now);
    // Stops at the frame counted now.
    void pause(uint64_t now);
    // Starts again from the first frame, playing (the movie was reloaded).
    void restart(uint64_t now);

    // The frame shown at now, from 0.
    int32_t frameAt(uint64_t now) const;
    // The counter stands still at its last frame or its hold frame (the
    // movie is to be paused there).
    bool atStop(uint64_t now) const;
    // Time (ms from now) until the counter reaches its stop; -1 when it never
    // does (it loops or does not play).
    int64_t msToStop(uint64_t now) const;

    bool playing() const { return playing_; }
    double rate() const { return rate_; }
    int32_t frames() const { return frames_; }
    int32_t hold() const { return hold_; }

private:
    // The last frame the counter may reach, -1 when it wraps.
    int32_t stopFrame() const;
    int64_t rawFrame(uint64_t now) const;

    double rate_ = 0;
    int32_t frames_ = 1;
    bool loop_ = false;
    int32_t hold_ = -1;
    bool playing_ = false;
    uint64_t t0_ = 0; // when it last started playing
    int32_t f0_ = 0;  // the frame it started from
};

} // namespace qm::hosted::flash
