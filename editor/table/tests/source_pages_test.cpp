// The two source pages driven as an operator would (QTest): typing, lists,
// buttons; what reaches the item.
#include "editor/table/dbsourcepage.h"
#include "editor/table/tests/source_fixture.h"
#include "editor/table/textsourcepage.h"
#include "tables/tests/db_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::editor::table;
using namespace qm::editor::table::test;

namespace {
using SourcePagesTest = SourceFixture;
} // namespace

// Works the table-text page and the database page by typing, clicking and choosing, and checks
// what reaches the item's FilePath and FileInfo. The path runs both ways: an edit is stored in the
// item, and a load fills the widgets from it without marking the screen as modified. The database
// page holds a connection back until Enter, so a typed password is asked about before anything is
// stored.
TEST_F(SourcePagesTest, TableTextPage)
{
    item().FilePath.clear(); // a new table-text item
    TextSourcePage page;
    page.show();
    page.load();
    // isVisibleTo asks whether the widget would show along with its page, so the answer does not
    // depend on the window itself.
    EXPECT_TRUE(page.ComboNo1->isVisibleTo(&page));
    EXPECT_FALSE(page.ListWork->isVisibleTo(&page));
    EXPECT_EQ(layout().Screen_Modified[1], 0) << "loading stores nothing";

    QTest::keyClicks(page.TextNo[0], QStringLiteral("data.txt"));
    // The part before the first C1 is the file name, stored while it is typed, with no Enter.
    EXPECT_EQ(item().FilePath.section(C1, 0, 0), QStringLiteral("data.txt"));
    EXPECT_EQ(layout().Screen_Modified[1], 1);

    // Fixed length: the record controls show; three fields; the second 10 long.
    page.ComboWork->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt sends for the user's choice,
    // so the test emits it.
    emit page.ComboWork->activated(2);
    EXPECT_FALSE(page.ComboNo1->isVisibleTo(&page));
    EXPECT_TRUE(page.ListWork->isVisibleTo(&page));
    EXPECT_EQ(page.LabNo[1]->text(), QM_ProPlay_Lang_Text(1479));
    // Selecting the old number first makes the typed one replace it instead of adding to it.
    page.TextNo[2]->selectAll();
    QTest::keyClicks(page.TextNo[2], QStringLiteral("3"));
    QTest::keyClick(page.TextNo[2], Qt::Key_Return);
    ASSERT_EQ(page.ListWork->count(), 3);
    const QRect second = page.ListWork->visualItemRect(page.ListWork->item(1));
    // The click makes field 2 the current one, and the length typed next goes to that row.
    QTest::mouseClick(page.ListWork->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(page.ListWork->currentRow(), 1);
    page.TextNo[3]->selectAll();
    QTest::keyClicks(page.TextNo[3], QStringLiteral("10"));
    EXPECT_EQ(page.ListWork->item(1)->text(), QStringLiteral("02. 10"));
    // The settings stand between C2 and C3.
    const QString settings = item().FilePath.section(C2, 1, 1).section(C3, 0, 0);
    // Columns never written stay blank (and read as 0).
    EXPECT_EQ(settings, QStringLiteral("2") + QString(16, u' ') + QStringLiteral("003   010    "));

    // Loaded again from the item, the page shows what was stored.
    TextSourcePage again;
    // The second page is never shown: load() alone must fill it from the item.
    again.load();
    EXPECT_EQ(again.TextNo[0]->text(), QStringLiteral("data.txt"));
    EXPECT_EQ(again.ComboWork->currentIndex(), 2);
    EXPECT_EQ(again.ListWork->count(), 3);
}

TEST_F(SourcePagesTest, DatabasePage)
{
    if (qm::db::driverLibrary(QStringLiteral("sqlite3")).isEmpty())
        GTEST_FAIL() << "the SQLite ODBC driver is not installed (the set-up installs it)";
    const QString file = dir.filePath(QStringLiteral("shop.db"));
    ASSERT_TRUE(
        qm::test::makeSqliteFile(file, {QStringLiteral("create table Goods (A text, B text, C text)"),
                                        QStringLiteral("insert into Goods values ('a1', 'b1', 'c1')")}));
    item().FileInfo = QStringLiteral("16") + QString(198, u' ');
    item().FilePath = QStringLiteral("old");
    DbSourcePage page(GridWin::Access);
    // Opening a source calls this, and the page test has no table to build, so it does nothing.
    DbSource_Tab(GridWin::Access).PlayFileTable_Init = [](int16_t) {};
    page.show();
    page.load();
    EXPECT_TRUE(page.OptPlay[0]->isChecked());
    const QString secret = QStringLiteral("pw-9876");
    // A typed password: the warning comes once, at Enter, and is declined.
    int warned = 0;
    // Counts the questions and declines each, so no password may reach the item.
    source().hooks.Warn_Password = [&](const QString &) {
        ++warned;
        return false;
    };
    const QString connect = QStringLiteral("Driver={SQLite3};Database=") + file;
    QTest::keyClicks(page.TextFilePlay, connect);
    EXPECT_EQ(page.TextPassword->echoMode(), QLineEdit::Password);
    QTest::keyClicks(page.TextPassword, secret);
    EXPECT_EQ(warned, 0);
    EXPECT_EQ(page.TextFilePlay->text(), connect + QStringLiteral(";PWD=***")) << "the box shows it masked";
    // The tab keeps the real password behind the masked box, since the driver needs it to connect.
    EXPECT_EQ(DbSource_Tab(GridWin::Access).TextFilePlay, connect + QStringLiteral(";PWD=") + secret);
    QTest::keyClick(page.TextFilePlay, Qt::Key_Return);
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(item().FilePath, QStringLiteral("old"));
    // "old" holds no connection string, so the box ends up empty and the next typing starts from
    // nothing.
    EXPECT_TRUE(page.TextFilePlay->text().isEmpty()) << "the stored string again";
    // Without a password it runs: tables, fields, the source stored.
    QTest::keyClicks(page.TextFilePlay, connect);
    QTest::keyClick(page.TextFilePlay, Qt::Key_Return);
    // Still one: a connection without a password raises no question.
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(page.ComboPlay->count(), 1);
    ASSERT_EQ(page.ListPlay->count(), 3);
    EXPECT_EQ(item().FilePath.section(C1, 0, 0), connect);

    // Tick A and C, choose fields.
    for (int row : {0, 2}) {
        QListWidgetItem *it = page.ListPlay->item(row);
        // Changing the check state sends the list's change signal, as a click on the box would.
        it->setCheckState(Qt::Checked);
    }
    QTest::mouseClick(page.ToolbarData[0], Qt::LeftButton);
    EXPECT_EQ(page.RichTextPlay->toPlainText(), QStringLiteral("select A,C from Goods"));
    // The query lies between C1 and C2, and the page's text and the stored one must match.
    EXPECT_EQ(item().FilePath.section(C1, 1).section(C2, 0, 0), QStringLiteral("select A,C from Goods"));
    // The source kind click goes into column 39.
    QTest::mouseClick(page.OptPlay[1], Qt::LeftButton);
    // Column 39 counted from 1 is index 38 here.
    EXPECT_EQ(item().FileInfo.mid(38, 1), QStringLiteral("1"));
}

TEST_F(SourcePagesTest, TheWindowsLoadReachesBothPages)
{
    // Fills the hooks, among them the Source_Load called below, which is how the table window
    // reaches the pages.
    Source_Install();
    SourceHooks &h = source().hooks;
    EXPECT_TRUE(h.Choose_TextFile && h.Choose_DbFile && h.Odbc_Prompt && h.Ask && h.Warn_Password);
    TextSourcePage text;
    DbSourcePage db(GridWin::Table);
    // A text source: file name, separator and the settings, whose 1 selects the second entry of
    // the list.
    item().FilePath = QStringLiteral("d.txt") + C1 + QStringLiteral(",") + C2 + QStringLiteral("1") + C3 + C4;
    // One call serves both pages, which exist side by side here for the same window.
    tableEdit().hooks.Source_Load(GridWin::Table);
    EXPECT_EQ(text.TextNo[0]->text(), QStringLiteral("d.txt"));
    EXPECT_EQ(text.ComboWork->currentIndex(), 1);
    // A table item whose FilePath holds a database source, password masked.
    item().FilePath = QStringLiteral("DSN=x;PWD=hidden") + C1 + QStringLiteral("select * from T") + C2 + C3 +
                      QStringLiteral("T") + C4;
    // Lengthens the string if need be, so that column 39 exists before the 1 is written there.
    fillTo(item().FileInfo, 39);
    setColumns(item().FileInfo, 39, 1, QStringLiteral("1"));
    tableEdit().hooks.Source_Load(GridWin::Table);
    EXPECT_EQ(db.TextFilePlay->text(), QStringLiteral("DSN=x;PWD=***"));
    EXPECT_EQ(db.RichTextPlay->toPlainText(), QStringLiteral("select * from T"));
    EXPECT_TRUE(db.OptPlay[1]->isChecked());
    EXPECT_EQ(layout().Screen_Modified[1], 0) << "loading stores nothing";
}
