#pragma once
// The office programs of the external editors: documents, workbooks and
// presentations open in LibreOffice ("soffice --writer", "--calc",
// "--impress", the file as one argument, no file: a new document).
//
// All three run on a LibreOffice of our own profile (-env:UserInstallation,
// a folder of this user's) that accepts requests on a pipe of this user's
// (never a socket). A LibreOffice of that profile that is running already
// takes the request over; otherwise one is started and left open for the
// user.
//
// The word processor also gets the page of the current window (MyWord_Page:
// its size, and for a new document landscape, no margins and no line
// numbers) and the red 12-point font of the current language at its
// cursor: our script "wordpage.py" beside the programs does that through
// LibreOffice's UNO API, run by Debian's /usr/bin/python3 with its
// python3-uno (not the first python3 on PATH, which may lack it). The
// editor waits for the script, yielding to the event loop; a failure shows
// its text in the message box. A LibreOffice that the script started for
// a failed call is ended again; one that was running is left alone.

#include "mainwin/exteditors.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace qm::mainwin {

// The result of one run of the word processor's script.
struct OfficeRun {
    bool ok = false;        // the document is open with its page
    bool timedOut = false;  // the script did not end in time (it was ended)
    QString error;          // the script's message, or why it did not run
    int64_t startedPid = 0; // the LibreOffice that the script started, 0 none
    QString page;           // the page and font the document holds (the script's "page" line)
};

struct OfficeState {
    QString Soffice = QStringLiteral("soffice");         // the LibreOffice program
    QString Python = QStringLiteral("/usr/bin/python3"); // runs the script
    QString Script;         // the script; empty: "wordpage.py" beside the running program
    QString ProfileDir;     // the profile folder; empty: Office_DefaultProfileDir()
    QString PipeName;       // the pipe's name; empty: Office_DefaultPipeName()
    bool Headless = false;  // LibreOffice started without windows (tests, servers)
    int TimeoutMs = 120000; // the longest wait for the script
    bool Word_Busy = false; // a call of the word processor is running
    // Runs the script (program, arguments); unset: a QProcess waited for
    // while the event loop runs.
    std::function<OfficeRun(const QString &program, const QStringList &arguments)> Script_Run;
};

OfficeState &office();

// This user's profile folder ("qmplay/libreoffice" of the user's
// configuration folder) and pipe name ("qmplay_office_<uid>").
QString Office_DefaultProfileDir();
QString Office_DefaultPipeName();
QString Office_ProfileDir();
QString Office_PipeName();
QString Office_ScriptPath();

// The LibreOffice command (program first) for kind on path (empty: a new
// document): our profile and pipe, the module switch, the path as one
// argument.
QStringList Office_Command(ExtEditor kind, const QString &path);

// The script's command (python first) for the word processor on path
// (empty: a new document) with page and font; pdf (tests, checks) also
// exports the document there and closes it.
QStringList Office_WordCommand(const QString &path, const WordPage &page, const QString &font,
                               const QString &pdf = QString());

// Runs a script command (Script_Run or a real process).
OfficeRun Office_RunScript(const QStringList &command);

// Opens path in the office program of kind (Office_Open of the external
// editors): Excel and PowerPoint files start LibreOffice; Word documents
// run the script with the current window's page and report a failure.
void Office_Open(ExtEditor kind, const QString &path);

// Fills extEditorHooks().Office_Open.
void Office_Install();

// 1/100 mm of a length in centimetres, rounded.
int32_t Office_HundredthMm(double cm);

} // namespace qm::mainwin
