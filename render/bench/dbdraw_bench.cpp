// Drawing one page of a database item (the names row and 20 records of 4
// fields) on the canvas, as the editor and every page of play draw it: the
// connection opens, the query runs, the page is drawn and the connection
// closes. Timed next to the query alone (open, run, read the page's 80
// values, close) in every iteration of the same run, and reported as the
// ratio of the two; once for a SQLite file of 1,000 records through the
// SQLite ODBC driver and once for the 830 orders of nwind.mdb through the
// mdbtools driver.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/bench/table_bench_support.h"
#include "render/dbdraw.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tables/adodb.h"
#include "tables/dbsource.h"
#include "tables/tests/db_fixture.h"

#include <QGuiApplication>
#include <QSize>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

constexpr int kRows = 20, kCols = 4, kCellW = 90, kCellH = 20;
constexpr int kW = kCols * kCellW + 10, kH = (kRows + 1) * kCellH + 10;

struct Source {
    QString connect, sql;
};

QString format(const char *back)
{
    return bench::cellFormat(QString::fromLatin1(back));
}

QString makeSqlite(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    QStringList statements = test::goodsStatements(1000, 0.25);
    statements << QStringLiteral("update goods set name = 'goods ' || id");
    test::makeSqliteFile(file, statements);
    return file;
}

void prepare(const Source &src)
{
    PageRecord &rec = bench::oneWindowPage(QStringLiteral("16"), kW, kH);
    const int k = itemSlot(0, 0);
    QString content = QStringLiteral("000000") + QStringLiteral("0100") + QStringLiteral("FF      ") +
                      QStringLiteral("0000000000") + QString(22, u' ');
    content += QChar(2) + QStringLiteral("000") + QStringLiteral("090").repeated(kCols) + QStringLiteral("000") +
               QStringLiteral("020").repeated(3);
    content += QString(QChar(3)) + QChar(3) + QChar(4) + QChar(4) + QChar(5);
    for (int c = 1; c <= kCols; ++c)
        content += QStringLiteral("field %1").arg(c) + QChar(1);
    content += QChar(6);
    QString formats = format("00000001") + format("00000001");
    for (const char *back : {"00404040", "00000001", "00202020"})
        for (int c = 1; c <= kCols; ++c)
            formats += format(back);
    rec.FileText(k) = content;
    rec.FileFont(k) = formats;
    rec.FilePath(k) = DbSource_Compose({src.connect, src.sql, {}, {}});
    QM_Program_Screen_Controls(1, 0);
}

using bench::seconds;

// The query alone: what the drawing asks of the database for one page.
int queryAlone(const Source &src)
{
    db::Connection conn;
    conn.Open(src.connect);
    db::Recordset rs;
    rs.Open(src.sql, conn);
    int n = rs.RecordCount();
    if (n < 0) {
        db::Recordset client;
        client.CursorLocation = db::adUseClient;
        client.Open(src.sql, conn);
        n = client.RecordCount();
        for (int r = 1; r <= kRows && r <= n; ++r) {
            client.setAbsolutePosition(r);
            for (int c = 0; c < kCols; ++c)
                benchmark::DoNotOptimize(client.Text(c));
        }
    }
    conn.Close();
    return n;
}

void BM_DbPageAgainstQuery(benchmark::State &state, const Source &src)
{
    prepare(src);
    double drawTime = 0, queryTime = 0;
    int records = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        const auto t1 = std::chrono::steady_clock::now();
        try {
            records = queryAlone(src);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        const auto t2 = std::chrono::steady_clock::now();
        drawTime += seconds(t0, t1);
        queryTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    if (itemDraw().Item_DrawError != 0 || !Db_ItemFailure(1, 1, 0, 0).isEmpty())
        state.SkipWithError("the drawing reported an error");
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["records"] = records;
    state.counters["pages"] = columns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 31, 4).toDouble();
    state.counters["draw_ms"] = drawTime / n * 1000;
    state.counters["query_ms"] = queryTime / n * 1000;
    state.counters["draw_to_query"] = queryTime > 0 ? drawTime / queryTime : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const Source sqlite{QStringLiteral("Driver={SQLite3};Database=") + makeSqlite(dir),
                        QStringLiteral("select id, name, price, id % 17 from goods order by id")};
    const Source access{QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= ") +
                            QStringLiteral(QM_DB_FIXTURES "/nwind.mdb") + QStringLiteral(";Persist Security Info=False"),
                        QStringLiteral("select OrderID, CustomerID, ShipCity, Freight from Orders")};
    benchmark::RegisterBenchmark("BM_DbPageAgainstQuery/sqlite", BM_DbPageAgainstQuery, sqlite)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DbPageAgainstQuery/access", BM_DbPageAgainstQuery, access)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
