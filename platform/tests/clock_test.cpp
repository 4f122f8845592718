#include "platform/clock.h"
#include "platform/context.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <optional>

using namespace qm;

namespace {
// A wait in the manner of QM_Program_Wait_Ms: note the clock, yield until the
// elapsed 32-bit time reaches ms. Returns the number of yields.
int waitMs(uint32_t ms)
{
    const uint32_t start = clock::tick32();
    int yields = 0;
    while (clock::elapsed32(start, clock::tick32()) < ms) {
        clock::yieldEvents();
        ++yields;
        if (yields > 1000000)
            break; // safety: never hang a test
    }
    return yields;
}
} // namespace

TEST(Clock, RealClockIsMonotonicAndTick32IsLowBits)
{
    EXPECT_FALSE(clock::isVirtual());
    const uint64_t a = clock::tick64();
    const uint32_t low = clock::tick32();
    const uint64_t b = clock::tick64();
    EXPECT_LE(a, b);
    EXPECT_TRUE(low == uint32_t(a) || low == uint32_t(b) || (uint32_t(b) - low) < 5);
    // A short real wait measures at least its time.
    const uint64_t t0 = clock::tick64();
    waitMs(20);
    const uint64_t t1 = clock::tick64();
    EXPECT_GE(t1 - t0, 20u);
    EXPECT_LT(t1 - t0, 2000u);
}

TEST(Clock, VirtualClockReadsAndAdvances)
{
    clock::useVirtualClock(0x1'0000'0005ull);
    EXPECT_TRUE(clock::isVirtual());
    EXPECT_EQ(clock::tick64(), 0x1'0000'0005ull);
    EXPECT_EQ(clock::tick32(), 5u);
    clock::advance(10);
    EXPECT_EQ(clock::tick64(), 0x1'0000'000Full);
    EXPECT_EQ(clock::tick32(), 15u);
    clock::useRealClock();
    EXPECT_FALSE(clock::isVirtual());
    clock::advance(1000); // no effect on the real clock
    EXPECT_LT(clock::tick64() - clock::tick64(), 1000u);
}

TEST(Clock, VirtualWallTimeMovesWithTheVirtualClockAcrossMidnight)
{
    clock::useVirtualClock(5000);
    const QDateTime at(QDate(2026, 3, 1), QTime(23, 55, 0));
    clock::setVirtualWallTime(at);
    EXPECT_EQ(clock::wallNow(), at);
    clock::advance(10 * 60 * 1000);
    EXPECT_EQ(clock::wallNow(), QDateTime(QDate(2026, 3, 2), QTime(0, 5, 0)));
    // Unset: the system's time again.
    clock::setVirtualWallTime(QDateTime());
    EXPECT_LT(std::abs(clock::wallNow().msecsTo(QDateTime::currentDateTime())), 60000);
}

TEST(Clock, Elapsed32AcrossWrap)
{
    EXPECT_EQ(clock::elapsed32(0xFFFFFFF0u, 0x00000054u), 100u);
    EXPECT_EQ(clock::elapsed32(10u, 110u), 100u);
    EXPECT_EQ(clock::elapsed32(5u, 5u), 0u);
}

TEST(Clock, WaitStartedBeforeWrapMeasures100Ms)
{
    // Start 30 ms before the 32-bit reading wraps; every yield moves 1 ms on.
    const uint64_t start = 0xFFFFFFFFull - 30;
    clock::useVirtualClock(start);
    int hookCalls = 0;
    clock::setYieldHook([&] {
        ++hookCalls;
        clock::advance(1);
    });
    const int yields = waitMs(100);
    EXPECT_EQ(clock::tick64() - start, 100u);
    EXPECT_EQ(yields, 100);
    EXPECT_EQ(hookCalls, 100);
    // The 32-bit reading did wrap during the wait.
    EXPECT_LT(clock::tick32(), uint32_t(start));
}

TEST(Clock, YieldRunsPendingEvents)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    clock::useVirtualClock(0);
    clock::setYieldHook([] { clock::advance(1); });
    for (int i = 0; i < 100 && !fired; ++i)
        clock::yieldEvents();
    EXPECT_TRUE(fired);
}

TEST(Clock, HookCanBeCleared)
{
    int calls = 0;
    clock::setYieldHook([&] { ++calls; });
    clock::yieldEvents();
    clock::setYieldHook(nullptr);
    clock::yieldEvents();
    EXPECT_EQ(calls, 1);
}

namespace {
// A module state whose destructor reaches another module, as a media player
// closing its file reads the clock.
struct ClosesThroughTheClock {
    bool open = false;
    ~ClosesThroughTheClock()
    {
        if (open)
            (void)qm::clock::tick64();
    }
};
} // namespace

TEST(Context, ResetSurvivesAStateThatReachesAnotherOnItsWayOut)
{
    qm::clock::useVirtualClock(5000);
    for (int i = 0; i < 50; ++i)
        qm::ctx().get<ClosesThroughTheClock>().open = true;
    qm::ctx().reset();
    qm::ctx().get<ClosesThroughTheClock>().open = true;
    qm::ctx().reset();
    EXPECT_FALSE(qm::ctx().get<ClosesThroughTheClock>().open);
}

namespace {
struct Counted {
    int value = 0;
};
// A state whose destructor makes another anew while the reset runs.
struct RemakesOnItsWayOut {
    bool armed = false;
    ~RemakesOnItsWayOut()
    {
        if (armed)
            qm::ctx().get<Counted>().value = 99;
    }
};
} // namespace

TEST(Context, AStateFoundBeforeAResetIsNeverGivenAfterIt)
{
    // Each thread keeps the state it found last: a reset, a state made
    // while the reset runs and another context must not see it.
    qm::ctx().reset();
    qm::ctx().get<Counted>().value = 7;
    EXPECT_EQ(qm::ctx().get<Counted>().value, 7);
    qm::ctx().get<RemakesOnItsWayOut>().armed = true;
    qm::ctx().reset();
    EXPECT_EQ(qm::ctx().get<Counted>().value, 0);
    for (int round = 0; round < 3; ++round) {
        std::optional<qm::Context> other;
        other.emplace();
        EXPECT_EQ(other->get<Counted>().value, 0);
        other->get<Counted>().value = 5 + round;
        EXPECT_EQ(other->get<Counted>().value, 5 + round);
        other.reset();
        other.emplace(); // most likely at the same address
        EXPECT_EQ(other->get<Counted>().value, 0);
    }
    EXPECT_EQ(qm::ctx().get<Counted>().value, 0);
}
