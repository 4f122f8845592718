#pragma once
// Queue files (".zee"): lines of comma-separated fields, texts in double
// quotes, numbers bare, each line ended by CR LF, in the ANSI code page.
//
//   line 1   "product line, Play File","NOVK QMPLAY 0008.70","date and time"
//   line 2   count,""
//   entries  n,"150-column entry text","path","","","",""
//
// The version text of line 1 picks the entry lines: at or after
// "NOVK QMPLAY 0008.60" 8.6, before "NOVK QMPLAY 0008.30" 8 (n,"path","old
// entry text"), else 8.3 (as 8.6). Entry texts and paths are stored as they
// stand; a double quote (which the entry editor refuses) is stored as
// character 31, so that the file still reads back.
//
// Reading is capped: at most Max_Queue entries and a file of at most
// Zee_MaxBytes; a short file's count is cut to the entries read. Saving
// writes the whole file beside the target and renames it over (the old file
// stays when anything fails).
//
// The operations of the queue manager window (open, save, save as, new, the
// open dialog) run headless on the queue state; the window's part comes
// through QueueViewHooks.

#include "queue/queuestate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

namespace qm::queue {

inline constexpr qsizetype Zee_MaxBytes = 32 * 1024 * 1024;

enum class ZeeVersion : int16_t { V8, V83, V86 };
ZeeVersion Zee_Version(const QString &versionText);

struct ZeeRead {
    bool ok = false; // read through (else errText says why)
    ZeeVersion version = ZeeVersion::V86;
    QString productLine, versionText, dateText; // line 1
    int32_t declared = 0;                       // the count of line 2
    std::vector<QueueRecord> entries;           // as read, entry 1 at index 0
    QString errText;                            // the reason of a failure
};

// Parses a queue file's bytes. Entries read before a failure are kept.
ZeeRead Zee_Parse(const QByteArray &bytes, int32_t maxEntries = Max_Queue);

struct ZeeWriteOptions {
    QString productLine = QStringLiteral("[QMPLAY] multimedia display system");
    QString versionText = QStringLiteral("NOVK QMPLAY 0008.70");
    QDateTime when; // invalid: now
};
// The bytes of a queue file (entries 1 .. n at index 0 .. n - 1).
QByteArray Zee_Write(const std::vector<QueueRecord> &entries, const ZeeWriteOptions &opt);

// A path without a folder lies in the program folder (Sys_AppPath).
QString Zee_FullPath(const QString &path);

// ---- the operations of the queue manager window ----------------------------------------

// Reads a queue file into Queue_Rec (a missing file gives a new queue).
void QM__PlayFile_Queue_Open(const QString &path);
// Writes the queue; true when saved (Queue_Modified 0). An empty path does nothing (false).
bool QM__PlayFile_Queue_Save(const QString &path);
// Save under Queue_FileName, or save as when it is "Noname.zee".
bool QM__PlayFile_Queue_SaveCurrent();
bool QM__PlayFile_Queue_SaveAs();
// A new queue of one entry (after asking to keep a changed one).
void QM__PlayFile_Queue_New();
// source <= 0 asks for the file, 1 opens Queue_ListName, other keeps Queue_FileName.
void QM__PlayFile_Queue_OpenDialog(int16_t source);
// Asks whether to keep a changed queue: true when the operation may go on.
bool QM__PlayFile_Queue_AskKeep();

} // namespace qm::queue
