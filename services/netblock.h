#pragma once
// The play-control block "QMPLAY_ZNet": 1001 bytes of shared memory through
// which the network receiver, the USB-disk package play and tools/qm_block
// hand the display program on the same PC its commands, files to play and
// new screen tables. Each program keeps an image of it (Net_Block); a write
// copies the image into the block, a read copies the block into the image.
//
// Bytes (offsets from 0; texts in the ANSI code page, ending at the first 0
// or at the end of their field):
//     10  state: 0 nothing to do, 20 and 21 carry out now, 30 carry out at
//         the start time, 31 waiting for it (the player), 40 a file plays
//         for a number of passes, 41 until an end time (the player), 60 a
//         new screen table
//     11  screen, 0 all           12  passed on to record columns 68-70
//     13  1 a command, else a file to play
//     14  command code (0-5, 10-16)
//     15  file kind (0 layout document; 1-4 other kinds, not played)
//     16  play mode: 0 passes, 1 a duration, 2 without end
//     17  passes for mode 0
//  38-45  start time "HH:MM:SS" (state 30)
//  46-53  duration "HH:MM:SS" (mode 1)
//  54-61  the controller's task time (not read)
//  70-99  the network peer whose command this is
// 100-199 path of the file to play
// 200-299 the layout the player played when it took that file (the player)
//    400  screen count for state 60, 1 to 15
// 401-1000 per screen 40 columns of its ScreenInfo
//
// Lifetime. A shared-memory object outlives its programs; a Windows mapping
// ends with the last program that holds it. So every program that uses the
// block holds a shared lock (flock) on it while it runs, and a program that
// opens it while nobody else holds it takes it as new, all bytes 0: an
// ended receiver's command never reaches a player started later.
//
// Two writers. A whole-image write (the receiver's side) and the player's
// write-back each take a write lock (fcntl, open file description) for the
// copy. The player writes back only byte 10 and bytes 200-299, and only
// while byte 10 still holds the state it saw last: a command written in the
// meantime is kept, never overwritten by the answer to the one before.
//
// A block of another user, or one open to other users (any mode bit beyond
// 0600), is not used: no block, and one run-log line.

#include "platform/shm.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace qm {

inline constexpr int kNetBlockSize = 1001;
inline constexpr const char *kNetBlockName = "QMPLAY_ZNet";

// Offsets of the block's fields.
namespace netblock {
inline constexpr int State = 10, Screen = 11, Extra = 12, Kind = 13, Code = 14, FileKind = 15, Mode = 16,
                     Count = 17;
inline constexpr int StartTime = 38, Duration = 46, TaskTime = 54, TimeLen = 8;
inline constexpr int Peer = 70, PeerLen = 30;
inline constexpr int Path = 100, PathLen = 100;
inline constexpr int Saved = 200, SavedLen = 100;
inline constexpr int ScreenCount = 400, Screens = 401, ScreenCols = 40, MaxScreens = 15;
} // namespace netblock

struct NetBlockState {
    QByteArray Net_Block = QByteArray(kNetBlockSize, '\0'); // this program's image
    int16_t Net_BlockState = 0;          // state read last (or set last by the play clock)
    int16_t Net_BlockSeen = -1;          // byte 10 as the block held it at the last read or write (-1 none)
    std::array<QString, 2> Net_PeerInfo; // (0) the peer whose command is carried out
    shm::Block block;                    // held, with its shared lock, for the program's lifetime
    bool refusedLogged = false;          // the run-log line of a refused block is written once

    // The block as this program last read or wrote it (its byte 10 is
    // Net_BlockSeen's): a write-back is refused also when another program
    // changed any byte but 200-299 meanwhile, such as a second command of
    // the same state.
    QByteArray seenBlock;
};

NetBlockState &netBlock();

// A text field of an image: the bytes from offset up to the first 0, at
// most len, in the code page.
QString NetBlock_Text(const QByteArray &image, int offset, int len);
// Writes a text into a field: converted to the code page, cut at len bytes,
// the rest of the field 0.
void NetBlock_SetText(QByteArray &image, int offset, int len, const QString &text);

// Lets go of the block (its lock and view); the image stays, a write-back
// waits for the next read. Tests.
void NetBlock_Release();

// Copies the block into `image` without taking part in its lifetime: false
// (image unchanged) when there is none, it is refused, or no program holds
// it (the next program to use such a block takes it as new, so it holds
// nothing). For tools that look on.
bool NetBlock_Peek(QByteArray &image);

} // namespace qm

// Copies the whole image into the block, creating it when missing; true
// when written.
bool QM_ProPlay_ShareNet_Write();
// Copies the block into the image (no block: false, image unchanged). raw
// true: true after the copy; raw false: Net_BlockState = byte 10, true only
// when it is not 0.
bool QM_ProPlay_ShareNet_Read(int16_t raw);
// The player's write-back: byte 10 and bytes 200-299 of the image, only
// while the block's byte 10 still holds Net_BlockSeen (and no other byte
// changed since this program's last read or write). True when written.
bool QM_ProPlay_ShareNet_WriteBack();
