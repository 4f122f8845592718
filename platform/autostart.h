#pragma once
// Start-with-Windows becomes an XDG autostart entry: a desktop file named by
// the work-mode name in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart),
// whose Exec line holds the program's own path.

#include <QString>

namespace qm::autostart {

// Path of the entry file for a value name ("QmPlay" -> ".../autostart/QmPlay.desktop").
QString entryPath(const QString &name);
// action 0 writes the entry with data as the program path; action 1 deletes it.
// Returns 0 on success, non-zero otherwise (like the registry result code):
// kNotFound when there is no entry to delete, kAccessDenied when the entry
// cannot be written or removed, kInvalidParameter for another action or a bad name.
int runKey(int action, const QString &name, const QString &data);

inline constexpr int kNotFound = 2;          // ERROR_FILE_NOT_FOUND
inline constexpr int kAccessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr int kInvalidParameter = 87; // ERROR_INVALID_PARAMETER

// The Exec value for a program path, quoted and escaped as freedesktop desktop
// entries require (used by runKey, tested on its own).
QString execValue(const QString &programPath);

} // namespace qm::autostart
