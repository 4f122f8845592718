#pragma once
// Plays display screens headless on the virtual platform clock, as the main
// window's timers would: a play step per playing screen every millisecond
// (the 1 ms play timers), the media timer's share every 500 ms and the page
// timer's share every second. The tests and the frame tool drive it; paced,
// it calls the steps only when they are due, with the same result.

#include <cstdint>
#include <functional>
#include <vector>

namespace qm::play {

class PlayDriver {
public:
    // Starts the screens: the play state (1 play, 2 page preview, 3 item
    // preview) for the system and for each screen, the play start and the
    // play timer. Switches the platform clock to virtual time when it is not.
    void start(const std::vector<int16_t> &screens, int16_t playState = 1);
    // Runs the timers for ms milliseconds of virtual time.
    void run(uint64_t ms);
    // Runs until the clock reads t (nothing when it is past already).
    void runUntil(uint64_t t);

    // False: a step per screen every millisecond. True: only due steps.
    bool paced = false;
    // Called after the timers of each millisecond that had any (tests record).
    std::function<void(uint64_t now)> afterTick;
    // Steps called (for the cost checks).
    uint64_t steps = 0;

private:
    void tick(uint64_t now, bool stepAll);
    std::vector<int16_t> screens_;
    uint64_t nextHalf_ = 0;
    uint64_t nextSecond_ = 0;
};

} // namespace qm::play
