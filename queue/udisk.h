#pragma once
// USB-stick packages: the export of a screen's layout with every file its
// pages use into "QMPLAY_Udisk/" of a removable volume, and the package
// check of a player that plays such a package once when its stick comes in.
//
//   QM_ProPlay_Udisk_Play_Do(mode, screen)   0 export, 5 package check
//
// The package: the layout document (written with bare file names), each
// collected file under its bare name and "qm_udisk.ini":
//   [Usb File] File Name1 .. File Name<n>, File Total
//   [Usb Play] Play Mark (20), Play Name, Play Screen, Play Mode (2),
//              Play Copy (0 copy play, 1 direct play), Play Sign (optional)
// The exporting program keeps its own copy of the INI (Sys_IniUdisk).
//
// Export. Two different files of one bare name refuse the export, naming
// both (one would silently replace the other). The stick's INI is deleted
// first and written last, so a stick pulled mid-export holds no package. A
// file whose copy on the stick has its size and, within FAT's 2 seconds,
// its time is not copied again. Copies go to a temporary name and are
// renamed when whole, keeping the source's modification time.
//
// Check. Each removable volume on its own: those present at the first check
// are only noted; a new one plays its package once; a failed one waits for
// its removal; one without a package waits until it has one. Package files
// must be plain names (no "/", "\", "..", ":", NUL), regular files and no
// links; copy play copies every file first under a temporary name inside
// "copy/" (created when missing; free space checked), renames them when all
// are whole, and only then hands the layout to the player through the
// play-control block: a stick pulled mid-copy leaves the old files and plays
// nothing. Copy play names the document by its bare name (the play clock
// takes it in copy/); direct play names it on the stick, within 99 bytes.
// A package without "Play Name" or "Play Mark" is refused once.
//
// Signing. Where the credential store holds a key ("UdiskKey", reached
// through UdiskHooks::Udisk_Key), the export adds "Play Sign": HMAC-SHA256
// over the INI values and each file's SHA-256 (Udisk_SignMessage); a player
// with a key plays signed packages only, one without plays all.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm::queue {

struct UdiskHooks {
    // The save dialog: start path, filter, title; empty when cancelled.
    // Without it the export writes to Udisk_FileName as it stands.
    std::function<QString(const QString &start, const QString &filter, const QString &title)> Save_Dialog;
    // The export dialog's log: replaced, appended to.
    std::function<void(const QString &text)> Log_Set;
    std::function<void(const QString &text)> Log_Add;
    // The message panel of a screen's play-out window: shown with a caption
    // (again for each file), hidden.
    std::function<void(int16_t screen, const QString &caption)> Panel_Show;
    std::function<void(int16_t screen)> Panel_Hide;
    // The key of the credential store's "UdiskKey"; empty when there is none.
    std::function<QByteArray()> Udisk_Key;
    // Stores the key under "UdiskKey", or with an empty key removes it;
    // false when the store refused. Without it the key cannot be set.
    std::function<bool(const QByteArray &key)> Udisk_Key_Store;
    // Lets the program's timers run (the play-out goes on) between files and
    // every few megabytes of a copy; a check or an export that comes in
    // meanwhile waits for the next tick (Udisk_Busy).
    std::function<void()> Yield;
    // Help text (the admin room's Help_Info).
    std::function<void(int32_t text)> Help_Info;
};

UdiskHooks &udiskHooks();

enum class VolumeState : int16_t {
    Noted,   // present at the first check: not played until it comes again
    Waiting, // new: plays once it holds a package
    Done,    // its package was handed over or refused: waits for removal
};

struct UdiskVolume {
    int64_t id = 0; // mount ID
    QString mountPoint;
    VolumeState state = VolumeState::Waiting;
};

struct UdiskState {
    QString Udisk_Path;         // package folder of the last search (or the fallback folder)
    QString Udisk_FileName;     // the exported layout document; the next save dialog starts from it
    bool Udisk_Checked = false; // a check ran (volumes present then are only noted)
    std::vector<UdiskVolume> Udisk_Volumes;
    bool Udisk_Busy = false;   // an export or a check is running: another waits for the next tick
    int32_t Udisk_Played = 0;  // packages handed to the player (tests)
    int32_t Udisk_Refused = 0; // packages refused (tests)
};

UdiskState &udisk();

inline constexpr int Udisk_MaxFiles = 3000;
inline constexpr int Udisk_MaxText = 500;

// A package INI read and checked: what a check copies and plays.
struct UdiskPlan {
    bool ok = false;
    int32_t error = 0; // text number when refused
    QString errorArg;  // its %1
    QString errorArg2; // its %2
    int32_t playMark = 0;
    QString playName;
    int32_t playScreen = 1;
    int32_t playMode = 2;
    int32_t playCopy = 0;
    QStringList files; // "File Name" values in order, empty ones and repeats left out
    QString sign;      // "Play Sign" (hex), empty when none
    QByteArray values; // the INI values the signature covers
};

// Reads a key: nullopt when it is missing.
using UdiskIniGet = std::function<std::optional<QString>(const QString &section, const QString &key)>;
UdiskPlan Udisk_Plan(const UdiskIniGet &get, int16_t screenCount);
UdiskPlan Udisk_PlanFile(const QString &iniFile, int16_t screenCount);

// True for a plain file name: not empty, no "/", "\", ":", NUL, not "." or
// "..", no "..", at most 255 bytes.
bool Udisk_BareName(const QString &name);

// What the signature covers: the values, then "<sha256 hex> <name>\n" for
// each file (the files in order, then the layout document).
QByteArray Udisk_SignMessage(const UdiskPlan &plan, const std::vector<QByteArray> &sha256);
QString Udisk_Sign(const QByteArray &key, const QByteArray &message);

// The copy plan of copy play: names to copy from the package (the listed
// files with "Play Copy" 0, then always the layout document).
QStringList Udisk_CopyNames(const UdiskPlan &plan);

// A file's copy is up to date: same size, times within 2 s.
bool Udisk_SameFile(int64_t size, const QDateTime &time, int64_t otherSize, const QDateTime &otherTime);

// Copies src to dst through a temporary file beside dst, renamed when
// whole, with src's modification time; the SHA-256 of the bytes copied into
// sha when given. An empty result, else the error text.
QString Udisk_CopyFile(const QString &src, const QString &dst, QByteArray *sha = nullptr);

} // namespace qm::queue

void QM_ProPlay_Udisk_Play_Do(int16_t mode, int16_t screen);
