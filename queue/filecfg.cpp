/*
 * Converts the queue manager's settings between an FileCfg and quoted field lines, and loads and
 * saves them as a whole file. FileCfg_Read fetches the bytes and passes them to FileCfg_Parse;
 * FileCfg_Save writes what FileCfg_Write builds. Reading and writing depend on the same screen
 * count, since the file has one line per screen.
 */
#include "queue/filecfg.h"

#include "layout/document.h"
#include "mainwin/fieldfile.h"
#include "platform/files.h"
#include "services/filemsg.h"
#include "services/textproc.h"

#include <algorithm>

namespace qm::queue {

namespace {

// Cuts or fills at the right end, so existing columns keep their positions: 40 characters get 60
// zeros appended.
QString fitOpt(const QString &s)
{
    if (s.size() >= 100)
        return s.left(100);
    return s + QString(100 - s.size(), u'0');
}

} // namespace

bool FileCfg_HasScreenLines(const QString &versionText)
{
    // Text order matches version order only because the numbers are zero-padded to one width; an
    // empty version sorts first and gives false.
    return versionText >= QStringLiteral("NOVK QMPLAY 0008.51");
}

FileCfgRead FileCfg_Parse(const QByteArray &bytes, int16_t screenCount)
{
    FileCfgRead r;
    // Starts as Error and turns to Ok only at the end, so each early return reports a short file
    // and keeps the fields read so far.
    r.status = FileCfgStatus::Error;
    r.cfg.optString = QString(100, u'0');
    const fieldfile::Parsed p = fieldfile::parse(bytes);
    const auto &lines = p.lines;
    const QString pastEnd = QStringLiteral("Input past end of file");
    if (lines.isEmpty() || lines.at(0).size() < 3) {
        r.errText = pastEnd;
        return r;
    }
    r.versionText = lines.at(0).at(1);
    if (lines.size() < 2 || lines.at(1).size() < 3) {
        r.errText = pastEnd;
        return r;
    }
    // Columns that nothing writes are carried through as read.
    r.cfg.optString = fitOpt(lines.at(1).at(0));
    r.cfg.queueFile = lines.at(1).at(1);
    r.cfg.sysFileName = lines.at(1).at(2);
    if (lines.size() < 3 || lines.at(2).size() < 2) {
        r.errText = pastEnd;
        return r;
    }
    // The name list's quote escape was undone by the field reader.
    r.cfg.nameList = lines.at(2).at(0);
    if (FileCfg_HasScreenLines(r.versionText)) {
        for (int16_t s = 1; s <= screenCount; ++s) {
            // Three lines come before the screen lines, so screen 1 is at index 3.
            const qsizetype li = 2 + s;
            if (li >= lines.size() || lines.at(li).size() < 4) {
                r.errText = pastEnd;
                return r;
            }
            r.cfg.queueFile = lines.at(li).at(0);
        }
    }
    r.status = FileCfgStatus::Ok;
    return r;
}

QByteArray FileCfg_Write(const FileCfg &cfg, int16_t screenCount, const FileCfgWriteOptions &opt)
{
    const QDateTime when = opt.when.isValid() ? opt.when : QDateTime::currentDateTime();
    QByteArray out = fieldfile::line(
        {opt.productLine + QStringLiteral(", File Send"), opt.versionText, doc::generalDate(when)});
    out += fieldfile::line({fitOpt(cfg.optString), QString(), cfg.sysFileName});
    out += fieldfile::line({cfg.nameList, QString()});
    const QByteArray queueLine = fieldfile::line({cfg.queueFile, QString(), QString(), QString()});
    for (int16_t s = 1; s <= screenCount; ++s)
        out += queueLine;
    return out;
}

FileCfgRead FileCfg_Read(const QString &path, int16_t screenCount)
{
    QByteArray bytes;
    const file::Result fr = file::readRegular(path, FileCfg_MaxBytes, bytes);
    // Kept apart from other failures so that the caller can tell a file that does not exist from
    // one that cannot be read.
    if (fr.status == file::Status::Missing) {
        FileCfgRead r;
        r.status = FileCfgStatus::Missing;
        r.cfg.optString = QString(100, u'0');
        r.errText = QM_File_ErrorText(fr, FileCfg_MaxBytes);
        return r;
    }
    if (!fr.ok()) {
        FileCfgRead r;
        r.status = FileCfgStatus::Error;
        r.cfg.optString = QString(100, u'0');
        r.errText = QM_File_ErrorText(fr, FileCfg_MaxBytes);
        return r;
    }
    return FileCfg_Parse(bytes, screenCount);
}

QString FileCfg_Save(const QString &path, const FileCfg &cfg, int16_t screenCount,
                     const FileCfgWriteOptions &opt)
{
    const file::SaveResult sr = file::saveWhole(path, FileCfg_Write(cfg, screenCount, opt));
    if (sr.ok)
        return QString();
    // An empty text means saved, so a failure without a reason must be given one.
    return sr.error.isEmpty() ? QStringLiteral("Path/File access error") : sr.error;
}

} // namespace qm::queue
