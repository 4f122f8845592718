#pragma once
// The file side of the text item editor: clearing the text, importing a text
// file into the item, exporting the text into a file, and the INI source of
// a text field item (file, character 1, section, character 2, key,
// character 3 in its FilePath).
//
// Imports read at most Import_MaxBytes from a regular file; byte-order marks
// of UTF-8, UTF-16 little- and big-endian are recognised and dropped, other
// bytes are read in the system's ANSI code page (a one-byte or empty file
// included). Exports write the text with CR LF breaks and a final CR LF, in
// the ANSI code page when every character fits it, else as UTF-8 with its
// byte-order mark. Exporting a text field item writes the file and leaves
// its INI source as it was.
//
// Viewing the INI file opens it through the desktop (a regular file only),
// or, when qmplay.ini [Linux] TextEditor names a program, starts that
// program with the path as its one argument; never through a shell.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor {

inline constexpr qint64 Import_MaxBytes = qint64(64) * 1024 * 1024;

// The text of an import file's bytes (see above).
QString Text_FromFileBytes(const QByteArray &bytes);
// Reads a file for an import; throws std::runtime_error with a user text
// when it is no regular file, is larger than Import_MaxBytes or cannot be read.
QString Text_ImportFile(const QString &path);
// The bytes an export writes for a text.
QByteArray Text_ExportBytes(const QString &text);
// Writes an export file (created or replaced); throws std::runtime_error
// with a user text when it cannot be written.
void Text_ExportFile(const QString &path, const QString &text);

// A text field source and its parts.
QString Field_SourceJoin(const QString &file, const QString &section, const QString &key);
// The INI file to open for a field file box: a name without a folder is
// taken from the screen's data folder.
QString Field_FilePath(const QString &file, const QString &screenPath);

// The file dialog of the import and export.
struct TextFileDialog {
    bool save = false;
    QString title;    // text 726 or 727
    QString filter;   // text 728 followed by "|*.txt;*.ini"
    QString fileName; // shown first
    QString folder;   // Sys_FileName's folder
};

struct TextIoHooks {
    // The platform's file dialog: the chosen path, or nothing when cancelled.
    std::function<std::optional<QString>(const TextFileDialog &)> File_Dialog;
    // Yes / No question with No as default: true for Yes.
    std::function<bool(const QString &question, const QString &title)> Ask_YesNo;
    // Opens a regular file through the desktop; false when it could not.
    std::function<bool(const QString &path)> Open_Url;
    // Starts a program with arguments; its process id or 0.
    std::function<int64_t(const QString &program, const QStringList &arguments)> Start;
};

struct TextIoState {
    TextIoHooks hooks;
};

TextIoState &textIo();

// OpenFile_Do: 1 clear the text, 2 import, 3 export; trapped.
void OpenFile_Do(int16_t mark);
// A field box changed (0 file, 1 section, 2 key): the source is stored in
// the item's FilePath at once and the next preview counts the pages again;
// no redraw. Returns at once while loading.
void FieldBox_Changed(int16_t box, const QString &text);
// CmdNo(1): opens the field file (nothing for an empty box); trapped.
void FieldFile_View();
// CmdNo(2): the help of text fields.
void FieldHelp();

} // namespace qm::editor
