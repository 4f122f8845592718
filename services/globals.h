#pragma once
// Program-wide values that many modules read: the work mode, the play state
// flags that the message box and the play log consult, and the network status
// text. Owned by the main window and play control; kept here so that the
// shared services can read them without depending on the windows.

#include <QString>

#include <array>
#include <cstdint>

namespace qm {

struct SysGlobals {
    int32_t Sys_WorkMode = 0;   // 0 at start; 1 editor, 3 queue player, 4 controller, 5 receiver, 7, 8, 9 consoles
    int32_t Sys_Variant = 0;    // customer-variant number (qmname.cfg)
    int16_t Sys_Started = 0;    // -1 once the main window's start-up is complete
    int16_t Sys_Loading = -1;   // 0 while a window fills its controls (handlers return at once)
    int16_t Play_State = 0;     // 0 stopped, 1 playing, 2 preview page, 3 current item only
    int16_t Play_Showing = 0;   // 1 while the screens play in their play-out windows
    int16_t Play_CmdSource = 0; // Sys_CmdSource: 1 play-control block entry, 2 queue entry, else 0
    float Play_Zoom = 1.0f;     // zoom of the editor canvases, display scale of window sizes and line widths
    int32_t Play_StopMode = 0;  // pending stop: 1 stop once the play timers are off, 2 stop, 3 black screen
    QString Net_Message;        // network status text shown and logged by the network windows
    QString Net_Setting;        // network settings, 400 columns (work mode 4: 40-43 the password switches)
    // Editing levels, 2 in each at start; element 0 is the console level in
    // force: at 0 the canvas and the layout trees open no pop-up menus.
    std::array<int16_t, 3> Sys_EditLevel{2, 2, 2};
};

inline SysGlobals &sys();

// Work-mode name: start-with-Windows value name ("QmPlay" for modes without a name of their own).
QString Sys_WorkModeName(int32_t workMode);
// Name used by the run-log files ("QmPlay" for every mode but 3, 4, 5 and 7).
QString Sys_RunLogName(int32_t workMode);

} // namespace qm

#include "platform/context.h"
inline qm::SysGlobals &qm::sys() { return qm::ctx().get<qm::SysGlobals>(); }
