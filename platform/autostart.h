#pragma once
// Start-with-Windows becomes an XDG autostart entry: a desktop file named by
// the work-mode name in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart),
// whose Exec line holds the program's own path.

#include <QString>

namespace qm::autostart {

// Path of the entry file for a value name ("QmPlay" -> ".../autostart/QmPlay.desktop").
QString entryPath(const QString &name);
// action 0 writes the entry with data as the program path; action 1 deletes it.
// Returns 0 on success, non-zero otherwise (like the registry result code).
int runKey(int action, const QString &name, const QString &data);

} // namespace qm::autostart
