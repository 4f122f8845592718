// The start record of a play on 15 screens, as the play timer writes it: the
// log opens its database file, checks the table, adds the 15 rows in one
// transaction and closes the file again. Timed next to the same 15 rows
// inserted in one transaction on a connection that stays open, to a database
// in the same folder, in every iteration of the same run, and reported as the
// ratio of the two (target: within 1.5).
#include "platform/paths.h"
#include "services/globals.h"
#include "services/playlog.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

constexpr int kScreens = 15;

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

QString startEntry()
{
    QString e(150, u' ');
    e.replace(32, 1, QStringLiteral("0"));
    e.replace(34, 3, QStringLiteral("001"));
    e.replace(63, 1, QStringLiteral("0"));
    e.replace(64, 3, QStringLiteral("000"));
    return e;
}

bool bareInserts(QSqlDatabase &db)
{
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("INSERT INTO play (timebegin, mark, info, timeone, timeplay, user, "
                                       "screen, netplayer) VALUES (?, ?, ?, ?, 0, ?, ?, ?)"));
    const QString begin = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (int s = 1; ok && s <= kScreens; ++s) {
        q.bindValue(0, begin);
        q.bindValue(1, QStringLiteral("Play"));
        q.bindValue(2, QStringLiteral("/shows/hall.zpp"));
        q.bindValue(3, 1);
        q.bindValue(4, QStringLiteral("super administer"));
        q.bindValue(5, QString::number(s) + QStringLiteral(".Screen ") + QString::number(s));
        q.bindValue(6, QString());
        ok = q.exec();
    }
    q.finish();
    return db.commit() && ok;
}

void BM_StartRecordAgainstBareInserts(benchmark::State &state)
{
    QTemporaryDir dir;
    path::setAppPath(dir.path());
    PlayLogHooks &h = playLogHooks();
    h.Screen_Count = [] { return int16_t(kScreens); };
    h.Screen_Disabled = [](int16_t) { return false; };
    h.Screen_Name = [](int16_t s) { return QStringLiteral("Screen %1").arg(s); };
    h.Sys_FileName = [] { return QStringLiteral("/shows/hall.zpp"); };
    sys().Play_State = 1;
    const QString entry = startEntry();
    QM_ProPlay_PlayLog_Add(0, entry); // the log's file and table exist, as in a running system

    double logTime = 0, bareTime = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench.bare"));
        db.setDatabaseName(dir.filePath(QStringLiteral("qmdata/bare.db")));
        if (!db.open() ||
            !QSqlQuery(db).exec(QStringLiteral("CREATE TABLE play (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "timebegin TEXT, mark TEXT, info TEXT, "
                                               "timeone INTEGER, timeplay INTEGER, user TEXT, screen TEXT, "
                                               "netplayer TEXT, timeend TEXT)"))) {
            state.SkipWithError("no baseline database");
            return;
        }
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            QM_ProPlay_PlayLog_Add(0, entry);
            const auto t1 = std::chrono::steady_clock::now();
            if (!bareInserts(db)) {
                state.SkipWithError("baseline insert failed");
                break;
            }
            const auto t2 = std::chrono::steady_clock::now();
            logTime += seconds(t0, t1);
            bareTime += seconds(t1, t2);
            state.SetIterationTime(seconds(t0, t1));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench.bare"));
    const int32_t rowId = playLog().PlayLog_Row.size() > kScreens ? playLog().PlayLog_Row[kScreens].row : 0;
    if (rowId != int32_t((state.iterations() + 1) * kScreens))
        state.SkipWithError("the log did not write every row");
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["log_ms"] = logTime / n * 1000;
    state.counters["bare_ms"] = bareTime / n * 1000;
    state.counters["log_to_bare"] = bareTime > 0 ? logTime / bareTime : 0;
}

} // namespace

BENCHMARK(BM_StartRecordAgainstBareInserts)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
