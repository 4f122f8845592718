#pragma once
// The run log: one text file per work mode and year in qmdata/
// (work-mode name + year + ".txt"), a line per event, each starting with the
// time "(HH:MM:SS) ".

#include <QString>

// Appends one line to this year's run log of the current work mode.
void QM_RunLog_Write(const QString &line);
// The run-log file of the current work mode for that year.
QString QM_RunLog_Path(int year);
