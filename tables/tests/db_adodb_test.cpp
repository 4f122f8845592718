// The database layer against real files: the Access files of the fixtures
// through the mdbtools driver and a SQLite file through the SQLite driver.
#include "tables/adodb.h"

#include "platform/paths.h"
#include "tables/tests/db_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::db;

namespace {

// QM_DB_FIXTURES has to expand to a string literal, because QStringLiteral builds its data at
// compile time and takes no variable.
const QString Fixtures = QStringLiteral(QM_DB_FIXTURES);

QString nwind()
{
    return Fixtures + QStringLiteral("/nwind.mdb");
}

// A SQLite file with the goods table of n records (every fourth name Null).
QString makeSqlite(const QTemporaryDir &dir, int n)
{
    // The file sits in the caller's QTemporaryDir, whose destructor removes the directory, so dir
    // has to outlive the connections to the file.
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    // With the step of 1.5, record 4 gets the price 6 and a Null name. EXPECT is used since ASSERT
    // returns without a value and would not compile in a function that returns a QString.
    EXPECT_TRUE(qm::test::makeSqliteFile(file, qm::test::goodsStatements(n, 1.5)));
    return file;
}

// The blank after "Data Source=" belongs to the stored form, and Db_JetConnect gives the same
// text. The expected DBQ= paths have no such blank, so the mapping has to drop it.
QString jet(const QString &file)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= ") + file +
           QStringLiteral(";Persist Security Info=False");
}

// Asks for both drivers at once, so a test that needs one of them also stops when the other is
// absent. The callers fail instead of skipping, which keeps a machine without drivers from passing
// unnoticed.
bool haveDrivers()
{
    return !driverLibrary(QStringLiteral("mdbtools")).isEmpty() && !driverLibrary(QStringLiteral("sqlite3")).isEmpty();
}

} // namespace

TEST(DbMask, PasswordsNeverShow)
{
    // The values in braces and in quotes contain a semicolon. A mask that ended at the first one
    // would leave "cret}" or "b" with its quote readable, so the mask has to run to the closing
    // sign.
    struct Case {
        const char *name;
        QString in;
        QString out;
    } cases[] = {
        {"odbc", QStringLiteral("DSN=shop;UID=sa;PWD=secret;X=1"), QStringLiteral("DSN=shop;UID=sa;PWD=***;X=1")},
        {"braces", QStringLiteral("Driver={x};pwd={se;cret}"), QStringLiteral("Driver={x};pwd=***")},
        {"oledb", QStringLiteral("Provider=SQLOLEDB;Password=\"a;b\";User ID=u"),
         QStringLiteral("Provider=SQLOLEDB;Password=***;User ID=u")},
        {"jet", QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=pw;Data Source=x"),
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=***;Data Source=x")},
        {"end", QStringLiteral("a PWD = top"), QStringLiteral("a PWD = ***")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(maskSecrets(c.in), c.out) << c.name;
    // A password echoed in a driver's message is masked as well.
    EXPECT_EQ(maskSecrets(QStringLiteral("login failed for secret"), {QStringLiteral("secret")}),
              QStringLiteral("login failed for ***"));
    // The passwords come back in the order of the string and without their braces: {x;y} gives
    // x;y. That bare form is the one to hand to maskSecrets as its second argument, where it is
    // looked for in plain message text.
    EXPECT_EQ(passwordsOf(QStringLiteral("DSN=a;PWD={x;y};Password=z")), QStringList({"x;y", "z"}));
}

TEST(DbSelectCheck, OnlyOneSelectRuns)
{
    // Semicolons, comments and names have to be judged by where they stand: 'x;y' and [a;b] are
    // one statement, while "select 1;delete from t" is two. The same goes for load_extension,
    // which is refused as a name, also in quotes or brackets, but allowed as text in single
    // quotes.
    struct Case {
        const char *name;
        const char *sql;
        bool ok;
    } cases[] = {
        {"plain", "select * from Goods", true},
        {"trailing semicolon", "SELECT a FROM t;  -- done", true},
        {"semicolon in text", "select * from t where a = 'x;y'", true},
        {"semicolon in brackets", "select [a;b] from [t;u]", true},
        {"quote doubled", "select * from t where a = 'it''s; fine'", true},
        {"comment first", "/* list */ select 1", true},
        {"second select", "select * from t; select * from u", false},
        {"update", "update t set a = 1", false},
        {"update after comment", "-- select\nupdate t set a = 1", false},
        {"delete after select", "select 1;delete from t", false},
        {"select into", "select * into copy from t", false},
        {"unterminated quote", "select 'abc", false},
        {"unterminated bracket", "select [abc from t", false},
        {"unterminated comment", "select 1 /* x", false},
        {"empty", "  ;  ", false},
        {"pragma", "PRAGMA writable_schema=1", false},
        {"load extension", "select load_extension('/tmp/x.so')", false},
        {"load extension quoted", "select \"Load_Extension\"('/tmp/x.so')", false},
        {"load extension bracketed", "select [load_extension]('/tmp/x.so')", false},
        {"load extension as text", "select 'load_extension' from t", true},
    };
    // checkSelect returns the reason for a refusal, so an empty string means the statement may
    // run.
    for (const Case &c : cases)
        EXPECT_EQ(checkSelect(QString::fromUtf8(c.sql)).isEmpty(), c.ok) << c.name;
}

TEST(DbConnectString, StoredFormsMapToDrivers)
{
    if (!haveDrivers())
        GTEST_FAIL() << "the ODBC drivers are not installed (the set-up installs them)";
    const QString mdb = driverLibrary(QStringLiteral("mdbtools"));
    // A Windows path of a document is looked for by its name in the search folders.
    ado().Db_SearchFolders = {Fixtures};
    // The folder C:\data plays no part in the result: nwind.mdb is taken from the end of the path
    // and found in Fixtures. The search folders are set on the shared ado() object and stay set
    // after this test.
    EXPECT_EQ(odbcConnectString(jet(QStringLiteral("C:\\data\\nwind.mdb"))),
              QStringLiteral("DRIVER=") + mdb + QStringLiteral(";DBQ=") + nwind());
    EXPECT_EQ(odbcConnectString(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + nwind()),
              QStringLiteral("DRIVER=") + mdb + QStringLiteral(";DBQ=") + nwind());
    // The driver's display name is replaced by the library path that driverLibrary found, so the
    // result does not depend on a driver registered under that name.
    EXPECT_EQ(odbcConnectString(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};DBQ=") + nwind()),
              QStringLiteral("DRIVER=") + mdb + QStringLiteral(";DBQ=") + nwind());
    // For MSDASQL just the Provider part goes; the remaining ODBC string passes through unchanged.
    EXPECT_EQ(odbcConnectString(QStringLiteral("Provider=MSDASQL.1;DSN=shop;UID=a")), QStringLiteral("DSN=shop;UID=a"));

    // Strings that must throw instead of reaching a driver. The extension case names the existing
    // nwind.mdb, so that LoadExt and not a missing file is the cause.
    struct Refused {
        const char *name;
        QString connect;
    } refused[] = {
        {"driver library", QStringLiteral("DRIVER=/tmp/evil.so;DBQ=x")},
        {"windows driver library", QStringLiteral("DRIVER={C:\\evil.dll}")},
        {"extension", QStringLiteral("Driver={SQLite3};Database=") + nwind() + QStringLiteral(";LoadExt=/tmp/x.so")},
        {"file dsn written", QStringLiteral("DSN=a;SAVEFILE=/tmp/x.dsn")},
        {"other provider", QStringLiteral("Provider=SQLOLEDB;Data Source=srv")},
        {"missing file", jet(QStringLiteral("C:\\nowhere\\none.mdb"))},
        {"nothing named", QStringLiteral("UID=a;PWD=b")},
    };
    for (const Refused &r : refused)
        EXPECT_THROW(odbcConnectString(r.connect), DbError) << r.name;
}

TEST(DbConnection, AccessFileThroughMdbtools)
{
    if (!haveDrivers())
        GTEST_FAIL() << "the ODBC drivers are not installed (the set-up installs them)";
    Connection conn;
    conn.Open(jet(nwind()));
    // The list leaves out the Access system tables such as MSysObjects and has to bring names with
    // umlauts through the driver undamaged.
    const QStringList tables = conn.OpenSchemaTables();
    EXPECT_TRUE(tables.contains(QStringLiteral("Shippers")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Umsätze"))) << tables.join(u',').toStdString();
    EXPECT_FALSE(tables.contains(QStringLiteral("MSysObjects")));

    Recordset rs;
    rs.Open(QStringLiteral("select * from Shippers"), conn);
    EXPECT_EQ(rs.RecordCount(), -1); // the server-side cursor does not count
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.FieldName(1), QStringLiteral("CompanyName"));
    // Open already stands on the first record, so a field can be read without MoveFirst.
    EXPECT_EQ(rs.Text(1), QStringLiteral("Speedy Express"));
    rs.Close();

    // The same object is opened a second time, now with a client cursor. That one reads the
    // records in, which is why the count of 3 is known and the position can be set freely.
    rs.CursorLocation = adUseClient;
    rs.Open(QStringLiteral("select * from Shippers"), conn);
    EXPECT_EQ(rs.RecordCount(), 3);
    // Record positions count from 1 and fields from 0: position 3 with field 1 is the CompanyName
    // of the third shipper.
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs.Text(1), QStringLiteral("Federal Shipping"));
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF_());
    // -3 is ADO's adPosEOF, the value for a position behind the last record.
    EXPECT_EQ(rs.AbsolutePosition(), -3);
    // Behind the last record both a further MoveNext and a field read throw instead of giving an
    // empty value. MoveFirst leads back to valid data.
    EXPECT_THROW(rs.MoveNext(), DbError);
    EXPECT_THROW(rs.Value(0), DbError);
    rs.MoveFirst();
    EXPECT_EQ(rs.Text(0), QStringLiteral("1"));
    // The table has three records, so 4 is out of range. The failed move leaves the position on
    // record 1, and the read after conn.Close() below relies on that.
    EXPECT_THROW(rs.setAbsolutePosition(4), DbError);

    // A table with a non-ASCII name, and text with accents.
    Recordset sales;
    sales.CursorLocation = adUseClient;
    sales.Open(QStringLiteral("select * from [Umsätze]"), conn);
    EXPECT_GT(sales.RecordCount(), 0);
    Recordset orders;
    orders.Open(QStringLiteral("select ShipAddress from Orders where OrderID = 10330"), conn);
    EXPECT_EQ(orders.Text(0), QStringLiteral("Carrera 52 con Ave. Bolívar #65-98 Llano Largo"));

    // Closing the connection keeps what a record set read.
    conn.Close();
    EXPECT_EQ(rs.Text(0), QStringLiteral("1"));
}

TEST(DbConnection, AccdbThroughMdbtools)
{
    if (!haveDrivers())
        GTEST_FAIL() << "the ODBC drivers are not installed (the set-up installs them)";
    // The newer file format goes through the same driver. The checks stay loose, as they should
    // prove that the file can be read and not pin its contents.
    Connection conn;
    conn.Open(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + Fixtures +
              QStringLiteral("/ASampleDatabase.accdb"));
    EXPECT_TRUE(conn.OpenSchemaTables().contains(QStringLiteral("Asset Items")));
    Recordset rs;
    rs.CursorLocation = adUseClient;
    rs.Open(QStringLiteral("select * from [Asset Items]"), conn);
    EXPECT_GT(rs.FieldCount(), 1);
    EXPECT_GE(rs.RecordCount(), 1);
}

TEST(DbConnection, SqliteFileRecordsNullsAndCap)
{
    if (!haveDrivers())
        GTEST_FAIL() << "the ODBC drivers are not installed (the set-up installs them)";
    QTemporaryDir dir;
    const QString file = makeSqlite(dir, 25);
    Connection conn;
    conn.Open(QStringLiteral("Driver={SQLite3 ODBC Driver};Database=") + file);
    EXPECT_EQ(conn.OpenSchemaTables(), QStringList{QStringLiteral("goods")});
    Recordset rs;
    rs.CursorLocation = adUseClient;
    // The order by makes position and id agree, which the checks on record 4 need.
    rs.Open(QStringLiteral("select id, name, price from goods order by id"), conn);
    EXPECT_EQ(rs.RecordCount(), 25);
    rs.setAbsolutePosition(4);
    // Record 4 has a Null name because 4 % 4 is 0. Value keeps the Null, whereas Text turns it
    // into an empty string; the price is 4 × 1.5 = 6 and shows without decimals.
    EXPECT_TRUE(rs.Value(1).isNull());
    EXPECT_EQ(rs.Text(1), QString());
    EXPECT_EQ(rs.Text(2), QStringLiteral("6"));

    // Refused statements never reach the driver.
    EXPECT_THROW(rs.Open(QStringLiteral("select * from goods; select 1"), conn), DbError);
    EXPECT_THROW(rs.Open(QStringLiteral("update goods set name = 'x'"), conn), DbError);
    EXPECT_THROW(rs.Open(QStringLiteral("delete from goods"), conn), DbError);
    // A count of 0 for the name 'x' shows that the update did not run. An emptied table would give
    // 0 too, but the queries below still find their ten records.
    Recordset check;
    check.CursorLocation = adUseClient;
    check.Open(QStringLiteral("select count(*) from goods where name = 'x'"), conn);
    EXPECT_EQ(check.Text(0), QStringLiteral("0"));

    // The row cap cuts what a record set keeps.
    ado().Db_RowCap = 10;
    // The cap has to be set before Open. It lives in the shared ado() object, so it also holds for
    // the record sets that follow.
    Recordset capped;
    capped.CursorLocation = adUseClient;
    capped.Open(QStringLiteral("select * from goods"), conn);
    EXPECT_EQ(capped.RecordCount(), 10);
    EXPECT_TRUE(capped.truncated());
    // A query of exactly the cap's records is whole, one more is cut.
    for (const int records : {10, 11}) {
        Recordset at;
        // With 10 records the result is complete and truncated() is false; with 11 the count is
        // still 10 but truncated() is true. Count and cap alone can't tell these apart, so the
        // reader has to look for one record beyond the cap.
        at.CursorLocation = adUseClient;
        at.Open(QStringLiteral("select * from goods where id <= %1").arg(records), conn);
        EXPECT_EQ(at.RecordCount(), 10);
        EXPECT_EQ(at.truncated(), records > 10) << records << " records";
    }
    // The server-side cursor finds the cut when it reaches the cap.
    Recordset server;
    // The query has exactly ten records, as many as the cap. Position 11 therefore fails as a
    // position past the end, and truncated() stays false since nothing was left out.
    server.Open(QStringLiteral("select * from goods where id <= 10"), conn);
    server.setAbsolutePosition(10);
    EXPECT_FALSE(server.truncated());
    EXPECT_THROW(server.setAbsolutePosition(11), DbError);
    EXPECT_FALSE(server.truncated());

    // A database file that is not there is not made.
    Connection none;
    EXPECT_THROW(none.Open(QStringLiteral("Driver={SQLite3};Database=") + dir.filePath(QStringLiteral("new.db"))),
                 DbError);
    // SQLite by default creates a missing file when it opens one, so the exception alone would not
    // prove that the folder stayed clean.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new.db"))));
}

TEST(DbConnection, EndlessQueryEndsAtTheTimeOut)
{
    if (!haveDrivers())
        GTEST_FAIL() << "the ODBC drivers are not installed (the set-up installs them)";
    QTemporaryDir dir;
    const QString file = makeSqlite(dir, 1);
    Connection conn;
    conn.Open(QStringLiteral("Driver={SQLite3};Database=") + file);
    // One second lets the time-out strike soon. The cap of 2^30 records keeps the row limit from
    // ending the query first, and it replaces a smaller cap an earlier test may have left in
    // ado().
    ado().Db_TimeoutSeconds = 1;
    ado().Db_RowCap = 1 << 30;
    Recordset rs;
    rs.CursorLocation = adUseClient;
    QElapsedTimer t;
    t.start();
    // Rows without end, one every 100,000 steps; and a count that never
    // comes, which blocks the driver in one call.
    const QString endless = QStringLiteral("(with recursive n(x) as (select 1 union all select x + 1 from n) select x from n)");
    EXPECT_THROW(rs.Open(QStringLiteral("select x from ") + endless + QStringLiteral(" where x % 100000 = 0"), conn),
                 DbError);
    // Five seconds leave room for a slow machine over the time-out of one second, yet still catch
    // a query that is not stopped.
    EXPECT_LT(t.elapsed(), 5000);
    // The timer starts anew so that the second query is measured by itself.
    t.restart();
    EXPECT_THROW(rs.Open(QStringLiteral("select count(*) from ") + endless, conn), DbError);
    EXPECT_LT(t.elapsed(), 5000);
    // The connection serves the next query.
    Recordset next;
    // makeSqlite wrote one record, so the count is 1. This shows that a stopped query does not
    // block its connection.
    next.Open(QStringLiteral("select count(*) from goods"), conn);
    EXPECT_EQ(next.Text(0), QStringLiteral("1"));
}

TEST(DbConnection, FailuresAreMaskedMessages)
{
    Connection conn;
    // A try block is used in place of EXPECT_THROW because the message itself is checked. FAIL is
    // reached when Open does not throw, and it leaves the test at once.
    try {
        conn.Open(QStringLiteral("DSN=no_such_source_here;UID=u;PWD=hunter2"));
        FAIL() << "opened";
    } catch (const DbError &e) {
        const QString msg = QString::fromStdString(e.what());
        EXPECT_FALSE(msg.contains(QStringLiteral("hunter2"))) << e.what();
        EXPECT_FALSE(msg.isEmpty());
    }
    // A failed Open must leave the connection closed, not half open.
    EXPECT_FALSE(conn.isOpen());
}
