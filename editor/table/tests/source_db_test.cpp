// The database tab without widgets over real databases: the Access fixture
// through mdbtools and a SQLite file through a data source of a temporary
// odbc.ini; the ODBC dialog; the database tool.
#include "editor/table/odbcdialog.h"
#include "editor/table/tests/source_fixture.h"
#include "platform/ini.h"
#include "tables/tests/db_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

using namespace qm;
using namespace qm::editor::table;
using namespace qm::editor::table::test;

namespace {

// Runs the database tab and the ODBC dialog against real drivers, with hooks standing in for the
// file chooser, the prompts and the questions. A source is loaded, chosen or typed, then opened,
// and the checks read the tab's fields and the item's FilePath, where control characters part the
// connection, query, file and table. This password runs through the ODBC test, and after each
// fixture test the teardown searches the log and the message boxes for it. The last two tests need
// no database: one edits passwords in connection strings, the other closes the dialog from a
// timer.
const QString Secret = QStringLiteral("s3cr3t-pw");

// Global because Qt takes a plain function as message handler, which cannot carry the fixture
// along.
QStringList logged;
// Keeps the message and passes it on to no one, so Qt's output is not printed while a test runs.
void logHandler(QtMsgType, const QMessageLogContext &, const QString &m)
{
    logged << m;
}

// Adds the Access file and the log watch to the source fixture. A test that lets the password into
// a log line, an error or an information message fails in TearDown, even if its own checks pass.
struct DbSourceTest : SourceFixture {
    QString nwind = QStringLiteral(QM_DB_FIXTURES "/nwind.mdb");
    QtMessageHandler previous = nullptr;
    void SetUp() override
    {
        SourceFixture::SetUp();
        // 200 characters starting with 16, in place of the 19 set by the base, which therefore has
        // to run first.
        item().FileInfo = QStringLiteral("16") + QString(198, u' ');
        // A marker: a test that still finds "old" knows that nothing was stored.
        item().FilePath = QStringLiteral("old");
        // The list outlives a test, so lines from the one before must go.
        logged.clear();
        previous = qInstallMessageHandler(logHandler);
    }
    void TearDown() override
    {
        // The old handler comes back before the checks, so it is in place again whatever they
        // report.
        qInstallMessageHandler(previous);
        for (const QString &m : logged)
            EXPECT_FALSE(m.contains(Secret)) << m.toStdString();
        for (const QString &m : errors + informs)
            EXPECT_FALSE(m.contains(Secret)) << m.toStdString();
        SourceFixture::TearDown();
    }
};

// A SQLite file and an odbc.ini naming it as data source "shopdsn", made the
// user's odbc.ini of this process.
QString makeShopDsn(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    EXPECT_TRUE(qm::test::makeSqliteFile(file, {QStringLiteral("create table Goods (A text, B text, C text)"),
                                                QStringLiteral("insert into Goods values ('a1', 'b1', 'c1')"),
                                                QStringLiteral("create table Stock (N integer)")}));
    const QString ini = dir.filePath(QStringLiteral("odbc.ini"));
    QFile f(ini);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // Both places are filled by one arg() call, so a percent sign in the driver's path is not
    // taken for a place to fill.
    f.write(QStringLiteral("[shopdsn]\nDescription=shop\nDriver=%1\nDatabase=%2\n")
                .arg(qm::db::driverLibrary(QStringLiteral("sqlite3")), file)
                .toUtf8());
    // Closed first, so the text is on disk before the driver manager reads it.
    f.close();
    // Holds for the whole process; a later test that calls this points it at its own directory.
    qputenv("ODBCINI", ini.toLocal8Bit());
    return file;
}

} // namespace

TEST_F(DbSourceTest, AccessFileChosenListedTickedAndRun)
{
    // A missing driver fails the test instead of skipping it.
    if (qm::db::driverLibrary(QStringLiteral("mdbtools")).isEmpty())
        GTEST_FAIL() << "the mdbtools ODBC driver is not installed (the set-up installs it)";
    QString filter;
    source().hooks.Choose_DbFile = [&](const QString &, const QString &f, const QString &) {
        filter = f;
        return nwind;
    };
    const GridWin w = GridWin::Table; // a table filled from a database
    DbSource_Load(w);
    DbSource_Choose(w);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(filter, QStringLiteral("Access ") + QM_ProPlay_Lang_Text(429) +
                          QStringLiteral("(*.mdb;*.adp;*.mdw;*.mda;*.mde)|*.mdb;*.adp;*.mdw;*.mda;*.mde"));
    qm::DbTab &tab = DbSource_Tab(w);
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source= ") + nwind +
                        QStringLiteral(";Persist Security Info=False");
    EXPECT_EQ(tab.TextFilePlay, jet);
    EXPECT_EQ(tab.FrameList, QM_ProPlay_Lang_Text(1669) + nwind);
    const int shippers = int(tab.ComboPlay.indexOf(QStringLiteral("Shippers")));
    ASSERT_GE(shippers, 0);
    DbSource_Table(w, shippers);
    EXPECT_EQ(tab.ListPlay, QStringList({"ShipperID", "CompanyName", "Phone"}));
    // The parts in order: connection, C1, query, C2, file, C3, table, C4. Choosing a table alone
    // stores a query for all its fields.
    EXPECT_EQ(item().FilePath, jet + C1 + QStringLiteral("select * from Shippers") + C2 + nwind + C3 +
                                   QStringLiteral("Shippers") + C4);
    DbSource_Tick(w, 0, true);
    DbSource_Tick(w, 2, true);
    // Builds the query from the ticks: fields 0 and 2 are on, so CompanyName drops out.
    DbSource_Toolbar(w, 1);
    EXPECT_EQ(item().FilePath, jet + C1 + QStringLiteral("select ShipperID,Phone from Shippers") + C2 +
                                   nwind + C3 + QStringLiteral("Shippers") + C4);
    // Read-only: an UPDATE is refused and the source stays.
    const QString stored = item().FilePath;
    DbSource_Query(w, QStringLiteral("update Shippers set Phone = ''"));
    DbSource_Toolbar(w, 5);
    // One message for the refused statement, and by the next check the stored source is the one
    // from before.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(item().FilePath, stored);

    // The database tool: the table editor chooses the file again, the
    // database editor opens it with the desktop's program.
    int asked = 0;
    source().hooks.Choose_DbFile = [&](const QString &, const QString &, const QString &) {
        ++asked;
        return QString();
    };
    DbSource_Command(GridWin::Table, 2);
    EXPECT_EQ(asked, 1);
    // Put back so that the load below finds the Access file whatever the cancelled choice left
    // behind.
    item().FilePath = stored;
    DbSource_Load(GridWin::Access);
    DbSource_Command(GridWin::Access, 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(nwind));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(DbSourceTest, OdbcDialogListsADsnAndTheTabRunsIt)
{
    if (qm::db::driverLibrary(QStringLiteral("sqlite3")).isEmpty())
        GTEST_FAIL() << "the SQLite ODBC driver is not installed (the set-up installs it)";
    makeShopDsn(dir);
    const OdbcLists lists = Odbc_List();
    ASSERT_TRUE(lists.error.isEmpty()) << lists.error.toStdString();
    bool listed = false;
    for (const OdbcEntry &e : lists.dataSources)
        listed = listed || e.name == u"shopdsn";
    EXPECT_TRUE(listed);

    OdbcDialog d(lists, QString());
    d.dataSourceBox()->setCurrentIndex(d.dataSourceBox()->findData(QStringLiteral("shopdsn")));
    d.userBox()->setText(QStringLiteral("sa"));
    // setText does not emit textEdited, which Qt keeps for the user's typing, so the test emits it
    // after each setText.
    emit d.userBox()->textEdited(QStringLiteral("sa"));
    d.passwordBox()->setText(Secret);
    emit d.passwordBox()->textEdited(Secret);
    EXPECT_EQ(d.passwordBox()->echoMode(), QLineEdit::Password);
    const QString composed = QStringLiteral("DSN=shopdsn;UID=sa;PWD=") + Secret;
    EXPECT_EQ(d.connectionString(), composed);
    EXPECT_FALSE(d.connectBox()->text().contains(Secret));
    // The string edited in its masked form keeps the password.
    const QString edited = d.connectBox()->text() + QStringLiteral(";Timeout=5");
    d.connectBox()->setText(edited);
    emit d.connectBox()->textEdited(edited);
    EXPECT_EQ(d.connectionString(), composed + QStringLiteral(";Timeout=5"));

    // Chosen on the database tab: the password is stored only after the warning.
    const GridWin w = GridWin::Access;
    DbSource_Load(w);
    DbSource_Option(w, 1);
    int warned = 0;
    bool store = false;
    source().hooks.Odbc_Prompt = [&](const QString &) { return composed; };
    // Returns store by reference, so the test can change the answer between calls.
    source().hooks.Warn_Password = [&](const QString &) {
        ++warned;
        return store;
    };
    DbSource_Choose(w);
    // The answer was no, so the connection is dropped and the item keeps "old".
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(item().FilePath, QStringLiteral("old"));
    store = true;
    // A start value no call is expected to pass, so the 0 below proves that the function ran.
    int16_t mode = -1;
    DbSource_Tab(w).PlayFileTable_Init = [&](int16_t m) { mode = m; };
    DbSource_Choose(w);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(DbSource_Tab(w).ComboPlay, QStringList({"Goods", "Stock"}));
    // Nothing stands between C2 and C3, as a data source has no file of its own to name.
    EXPECT_EQ(item().FilePath,
              composed + C1 + QStringLiteral("select * from Goods") + C2 + C3 + QStringLiteral("Goods") + C4);
    EXPECT_EQ(item().FileInfo.mid(38, 1), QStringLiteral("1"));
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(qm::Data_ConnectShown(DbSource_Tab(w)).contains(Secret));
    // A password typed into the box is asked about when it would be stored.
    store = false;
    const QString stored0 = item().FilePath;
    // Holds the secret as well, so the teardown's search also covers this password.
    DbSource_ConnectEdited(w, QStringLiteral("DSN=shopdsn;PWD=other-") + Secret);
    // The two choices, one declined and one accepted, make two. The edit adds none; opening brings
    // the third.
    EXPECT_EQ(warned, 2);
    DbSource_Open(w);
    EXPECT_EQ(warned, 3);
    // After the refusal the tab is back at the stored connection, not at the typed one.
    EXPECT_EQ(DbSource_Tab(w).TextFilePlay, composed);
    EXPECT_EQ(item().FilePath, stored0);
    // The stored password itself is not asked about again.
    DbSource_Open(w);
    EXPECT_EQ(warned, 3);
    // Cancel gives "": nothing changes.
    source().hooks.Odbc_Prompt = [](const QString &) { return QString(); };
    const QString stored = item().FilePath;
    DbSource_Choose(w);
    EXPECT_EQ(item().FilePath, stored);
}

TEST_F(DbSourceTest, OdbcAdministratorIsTheConfiguredProgramOrAMessage)
{
    const GridWin w = GridWin::Access;
    DbSource_Load(w);
    DbSource_Option(w, 1);
    // With option 1 set the tool is the ODBC administrator; with nothing configured the operator
    // gets a message and no program starts.
    DbSource_Command(w, 2);
    EXPECT_EQ(informs, QStringList{QM_ProPlay_Lang_Text(Text_NoOdbcAdmin)});
    EXPECT_TRUE(informs[0].contains(QStringLiteral("odbc.ini")));
    EXPECT_TRUE(started.isEmpty());
    ASSERT_TRUE(qm::ini::writeString(lang().Sys_IniPlay, QStringLiteral("Linux"), QStringLiteral("OdbcAdmin"),
                                     QStringLiteral("\"my admin\" --user; rm -rf x")));
    DbSource_Command(w, 2);
    ASSERT_EQ(started.size(), 1);
    // The quotes keep "my admin" together, and the semicolon stays part of "--user;": the line is
    // split into arguments and not read by a shell.
    EXPECT_EQ(started[0], QStringList({"my admin", "--user;", "rm", "-rf", "x"}));
    // A program that does not start says so.
    source().hooks.Process_Start = [](const QString &, const QStringList &) { return int64_t(0); };
    DbSource_Command(w, 2);
    EXPECT_EQ(errors,
              QStringList{QM_ProPlay_Lang_Text(Text_OdbcAdminFailed).arg(QStringLiteral("my admin"))});
}

TEST_F(DbSourceTest, ClearTableAsksFirst)
{
    if (qm::db::driverLibrary(QStringLiteral("sqlite3")).isEmpty())
        GTEST_FAIL() << "the SQLite ODBC driver is not installed (the set-up installs it)";
    const QString file = makeShopDsn(dir);
    const GridWin w = GridWin::Access;
    std::vector<int16_t> modes;
    DbSource_Tab(w).PlayFileTable_Init = [&](int16_t m) { modes.push_back(m); };
    DbSource_Load(w);
    // Names driver and file directly, so this test needs only the path from the helper and not its
    // data source.
    DbSource_Tab(w).TextFilePlay = QStringLiteral("Driver={SQLite3};Database=") + file;
    DbSource_Open(w);
    // Opening has called it once; the clear must add a second call, and only after a yes.
    ASSERT_EQ(modes.size(), 1u);
    bool yes = false;
    QString question;
    source().hooks.Ask = [&](const QString &q) {
        question = q;
        return yes;
    };
    DbSource_Command(w, 1);
    EXPECT_EQ(question, QM_ProPlay_Lang_Text(1452));
    EXPECT_EQ(modes.size(), 1u);
    yes = true;
    DbSource_Command(w, 1);
    EXPECT_EQ(modes, (std::vector<int16_t>{0, 0}));
}

// The password is found in any spelling and with blanks round the equals sign, which stay. A value
// in braces counts as one, so the ; in {o;ld} does not end it. A new value with a ; is put in
// braces and its own } doubled: x;y} becomes {x;y}}}. An empty password takes the whole entry out
// with its separator.
TEST(DbSourcePassword, ThePasswordBoxSetsAddsOrRemovesThePassword)
{
    struct Case {
        const char *name;
        const char *connect;
        const char *password;
        const char *result;
    } cases[] = {
        {"added", "DSN=a", "pw", "DSN=a;PWD=pw"},
        {"added behind a closing ;", "DSN=a;", "pw", "DSN=a;PWD=pw"},
        {"replaced", "DSN=a;PWD=old;UID=u", "new", "DSN=a;PWD=new;UID=u"},
        {"replaced, other spelling", "DSN=a;password = {o;ld}", "n", "DSN=a;password = n"},
        {"braced when needed", "DSN=a", "x;y}", "DSN=a;PWD={x;y}}}"},
        {"removed", "DSN=a;PWD=old;UID=u", "", "DSN=a;UID=u"},
        {"removed first", "PWD=old;DSN=a", "", "DSN=a"},
        {"nothing to remove", "DSN=a", "", "DSN=a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DbSource_WithPassword(QString::fromUtf8(c.connect), QString::fromUtf8(c.password)),
                  QString::fromUtf8(c.result))
            << c.name;
}

TEST(OdbcDialogRun, OkGivesTheStringAndCancelGivesNothing)
{
    struct Case {
        const char *name;
        bool accept;
        const char *result;
    } cases[] = {{"ok", true, "DSN=x;UID=u"}, {"cancel", false, ""}};
    for (const Case &c : cases) {
        // Odbc_Prompt blocks in its own event loop, so the timer is set before the call and fires
        // inside that loop, once the dialog is the active modal widget.
        QTimer::singleShot(0, [accept = c.accept] {
            auto *d = qobject_cast<OdbcDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (accept)
                d->accept();
            else
                d->reject();
        });
        EXPECT_EQ(Odbc_Prompt(nullptr, QStringLiteral("DSN=x;UID=u")), QString::fromUtf8(c.result)) << c.name;
    }
}
