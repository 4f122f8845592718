#pragma once
// The play-log grid and its plain-text report. The grid: row 0 the headings,
// row 1 the totals of the plays, the records from row 2, with their numbers in
// column 0 and the seconds played as HH:MM:SS in column 7. The report, built
// from the grid and the browser's choices: header, query summary, statistics
// per information text of the plays and of the commands, and the detail list
// in fixed-width columns counted in code-page bytes; returned as code-page
// (GBK) bytes with CR LF line ends.

#include "admin/playlog.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace qm::admin {

// The captions the grid and the report use.
struct ReportTexts {
    QString no;        // column 0 heading ("No.")
    QString total;     // totals row and statistics closing ("total")
    QString records;   // the header's record count ("records")
    QString playTimes; // "play times"
    QString playTime;  // "play time"
    std::array<QString, 9> headings; // grid columns 3 to 11
};

// The captions in the current language.
ReportTexts PlayReport_Texts();

struct ReportChoices {
    QString title;
    QString dateText, timeText;     // the moment of the build, as the header shows it
    std::array<QString, 6> labels;  // the captions of the six query labels
    QString kindText, rangeText, dateModeText, keyword;
    bool rangeMode = false;         // date mode "set time": the range's dates are shown
    QDate from, to;
    std::array<bool, 9> fields{true, true, true, true, true, true, true, true, true}; // grid columns 3 to 11
    std::array<bool, 3> sections{true, true, true}; // detail list, plays, commands
    QString markPlay = QStringLiteral("Play"), markWork = QStringLiteral("Work");
    std::array<int, 12> widths{6, 0, 0, 20, 10, 30, 8, 10, 20, 10, 10, 10};
};

struct LogGrid {
    std::vector<LogCells> rows; // headings, totals, records
    qsizetype records() const { return rows.size() < 2 ? 0 : qsizetype(rows.size()) - 2; }
};

// The number value of a cell: its leading number, 0 when there is none.
double PlayLog_Amount(const QString &text);
// Seconds as HH:MM:SS (at least two digits of hours; below 0 counts as 0).
QString PlayLog_Time(qint64 seconds);

// The grid of the records (numbers, play times, totals row). A play is a
// record marked with markPlay, alone or followed by " Net".
LogGrid PlayLog_Grid(std::vector<LogCells> records, const ReportTexts &t,
                     const QString &markPlay = QStringLiteral("Play"));

// The report of a grid, in code-page bytes.
QByteArray PlayLog_Report(const LogGrid &grid, const ReportChoices &c, const ReportTexts &t);

// Writes the report followed by one CR LF in place of the file at path; an
// error text when it cannot be written (the file there is then kept).
QString PlayLog_Save(const QString &path, const QByteArray &report);

} // namespace qm::admin
