// The database source: the DbSource string and the database tab's members
// against a SQLite file and the Access fixtures.
#include "tables/dbsource.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"
#include "tables/tablemodel.h"
#include "tables/tests/db_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The signs that end the four parts of a stored source: connection, 1, query, 2, file, 3, table,
// 4.
const QChar C1(1), C2(2), C3(3), C4(4);

// One record and three text columns are enough here: the tests look at the field names A, B and C
// and at the number of columns, not at the data.
QString makeShop(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    EXPECT_TRUE(test::makeSqliteFile(file, {QStringLiteral("create table Goods (A text, B text, C text)"),
                                            QStringLiteral("insert into Goods values ('a1', 'b1', 'c1')")}));
    return file;
}

// Gives each test its own SQLite file and DbTab, and puts recorders in place of the tab's two
// callbacks: errors collects the messages, inits the modes passed to the table builder. The layout
// and dbSource() are shared by all tests, so SetUp sets the parts of them that the tests start
// from. A test that needs the real builder replaces PlayFileTable_Init itself.
struct DbTabTest : ::testing::Test {
    QTemporaryDir dir;
    QString file;
    DbTab tab;
    QStringList errors;
    std::vector<int16_t> inits;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests need no
        // driver check of their own.
        if (db::driverLibrary(QStringLiteral("sqlite3")).isEmpty())
            GTEST_FAIL() << "the SQLite ODBC driver is not installed (the set-up installs it)";
        file = makeShop(dir);
        // The state outlives a test. A Db_KeepLayout of 1 left over from one would make the next
        // test's first run keep the layout instead of building it.
        dbSource() = DbSourceState{};
        tab.showError = [this](const QString &t) { errors << t; };
        tab.PlayFileTable_Init = [this](int16_t mode) { inits.push_back(mode); };
        LayoutState &lay = layout();
        // These four indexes choose the item the tab works on, and item() below names the same
        // place. Change both together, or the tests look at an item the tab never wrote.
        lay.Cur_Screen = 1;
        lay.Cur_Page = 0;
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        // FileInfo is read by fixed columns, so it needs its full width of blanks. The path "old"
        // is a marker: while it is there, nothing was stored.
        item().FileInfo = QString(200, u' ');
        item().FilePath = QStringLiteral("old");
    }
    ItemTexts &item() { return layout().Page_Rec(0, 1).item(itemSlot(0, 0)); }
    // Uses file, which is empty until SetUp has made the database.
    QString connect() const { return QStringLiteral("Driver={SQLite3};Database=") + file; }
};

} // namespace

TEST(DbSourceString, SplitAndCompose)
{
    DbSourceParts p{QStringLiteral("conn"), QStringLiteral("select * from Goods"),
                    QStringLiteral("C:\\data\\shop.mdb"), QStringLiteral("Goods")};
    const QString s = DbSource_Compose(p);
    EXPECT_EQ(s, QStringLiteral("conn") + C1 + QStringLiteral("select * from Goods") + C2 +
                     QStringLiteral("C:\\data\\shop.mdb") + C3 + QStringLiteral("Goods") + C4);
    DbSourceParts back;
    // Splitting the composed string must give back the four parts unchanged.
    EXPECT_TRUE(DbSource_Split(s, back));
    EXPECT_EQ(back.connect, p.connect);
    EXPECT_EQ(back.sql, p.sql);
    EXPECT_EQ(back.file, p.file);
    EXPECT_EQ(back.table, p.table);

    // Empty parts leave the file and table as they were; a data-link source
    // has an empty file part.
    DbSourceParts keep{{}, {}, QStringLiteral("kept.mdb"), QStringLiteral("Kept")};
    EXPECT_TRUE(DbSource_Split(QStringLiteral("dsn") + C1 + QStringLiteral("q") + C2 + C3 + C4, keep));
    EXPECT_EQ(keep.file, QStringLiteral("kept.mdb"));
    EXPECT_EQ(keep.table, QStringLiteral("Kept"));
    // No character 1, or none 2 behind it: no source.
    DbSourceParts none;
    EXPECT_FALSE(DbSource_Split(QStringLiteral("just a path"), none));
    EXPECT_FALSE(DbSource_Split(QStringLiteral("c") + C1 + QStringLiteral("q"), none));
    // A failed split can still have written to its result: with the first sign present and the
    // second missing, the rest "q" lands in sql. Callers have to go by the return value and not by
    // empty parts.
    EXPECT_EQ(none.sql, QStringLiteral("q"));

    EXPECT_EQ(
        Db_JetConnect(QStringLiteral("C:\\data\\shop.mdb")),
        QStringLiteral(
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= C:\\data\\shop.mdb;Persist Security Info=False"));
}

TEST(DbSourceString, ConnectionBoxShowsNoPassword)
{
    DbTab tab;
    // The first password holds a semicolon inside braces and the second has a key of several
    // words, so both masking and putting back must find the true ends of the values.
    tab.TextFilePlay = QStringLiteral("DSN=shop;UID=sa;PWD={se;cret};Jet OLEDB:Database Password=two");
    const QString shown = Data_ConnectShown(tab);
    EXPECT_EQ(shown, QStringLiteral("DSN=shop;UID=sa;PWD=***;Jet OLEDB:Database Password=***"));
    // Editing around the masked passwords keeps them; a typed one replaces.
    Data_ConnectEdited(tab, QStringLiteral("DSN=shop2;UID=sa;PWD=***;Jet OLEDB:Database Password=***"));
    // The three stars stand for "unchanged": each masked value is filled from the old string,
    // braces included, while the edited DSN is taken over.
    EXPECT_EQ(tab.TextFilePlay,
              QStringLiteral("DSN=shop2;UID=sa;PWD={se;cret};Jet OLEDB:Database Password=two"));
    // Here the password is typed anew and the second key was deleted. The old value must not come
    // back for either of them.
    Data_ConnectEdited(tab, QStringLiteral("DSN=shop2;UID=sa;PWD=new"));
    EXPECT_EQ(tab.TextFilePlay, QStringLiteral("DSN=shop2;UID=sa;PWD=new"));
}

TEST_F(DbTabTest, OpenListsTablesRunsTheFirstAndStores)
{
    // Data_Open takes the connection from the text box; dbSource() is still empty at this point.
    tab.TextFilePlay = connect();
    tab.RichTextPlay = QStringLiteral("select A from Goods where 1 = 0");
    Data_Open(tab);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(tab.ComboPlay, QStringList{QStringLiteral("Goods")});
    // A query typed before is replaced by the whole-table query.
    EXPECT_EQ(tab.RichTextPlay, QStringLiteral("select * from Goods"));
    // The list holds the names of the query's fields in their order; the ticks below refer to it
    // by index.
    EXPECT_EQ(tab.ListPlay, QStringList({"A", "B", "C"}));
    // The file part is empty since Db_File was not set, but signs 2 and 3 are still written, so
    // the later parts keep their place.
    EXPECT_EQ(item().FilePath, connect() + C1 + QStringLiteral("select * from Goods") + C2 + C3 +
                                   QStringLiteral("Goods") + C4);
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    // The first run lays the table out anew, later ones keep the layout.
    EXPECT_EQ(inits, std::vector<int16_t>{0});
    // The first successful run sets this flag, and the run by button 1 below then passes mode 2
    // instead of 0.
    EXPECT_EQ(dbSource().Db_KeepLayout, 1);
    // The query's fields are the table's columns.
    EXPECT_EQ(tableModel().Table_Cols, 3);
    EXPECT_EQ(tab.TextNum[1], QStringLiteral("3"));

    // Choose fields A and C, then tick all or none.
    tab.ListTicks = {true, false, true};
    // Button 1 builds the query from the ticked fields and runs it: ticks on the first and third
    // give "A,C", and B is left out.
    Data_ToolbarClick(tab, 1);
    EXPECT_EQ(tab.RichTextPlay, QStringLiteral("select A,C from Goods"));
    EXPECT_EQ(inits, (std::vector<int16_t>{0, 2}));
    // Button 2 switches all ticks together. The mixed state true, false, true first becomes all
    // off, and the next click turns all on.
    Data_ToolbarClick(tab, 2);
    EXPECT_EQ(tab.ListTicks, std::vector<bool>({false, false, false}));
    Data_ToolbarClick(tab, 2);
    EXPECT_EQ(tab.ListTicks, std::vector<bool>({true, true, true}));
    tab.ListTicks = {false, false, false};
    // With no field ticked the query falls back to the star, since an empty field list would not
    // be valid SQL.
    Data_ToolbarClick(tab, 1);
    EXPECT_EQ(tab.RichTextPlay, QStringLiteral("select * from Goods"));

    // Clear the condition stores nothing by itself.
    tab.RichTextPlay = QStringLiteral("select A from Goods where A = 'x'");
    // Taken before the click, so that the comparison shows button 7 changing the query text but
    // not the stored source.
    const QString stored = item().FilePath;
    Data_ToolbarClick(tab, 7);
    EXPECT_EQ(tab.RichTextPlay, QStringLiteral("select * from Goods"));
    EXPECT_EQ(item().FilePath, stored);

    // A confirmed clear table lays the table out anew.
    Data_ClearTable(tab);
    // Mode 0 comes although Db_KeepLayout is 1 by now: clearing the table overrides the flag.
    EXPECT_EQ(inits.back(), 0);
}

TEST_F(DbTabTest, FailuresLeaveTheItemAsItWas)
{
    // The password is part of every connection string here, so an error message that quotes the
    // string would give it away.
    const QString pw = QStringLiteral(";PWD=sesame");
    struct Case {
        const char *name;
        QString connect;
        QString sql;
    } cases[] = {
        {"query error", connect() + pw, QStringLiteral("select * from Missing")},
        {"second statement", connect() + pw, QStringLiteral("select * from Goods; select 1")},
        {"update", connect() + pw, QStringLiteral("update Goods set A = 'x'")},
        {"missing file", QStringLiteral("Driver={SQLite3};Database=/nowhere/x.db") + pw,
         QStringLiteral("select 1")},
    };
    for (const Case &c : cases) {
        // Both the messages and the marker are reset for each case, otherwise the count of one
        // error would include those of the case before.
        errors.clear();
        item().FilePath = QStringLiteral("old");
        // The state and the text box get the same string, as they would have after the connection
        // was opened.
        dbSource().Db_Connect = c.connect;
        tab.TextFilePlay = c.connect;
        tab.RichTextPlay = c.sql;
        Data_Table(tab);
        EXPECT_EQ(item().FilePath, QStringLiteral("old")) << c.name;
        // Data_Table catches the exception and reports it through showError once. ASSERT is needed
        // because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_FALSE(errors[0].contains(QStringLiteral("sesame"))) << c.name;
        // Data_Run has no trap of its own.
        EXPECT_THROW(Data_Run(tab), db::DbError) << c.name;
    }
    // Buttons 5 and 7 do nothing while the connection is empty.
    dbSource().Db_Connect.clear();
    // The text box still holds the connection of the last case; just Db_Connect is empty, and the
    // buttons go by that.
    tab.RichTextPlay = QStringLiteral("select * from Goods");
    Data_ToolbarClick(tab, 5);
    Data_ToolbarClick(tab, 7);
    EXPECT_EQ(item().FilePath, QStringLiteral("old"));
}

TEST_F(DbTabTest, EmptyConnectionStoresAndSourceKindIsKept)
{
    tab.TextFilePlay.clear();
    tab.RichTextPlay = QStringLiteral("select * from Goods");
    Data_Open(tab);
    // Without a connection there is nothing to run, but the typed query is kept: the stored source
    // starts directly with sign 1.
    EXPECT_EQ(item().FilePath, C1 + QStringLiteral("select * from Goods") + C2 + C3 + C4);
    Data_OptionClick(tab, 1);
    // mid() counts from 0, so index 38 is column 39 of FileInfo.
    EXPECT_EQ(item().FileInfo.mid(38, 1), QStringLiteral("1"));
    EXPECT_EQ(dbSource().Db_Option, 1);
}

TEST_F(DbTabTest, TheBuilderLaysTheTableOutForTheFields)
{
    tab.PlayFileTable_Init = nullptr; // the table editors' builder
    // Two characters and 198 blanks keep the width of 200 that the fixed columns rely on.
    item().FileInfo = QStringLiteral("16") + QString(198, u' ');
    item().FileText.clear();
    // The item starts with four columns, so the three found at the end must come from the query's
    // fields.
    ASSERT_TRUE(Table_Init_Item(1, 0, 0, 0, 0)); // a new database item: 4 columns
    tab.TextFilePlay = connect();
    Data_Open(tab);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The item's table has the three fields as columns: three widths and
    // three formats a row.
    EXPECT_EQ(tableModel().Table_Cols, 3);
    // For three columns this is (2 + 9) * 60 = 660, so the stored text itself was rebuilt and not
    // just the model's column count.
    EXPECT_EQ(item().FileFont.size(), (2 + 3 * 3) * 60);
    // section() returns the text before the first sign 1, which is the connection part.
    EXPECT_EQ(item().FilePath.section(C1, 0, 0), connect());
}

TEST(DbSourceAccess, AccessFileListsItsTables)
{
    if (db::driverLibrary(QStringLiteral("mdbtools")).isEmpty())
        GTEST_FAIL() << "the mdbtools ODBC driver is not installed (the set-up installs it)";
    LayoutState &lay = layout();
    lay.Cur_Screen = 1;
    DbTab tab;
    QStringList errors;
    tab.showError = [&](const QString &t) { errors << t; };
    // The macro and the file name are joined as adjacent string literals, so this too needs
    // QM_DB_FIXTURES to be a literal.
    tab.TextFilePlay = Db_JetConnect(QStringLiteral(QM_DB_FIXTURES "/nwind.mdb"));
    Data_Open(tab);
    EXPECT_TRUE(tab.ComboPlay.contains(QStringLiteral("Umsätze")));
    EXPECT_TRUE(tab.ComboPlay.contains(QStringLiteral("Shippers")));
    // The index is looked up because the order of the tables comes from the driver. indexOf gives
    // -1 for a missing name, which the check above would have reported.
    tab.ComboIndex = int(tab.ComboPlay.indexOf(QStringLiteral("Shippers")));
    tab.RichTextPlay = QStringLiteral("select * from Shippers");
    Data_Table(tab);
    // Data_Table ran the query for the chosen table and replaced the field list that Data_Open had
    // filled.
    EXPECT_EQ(tab.ListPlay, QStringList({"ShipperID", "CompanyName", "Phone"}));
}

TEST_F(DbTabTest, FirstRunKeepsATableThatHasTheQuerysColumns)
{
    item().FileInfo = QStringLiteral("16") + QString(198, u' ');
    item().FileText.clear();
    ASSERT_TRUE(Table_Init_Item(1, 0, 0, 0, 0)); // four columns
    tab.TextFilePlay = connect();
    // The order of the steps matters, as the item carries over from one to the next. Step one
    // turns four columns into three by mode 0; step two finds three columns for three fields and
    // gets mode 2 although the flag is 0 again. The last step shows that a confirmed clear asks
    // for mode 0 even when flag and columns would both keep the layout.
    struct Step {
        const char *name;
        int16_t keep; // Db_KeepLayout before the run
        bool clear;   // a confirmed clear table instead of a run
        int16_t mode; // the builder's mode
    } steps[] = {
        {"first run, four columns for three fields", 0, false, 0},
        {"after start again, three columns", 0, false, 2},
        {"later run", 1, false, 2},
        {"confirmed clear table", 1, true, 0},
    };
    for (const Step &s : steps) {
        inits.clear();
        dbSource().Db_KeepLayout = s.keep;
        // The real builder lays the item out; the mode is noted on the way.
        tab.PlayFileTable_Init = [this](int16_t mode) {
            // The mode is noted before the builder runs, and the builder gets its own variable, so
            // the record holds what the tab asked for. The call below means the free function and
            // not the tab's member of that name, so it does not call itself.
            inits.push_back(mode);
            int16_t m = mode;
            PlayFileTable_Init(m);
        };
        if (s.clear)
            Data_ClearTable(tab);
        else
            Data_Open(tab);
        EXPECT_TRUE(errors.isEmpty()) << s.name << errors.join(u'\n').toStdString();
        EXPECT_EQ(inits, std::vector<int16_t>{s.mode}) << s.name;
        // The flag is 1 after all four steps, whichever value it had before and whichever mode was
        // used.
        EXPECT_EQ(dbSource().Db_KeepLayout, 1) << s.name;
    }
}

TEST_F(DbTabTest, TheTableEditorKeepsTheSourceKindAndLoadsAnItemWithoutSource)
{
    // With the flag off, the tab acts for the table editor; choosing the source kind must still
    // write column 39 and mark the screen as modified.
    tab.databaseEditor = false;
    Data_OptionClick(tab, 1);
    EXPECT_EQ(item().FileInfo.mid(38, 1), QStringLiteral("1"));
    EXPECT_EQ(layout().Screen_Modified[1], 1);

    // A source split before must not show for an item that has none.
    DbSourceState &st = dbSource();
    // These values stand for another item shown earlier. The state is shared, so without clearing
    // they would appear under the item loaded next.
    st.Db_Connect = QStringLiteral("DSN=other");
    st.Db_Sql = QStringLiteral("select * from Other");
    st.Db_File = QStringLiteral("/x/other.mdb");
    st.Db_Table = QStringLiteral("Other");
    tab.ComboPlay = QStringList{QStringLiteral("Other")};
    tab.ListPlay = QStringList{QStringLiteral("F")};
    item().FilePath = QStringLiteral("plain.txt");
    // "plain.txt" contains no sign 1 and so is no source. Loading it has to empty the state, the
    // two text boxes and both lists.
    Data_Load(tab, item());
    EXPECT_TRUE(st.Db_Connect.isEmpty() && st.Db_Sql.isEmpty() && st.Db_File.isEmpty() &&
                st.Db_Table.isEmpty());
    EXPECT_TRUE(tab.TextFilePlay.isEmpty() && tab.RichTextPlay.isEmpty());
    EXPECT_TRUE(tab.ComboPlay.isEmpty() && tab.ListPlay.isEmpty());
    EXPECT_EQ(tab.OptPlay, 1); // column 39 shows again on load
    EXPECT_EQ(tab.FrameList, QM_ProPlay_Lang_Text(1669));

    // An item with a source keeps what the drawing split.
    st.Db_Connect = QStringLiteral("DSN=shop");
    st.Db_File = QStringLiteral("/d/shop.mdb");
    // The state is filled by hand, since no drawing takes place in this test; the item's path is
    // composed to match it.
    item().FilePath = DbSource_Compose({st.Db_Connect, QStringLiteral("q"), st.Db_File, QStringLiteral("T")});
    Data_Load(tab, item());
    EXPECT_EQ(tab.TextFilePlay, QStringLiteral("DSN=shop"));
    // The caption is the plain text followed by the file, whereas the item without a source above
    // showed the text alone.
    EXPECT_EQ(tab.FrameList, QM_ProPlay_Lang_Text(1669) + QStringLiteral("/d/shop.mdb"));
}

TEST_F(DbTabTest, NoControlCharacterReachesASourcePart)
{
    // A sign 1 inside the connection would end that part too early when the string is split again,
    // and signs 2 to 4 would do the same to the other parts. So DSN=a, 1, 4, b, 27 is stored as
    // DSN=ab.
    tab.TextFilePlay = QStringLiteral("DSN=a") + QChar(1) + QChar(4) + QStringLiteral("b") + QChar(27);
    tab.RichTextPlay = QStringLiteral("select *\r\n\tfrom") + QChar(2) + QChar(6) + QStringLiteral(" Goods");
    // File and table come from the state and not from a text box, so they have to be filtered as
    // well.
    dbSource().Db_File = QStringLiteral("f") + QChar(3);
    dbSource().Db_Table = QStringLiteral("T") + QChar(5);
    tab.databaseEditor = false;
    Data_List(tab);
    // Carriage return, line feed and tab stay in the query, because they lay out its text and are
    // not separators.
    EXPECT_EQ(item().FilePath, QStringLiteral("DSN=ab") + C1 + QStringLiteral("select *\r\n\tfrom Goods") +
                                   C2 + QStringLiteral("f") + C3 + QStringLiteral("T") + C4);
}

TEST(DbSourceNames, ChooseFieldsQuotesNamesThatAreNotPlain)
{
    // ASCII letters, digits and the underscore pass as they are unless a digit comes first; the
    // other names go into brackets. A closing bracket inside a name is doubled, so a]b becomes
    // [a]]b] and does not end the name early.
    struct Case {
        const char *name;
        const char *in;
        const char *out;
    } cases[] = {
        {"plain", "A", "A"},
        {"underscore and digits", "ship_2", "ship_2"},
        {"space", "Order Details", "[Order Details]"},
        {"leading digit", "2nd", "[2nd]"},
        {"umlaut", "Umsätze", "[Umsätze]"},
        {"bracket", "a]b", "[a]]b]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Db_QuoteName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.name;
}

TEST(DbSourceAccess, GoodsCaseOnTheAccessFixture)
{
    if (db::driverLibrary(QStringLiteral("mdbtools")).isEmpty())
        GTEST_FAIL() << "the mdbtools ODBC driver is not installed (the set-up installs it)";
    // This test does not use the fixture, which would ask for the SQLite driver, so it chooses the
    // item and fills its texts itself.
    LayoutState &lay = layout();
    lay.Cur_Screen = 1;
    lay.Cur_Page = 0;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    ItemTexts &it = lay.Page_Rec(0, 1).item(itemSlot(0, 0));
    it.FileInfo = QString(200, u' ');
    it.FilePath = QStringLiteral("old");
    const QString path = QStringLiteral(QM_DB_FIXTURES "/nwind.mdb");
    DbTab tab;
    tab.databaseEditor = false;
    QStringList errors;
    tab.showError = [&](const QString &t) { errors << t; };
    // With Db_File set, the stored source has a file part, unlike in the SQLite tests that leave
    // it empty.
    dbSource().Db_File = path;
    tab.TextFilePlay = Db_JetConnect(path);
    EXPECT_EQ(tab.TextFilePlay, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= ") + path +
                                    QStringLiteral(";Persist Security Info=False"));
    Data_Open(tab);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // ASSERT, because the next line reads the first entry.
    ASSERT_FALSE(tab.ComboPlay.isEmpty());
    // Which table comes first is up to the driver, so the expected source is built from the name
    // found, quoted if it needs to be.
    const QString first = tab.ComboPlay[0];
    EXPECT_EQ(it.FilePath, tab.TextFilePlay + C1 + QStringLiteral("select * from ") + Db_QuoteName(first) +
                               C2 + path + C3 + first + C4);

    // A table with a space in its name: chosen, listed, two fields ticked, run.
    const int od = int(tab.ComboPlay.indexOf(QStringLiteral("Order Details")));
    // indexOf gives -1 for a missing table, which must not be used as the chosen index.
    ASSERT_GE(od, 0);
    tab.ComboIndex = od;
    // The table part of the stored source is taken from Db_Table, so it is set along with the
    // index and the query.
    dbSource().Db_Table = QStringLiteral("Order Details");
    tab.RichTextPlay = QStringLiteral("select * from [Order Details]");
    Data_Table(tab);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // Three fields are needed because the ticks go to indexes 0 and 2.
    ASSERT_GE(tab.ListPlay.size(), 3);
    tab.ListTicks.assign(size_t(tab.ListPlay.size()), false);
    tab.ListTicks[0] = tab.ListTicks[2] = true;
    Data_ToolbarClick(tab, 1);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The expected query leaves out the field between the two ticked ones and quotes the names by
    // the same rule as the tab, so it holds whether or not they contain blanks.
    const QString chosen = QStringLiteral("select ") + Db_QuoteName(tab.ListPlay[0]) + u',' +
                           Db_QuoteName(tab.ListPlay[2]) + QStringLiteral(" from [Order Details]");
    EXPECT_EQ(tab.RichTextPlay, chosen);
    EXPECT_EQ(it.FilePath,
              tab.TextFilePlay + C1 + chosen + C2 + path + C3 + QStringLiteral("Order Details") + C4);

    // An UPDATE is refused and the stored source stays.
    const QString stored = it.FilePath;
    tab.RichTextPlay = QStringLiteral("update Shippers set Phone = ''");
    // Button 5 runs the typed query. Unlike in the test with an empty connection, Db_Connect is
    // set here, so the click gets as far as the refusal and reports one error.
    Data_ToolbarClick(tab, 5);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(it.FilePath, stored);
}
