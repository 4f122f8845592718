#pragma once
// The windows' side of the timed monitor power (mainwin/power.h): the
// countdown in the message panel SspShow of each play-out window, and the
// platform's monitor power on the display Qt runs on. On X11 that is Qt's
// own X display (its DPMS); under Wayland the X display of DISPLAY, which is
// XWayland and so reports itself not available; on any other platform
// (offscreen, minimal) there is none. A form installed before is kept (tests).

class QM__MDI;

namespace qm::mainwin {

// Once, with the play control's window hooks (PlayControl_Window_Install).
void Power_Window_Install(QM__MDI &mdi);

} // namespace qm::mainwin
