// 100,000 play rows: the browser's search with its grid and report, against
// the bare SELECT read over the same file (the baseline).
#include "admin/playlog.h"
#include "admin/playreport.h"

#include "platform/paths.h"
#include "services/globals.h"
#include "services/playlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

using namespace qm::admin;

// Also the least number of rows the search must return to count as a success.
constexpr int Rows = 100000;

// The log file lives in the temporary folder, which is deleted with this object, so the object
// must outlive the benchmark runs.
struct Log {
    QTemporaryDir dir;
    QString file;
    Log()
    {
        // Set before the writer is called, so that the log is made below the temporary folder.
        qm::path::setAppPath(dir.path() + u'/');
        file = dir.filePath(QStringLiteral("qmdata/qmlog.db"));
        // The writer makes the file and its table.
        qm::sys().Play_State = 0;
        // A record of 150 blanks with fixed positions. Each replacement is as long as what it
        // replaces, so the length stays 150.
        QString e(150, u' ');
        e.replace(32, 1, QStringLiteral("1"));
        e.replace(64, 3, QStringLiteral("001"));
        QM_ProPlay_PlayLog_Add(0, e);
        {
            // The inner block destroys the query and the handle before removeDatabase, which
            // requires that the connection is no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench.fill"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            // One transaction for all the inserts. Without it SQLite would commit each row by
            // itself and the filling would take far longer.
            q.exec(QStringLiteral("BEGIN"));
            q.prepare(QStringLiteral("INSERT INTO play (timebegin, mark, info, timeone, timeplay, user, screen, "
                                     "netplayer, timeend) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < Rows; ++i) {
                // One row a minute, so row 1440 starts at midnight of 2 January.
                const QDateTime at = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i * 60);
                q.bindValue(0, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                // The test for 3 comes first, so row 7 is "Play Net" but row 21 is "Work".
                q.bindValue(1, i % 3 == 0 ? QStringLiteral("Work") : i % 7 == 0 ? QStringLiteral("Play Net")
                                                                                 : QStringLiteral("Play"));
                q.bindValue(2, QStringLiteral("/shows/layout%1.zpp").arg(i % 200));
                q.bindValue(3, 1 + i % 3);
                q.bindValue(4, i % 300);
                q.bindValue(5, QStringLiteral("ann"));
                q.bindValue(6, QStringLiteral("1.Hall"));
                q.bindValue(7, QString());
                // The end lies as many seconds after the start as the play time bound at index 4.
                q.bindValue(8, at.addSecs(i % 300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                q.exec();
            }
            q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench.fill"));
    }
};

LogQuery everything()
{
    LogQuery q;
    q.date = LogDate::All;
    return q;
}

// The baseline: the browser's SELECT on a connection of its own, every value read.
void BM_SelectRead(benchmark::State &state, const QString &file)
{
    const LogSql s = SysLog_Query(everything());
    for (auto _ : state) {
        int64_t n = 0;
        {
            // Opening and closing the connection are inside the timed loop and count towards the
            // baseline.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench.read"));
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            db.open();
            QSqlQuery q(db);
            // Forward-only reading spares Qt from caching the rows already passed.
            q.setForwardOnly(true);
            q.exec(s.text);
            while (q.next()) {
                for (int k = 0; k < 11; ++k)
                    n += q.value(k).toString().size();
            }
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench.read"));
        // Keeps the compiler from dropping the reads whose sum is otherwise unused.
        benchmark::DoNotOptimize(n);
    }
}

// The search with its grid and report.
void BM_SearchGridReport(benchmark::State &state, const QString &file)
{
    const ReportTexts t = PlayReport_Texts();
    ReportChoices c;
    c.title = QStringLiteral("log");
    for (auto _ : state) {
        // Searched anew in each pass, because the rows are moved into the grid below.
        LogSearch r = SysLog_Search(everything(), file);
        // A failed or partial search is reported as an error instead of giving a misleadingly
        // short time.
        if (r.rows.size() < std::size_t(Rows))
            state.SkipWithError("search failed");
        const LogGrid g = PlayLog_Grid(std::move(r.rows), t);
        const QByteArray report = PlayLog_Report(g, c, t);
        benchmark::DoNotOptimize(report.size());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Filled once before the runs, so the cost of writing the rows is not measured.
    const Log log;
    benchmark::RegisterBenchmark("BM_SelectRead", BM_SelectRead, log.file)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("BM_SearchGridReport", BM_SearchGridReport, log.file)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
