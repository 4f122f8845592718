#pragma once
// The video items (kind "07") and the music items (kind "09").
//
// A video plays through a graph of its own window (hosted/filtergraph.h)
// whose picture lies in the window's container, placed by the item's display
// mode. A music item plays through the media string commands
// (hosted/mci.h) under its window's alias; its container is hidden while it
// plays. Both play their list of files one after the other, with the start
// and end positions of the first file, volume, mute, speed and repeat; the
// first show of the first file writes its length (and a start or end out of
// range) back into the item, and every first show leaves the file's number,
// length, start and end in the window's play status text (columns 28-30,
// 31-38, 39-46, 47-54), where the refresh timer finds them.
//
// Music items of the bottom background page marked as timed (FileInfo 30)
// play only while the system timer has started them, and always repeat.
//
// Mended here:
//   - at the end of a play list the timed music of the screen is given back
//     (Screen_MusicItem -1) only by the window that plays it; any other
//     window that ends then ends as usual;
//   - a repeating video that plays its whole file starts again by itself at
//     its end, as a repeating music item does;
//   - playing a later file of the list again starts it at its own start (0),
//     not at the first file's start;
//   - a picture without a size (sound only) is placed on the drawing
//     rectangle, with no division by its size;
//   - the window holds no play position while a file is being opened (the
//     refresh timer must not act on a window half opened).
//
// A first show starts the file's open and returns: nothing waits for it.
// The show goes on (Media_Settle) once the file is ready: placed, its
// length written, started; or it fails with its message when the file
// cannot be decoded or was not ready in time (the player's own time), and
// the list goes on. Meanwhile the window keeps what it shows: the last
// picture of the file before, or what the screen showed (FilterGraph::
// HoldWindow).

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

class QTimer;

namespace qm::hosted {

class FilterGraph;

// A window's file being opened: its first show goes on once it is ready.
struct MediaOpen {
    int16_t page = 0, item = 0;
    int32_t n = 1;     // the file of the list
    uint64_t from = 0; // clock reading of the open's start (tells one open from the next)
    QString file;      // the file, found on this machine
    std::shared_ptr<FilterGraph> graph;    // a video's graph (null for music, which opens under its alias)
    std::shared_ptr<FilterGraph> previous; // the graph of the file before, kept until this one shows
};

// The module's state (reached through qm::ctx()).
struct MediaItemState {
    std::map<std::tuple<int16_t, int16_t, int16_t>, MediaOpen> opening; // (screen, layer, window)
    std::unique_ptr<QTimer> poll; // looks at the opens (Media_Settle) while there are any
};
MediaItemState &mediaItemState();

// Files being opened (first shows not complete).
int Media_Opening();
// Looks at them: a file that is ready is placed and started (the rest of its
// first show); one that failed fails (its box) and the window's list goes
// on. The module's timer calls it every 20 ms while there are any; the
// tests call it.
void Media_Settle();

} // namespace qm::hosted

void QM_Program_Item_Media(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode);

// The label of a media item in the editor: the name of file n of the list,
// with the count in brackets when the list holds more than one file.
QString Media_LabelText(const QString &list, int32_t n);
