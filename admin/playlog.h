#pragma once
// The play-log browser's search: the query choices turned into one SELECT
// over table "play" of "qmdata/qmlog.db" (every value bound), and the search
// itself on a read-only connection of its own, opened and closed per search.
//
// Record cells come back as texts in the grid's columns 1 to 11: ID,
// timeplay, timebegin, mark, info, timeone, timeplay, timeend, user, screen,
// netplayer (column 0 is the grid's record number, filled by the report).

#include <QDate>
#include <QString>
#include <QVariantList>

#include <array>
#include <vector>

namespace qm::admin {

enum class LogKind { All = 0, Mark = 1, Info = 2 };
enum class LogDate { All = 0, Year = 1, Month = 2, Day = 3, Range = 4 };

struct LogQuery {
    LogKind kind = LogKind::All;
    QString mark;    // the range entry in kind Mark ("Play" or "Work")
    QString keyword; // empty: no keyword condition
    LogDate date = LogDate::Day;
    QDate from, to;  // the range in date mode Range (null: 2000-01-01 / today)
    QDate today;     // null: the current date
};

struct LogSql {
    QString text;
    QVariantList values; // bound in order
};

// The SELECT of the choices; LIKE patterns escape "\", "%" and "_" so that the
// keyword and the mark match themselves.
LogSql SysLog_Query(const LogQuery &q);

using LogCells = std::array<QString, 12>;

struct LogSearch {
    bool ok = false;
    QString error;               // the database's message when !ok
    std::vector<LogCells> rows;  // newest first; cell 0 empty (room for two more rows reserved)
};

// Runs the search on "qmdata/qmlog.db" below the program folder, or on
// dbPath when given. A missing file is an error (the browser never creates
// the log).
LogSearch SysLog_Search(const LogQuery &q, const QString &dbPath = QString());

// The database file the browser reads.
QString SysLog_Path();

} // namespace qm::admin
