#pragma once
// The quoted-field text files of the main window: qmconfig.cfg and
// qmname.cfg. Every line is a list of fields separated by commas, every field
// a text in double quotes, every line ends with CR LF; the files are in the
// ANSI code page. A quoted field ends at its closing quote (it may hold commas
// and line breaks); anything between the closing quote and the next comma or
// line end is dropped. An unquoted field runs to the next comma or line end,
// blanks around it trimmed.
//
// These files have no escape of their own. A double quote inside a text would
// end its field early, so the writer stores it as character 31 (the quote
// escape of the system's other files) and the reader turns it back.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace qm::fieldfile {

// Largest file the readers accept. A real configuration is well below this;
// anything larger is not one of ours.
constexpr qsizetype MaxFileBytes = 8 * 1024 * 1024;

struct Parsed {
    QList<QStringList> lines; // the fields of each complete line, decoded
    bool truncated = false;   // the bytes ended inside a quoted field
};

// Splits the bytes into lines of fields (ANSI decoded, quote escape undone).
// A truncated last field is not returned; Parsed::truncated says so.
Parsed parse(const QByteArray &bytes);

// One line: each field quote-escaped, ANSI encoded, in double quotes,
// separated by commas, ended by CR LF.
QByteArray line(const QStringList &fields);

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };

// Reads the whole file (at most MaxFileBytes), only when it is a regular file:
// a folder, a device or a pipe is Unreadable at once. error receives the reason.
ReadStatus readAll(const QString &path, QByteArray &bytes, QString &error);

} // namespace qm::fieldfile
