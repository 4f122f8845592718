#pragma once
// The sealed frames of the file chunks the controller sends. A run that
// sends one file to several players at once sends each of them the same
// frames (the same bytes, the same percentages): the file is read and
// scrambled once for all of them, and a worker thread reads and seals the
// next chunks of a file while the event loop sends the ones before them.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace qm::net {

// What names one chunk's frame: the file (its path, its identity on disk,
// size and modification time, and the epoch of the sends of it that run
// now), the chunk's place and length, and its three header bytes (the
// chunk code and the two percentages).
struct ChunkKey {
    QString path;
    uint64_t epoch = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 fileTimeNs = 0;
    qint64 fileSize = 0;
    qint64 offset = 0;
    qint64 len = 0;
    char head[3] = {0, 0, 0};
    bool operator==(const ChunkKey &o) const;
};

// A file's frames live while a send of it runs (or a run holds it): every
// open is closed once. The last close drops the file's frames and ends its
// epoch, so a file rewritten within the clock's grain (same size and time)
// is never answered from an earlier send.
void ChunkFrames_Opened(const QString &path);
void ChunkFrames_Closed(const QString &path);
// The epoch of the sends of the file running now (0: none).
uint64_t ChunkFrames_Epoch(const QString &path);
// How many sends (and runs holding it) have the file open now.
int ChunkFrames_Users(const QString &path);

// The frame when one was sealed for the key: from the frames kept, else
// from the worker (waiting when it works on this very chunk now).
std::optional<QByteArray> ChunkFrames_Find(const ChunkKey &key);
// Keeps a frame sealed by the caller for the other players (48 MiB at most,
// the oldest go first).
void ChunkFrames_Add(const ChunkKey &key, const QByteArray &frame);
// Asks the worker to seal the chunk (nothing when it is kept or asked for
// already). The worker reads the file by its path and seals nothing unless
// it is still the same file (identity, size and time).
void ChunkFrames_Ask(const ChunkKey &key);
// Chunks asked for that the worker has not sealed yet.
int ChunkFrames_Pending();

// The frame of a chunk read from fd: header, the chunk's bytes at its place,
// sealed. Empty when the bytes cannot be read whole.
QByteArray ChunkFrames_Seal(int fd, const ChunkKey &key);

} // namespace qm::net
