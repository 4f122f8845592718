// Database items drawn into their window from real databases: a SQLite file
// through the SQLite ODBC driver and nwind.mdb through the mdbtools driver.
// Pages of records in play, Null fields, non-ASCII values, refused
// statements and failing queries, the editor's grid and the close, and the
// first record of a table item's source in the screen's data values.
#include "render/tests/tabledraw_fixture.h"

#include "platform/paths.h"
#include "render/dbdraw.h"
#include "services/runlog.h"
#include "services/textfields.h"
#include "tables/adodb.h"
#include "tables/dbsource.h"
#include "tables/tests/db_fixture.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::test;

namespace {

constexpr int CellW = 60, CellH = 20;
constexpr ColorRef TextWhite = 0xFFFFFF;

// Three format rows: the names row, even rows and odd rows, each in a colour
// of its own; `merged` merges column 1 of the body from row 2 to row 3.
QString dbFormats(int cols, bool merged = false)
{
    FormatSpec title;
    title.size = 12;
    QString s = formatText(title) + formatText(title);
    for (int row = 1; row <= 3; ++row)
        for (int c = 1; c <= cols; ++c) {
            FormatSpec f;
            f.back = rowColour(row);
            if (merged && row > 1 && c == 1) {
                f.mergeRow = 2;
                f.mergeCol = 1;
                f.mergeEndRow = 3;
                f.mergeEndCol = 1;
            }
            s += formatText(f);
        }
    return s;
}

// The content of a database item with one names row, or with `fixedRows`
// fixed rows whose texts follow each other in `names`, row by row.
QString dbContent(const QStringList &names, bool dataValues = false, int fixedRows = 1)
{
    const int cols = int(names.size()) / fixedRows;
    QString s = QStringLiteral("000000") + digits(fixedRows, 2) + digits(0, 2) +
                fixedWidth(QStringLiteral("FF"), 8) + QStringLiteral("0000000000") +
                (dataValues ? u'1' : u'0') + QString(20, u' ');
    s += QChar(2) + digits(0, 3);
    for (int c = 1; c <= cols; ++c)
        s += digits(CellW, 3);
    s += digits(0, 3) + digits(CellH, 3) + digits(CellH, 3) + digits(CellH, 3);
    s += QChar(3) + QString() + QChar(3) + QChar(4) + QString() + QChar(4) + QChar(5);
    for (const QString &n : names)
        s += n + QChar(1);
    return s + QChar(6);
}

QString source(const QString &connect, const QString &sql)
{
    return DbSource_Compose({connect, sql, {}, {}});
}

// White text pixels inside the cell of row r (from 1), column c (from 1).
int textPixels(const QImage &img, int r, int c)
{
    int n = 0;
    for (int y = (r - 1) * CellH + 2; y < r * CellH - 1; ++y)
        for (int x = (c - 1) * CellW + 2; x < c * CellW - 1; ++x)
            if (colorRefFromRgb(img.pixel(x, y)) == TextWhite)
                ++n;
    return n;
}

class DbDrawTest : public TableDrawTest {
protected:
    QTemporaryDir dir;
    QString shop;

    void SetUp() override
    {
        TableDrawTest::SetUp();
        if (db::driverLibrary(QStringLiteral("sqlite3")).isEmpty() ||
            db::driverLibrary(QStringLiteral("mdbtools")).isEmpty())
            GTEST_FAIL() << "the ODBC drivers are not installed (the set-up installs them)";
        path::setAppPath(dir.path() + u'/');
        shop = makeShop(25);
        // The names row and 9 records fit.
        setWindow(3 * CellW, 10 * CellH);
        item().FileInfo = columnsText(200, {{1, "16"}, {4, "00000000"}, {39, "1"}});
        item().FileText = dbContent({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("price")});
        item().FileFont = dbFormats(3);
        item().FilePath = source(QStringLiteral("Driver={SQLite3};Database=") + shop,
                                 QStringLiteral("select id, name, price from goods order by id"));
    }

    QString makeShop(int n)
    {
        const QString file = dir.filePath(QStringLiteral("shop.db"));
        EXPECT_TRUE(makeSqliteFile(file, goodsStatements(n, 0.5)));
        return file;
    }

    QString runLog() const
    {
        return QString::fromUtf8(readFile(QM_RunLog_Path(QDate::currentDate().year())));
    }
};

TEST_F(DbDrawTest, RecordsPageByPageWithNullFieldsEmpty)
{
    const std::vector<QImage> shown = playPages(5);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(play().Win_FileState, 3);
    // Rows from the top: the names row in its colour, the records in the
    // colours of their rows' parity (page 2 starts at the odd row 11),
    // nothing below the last record.
    EXPECT_EQ(rowsShown(shown[0], CellW - 15, 0, 10), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 3, 2}));
    EXPECT_EQ(rowsShown(shown[1], CellW - 15, 0, 10), (std::vector<int>{1, 3, 2, 3, 2, 3, 2, 3, 2, 3}));
    EXPECT_EQ(rowsShown(shown[2], CellW - 15, 0, 10), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 0, 0}));
    // The names under column 2 on every page; Null names (records 4, 8, 12,
    // ...) leave their cell empty, every other record shows its name.
    for (size_t p = 0; p < shown.size(); ++p) {
        EXPECT_GT(textPixels(shown[p], 1, 2), 0) << "page " << p + 1;
        const int first = int(p) * 9 + 1;
        for (int row = 2; row <= 10; ++row) {
            const int record = first + row - 2;
            if (record > 25)
                break;
            const int px = textPixels(shown[p], row, 2);
            if (record % 4 == 0)
                EXPECT_EQ(px, 0) << "record " << record;
            else
                EXPECT_GT(px, 0) << "record " << record;
            EXPECT_GT(textPixels(shown[p], row, 1), 0) << "record " << record;
        }
    }
    // Where the last page began, and the record count for the editor.
    EXPECT_EQ(play().Win_PartNo, 19);
    EXPECT_EQ(dbSource().Db_Rows, 26);
    EXPECT_EQ(dbDraw().Table_DbOpen, 0); // closed at the end of every draw
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // The canvas records the page count.
    screenTables().Screen_Playing.at(1) = 0;
    canvas();
    EXPECT_EQ(infoNumber(31), 3);
}

TEST_F(DbDrawTest, BlocksSideBySideContinueTheRecords)
{
    // Room for two blocks of three columns: records 1 to 9 on the left,
    // 10 to 18 on the right, each block under its own names row.
    setColumns(item().FileText, 27, 3, QStringLiteral("100"));
    setWindow(6 * CellW, 10 * CellH);
    const std::vector<QImage> shown = playPages(5);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(rowsShown(shown[0], 3 * CellW + CellW - 15, 0, 10),
              (std::vector<int>{1, 3, 2, 3, 2, 3, 2, 3, 2, 3}));
    // Records 12 and 16 (Null names) fall on rows 4 and 8 of the right block.
    for (int row = 2; row <= 10; ++row) {
        const int record = 9 + row - 1;
        const int px = textPixels(shown[0].copy(3 * CellW, 0, 3 * CellW, 10 * CellH), row, 2);
        EXPECT_EQ(px == 0, record % 4 == 0) << "record " << record;
    }
    // The second page begins at record 19, 7 records in its left block.
    EXPECT_EQ(rowsShown(shown[1], CellW - 15, 0, 10), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 0, 0}));
    EXPECT_EQ(rowAt(shown[1], 3 * CellW + CellW - 5, 5), 0);
    EXPECT_EQ(play().Win_FileState, 3);
}

TEST_F(DbDrawTest, AccessValuesWithAccentsDrawAsTheirText)
{
    // The value read from the table with a non-ASCII name, next to a table
    // item holding the same text typed in.
    const QString nwind = QStringLiteral(QM_DB_FIXTURES "/nwind.mdb");
    item().FileText = dbContent({QStringLiteral("Straße")});
    item().FileFont = dbFormats(1);
    item().FilePath =
        source(Db_JetConnect(nwind), QStringLiteral("select ShipCity from [Umsätze] where OrderID = 10337"));
    const QImage db = canvas().copy();
    ASSERT_TRUE(Db_ItemFailure(1, 1, 0, 0).isEmpty()) << Db_ItemFailure(1, 1, 0, 0).toStdString();
    EXPECT_EQ(dbSource().Db_Rows, 2);

    // What the query gives, as a table item's cell.
    db::Connection conn;
    conn.Open(Db_JetConnect(nwind));
    db::Recordset rs;
    rs.Open(QStringLiteral("select ShipCity from [Umsätze] where OrderID = 10337"), conn);
    const QString city = rs.Text(0);
    EXPECT_EQ(city, QStringLiteral("München"));
    TableSpec t;
    t.rows = 2;
    t.cols = 1;
    t.fixedRows = 1;
    t.titleHeight = 0;
    t.titleWidth = 0;
    t.width = CellW;
    t.height = CellH;
    t.text = [&](int r, int) { return r == 1 ? QStringLiteral("Straße") : city; };
    t.format = [](int r, int) {
        FormatSpec f;
        f.back = rowColour(r);
        return f;
    };
    item().FileInfo = columnsText(200, {{1, "14"}, {4, "00000000"}});
    setTable(t);
    const QImage table = canvas().copy();
    EXPECT_EQ(db.copy(0, 0, CellW, 2 * CellH), table.copy(0, 0, CellW, 2 * CellH));
    EXPECT_GT(textPixels(db, 2, 1), 0);
}

TEST_F(DbDrawTest, FailuresAreLoggedOnceAndDrawnAsSuch)
{
    struct Case {
        const char *name;
        QString sql;
        const char *logged;
    } cases[] = {
        {"missing table", QStringLiteral("select * from missing"), "missing"},
        {"second statement", QStringLiteral("select * from goods; select 1"), "one SQL statement"},
        {"update", QStringLiteral("update goods set name = 'x'"), "SELECT"},
    };
    // A source that fails has no fields: the grid takes four columns, so
    // the item names four (its width and height lists are positional).
    item().FileText = dbContent(
        {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("price"), QStringLiteral("stock")});
    item().FileFont = dbFormats(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QM_RunLog_Path(QDate::currentDate().year()));
        item().FilePath = source(
            QStringLiteral("Driver={SQLite3};Database=") + shop + QStringLiteral(";PWD=sesame"), c.sql);
        canvas();
        const QImage img = canvas().copy(); // drawn twice, reported once
        const QString log = runLog();
        EXPECT_EQ(log.count(u'\n'), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("sesame")));
        EXPECT_FALSE(Db_ItemFailure(1, 1, 0, 0).isEmpty());
        EXPECT_FALSE(Db_ItemFailure(1, 1, 0, 0).contains(QStringLiteral("sesame")));
        // The names row and nine empty rows in the body rows' colours, the
        // failure's text written over the first of them in the editor.
        const auto whiteIn = [](const QImage &im, int y0, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < im.width(); ++x)
                    n += colorRefFromRgb(im.pixel(x, y)) == TextWhite;
            return n;
        };
        EXPECT_EQ(rowAt(img, CellW - 5, 10), 1);
        EXPECT_GT(whiteIn(img, CellH, 2 * CellH + 10), 0);
        for (int row = 3; row <= 10; ++row)
            EXPECT_EQ(rowAt(img, 10, (row - 1) * CellH + 15), row % 2 == 0 ? 2 : 3) << "row " << row;
        // A screen that plays shows the empty rows alone.
        const QImage played = playPages(0).front();
        screenTables().Screen_Playing.at(1) = 0;
        EXPECT_EQ(whiteIn(played, CellH, 10 * CellH), 0);
        EXPECT_EQ(rowsShown(played, CellW - 15, 0, 10), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 3, 2}));
    }
    // A later draw that opens the source clears the failure.
    item().FilePath =
        source(QStringLiteral("Driver={SQLite3};Database=") + shop, QStringLiteral("select * from goods"));
    canvas();
    EXPECT_TRUE(Db_ItemFailure(1, 1, 0, 0).isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    db::Connection check;
    check.Open(QStringLiteral("Driver={SQLite3};Database=") + shop);
    db::Recordset rs;
    rs.Open(QStringLiteral("select count(*) from goods where name = 'x'"), check);
    EXPECT_EQ(rs.Text(0), QStringLiteral("0"));
}

TEST_F(DbDrawTest, ARecordSetCutAtItsCapIsReportedOnce)
{
    // 25 records, 10 kept: the grid shows them (two pages of 9 and 1) and
    // says so once in the run log and to the editor, over two draws and the
    // editor's grid with its redraw.
    db::ado().Db_RowCap = 10;
    QFile::remove(QM_RunLog_Path(QDate::currentDate().year()));
    const QImage img = canvas().copy();
    canvas();
    tableModel().Table_ViewWidth = 300;
    tableModel().Table_ViewHeight = 200;
    tableModel().Table_Changed = -1;
    canvas();
    // The rows, and the cut on a band at the foot of the item in the editor.
    EXPECT_EQ(rowsShown(img, CellW - 15, 0, 9), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 3}));
    constexpr ColorRef Band = 0x99FFFF;
    EXPECT_EQ(colorRefFromRgb(img.pixel(3 * CellW - 3, 10 * CellH - 3)), Band);
    int ink = 0;
    for (int y = 9 * CellH; y < 10 * CellH; ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += colorRefFromRgb(img.pixel(x, y)) == 0;
    EXPECT_GT(ink, 10);
    EXPECT_EQ(infoNumber(31), 2);
    EXPECT_EQ(dbSource().Db_Rows, 11);
    const QString note = Db_ItemCut(1, 1, 0, 0);
    EXPECT_TRUE(note.contains(QStringLiteral("10"))) << note.toStdString();
    EXPECT_TRUE(Db_ItemFailure(1, 1, 0, 0).isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    QString log = runLog();
    EXPECT_EQ(log.count(u'\n'), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(note)) << log.toStdString();
    EXPECT_TRUE(log.contains(Item_ErrorTitle(0))) << log.toStdString();

    // A query of exactly the cap's records is whole: no note, nothing logged;
    // the cut of a later draw is reported again.
    item().FilePath = source(QStringLiteral("Driver={SQLite3};Database=") + shop,
                             QStringLiteral("select id, name, price from goods where id <= 10"));
    canvas();
    EXPECT_TRUE(Db_ItemCut(1, 1, 0, 0).isEmpty());
    EXPECT_EQ(runLog().count(u'\n'), 1);
    item().FilePath = source(QStringLiteral("Driver={SQLite3};Database=") + shop,
                             QStringLiteral("select id, name, price from goods"));
    canvas();
    canvas();
    EXPECT_EQ(Db_ItemCut(1, 1, 0, 0), note);
    log = runLog();
    EXPECT_EQ(log.count(u'\n'), 2) << log.toStdString();
    // A screen that plays shows the records without the band.
    const QImage played = playPages(0).front();
    screenTables().Screen_Playing.at(1) = 0;
    EXPECT_EQ(rowsShown(played, CellW - 15, 0, 10), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 3, 2}));
}

TEST_F(DbDrawTest, MergedCellsStayCoveredOnTheFirstRowOfALaterPage)
{
    // Every body row's formats carry the merge from row 2: only row 2 draws
    // column 1 (over rows 2 and 3), also on page 2, whose first row (11) is
    // covered like any other.
    item().FileFont = dbFormats(3, true);
    const QImage first = canvas().copy();
    EXPECT_EQ(rowAt(first, CellW - 5, CellH + 5), 2);
    EXPECT_EQ(rowAt(first, CellW - 5, 2 * CellH + 5), 2); // the merged cell spans row 3
    EXPECT_EQ(rowAt(first, CellW - 5, 3 * CellH + 5), 0);
    const QImage second = canvas(2).copy();
    EXPECT_EQ(rowAt(second, CellW - 5, 5), 1);
    EXPECT_EQ(rowAt(second, CellW - 5, CellH + 5), 0);
    EXPECT_EQ(rowAt(second, 2 * CellW - 5, CellH + 5), 3); // column 2 of row 11
}

TEST_F(DbDrawTest, FourFixedRowsDrawAboveTheRecords)
{
    // Rows 2 and 3 take the heights of the even and odd rows, the fourth
    // (behind the four heights) the default 24; the records follow from
    // row 5, whose parity makes record 1 an odd row.
    QStringList names;
    for (const char *n : {"id", "name", "price", "a", "b", "c", "d", "e", "f", "g", "h", "i"})
        names << QString::fromLatin1(n);
    item().FileText = dbContent(names, false, 4);
    const QImage img = canvas().copy();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
    EXPECT_EQ(rowAt(img, CellW - 5, 10), 1);
    EXPECT_EQ(rowAt(img, CellW - 5, 30), 2);
    EXPECT_EQ(rowAt(img, CellW - 5, 50), 3);
    EXPECT_EQ(rowAt(img, CellW - 5, 61), 2); // the fourth fixed row, 24 pixels
    EXPECT_EQ(rowAt(img, CellW - 5, 82), 2);
    EXPECT_EQ(rowAt(img, CellW - 5, 86), 3);  // record 1
    EXPECT_EQ(rowAt(img, CellW - 5, 106), 2); // record 2
    // The fourth row's texts, and record 1's id below them.
    auto whiteIn = [&img](int x0, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0 + 2; x < x0 + CellW - 1; ++x)
                n += colorRefFromRgb(img.pixel(x, y)) == TextWhite;
        return n;
    };
    for (int col = 0; col < 3; ++col)
        EXPECT_GT(whiteIn(col * CellW, 62, 83), 0) << "column " << col + 1;
    EXPECT_GT(whiteIn(0, 86, 103), 0);
    // The window holds the four fixed rows and 5 records a page: 25 records
    // make 5 pages, the second beginning at record 6.
    EXPECT_EQ(infoNumber(31), 5);
    const std::vector<QImage> shown = playPages(6);
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(play().Win_FileState, 3);
    // The editor's grid of three rows draws them as fixed rows.
    tableModel().Table_ViewWidth = 300;
    tableModel().Table_ViewHeight = 200;
    int16_t mode = 10;
    QM_Program_Item_Database(1, 1, 1, 0, 0, mode);
    EXPECT_EQ(tableModel().Table_Rows, 3);
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(DbDrawTest, ManyRecordsDrawWhereTheOld16BitCountFailed)
{
    const QString file = dir.filePath(QStringLiteral("big.db"));
    ASSERT_TRUE(makeSqliteFile(
        file,
        {QStringLiteral("create table t (a integer, b text, c integer)"),
         QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 40000) "
                        "insert into t select x, 'r' || x, x % 7 from n")}));
    // A Windows path from the document is found in the screen's data folder.
    layout().Screen_Path[1] = dir.path() + u'/';
    item().FilePath = source(QStringLiteral("Driver={SQLite3 ODBC Driver};Database=C:\\data\\big.db"),
                             QStringLiteral("select * from t"));
    const QImage img = canvas();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(Db_ItemFailure(1, 1, 0, 0).isEmpty()) << Db_ItemFailure(1, 1, 0, 0).toStdString();
    EXPECT_EQ(infoNumber(31), (40000 + 8) / 9);
    EXPECT_EQ(dbSource().Db_Rows, 40001);
    EXPECT_EQ(rowsShown(img, CellW - 15, 0, 10), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 2, 3, 2}));
}

TEST_F(DbDrawTest, EditorGridKeepsItsConnectionUntilTheClose)
{
    // The editor's grid: the names row and two records; the connection stays
    // open for the redraw, which draws from it and closes it.
    tableModel().Table_ViewWidth = 300;
    tableModel().Table_ViewHeight = 200;
    int16_t mode = 10;
    QM_Program_Item_Database(1, 1, 1, 0, 0, mode);
    EXPECT_EQ(dbDraw().Table_DbOpen, 1);
    EXPECT_EQ(tableModel().Table_Rows, 3);
    mode = -1;
    QM_Program_Item_Database(1, 1, 1, 0, 0, mode);
    EXPECT_EQ(dbDraw().Table_DbOpen, 0);
    EXPECT_EQ(play().Win_FileState, -1);

    tableModel().Table_Changed = -1;
    canvas();
    EXPECT_EQ(tableModel().Table_Changed, 0);
    EXPECT_EQ(dbDraw().Table_DbOpen, 0);
    EXPECT_EQ(infoNumber(31), 3);
}

TEST_F(DbDrawTest, ItemWithoutATableIsGivenOneAndDrawn)
{
    item().FileText.clear();
    item().FileFont.clear();
    canvas();
    EXPECT_GE(item().FileText.size(), 50);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(dbSource().Db_Rows, 26);
    EXPECT_GT(infoNumber(31), 1);
}

TEST_F(DbDrawTest, TableItemTakesTheFirstRecordIntoDataValues)
{
    TableSpec t;
    t.rows = 2;
    setTable(t);
    item().FileInfo = columnsText(200, {{1, "14"}, {4, "00000000"}});
    setColumns(item().FileText, 30, 1, QStringLiteral("1"));
    textFields().Counter_Text(3, 1) = QStringLiteral("old");
    item().FilePath =
        source(QStringLiteral("Driver={SQLite3};Database=") + shop,
               QStringLiteral("select name, id, name from goods where id = 4 or id = 5 order by id"));
    canvas();
    EXPECT_EQ(textFields().Counter_Text(1, 1), QString()); // Null
    EXPECT_EQ(textFields().Counter_Text(2, 1), QStringLiteral("4"));
    EXPECT_EQ(textFields().Counter_Text(3, 1), QString());
    // No records: the values stay.
    textFields().Counter_Text(2, 1) = QStringLiteral("kept");
    item().FilePath = source(QStringLiteral("Driver={SQLite3};Database=") + shop,
                             QStringLiteral("select id from goods where id = 0"));
    canvas();
    EXPECT_EQ(textFields().Counter_Text(2, 1), QStringLiteral("kept"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
