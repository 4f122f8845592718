#pragma once
// The network hand-over of a queue: section "Net PlayFile" of
// qmnet/qm_net.ini (Sys_IniNetPlay), which arrives whole from the network.
//
//   "PlayFile Mark"  20 switch to the named queue now; 1 at the end of the
//                    current pass through the queue; anything else nothing
//   "PlayFile Name"  the queue file to play (a bare name lies in the program
//                    folder); at most 499 characters, up to the first NUL
//
// The name is outside input: only a ".zee" file in the program folder, its
// qmnet/ folder or the network root (key "NetRoot" of section "Linux" of
// qmplay.ini, default the copy folder) is taken, links resolved; anything
// else is refused with a log line and the mark goes back to 0.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qm::queue {

inline constexpr int16_t HandOver_Now = 20;
inline constexpr int16_t HandOver_PassEnd = 1;

// "PlayFile Mark" of the INI (0 when missing or not a number).
int16_t HandOver_ReadMark(const QString &iniPath);
// Writes "PlayFile Mark" = value; false when the file could not be written.
bool HandOver_WriteMark(const QString &iniPath, int16_t value);
// "PlayFile Name" as read: up to 499 characters, cut at the first NUL.
QString HandOver_ReadName(const QString &iniPath);

// The main window's system timer copies "PlayFile Mark" into Queue_NetMark
// while the queue plays; a 20 already there (raised by the queue at the end
// of a pass under mark 1) stays until the scheduler's tick takes it.

// The folders a handed-over queue may lie in: the program folder, its
// qmnet/ and the network root.
QStringList HandOver_Folders();
// The network root: "NetRoot" of [Linux] in qmplay.ini, else Sys_PathCopy.
QString HandOver_NetRoot();

struct HandOverName {
    bool ok = false; // false: refused (reason says why)
    QString path;    // the full path to open
    QString reason;
};
// Resolves a "PlayFile Name" (empty: fallback) against the allowed folders.
// "\" reads as "/"; a name without a folder lies in appPath.
HandOverName HandOver_Resolve(const QString &name, const QString &fallback, const QString &appPath,
                              const QStringList &folders);

} // namespace qm::queue
