#include "mainwin/enginelink.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/pagelist.h"
#include "mainwin/power.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"

namespace qm::mainwin {

namespace {

// The timed power-off's end of play: once the countdown is over (power
// state 1, mainwin/power.h) the stopped screen goes black and its monitor to
// low power, once a power-off; with the option's column 65 "1" the program
// ends as well (exit cause 10).
void Power_PlayTail(int16_t s)
{
    PowerState &p = powerState();
    if (cfg().Opt_Power != 1 || p.Power_State != 1 || s < 0 || s >= ScreenSlots ||
        play::Screen_Playing(s) != 0 || p.Power_TailDone[size_t(s)] != 0)
        return;
    p.Power_TailDone[size_t(s)] = 1;
    ExitState &exit = exitState();
    const play::PlayHooks &h = play::playState().hooks;
    if (h.Screen_Black_Win)
        h.Screen_Black_Win(s);
    if (h.Monitor_LowPower)
        h.Monitor_LowPower(s);
    if (columns(cfg().OptionString, 65, 1) == u"1") {
        exit.Sys_ExitAction = 10;
        if (h.Exit_Program)
            h.Exit_Program();
    }
}

} // namespace

void Engine_Link_Install()
{
    QM_Engine_Install();
    play::PlayHooks &h = play::playState().hooks;
    h.PageList_Select = [](int16_t s) { PageList_Select(s); };
    h.PageList_TurnUp = [](int16_t s) { return PageList_TurnUp(s); };
    h.Opt_NoInsert = [] { return cfg().Opt_NoInsert != 0; };
    h.Power_PlayTail = Power_PlayTail;
    view().QM_ZPlaying_Play_Stop = [](int16_t screen, int16_t mode) { QM_ZPlaying_Play_Stop(screen, mode); };
}

} // namespace qm::mainwin
