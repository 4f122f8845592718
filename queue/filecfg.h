#pragma once
// The queue manager's settings file "qmfile.cfg" in the program folder, in
// the field syntax of the queue files (queue/zeefile.h):
//
//   line 1   "product line, File Send","NOVK QMPLAY 0008.70","date and time"
//   line 2   "option string (100 columns)","","current layout document"
//   line 3   "name list (quote escape applied)",""
//   line 4+  one line per display screen: "queue file","","",""
//
// Read: line 2 gives the option string, the queue file (its second field)
// and Sys_FileName; a file of version "NOVK QMPLAY 0008.51" or later gives
// the queue file from the screen lines instead, the last one read counting.
// Every field but the name list is stored as it stands; a double quote in
// them is stored as character 31.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace qm::queue {

inline constexpr qsizetype FileCfg_MaxBytes = 1024 * 1024;

struct FileCfg {
    QString optString;   // Queue_OptString, 100 columns ("0" filled when missing)
    QString queueFile;   // Queue_FileName
    QString sysFileName; // Sys_FileName, the current layout document
    QString nameList;    // Queue_NameList
};

enum class FileCfgStatus : int16_t {
    Ok,
    Missing, // no file: every option off, no queue file
    Error,   // unreadable or short; cfg holds what was read, errText why
};

struct FileCfgRead {
    FileCfgStatus status = FileCfgStatus::Missing;
    QString versionText;
    FileCfg cfg;
    QString errText;
};

// Whether a version text is at or after "NOVK QMPLAY 0008.51" (text order).
bool FileCfg_HasScreenLines(const QString &versionText);

FileCfgRead FileCfg_Parse(const QByteArray &bytes, int16_t screenCount);

struct FileCfgWriteOptions {
    QString productLine = QStringLiteral("[QMPLAY] multimedia display system");
    QString versionText = QStringLiteral("NOVK QMPLAY 0008.70");
    QDateTime when; // invalid: now
};
QByteArray FileCfg_Write(const FileCfg &cfg, int16_t screenCount, const FileCfgWriteOptions &opt);

// The file: read (at most FileCfg_MaxBytes, a regular file only) and saved
// whole (beside the target, renamed over it). Save returns an empty text
// when saved, else the reason.
FileCfgRead FileCfg_Read(const QString &path, int16_t screenCount);
QString FileCfg_Save(const QString &path, const FileCfg &cfg, int16_t screenCount,
                     const FileCfgWriteOptions &opt);

} // namespace qm::queue
