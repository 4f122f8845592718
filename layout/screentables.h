#pragma once
// The tables indexed by display screen, sized by QM_Global_Screen_Redim to
// the current screen count, and the map between layer codes and page slots.
//
// Layer codes: 0 bottom background area, 1 current play page, 2 queue insert
// area, 3 top fixed area, 4 text notice area. With n play pages the function
// pages lie at n + 1 (top fixed), n + 2 (bottom background), n + 3 (queue
// insert) and n + 4 (text notice).
//
// The tables that belong to windows and to other modules (play-out windows,
// canvases, window controls, media objects, the play timers, the queue
// manager's tables, the screen records) are sized through the hooks of
// ScreenTables, which those modules install.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

inline constexpr int LayerCount = 5;     // layer codes 0 .. 4
inline constexpr int WinTableSlots = 31; // window 0 .. 30

// Per-window values of every layer of one screen.
template <class T> using WinLayerTable = std::array<std::array<T, WinTableSlots>, LayerCount>;

struct ScreenTables {
    int16_t Screen_Resized = 0;    // 1 from the start of a re-size; the 500 ms refresh clears it
    int16_t Screen_CountTimer = 0; // highest loaded element of the play timers

    // Sized 0 .. Screen_CountDim by the re-size, every element afresh.
    std::vector<int32_t> Screen_Playing;     // play state of each screen, 0 stopped
    std::vector<int32_t> Screen_PlayRequest; // 0 none, 1 pause, 2 stop
    std::vector<int32_t> Screen_PlayHold;    // above 0: the play step leaves the windows alone
    std::vector<int32_t> Play_PageJump;      // 1: the current page was changed during play
    std::vector<int32_t> Play_InsertTurn;    // 0 no alternation, 1 play pages' turn, 2 insert area's turn
    std::vector<int16_t> Play_NoticeState;   // notice of the text notice area, 0 idle
    std::vector<std::array<int16_t, 3>> Play_NoticeSlot;       // (slot 0 .. 2)
    std::vector<std::array<int32_t, LayerCount>> Play_PageEnd; // (layer) 0 runs, 1 and 2 played out
    std::vector<WinLayerTable<int32_t>> Win_DrawLeft, Win_DrawTop, Win_DrawWidth, Win_DrawHeight;
    std::vector<WinLayerTable<QString>> Win_Kind;
    std::vector<WinLayerTable<double>> Win_TimeStart; // -1 = nothing started
    std::vector<WinLayerTable<QString>> Win_State;    // 100 columns

    // Hooks of the owners of the other per-screen tables, run by the re-size
    // in this order (n = the new Screen_CountDim):
    // step 3, re-sizes its tables (window controls, renderer tables, ...);
    std::vector<std::function<void(int16_t n)>> Resize_Tables;
    // step 4, creates the play-out window and the canvas of screen s when missing;
    std::function<void(int16_t s)> Screen_CreateWindows;
    // step 7, unloads the play timers above n and loads those from the old count + 1 to n;
    std::function<void(int16_t oldCount, int16_t n)> Resize_PlayTimers;
    // step 8, queue player only: the queue manager's per-screen tables.
    std::function<void(int16_t n)> Resize_QueueTables;
};

ScreenTables &screenTables();

// Win_TimeStart and friends for one window of a layer of a screen.
inline double &Win_TimeStart(int w, int layer, int s)
{
    return screenTables().Win_TimeStart.at(s).at(layer).at(w);
}

} // namespace qm

// direction 0: the page slot of a layer code; direction 1: the layer code of a page slot.
int16_t QM_Global_Page_Slot(int16_t direction, int16_t screen, int16_t value);
// Re-sizes every per-screen table for the current Screen_Count.
void QM_Global_Screen_Redim();
