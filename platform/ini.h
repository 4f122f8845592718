#pragma once
// INI files with the semantics of the Windows profile functions
// (GetPrivateProfileString / WritePrivateProfileString), not QSettings:
// sections and keys match case-insensitively, the first match wins, values are
// trimmed (and one pair of enclosing quotes removed), a read is cut to its
// buffer size less one, a write changes only its own line and keeps every other
// line of the file (comments and order included). Files are in the ANSI code page
// (UTF-8 when they start with the UTF-8 mark); "\" in file paths is read as "/".
// Lines starting with ";" are comments; a line over 64 KB matches nothing (and
// is kept on writes). A null section or key lists nothing (no enumeration): it
// gives the default. Only a regular file of at most 16 MB is read or rewritten
// (a folder, device or pipe gives the default and is never written). Writes
// replace the file whole (file::saveWhole): a failed write leaves the file.

#include <QString>

namespace qm::ini {

// The value of key in section, or def when the file, section or key is missing.
// bufferSize is the caller's buffer in bytes (the result holds at most
// bufferSize - 1 ANSI bytes, cut before a double-byte character that would not fit).
QString getString(const QString &file, const QString &section, const QString &key,
                  const QString &def = QString(), int bufferSize = 255);

// GetPrivateProfileInt: leading decimal digits of the value (sign allowed, wraps
// at 32 bits; no "0x" form), def when missing, empty or not a number.
int getInt(const QString &file, const QString &section, const QString &key, int def);

// Writes key = value in section, creating the file, the section or the key.
// A null value deletes the key; a null key deletes the whole section.
// Names and value are cut at their first line break. False when the folder is
// missing or the file cannot be written; deleting what is not there is true.
bool writeString(const QString &file, const QString &section, const QString &key,
                 const QString &value);

} // namespace qm::ini
