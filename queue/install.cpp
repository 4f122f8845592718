#include "queue/install.h"

#include "engine/playstate.h"
#include "layout/docfile.h"
#include "mainwin/playclock.h"
#include "mainwin/power.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "queue/life.h"
#include "queue/queuestate.h"
#include "queue/scheduler.h"

namespace qm::queue {

namespace {

// The program's exit: the queue manager's in the queue player.
void exitProgram()
{
    if (Sys_EditMode() == 3)
        IDD_EXIT_Click();
    else
        mainwin::IDD_EXIT_Click();
}

} // namespace

void Queue_Rec_Dim()
{
    QueueState &q = queueState();
    q.Queue_Pos.fill(0);
    q.Queue_ReturnPos.fill(0);
    q.Queue_Mode.fill(0);
    q.Queue_CountLeft.fill(0);
    q.Queue_Length.fill(0);
    q.Queue_Start.fill(0);
    q.Queue_StartWall.fill(QDateTime());
    q.Queue_Switching.fill(0);
    if (q.Queue_Rec.size() < 2)
        q.Queue_Rec.resize(2);
}

void Queue_Install()
{
    // Once: a second installation would count every pass twice.
    if (life().Hooks_Installed)
        return;
    life().Hooks_Installed = 1;
    mainwin::timerHooks().Queue_Start = [] { QM_Playing_PlayFile(); };
    mainwin::laterHooks().Queue_Rec_Dim = [] { Queue_Rec_Dim(); };
    mainwin::powerHooks().QM_Playing_PlayFile = [] { QM_Playing_PlayFile(); };

    play::PlayHooks &ph = play::playState().hooks;
    ph.Exit_Program = [] { exitProgram(); };
    // Both counts run at every pass end: the queue's entry and the
    // play-control block's state 40.
    ph.Run_PassEnd = [before = ph.Run_PassEnd](int16_t s) {
        const bool blockEnds = before && before(s);
        const bool queueEnds = Queue_Run_PassEnd(s);
        return blockEnds || queueEnds;
    };
    // The play command executor (codes 14 to 16) and the play clock's save
    // after a network command (cause 3) exit through the queue manager.
    mainwin::playClockHooks().Queue_Exit = [] { IDD_EXIT_Click(); };

    layoutHooks().StatusBar_Document = [](const QString &path) {
        if (const auto &panel = queueState().view.Status_Panel)
            panel(2, path);
    };
    auto others = mainwin::view().Screen_Add_Others;
    mainwin::view().Screen_Add_Others = [others](int16_t mode) {
        if (others)
            others(mode);
        if (const auto &add = life().window.Screen_Add)
            add(mode);
    };
    Queue_Scheduler_Defaults();
}

} // namespace qm::queue
