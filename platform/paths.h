#pragma once
// Paths. Stored documents come from Windows and hold "\" and drive letters;
// both separators are accepted, native ones are written. Programs and
// libraries drop ".exe" and ".dll".

#include <QString>

namespace qm::path {

// The folder of the running program with a trailing "/" (Sys_AppPath).
QString appPath();
// Overrides the program folder (tests, and programs that run from elsewhere).
void setAppPath(const QString &folder);

// Index of the last "\" or "/" in p, -1 when it has none.
qsizetype lastSeparator(const QString &p);
// The part after the last separator (the whole path when it has none).
QString fileName(const QString &p);
// Stored path to a native one: "\" becomes "/"; drive letters are kept.
QString toNative(const QString &stored);
// True for an absolute path of either system ("/x", "C:\x", "\\server\x").
bool isAbsolute(const QString &p);
// Resolves a stored path for opening: native separators; a bare name (or a
// path that does not exist on this machine) is looked for in each folder of
// searchFolders in turn by its file name. Returns the first existing
// candidate, else the native form of the path.
QString resolve(const QString &stored, const QStringList &searchFolders);
// "qmshow.exe" -> "qmshow", "x.dll" -> "x"; other names unchanged.
QString dropWindowsSuffix(const QString &name);

} // namespace qm::path
