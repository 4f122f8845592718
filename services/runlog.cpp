/*
 * Appends time-stamped lines to a text file chosen by work mode and year, reopened for each line.
 */
#include "services/runlog.h"

#include "platform/codepage.h"
#include "platform/paths.h"
#include "services/globals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

QString QM_RunLog_Path(int year)
{
    return qm::path::appPath() + QStringLiteral("qmdata/") + qm::Sys_RunLogName(qm::sys().Sys_WorkMode) +
           QString::number(year) + QStringLiteral(".txt");
}

void QM_RunLog_Write(const QString &line)
{
    // Read once, so that the file's year and the line's time agree even across midnight on New
    // Year's Eve.
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = QM_RunLog_Path(now.date().year());
    // Append mode creates a missing file but not its folder.
    QDir().mkpath(qm::path::appPath() + QStringLiteral("qmdata"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // a log that cannot be written is no reason to stop
    f.write(qm::cp::toAnsi(QLatin1Char('(') + now.toString(QStringLiteral("HH:mm:ss")) +
                           QStringLiteral(") ") + line + QStringLiteral("\r\n")));
}
