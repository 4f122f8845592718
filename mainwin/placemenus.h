#pragma once
// The place and size commands of the current window (menu arrays
// I_WIN_Place and I_WIN_Size), without the window: lock, align in the
// display screen, layer order, full screen and fractions of the screen's
// width or height. A second choice of the same entry for the same window
// puts the window back where it was before the first; a third applies the
// command again.
//
// W and H are the current screen's width and height (Cur_ScreenWidth,
// Cur_ScreenHeight); positions and sizes are rounded half to even.

#include <cstdint>

namespace qm::mainwin {

// The one step of undo shared by both menus. Everything is 16-bit: a window
// whose rectangle or new values leave -32768 .. 32767 is reported and left
// unchanged.
struct WinPlaceMemory {
    int16_t entry = -1;  // entry of the last command applied; -1 none
    int16_t submenu = 0; // 0 place (I_WIN_Place), 1 size (I_WIN_Size)
    int16_t screen = 0;  // screen, page slot and window slot it acted on
    int16_t page = 0;
    int16_t window = 0;
    int16_t left = 0, top = 0, width = 0, height = 0; // the rectangle before it
};

struct PlaceMenuState {
    WinPlaceMemory Win_PlaceMemory;
};

PlaceMenuState &placeMenus();

// I_WIN_Place: 0 lock move, 1 centre, 3-5 left / middle / right, 7-9 top /
// middle / bottom, 11-14 layer order (the page tree editor's move).
void I_WIN_Place_Click(int16_t index);
// I_WIN_Size: 0 full screen, 2-5 width W / 1 .. 4, 7-10 height H / 1 .. 4.
void I_WIN_Size_Click(int16_t index);

// True when the current window is locked (WinInfo column 4 not 0): the
// check mark of "Lock Move".
bool Win_Locked();
// A window picked on the canvas: the next place or size command applies.
void Win_PlaceMemory_Forget();

} // namespace qm::mainwin
