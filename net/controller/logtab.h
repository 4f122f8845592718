#pragma once
// The controller's log tab without its window: the log as coloured runs of
// text, its loader (rich text: text and colours only; any other file as text
// in the ANSI code page; at most Log_MaxBytes), its writer (rich text for a
// name ending in ".rtf" in any case, else text), the run-log toggle, and the
// file-dialog strings of the tab.

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

class QTextDocument;

namespace qm::netctl {

// Largest file the log tab opens.
inline constexpr qint64 Log_MaxBytes = 16LL * 1024 * 1024;

// One run of text in one colour. Line ends stay in the text as "\r\n".
struct LogRun {
    QString text;
    QRgb colour = 0xFF000000; // opaque black
    bool operator==(const LogRun &o) const { return text == o.text && colour == o.colour; }
};

// A log box's content: runs in order, neighbours of one colour merged;
// control characters other than tab and line ends are left out.
struct LogText {
    std::vector<LogRun> runs;

    void append(const QString &text, const QColor &colour);
    void clear() { runs.clear(); }
    bool empty() const { return runs.empty(); }
    // The whole text, line ends "\r\n".
    QString plain() const;
    // The runs as a document (one block a line, the runs' colours).
    void toDocument(QTextDocument &doc) const;
    // The text and foreground colours of a document; pictures, objects and
    // links leave nothing but their text.
    static LogText fromDocument(const QTextDocument &doc);
};

struct LogLoad {
    bool ok = false;
    QString message; // why not (for the message box); empty when ok
    LogText text;
};

// Reads a file for a log box: rich text by its content ("{\rtf"), anything
// else as ANSI text. A file larger than Log_MaxBytes, a missing one or one
// that cannot be read gives a message and no text.
LogLoad Log_Load(const QString &path);
// The same for bytes already read (the loader's core).
LogText Log_FromBytes(const QByteArray &bytes);

// True when the name's last four characters are ".rtf" in any case.
bool Log_IsRtfName(const QString &path);
// Writes the log to the file as a whole (the old file stays until the new
// one is complete): rich text for an ".rtf" name, else ANSI text. An empty
// message means it was written.
QString Log_Save(const LogText &text, const QString &path);

// The tab's file dialog: filter in the dialog's own form
// ("RTF (*.rtf);;text file (*.txt)") and the titles of open and save.
QString Log_DialogFilter();
QString Log_DialogTitle(bool save);
// The folder the dialogs start in: that of the current layout document,
// else the program folder.
QString Log_DialogFolder();
// The run-log file of the controller's work mode.
QString Log_RunLogPath();

} // namespace qm::netctl
