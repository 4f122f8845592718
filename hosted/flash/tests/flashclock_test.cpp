// The Flash frame counter: frames counted on the clock at the movie's rate
// or a speed's rate, wrapping, stopping at the last frame or a hold frame.
#include "hosted/flash/flashclock.h"

#include <gtest/gtest.h>

namespace qm::test {

using namespace qm::hosted::flash;

// The rate is 100 / (n + 1): speed 5 gives 100 / 6, about 16.67 frames a second. Zero and negative
// speeds give 0, which the clock takes as standing still.
TEST(FlashSpeedRate, OneFrameEverySpeedPlusOneTicks)
{
    EXPECT_DOUBLE_EQ(Flash_SpeedRate(0), 0.0);
    EXPECT_DOUBLE_EQ(Flash_SpeedRate(-3), 0.0);
    EXPECT_DOUBLE_EQ(Flash_SpeedRate(1), 50.0);
    EXPECT_DOUBLE_EQ(Flash_SpeedRate(5), 100.0 / 6.0);
    EXPECT_DOUBLE_EQ(Flash_SpeedRate(999), 0.1);
}

TEST(FlashClock, FramesOnTheClock)
{
    struct Case {
        const char *name;
        double rate;
        int32_t frames;
        bool loop;
        // Frame index to stop at, or -1 for none.
        int32_t hold;
        uint64_t at; // ms after the start at 1000
        int32_t frame;
        bool stop;
    };
    // The frame is the elapsed time times the rate, rounded down: 1050 ms at 10 a second is 10.5,
    // so frame 10. Looping takes the remainder: 2500 ms is frame 25, and 25 modulo 20 is 5. A hold
    // frame stops even a loop, but is cut to the last frame of a shorter movie.
    const Case cases[] = {
        {"first_frame", 10, 20, false, -1, 0, 0, false},
        {"just_before_second", 10, 20, false, -1, 99, 0, false},
        {"second", 10, 20, false, -1, 100, 1, false},
        {"tenth", 10, 20, false, -1, 1050, 10, false},
        {"last_frame_reached", 10, 20, false, -1, 1900, 19, true},
        {"stays_at_last", 10, 20, false, -1, 60000, 19, true},
        {"loop_wraps", 10, 20, true, -1, 2500, 5, false},
        {"loop_never_stops", 10, 20, true, -1, 60000, 0, false},
        {"speed5_frame_boundary", 100.0 / 6.0, 50, false, -1, 60, 1, false},
        {"speed5_before_boundary", 100.0 / 6.0, 50, false, -1, 59, 0, false},
        {"speed5_600ms", 100.0 / 6.0, 50, false, -1, 600, 10, false},
        {"speed5_held_at_hold", 100.0 / 6.0, 50, false, 11, 5000, 11, true},
        {"hold_wins_over_loop", 100.0 / 6.0, 50, true, 11, 5000, 11, true},
        {"hold_beyond_movie_is_last", 10, 5, false, 99, 5000, 4, true},
        {"no_rate_stands", 0, 20, false, -1, 5000, 0, false},
        {"one_frame_movie", 10, 0, true, -1, 5000, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FlashClock k;
        k.load(c.rate, c.frames, c.loop, c.hold);
        EXPECT_EQ(k.frameAt(500), 0); // not yet playing
        k.play(1000);
        EXPECT_EQ(k.frameAt(1000 + c.at), c.frame);
        EXPECT_EQ(k.atStop(1000 + c.at), c.stop);
    }
}

TEST(FlashClock, PauseResumeRestartAndTimeToStop)
{
    FlashClock k;
    k.load(10, 20, false);
    k.play(0);
    // The last of 20 frames has index 19 and begins at 1900 ms.
    EXPECT_EQ(k.msToStop(0), 1900);
    EXPECT_EQ(k.msToStop(100), 1800);
    k.pause(250);
    EXPECT_FALSE(k.playing());
    EXPECT_EQ(k.frameAt(10000), 2);
    // A paused clock has no stop ahead, hence -1.
    EXPECT_EQ(k.msToStop(10000), -1);
    k.play(1000);
    EXPECT_EQ(k.frameAt(1100), 3);
    // The pause at 250 ms kept whole frame 2, not 2.5: frames 2 to 19 take 17 x 100 ms.
    EXPECT_EQ(k.msToStop(1000), 1700);
    k.play(1500); // playing already: goes on counting from before
    EXPECT_EQ(k.frameAt(1500), 7);
    k.restart(2000);
    EXPECT_EQ(k.frameAt(2000), 0);
    EXPECT_EQ(k.frameAt(2100), 1);
    // The stop was passed at 3900, and the answer stays at 0 instead of going negative.
    EXPECT_EQ(k.msToStop(5000), 0);

    FlashClock loop;
    loop.load(10, 20, true);
    loop.play(0);
    // A loop without a hold frame has no stop.
    EXPECT_EQ(loop.msToStop(0), -1);

    FlashClock held;
    held.load(100.0 / 6.0, 50, true, 11);
    held.play(0);
    // A hold frame gives the loop a stop: 11 frames of 60 ms each.
    EXPECT_EQ(held.msToStop(0), 660);
}

} // namespace qm::test
