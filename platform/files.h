#pragma once
// Files named from outside (documents, configurations, INI files, text and
// picture files): they are opened only when they are regular files, and never
// read beyond a cap that fits their kind. A folder, a device (/dev/zero), a
// pipe (FIFO) or a socket is refused before a byte is read, and the check
// never blocks: the file is looked at first and then opened without waiting
// (a FIFO without a writer would otherwise hold the thread in open), and the
// open file is checked again, so that a file swapped in between is refused
// too.
//
// Saving: a file is written beside its target and renamed over it once whole
// (QSaveFile). Where the folder refuses that temporary file but the target is
// an existing regular file that may be written, it is written in place; the
// result says so.

#include <QByteArray>
#include <QString>

#include <functional>
#include <limits>

class QDateTime;
class QFile;

namespace qm::file {

enum class Status {
    Ok,
    Missing,    // no such file (or a folder of its path is missing)
    NotRegular, // a folder, a device, a pipe or a socket
    TooLarge,   // larger than the cap of its kind
    Unreadable, // it exists but cannot be opened or read (rights, I/O error)
};

struct Result {
    Status status = Status::Ok;
    QString error; // the system's error text for Missing and Unreadable, else empty
    bool ok() const { return status == Status::Ok; }
};

// The cap of a file that is read in parts (sent, hashed or shown in part),
// never whole into memory: only its kind is checked.
inline constexpr qint64 Any_Size = std::numeric_limits<qint64>::max();

// Opens path for reading into f when it is a regular file of at most
// maxBytes bytes (a resource built into the program, ":/...", counts as one). f is closed and left without a
// file on any other outcome.
Result openRegular(const QString &path, qint64 maxBytes, QFile &f);

// Reads a whole regular file of at most maxBytes bytes into bytes (empty on
// any other outcome). A file that grows beyond the cap while it is read is
// too large.
Result readRegular(const QString &path, qint64 maxBytes, QByteArray &bytes);

// True when path names a regular file (following links); nothing is opened.
bool isRegular(const QString &path);

// Sets the modification time of the regular file path without opening it
// (a pipe or a device put in its place is never touched); false when it
// is no regular file or the time cannot be set.
bool setModified(const QString &path, const QDateTime &when);

struct SaveResult {
    bool ok = false;
    bool inPlace = false; // written straight into the target: its folder refused a temporary file
    QString error;        // why it failed
};

// Writes bytes as the whole content of path: into a temporary file beside it,
// renamed over it once complete, so that a failed write leaves the old file.
// Where the temporary file cannot be made but path is an existing regular
// file that may be written, the bytes are written in place (inPlace). A name
// that stands for anything but a regular file (a link followed) is refused.
// With ownerOnly the file is readable and writable by its owner alone.
SaveResult saveWhole(const QString &path, const QByteArray &bytes, bool ownerOnly = false);

// Empty when a save may replace what stands under path (nothing, or a
// regular file, a link followed); else why not. For writers that stream
// into a QSaveFile of their own.
QString refusedTarget(const QString &path);

// What the files need of the rooms above: a file written in place is
// reported through this hook (the run log installs it).
struct FileHooks {
    std::function<void(const QString &path)> Written_InPlace;
};

FileHooks &fileHooks();

} // namespace qm::file
