#include "platform/clock.h"

#include "platform/context.h"

#include <QCoreApplication>
#include <chrono>

namespace qm::clock {

namespace {

// Module state of the clock. The real clock needs none: it is the steady
// clock (CLOCK_MONOTONIC, time since boot like GetTickCount).
struct ClockState {
    bool virtualOn = false;     // tick32/tick64 read virtualNow while set
    uint64_t virtualNow = 0;    // the virtual 64-bit reading in ms
    std::function<void()> hook; // called by every yieldEvents() (tests)
    QDateTime wallBase;         // virtual wall time at wallTick; invalid: the system's time
    uint64_t wallTick = 0;      // tick64 reading when wallBase was set
};

ClockState &state()
{
    return ctx().get<ClockState>();
}

uint64_t realTick64()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

uint64_t tick64()
{
    const ClockState &s = state();
    return s.virtualOn ? s.virtualNow : realTick64();
}

uint32_t tick32()
{
    return uint32_t(tick64() & 0xFFFFFFFFu);
}

void yieldEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // A copy: the hook may replace itself, or a test may reset the context.
    std::function<void()> hook = state().hook;
    if (hook)
        hook();
}

void useVirtualClock(uint64_t start)
{
    ClockState &s = state();
    s.virtualOn = true;
    s.virtualNow = start;
}

void useRealClock()
{
    state().virtualOn = false;
}

bool isVirtual()
{
    return state().virtualOn;
}

void advance(uint64_t ms)
{
    ClockState &s = state();
    if (s.virtualOn)
        s.virtualNow += ms;
}

void setYieldHook(std::function<void()> hook)
{
    state().hook = std::move(hook);
}

QDateTime wallNow()
{
    const ClockState &s = state();
    if (!s.wallBase.isValid())
        return QDateTime::currentDateTime();
    return s.wallBase.addMSecs(qint64(tick64() - s.wallTick));
}

void setVirtualWallTime(const QDateTime &at)
{
    ClockState &s = state();
    s.wallBase = at;
    s.wallTick = tick64();
}

} // namespace qm::clock
