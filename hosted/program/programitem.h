#pragma once
// The external program item (kind "17"): the first show starts the item's
// command (no shell) and returns; half a second later (a timer: nothing
// waits) the program's top-level window is looked for once and placed
// inside the window's container, on the desktop, in front of everything, or
// left iconified, and the item's stay begins. The close ends the program
// this run started for the window, and nothing else; the player's end ends
// every program its items started.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

class QWidget;

namespace qm {
class WinContainer;
}

namespace qm::hosted {

// Placements (FileInfo 73).
enum : int { Program_Inside = 0, Program_Outside = 1, Program_Front = 2, Program_Hidden = 3 };

// Where a found program window goes.
struct ProgramPlacement {
    int placement = Program_Inside; // any value outside 1-3 is inside
    bool ownSize = false;           // FileInfo 74 "1": only the position is set
    QRect rect;                     // inside: in the container; else on the desktop
    bool lock = false;              // FileInfo 52 "1"
    // Inside: the form's widget and the container's place in it (no widget
    // in headless programs: nothing is re-parented).
    QWidget *form = nullptr;
    QRect container;
};

// The desktop's windows as the program item needs them. The X11 one is
// installed where Qt runs on xcb; without one nothing is searched or placed.
class ProgramDesktop {
public:
    virtual ~ProgramDesktop() = default;
    // The first top-level client, topmost first, that has no transient owner
    // and belongs to process pid; 0 for none.
    virtual uint64_t Process_Window(int64_t pid) = 0;
    // Places window win; for the inside placement host is made (a native
    // widget at the container) and owned by the caller.
    virtual void place(uint64_t win, const ProgramPlacement &p, std::unique_ptr<QWidget> &host) = 0;
    // The window is let go before its host goes (the program is ending).
    virtual void release(uint64_t win, QWidget *host) = 0;
};

// The X11 desktop, or null when Qt does not run on xcb.
std::unique_ptr<ProgramDesktop> Program_X11Desktop();
// Installs the desktop that the items use (null: none).
void Program_SetDesktop(std::unique_ptr<ProgramDesktop> desktop);

// The handler (modes -1 close, 0 first show, 2 label, 3 paused mark).
void QM_Program_Item_Program(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                             int16_t &mode);

// The inside hosts follow their containers (place and visibility).
void Program_Resync();

// Programs started whose window was not looked for yet.
int Program_Placing();
// Looks for and places their windows now (the timers do it half a second
// after each start; tests that cannot wait call it).
void Program_PlaceDue();
// A window's container is about to be removed (its screen's controls are
// made anew): the programs started for it end, their windows let go first.
void Program_ContainerGone(const WinContainer &container);
// Ends every program the items started (the player's end): SIGTERM, and
// SIGKILL for those still running two seconds later; returns when all have
// gone or were killed.
void Program_EndAll();

// The program rectangle of an item: FileInfo 31-50 (a negative left or top
// hides that many pixels and widens the window by as much), or the drawing
// rectangle when 51 is "1".
QRect Program_Rect(const QString &fileInfo, const QRect &draw);

} // namespace qm::hosted
