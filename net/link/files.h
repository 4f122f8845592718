#pragma once
// File transfer over the link. The controller sends a file as a header
// (size and target), chunks of the agreed chunk size and a file time, each
// waiting for its answer. The receiver answers file checks, writes the bytes
// into target + ".qm" beside the target (never past the announced size, free
// space checked first), resumes a broken transfer only when the same version
// of the file comes again (size and time kept beside the temporary file), and
// replaces the target by a rename only once the temporary file is complete.
// Every target resolves beneath the receiver's root folder (netpath.h); one
// that would leave it is refused without an answer.

#include "net/link/netpath.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace qm::net {

// One entry of the network file lists.
struct NetFileEntry {
    QString Mark;          // column 1 "X": the receiver already has the file
    QString Path;          // controller: the source path; receiver: the mapped target
    qint64 Size = 0;
    QString FileDate;      // "YYYY-MM-DD HH:MM:SS"
    QString Target;        // path on the player PC as the controller names it
    int16_t Done = 0;      // 1 once the temporary file was moved to the target
};

// The open receive file of a slot.
struct NetRecvFile {
    int fd = -1;
    uint64_t generation = 0;  // the connection it came on
    int type = 0;             // 'G' or 'F'
    qint64 size = 0;          // announced size (pictures: Net_PictureMax)
    qint64 pos = 0;           // bytes taken (in the file, and held below)
    int entry = -1;           // its commit-list entry ('G')
    std::vector<QByteArray> held; // chunk packets of the current read not yet written (data from byte 5)
    qsizetype heldBytes = 0;  // their data's length
    int answersDue = 0;       // chunks held whose answer waits for their write
    int shownPct = -1;        // the percentages of the status line shown last
};

inline constexpr qint64 Net_PictureMax = qint64(64) << 20; // a picture file's cap
inline constexpr qsizetype Net_HeldMax = qsizetype(1) << 20; // chunk data held for one write at most
inline constexpr size_t Net_HeldPacketsMax = 256;               // chunks held for one write at most

struct NetFilesHooks {
    // The slot's picture file (controller); unset: pictures are refused.
    std::function<QString(int slot)> Picture_File;
    // A picture came whole on the slot (a seam for tests); unset: nothing
    // more happens, the file stays where Picture_File named it.
    std::function<void(int slot)> Picture_Done;
    // Free bytes of the file system holding a folder descriptor; unset: fstatvfs.
    std::function<qint64(int dirFd)> Free_Space;
};

struct NetFilesState {
    // Receiver.
    std::vector<NetFileEntry> Net_FileList;   // the commit list (handshakeState().Net_CommitCount entries)
    std::map<int, NetRecvFile> recv;          // per slot
    QString root;                             // set: the root folder for tests; empty: Net_RootFolder()
    NetFilesHooks hooks;
    // Controller.
    std::vector<NetFileEntry> Net_SendList;
    int32_t Net_SendCount = 0;
    int32_t Net_SendIndex = 0;
    qint64 Ftp_Size = 0;
    qint64 Net_ChunkLen = 0;
    qint64 Net_RunSize = 0;
    qint64 Net_RunSent = 0;
    qint64 Net_ResumeAt = 0;
    float Net_Progress = 0;
    QString Net_LastText;

    ~NetFilesState();
};

NetFilesState &netFiles();

// The side file beside a temporary file: the size and time of the version it holds.
QString Net_TempName(const QString &target);
QString Net_TempInfoName(const QString &target);

// A file's modification time as local "YYYY-MM-DD HH:MM:SS" (the zone's
// rules for that date, summer time included).
QString Net_FileTimeText(qint64 secsSinceEpoch);

// Receiver entries (the slot is verified). Both throw std::runtime_error
// with the reason (already in Net_Message and the run log) when the packet
// is refused: no answer goes out then.
void QM_Net_FilePacket(int slot, const QByteArray &payload);
void QM_Net_FileCheck(int slot, const QByteArray &payload);
// The commit's file part: every complete entry not yet done replaces its
// target. Always true (a target that cannot be replaced is tried again).
bool Net_CommitFiles(int slot);
// The commit image's layout path (bytes 100-199, a layout entry only) mapped
// beneath the root; one that is refused or does not fit is blanked (the
// player then opens nothing) and logged.
void Net_CommitMapPath(QByteArray &image);
// Closes the slot's receive file (its connection ended); the temporary file stays.
void Net_FileClose(int slot);

// Controller: sends one file on Net_Slot ("FG" with the entry
// Net_SendList[Net_SendIndex], "FF" a picture); true when the last answer was 1.
bool QM_Net_SendFile(const QString &command, const QString &sourcePath);
// Controller: the same transfer of one distribution file ('G') on a given
// slot, moved by the answers (no wait of its own, no shared transfer state),
// so that several slots can send at once. done gets the outcome once.
struct NetSendJob {
    int slot = 0;
    QString source;            // local file
    QString target;            // its path on the player
    QString fileDate;          // "YYYY-MM-DD HH:MM:SS"
    qint64 chunkLen = 4096;    // bytes per chunk
    qint64 runSize = 0;        // bytes of the player's whole send list (run percentage)
    qint64 runSent = 0;        // of them sent before this file
    std::function<bool()> goOn; // false ends the transfer before its next packet (a stop)
    // After each chunk: bytes of the file sent (resumed ones included), its
    // size, the file's and the run's percentages.
    std::function<void(qint64 sent, qint64 size, int filePct, int runPct)> progress;
};
struct NetSendOutcome {
    bool ok = false;           // the file time's answer was 1
    qint64 size = 0;           // the file's size
    qint64 resumedAt = 0;      // the receiver had this many bytes already
    qint64 sentBytes = 0;      // bytes sent now (size - resumedAt when whole)
    QString error;             // why it failed (empty: refused, no answer or stopped)
};
void Net_SendFileAsync(const NetSendJob &job, std::function<void(const NetSendOutcome &)> done);

// A file's chunks sent to several players at once are read and sealed once
// and live while a send of the file runs. A run that sends the same files to
// several players holds them for its whole length: a player that comes to a
// file after the others finished it still gets the frames sealed for them.
// Every hold is released once.
void Net_ChunkFramesHold(const QString &source);
void Net_ChunkFramesRelease(const QString &source);

// The progress line of the sending side.
QString Net_SendProgressText(int index, int count, int filePercent, const QString &source, qint64 sent,
                             qint64 size, int runPercent);

// Fills the dispatcher's File and FileCheck rows, the commit's file part and its layout path.
void Files_Install();

} // namespace qm::net
