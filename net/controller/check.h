#pragma once
// What the distribution run sends one player, as bytes and texts: where each
// file goes on the player, the file check text, the play-control block of the
// completion and the packet around it, and the number formats of the run's
// log lines. Pure functions; the run (run.h) sends them.

#include "net/link/files.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm::netctl {

inline constexpr int Send_BlockSize = 1002;   // bytes 0-1001 of the controller's block image
inline constexpr int Send_PacketSize = 1005;  // "F" "P" 0 0 and block bytes 0-1000
inline constexpr int Send_PlayCountMax = 255; // one byte carries the play count

// A local path as original players name files: "C:" and the path with "\"
// ("/srv/a/b.jpg" gives "C:\srv\a\b.jpg"; a path that already has a drive
// letter keeps it).
QString Send_WindowsPath(const QString &localPath);

// The file's name part (after the last "/" or "\").
QString Send_FileName(const QString &path);

// Where a file goes on the player: copy mode 1 the local path as a Windows
// path, modes 0 and 2 the player's copy folder (with its trailing "\") and
// the file name; relay mode the bare name.
QString Send_TargetPath(int32_t copyMode, bool relay, const QString &peerFolder, const QString &localPath);

// The file check: "QQ", target, 1, size digits, 1, time "YYYY-MM-DD HH:MM:SS", 1.
QByteArray Send_CheckText(const QString &target, qint64 size, const QString &fileDate);

// Duplicates by exact path are dropped in place (first use kept); returns the
// distinct count and sets bytes to their size total.
int32_t Send_Distinct(std::vector<net::NetFileEntry> &files, qint64 &bytes);

// The completion block from a task's 100 columns: byte 10 the command (30
// with a start time in columns 38-45, else 20), 11 the screen, 13 the task
// kind, 14 (command task) the play command or 15 (layout task) the file
// kind, 16 the play mode, 17 the play count, 38-45 the start time (code 30
// only), 46-53 and 54-61 the durations, from 100 on (layout task) the play
// file's ANSI bytes and a 0 byte. Bytes not named keep their values.
struct BlockBuild {
    bool ok = true;            // false: the play file does not fit (beyond byte 1001)
    bool countClamped = false; // the play count was above 255 and goes as 255
    int32_t countAsked = 0;    // the task's play count
};
BlockBuild Send_BuildBlock(const QString &taskInfo, const QString &playFile, QByteArray &block);

// "F", "P", 0, 0 and block bytes 0-1000.
QByteArray Send_CommitPacket(const QByteArray &block);

// The decimal value of a column span of a task (1-based, blank or no digit: 0).
int32_t Send_ColumnValue(const QString &taskInfo, int from, int to);

// Formats of the log lines.
QString Fmt_Grouped(double value);    // "#,###,##0": 2,345
QString Fmt_Seconds(qint64 ms);       // "( 0.0s )": ( 12.3s )
QString Fmt_Percent(double fraction); // "0%": 67%
QString Fmt_Elapsed(qint64 ms);       // "HH:mm:ss" of an elapsed time

} // namespace qm::netctl
