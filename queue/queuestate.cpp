/*
 * Reaches state kept in the context, the timers and the layout; it stores nothing itself.
 */
#include "queue/queuestate.h"

#include "mainwin/timers.h"
#include "platform/context.h"

namespace qm::queue {

QueueState &queueState()
{
    return ctx().get<QueueState>();
}

int16_t &Queue_Playing()
{
    return mainwin::timers().Queue_Running;
}

int16_t &Queue_NetMark()
{
    return mainwin::timers().Queue_HandOverMark;
}

int16_t Queue_ScreenCount()
{
    const int16_t n = layout().Screen_Count;
    // Clamped to 1 .. Max_Screen, so a layout count of 0 gives 1.
    return n < 1 ? 1 : (n > Max_Screen ? int16_t(Max_Screen) : n);
}

int16_t Queue_CurScreen()
{
    return layout().Cur_Screen;
}

} // namespace qm::queue
