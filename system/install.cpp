#include "system/install.h"

#include "engine/playstate.h"
#include "mainwin/startup.h"
#include "system/comout.h"
#include "system/ledlink.h"
#include "system/score.h"
#include "system/serialport.h"
#include "system/shift.h"

namespace qm::system {

void Sys_Serial_Install()
{
    play::playState().hooks.Com_CloseAll = [] { QM_ProPlay_Com_CloseAll(); };
    mainwin::laterHooks().Com_Close_All = [] {
        QM_ProPlay_Com_CloseAll();
        ledLink().device.close();
    };
    Sys_LedLink_Install();
    Sys_Shift_Install();
    Sys_ComOut_Install();
    Sys_Score_Install();
}

} // namespace qm::system
