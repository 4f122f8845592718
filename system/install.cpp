/*
 * Connects the play stop to closing the serial slots, and the main window's close hook to closing
 * both those and the LED device, then installs the LED link.
 */
#include "system/install.h"

#include "engine/playstate.h"
#include "mainwin/startup.h"
#include "system/ledlink.h"
#include "system/serialport.h"

namespace qm::system {

void Sys_Serial_Install()
{
    play::playState().hooks.Com_CloseAll = [] { QM_ProPlay_Com_CloseAll(); };
    mainwin::laterHooks().Com_Close_All = [] {
        QM_ProPlay_Com_CloseAll();
        ledLink().device.close();
    };
    Sys_LedLink_Install();
}

} // namespace qm::system
