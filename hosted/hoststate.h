#pragma once
// The hosted items' module state (reached through qm::ctx()): the video
// graph of each window, and the values of the media helpers.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace qm::hosted {

class FilterGraph;

struct HostedState {
    // Win_MediaControl: the graph of each window, by (screen, layer, window);
    // held shared so that a graph that is being opened (the open lets the
    // event loop run) outlives its replacement.
    std::unordered_map<int32_t, std::shared_ptr<FilterGraph>> graphs;

    // Which size of the current window an editor changed: 0 none, 1 width,
    // 2 height, 3 both; the editors set it before QM_ProPlay_Mci_Window_Put,
    // which clears it.
    int16_t Win_ResizeMark = 0;
    // The rich-text editor's margin from the window's new width
    // (CheckPage_Click of the rich-text editor), installed by that editor.
    std::function<void()> Rtf_CheckPage;
};

HostedState &hostedState();

} // namespace qm::hosted
