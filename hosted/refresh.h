#pragma once
// The refresh timer's checks of the hosted items, one screen per tick after
// the engine's share of the tick (engine/ticks.h QM_ZPlaying_Timer_Half,
// which counts the stays down), for the layers that the tick serves.
//
// For every window whose hosted item runs (Win_TimeStart not -1):
//   - video, music and Flash, while their stay is not over: held (a pause
//     request of the screen, the window's layer held, or a text notice that
//     covers layers 0-3) they are paused once (handler mode 3); no longer
//     held they are resumed (mode 1); else their progress is read, and the
//     content counts as ended when it does not run, went back, or stands at
//     its end (Win_State columns 47-54, less 1; Flash less 2). An ended item
//     with stay left plays again (mode 4); one that stays until its end has
//     its stay over;
//   - at the stay's end (every hosted kind) the window's item is marked
//     finished for the engine, the stay reloaded, and the item played again
//     (mode 4) while the system plays normally and it has plays left or is
//     the window's one item of one file with no insert turn pending, else
//     closed (mode -1).
// Handlers are called through the item kinds table (render/itemdraw.h);
// a kind without a handler is left alone.
//
// Music is asked through the media strings under the window's own alias
// (hosted/mci.h Mci_AliasOf), the same alias the music handler opened.

#include <cstdint>
#include <functional>

namespace qm::hosted {

// Where a running hosted item stands: whether it runs on, and its position
// (video and music: hundredths of a second; Flash: its frame number).
struct HostedProgress {
    bool running = false;
    double position = 0;
};
using HostedProbe = std::function<HostedProgress(int16_t screen, int16_t layer, int16_t window)>;

// The readers of the progress by kind. An empty reader leaves the kind's
// end to its stay (Flash has none until its handler installs one).
struct RefreshState {
    HostedProbe Probe_Video;
    HostedProbe Probe_Music;
    HostedProbe Probe_Flash;
    RefreshState();
};

RefreshState &refreshState();

// Music: "status <alias> mode" begins "playing"; "status <alias> position"
// in ms, here in hundredths.
HostedProgress Music_Progress(int16_t screen, int16_t layer, int16_t window);
// Video: the window's graph is running; its current position in hundredths.
HostedProgress Video_Progress(int16_t screen, int16_t layer, int16_t window);

} // namespace qm::hosted

// The checks of screen s (the refresh timer's hook).
void QM_Program_Hosted_Refresh(int16_t screen);

// Installs the hosted checks into the refresh timer and the timed
// background music into the system timer (mainwin/timers.h TimerHooks).
void QM_Hosted_Timers_Install();
