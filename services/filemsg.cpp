/*
 * Turns file read results into message texts, and connects writes made in place to the run log.
 */
#include "services/filemsg.h"

#include "services/lang.h"
#include "services/runlog.h"

#include <algorithm>

QString QM_File_ErrorText(const qm::file::Result &result, qint64 maxBytes)
{
    using qm::file::Status;
    switch (result.status) {
    case Status::Ok:
        return QString();
    case Status::NotRegular:
        return QM_ProPlay_Lang_Text(30022);
    case Status::TooLarge:
        // Whole megabytes, rounded down but at least 1: a cap of 2.5 MB shows 2, one of 512 KB
        // shows 1.
        return QM_ProPlay_Lang_Text(30023).arg(std::max<qint64>(1, maxBytes / (1024 * 1024)));
    case Status::Missing:
    case Status::Unreadable:
        break;
    }
    return result.error.isEmpty() ? QStringLiteral("Path/File access error") : result.error;
}

void QM_File_Hooks_Install()
{
    qm::file::FileHooks &h = qm::file::fileHooks();
    // A hook installed earlier stays.
    if (!h.Written_InPlace)
        h.Written_InPlace = [](const QString &path) { QM_RunLog_Write(QM_ProPlay_Lang_Text(30024) + path); };
}
