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
//     open lets the event loop run, and the refresh timer must not act on a
//     window half opened).

#include <QString>

#include <cstdint>

void QM_Program_Item_Media(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode);

// The label of a media item in the editor: the name of file n of the list,
// with the count in brackets when the list holds more than one file.
QString Media_LabelText(const QString &list, int32_t n);
