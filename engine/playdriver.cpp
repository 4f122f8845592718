/*
 * Drives the listed screens through virtual time. Starting them sets their play state and the two
 * timer deadlines; a run then advances the clock in jumps and hands each new reading to one tick,
 * which serves the half-second timers, the second timers and last the play steps. Paced or not,
 * the same tick does the work; only the size of the jumps and the due test differ.
 */
#include "engine/playdriver.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/playstep.h"
#include "engine/ticks.h"
#include "platform/clock.h"
#include "services/globals.h"

#include <algorithm>

namespace qm::play {

void PlayDriver::start(const std::vector<int16_t> &screens, int16_t playState)
{
    if (!clock::isVirtual())
        clock::useVirtualClock(clock::tick64());
    screens_ = screens;
    sys().Play_State = playState;
    for (int16_t s : screens_) {
        Screen_Playing(s) = playState;
        QM_ZPlaying_Play_Start(s);
        Play_Timer(s, true);
    }
    const uint64_t now = clock::tick64();
    nextHalf_ = now + 500;
    nextSecond_ = now + 1000;
}

void PlayDriver::tick(uint64_t now, bool stepAll)
{
    bool any = false;
    if (now >= nextHalf_) {
        for (int16_t s : screens_)
            QM_ZPlaying_Timer_Half(s);
        // Counted from the old deadline, not from now, so lateness does not add up: a tick at 1203
        // for deadline 1200 sets 1700.
        nextHalf_ += 500;
        any = true;
    }
    if (now >= nextSecond_) {
        for (int16_t s : screens_)
            QM_ZPlaying_Timer_Second(s);
        nextSecond_ += 1000;
        any = true;
    }
    for (int16_t s : screens_) {
        if (screenValues(s).Screen_TimerOn != 1)
            continue;
        if (!stepAll && QM_ZPlaying_Step_Due(s) > now)
            continue;
        QM_ZPlaying_Play_Step(s);
        ++steps;
        any = true;
    }
    if (any && afterTick)
        afterTick(now);
}

void PlayDriver::run(uint64_t ms)
{
    runUntil(clock::tick64() + ms);
}

void PlayDriver::runUntil(uint64_t t)
{
    uint64_t now = clock::tick64();
    while (now < t) {
        uint64_t next = now + 1;
        if (paced) {
            // With now 1000, t 5000, deadlines 1500 and 2000 and a step due at 1040, the clock
            // jumps to 1040. An idle screen's due time is the largest uint64_t, so it does not
            // shorten the jump.
            next = std::min({t, nextHalf_, nextSecond_});
            for (int16_t s : screens_) {
                if (screenValues(s).Screen_TimerOn == 1)
                    next = std::min(next, std::max(QM_ZPlaying_Step_Due(s), now + 1));
            }
            // A deadline may already lie behind now; without this the unsigned difference below
            // would wrap.
            next = std::max(next, now + 1);
        }
        clock::advance(next - now);
        now = next;
        tick(now, !paced);
    }
}

} // namespace qm::play
