#pragma once
// The system's ANSI code page. Every stored text file, INI value, shared-memory
// text and packet text is in this code page. Ours is a setting: GBK (Windows
// code page 936) unless qmplay.ini section "Linux", key "CodePage" names another
// Windows code page number. Conversion goes through iconv.

#include <QByteArray>
#include <QString>

namespace qm::cp {

// The Windows code page number in force (936 by default).
int codePage();
// Chooses the code page by its Windows number; false (and no change) when this
// machine cannot convert it.
bool setCodePage(int windowsCodePage);

// Text to ANSI bytes; a character that the code page cannot represent gives "?".
QByteArray toAnsi(const QString &text);
// ANSI bytes to text; a byte sequence that is not valid in the code page gives "?".
QString fromAnsi(const QByteArray &bytes);
QString fromAnsi(const char *data, qsizetype size);

// Length of the text in ANSI bytes (a double-byte character counts two).
qsizetype byteLength(const QString &text);
// ANSI byte count of the character at position i (a surrogate pair is one
// character, counted from its first half): 1 or 2 (more only for UTF-8).
int charByteLength(const QString &text, qsizetype i);
// Number of UTF-16 units of the character at i (2 for a surrogate pair).
int charUnits(const QString &text, qsizetype i);

} // namespace qm::cp
