/*
 * Drives the play log through QM_ProPlay_PlayLog_Add and checks what lands in its SQLite file. The
 * fixture points the log's hooks, the clock and the message box at members that a test can change,
 * then start() and end() feed 150-character entries to the call. Start and stop times travel in
 * the shared playLog() object, so they must be set before the call that uses them. PlayLog_Row,
 * indexed by screen number, remembers which row a later end has to complete. Results are read back
 * over separate, short-lived connections, so the tests see what was committed rather than what the
 * log holds in memory.
 */
#include "services/playlog.h"

#include "platform/clock.h"

#include "platform/paths.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "services/tests/printers.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace {

using qm::playLog;

// Member order matters: readRows() fills this by position, in the order of its SELECT list.
struct Row {
    int id = 0;
    QString timebegin, mark, info;
    int timeone = 0, timeplay = 0;
    QString user, screen, netplayer;
    // Kept as a QVariant so that a NULL end time, meaning a row not completed, can be told from
    // text.
    QVariant timeend;
};

// Filled by position in the recording hook, in the order text, title, style.
struct Box {
    QString text, title;
    int32_t style;
};

// A 150-column entry: column 33 the kind ("1" a command), 35-37 the count,
// 62-63 the code, 64 the play mode, 65-67 the screen.
QString entry(bool command, const QString &screen, const QString &code = QStringLiteral("00"),
              const QString &count = QStringLiteral("001"), const QString &mode = QStringLiteral("0"))
{
    // The indexes below count from 0, so column 33 is index 32. Each replacement must be exactly
    // as wide as the field (code 2, count 3, mode 1, screen 3), or the fields behind it shift and
    // the entry is no longer 150 characters.
    QString e(150, u' ');
    e.replace(32, 1, command ? QStringLiteral("1") : QStringLiteral("0"));
    e.replace(34, 3, count);
    e.replace(61, 2, code);
    e.replace(63, 1, mode);
    e.replace(64, 3, screen);
    return e;
}

// Runs statements on a connection of the test's own (opened and removed).
bool sql(const QString &file, const QStringList &statements)
{
    // The inner block ends the life of the database handle and the query before removeDatabase();
    // Qt warns about a connection still in use if a copy of it survives.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test.sql"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        // The && stops at the first failing statement, so later ones are not run on a
        // half-prepared file.
        for (const QString &s : statements)
            ok = ok && q.exec(s);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test.sql"));
    return ok;
}

// Rows of table "play" (of any columns).
int countRows(const QString &file)
{
    // Stays -1 when the file can't be opened or has no table "play", which keeps that case apart
    // from an empty table's 0.
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test.count"));
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT count(*) FROM play")) && q.next())
            n = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test.count"));
    return n;
}

// Returns the rows in ID order, so the index in the result follows the order of insertion. A
// failed query gives an empty vector, just like an empty table; countRows() tells the two apart.
std::vector<Row> readRows(const QString &file)
{
    std::vector<Row> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test.read"));
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT ID, timebegin, mark, info, timeone, timeplay, user, screen, "
                                  "netplayer, timeend FROM play ORDER BY ID"))) {
            while (q.next()) {
                rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toInt(), q.value(5).toInt(),
                                q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                                q.value(9)});
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test.read"));
    return rows;
}

// Three screens named Left, Middle and Right, a layout, no operator, a wall
// clock the test sets; boxes are recorded.
class PlayLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qm::path::setAppPath(dir.path());
        qm::PlayLogHooks &h = qm::playLogHooks();
        // These lambdas read the fixture's members when they are called, so a test can change
        // count, disabled, user or curUser between two log calls.
        h.Screen_Count = [this] { return count; };
        h.Screen_Disabled = [this](int16_t s) { return disabled.count(s) > 0; };
        h.Screen_Name = [](int16_t s) {
            // Screens are numbered from 1, hence the blank entry 0. The array ends at 6, so a test
            // may not raise count above that without adding names.
            const char *names[] = {"", "Left", "Middle", "Right", "Four", "Five", "Six"};
            return QString::fromLatin1(names[s]);
        };
        h.Sys_FileName = [] { return QStringLiteral("/shows/hall.zpp"); };
        h.User_Name = [this] { return user; };
        h.Cur_User = [this] { return curUser; };
        // The wall clock stands still at `now` (virtual time moves only when told).
        qm::clock::useVirtualClock(1);
        qm::clock::setVirtualWallTime(now);
        // Recording replaces showing, so tests can assert both that an error was reported once and
        // that a normal call reported nothing.
        qm::msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            boxes.push_back({text, title, style});
        };
    }
    void TearDown() override
    {
        // A connection left registered under this prefix fails the test: the log has to remove its
        // connection by name after use, on its error paths too.
        for (const QString &name : QSqlDatabase::connectionNames())
            EXPECT_FALSE(name.startsWith(QStringLiteral("qm.playlog"))) << name.toStdString();
    }
    QString file() const { return dir.filePath(QStringLiteral("qmdata/qmlog.db")); }
    std::vector<Row> rows() const { return readRows(file()); }
    // Play_State 1 makes a layout entry count as a start. With 0, the same call completes the
    // remembered row instead. The time is in milliseconds.
    void start(const QString &screen, uint64_t at)
    {
        qm::sys().Play_State = 1;
        playLog().Play_LogStart = at;
        QM_ProPlay_PlayLog_Add(0, entry(false, screen));
    }
    // Mode 2 completes the row remembered for the screen. Play_State is left as the test last set
    // it.
    void end(const QString &screen, uint64_t at)
    {
        playLog().Play_LogStop = at;
        QM_ProPlay_PlayLog_Add(2, entry(false, screen));
    }

    QTemporaryDir dir;
    int16_t count = 3;
    std::set<int16_t> disabled;
    QString user;
    int16_t curUser = 0;
    QDateTime now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    std::vector<Box> boxes;
};

TEST_F(PlayLogTest, CommandForEveryScreenAddsOneRowPerScreenInANewDatabase)
{
    // Neither the folder nor the file exists yet, so the single call below has to create the
    // folder, the database and the table.
    ASSERT_FALSE(QDir(dir.filePath(QStringLiteral("qmdata"))).exists());
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("000"), QStringLiteral("02")));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 3u);
    const char *screens[] = {"1.Left", "2.Middle", "3.Right"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].screen, QString::fromLatin1(screens[i]));
        EXPECT_EQ(r[i].mark, QStringLiteral("Work"));
        EXPECT_EQ(r[i].info, QStringLiteral("stop"));
        EXPECT_EQ(r[i].timebegin, QStringLiteral("2024-03-05 14:07:09"));
        EXPECT_EQ(r[i].timeone, 1);
        EXPECT_EQ(r[i].timeplay, 0);
        EXPECT_EQ(r[i].user, QStringLiteral("super administer"));
        EXPECT_EQ(r[i].netplayer, QString());
        // A command has no end, so its timeend stays NULL and its timeplay 0.
        EXPECT_TRUE(r[i].timeend.isNull());
    }
    EXPECT_TRUE(boxes.empty());
    // A command row is never a screen's play row.
    for (const qm::PlayLogRow &p : playLog().PlayLog_Row)
        EXPECT_EQ(p.row, 0);
    // The table as the log manager reads it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test.schema"));
        db.setDatabaseName(file());
        ASSERT_TRUE(db.open());
        QStringList names;
        const QSqlRecord rec = db.record(QStringLiteral("play"));
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        // Joining the names checks their order as well as their presence; an added or moved column
        // fails here.
        EXPECT_EQ(names.join(u','),
                  QStringLiteral("ID,timebegin,mark,info,timeone,timeplay,user,screen,netplayer,timeend"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test.schema"));
}

TEST_F(PlayLogTest, StartThenEndFillsSecondsPlayedAndEndTime)
{
    start(QStringLiteral("002"), 1'000'000);
    std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].mark, QStringLiteral("Play"));
    EXPECT_EQ(r[0].info, QStringLiteral("/shows/hall.zpp"));
    EXPECT_EQ(r[0].screen, QStringLiteral("2.Middle"));
    EXPECT_TRUE(r[0].timeend.isNull());
    // Slots are indexed by screen number, with 0 unused by a screen, so screen 2 needs at least
    // three of them.
    ASSERT_GE(playLog().PlayLog_Row.size(), 3u);
    EXPECT_EQ(playLog().PlayLog_Row[2].row, r[0].id);
    EXPECT_EQ(playLog().PlayLog_Row[2].start, 1'000'000);

    qm::clock::setVirtualWallTime(QDateTime(QDate(2024, 3, 5), QTime(14, 8, 8)));
    // 1,059,999 - 1,000,000 = 59,999 ms, which is logged as 59: part seconds are dropped, not
    // rounded. The end time comes from the wall clock instead, so the two values have separate
    // sources.
    end(QStringLiteral("002"), 1'059'999);
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].timeplay, 59);
    EXPECT_EQ(r[0].timeend.toString(), QStringLiteral("2024-03-05 14:08:08"));
    EXPECT_EQ(r[0].timebegin, QStringLiteral("2024-03-05 14:07:09"));

    // Completed once: a later end, or a layout entry while nothing plays,
    // leaves the recorded end alone and adds nothing.
    qm::clock::setVirtualWallTime(QDateTime(QDate(2024, 3, 5), QTime(15, 0, 0)));
    // If this completed the row a second time, timeplay would become 8000 (9,000,000 - 1,000,000
    // ms) and timeend 15:00:00.
    end(QStringLiteral("002"), 9'000'000);
    qm::sys().Play_State = 0;
    QM_ProPlay_PlayLog_Add(0, entry(false, QStringLiteral("002")));
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].timeplay, 59);
    EXPECT_EQ(r[0].timeend.toString(), QStringLiteral("2024-03-05 14:08:08"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayLogTest, LayoutEntryWhileNothingPlaysCompletesInsteadOfAdding)
{
    qm::sys().Play_State = 0;
    QM_ProPlay_PlayLog_Add(0, entry(false, QStringLiteral("001")));
    // With no row to complete, the call doesn't even create the database. This has to be checked
    // before rows(), because opening a connection could itself create the file.
    EXPECT_FALSE(QFile::exists(file()));

    start(QStringLiteral("001"), 5'000);
    qm::sys().Play_State = 0;
    // 7,500 - 5,000 = 2,500 ms, so 2 whole seconds are expected.
    playLog().Play_LogStop = 7'500;
    QM_ProPlay_PlayLog_Add(0, entry(false, QStringLiteral("001")));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].timeplay, 2);
    EXPECT_FALSE(r[0].timeend.isNull());
}

TEST_F(PlayLogTest, DisabledScreenGetsNoRowAndKeepsItsPlayRow)
{
    disabled = {2};
    playLog().PlayLog_Row.assign(4, {});
    // Marker values for the disabled screen. A start, a command and an end for all screens follow,
    // and none of them may touch this slot.
    playLog().PlayLog_Row[2] = {77, 5};
    start(QStringLiteral("000"), 1'000);
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("000"), QStringLiteral("01")));
    end(QStringLiteral("000"), 4'000);
    const std::vector<Row> r = rows();
    // Two play rows, then two command rows. The end adds nothing; it completes the first two with
    // 4,000 - 1,000 ms = 3 seconds.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].screen, QStringLiteral("1.Left"));
    EXPECT_EQ(r[1].screen, QStringLiteral("3.Right"));
    EXPECT_EQ(r[0].timeplay, 3);
    EXPECT_EQ(r[1].timeplay, 3);
    EXPECT_EQ(r[2].screen, QStringLiteral("1.Left"));
    EXPECT_EQ(r[3].screen, QStringLiteral("3.Right"));
    EXPECT_EQ(playLog().PlayLog_Row[2].row, 77);
    EXPECT_EQ(playLog().PlayLog_Row[2].start, 5);
}

TEST_F(PlayLogTest, EndAfterCommandCompletesThePlayRowNotTheCommandRow)
{
    start(QStringLiteral("001"), 10'000);
    // This command row gets a higher ID than the play row, so an end that simply took the screen's
    // newest row would complete the wrong one.
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001"), QStringLiteral("05")));
    end(QStringLiteral("001"), 25'000);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].mark, QStringLiteral("Play"));
    EXPECT_EQ(r[0].timeplay, 15);
    EXPECT_FALSE(r[0].timeend.isNull());
    EXPECT_EQ(r[1].mark, QStringLiteral("Work"));
    EXPECT_EQ(r[1].info, QStringLiteral("&Next page ->"));
    EXPECT_EQ(r[1].timeplay, 0);
    EXPECT_TRUE(r[1].timeend.isNull());
}

TEST_F(PlayLogTest, EndWhosePlayRowWasDeletedAddsNone)
{
    start(QStringLiteral("000"), 0);
    ASSERT_EQ(rows().size(), 3u);
    // Screen 2's slot still holds the ID of the deleted row, so its update finds nothing. That
    // counts neither as an error to report nor as a reason to insert a row.
    ASSERT_TRUE(sql(file(), {QStringLiteral("DELETE FROM play WHERE screen = '2.Middle'")}));
    end(QStringLiteral("000"), 3'000);
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].screen, QStringLiteral("1.Left"));
    EXPECT_EQ(r[1].screen, QStringLiteral("3.Right"));
    EXPECT_EQ(r[0].timeplay, 3);
    EXPECT_EQ(r[1].timeplay, 3);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayLogTest, NetworkCommandsMarkTheRowAndNameThePeer)
{
    // The peer's text is taken from entry 0 and copied whole into netplayer while Play_CmdSource
    // is 1.
    qm::netBlock().Net_PeerInfo[0] = QStringLiteral("192.168.1.7 Hall desk");
    qm::sys().Play_CmdSource = 1;
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001"), QStringLiteral("03")));
    start(QStringLiteral("001"), 0);
    qm::sys().Play_CmdSource = 2; // the queue manager: no peer
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001"), QStringLiteral("03")));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].mark, QStringLiteral("Work Net"));
    EXPECT_EQ(r[0].info, QStringLiteral("dark"));
    EXPECT_EQ(r[0].netplayer, QStringLiteral("192.168.1.7 Hall desk"));
    EXPECT_EQ(r[1].mark, QStringLiteral("Play Net"));
    EXPECT_EQ(r[1].netplayer, QStringLiteral("192.168.1.7 Hall desk"));
    EXPECT_EQ(r[2].mark, QStringLiteral("Work"));
    EXPECT_EQ(r[2].netplayer, QString());
}

TEST_F(PlayLogTest, CommandLabelsByCode)
{
    // An unknown code still gets its row, only with an empty label. That holds for a gap in the
    // range (06), a number past its end (17), letters and blanks.
    struct Case {
        const char *code, *label;
    } cases[] = {
        {"00", "play"},     {"05", "&Next page ->"},
        {"10", "time(&T)"}, {"16", "reboot(&R)"},
        {"06", ""},         {"17", ""},
        {"ab", ""},         {"  ", ""},
    };
    // Screen 001 gives one row per call, so row i belongs to case i in the checks below.
    for (const Case &c : cases)
        QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001"), QString::fromLatin1(c.code)));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].code);
        EXPECT_EQ(r[i].info, QString::fromUtf8(cases[i].label));
    }
    EXPECT_EQ(qm::PlayLog_CommandLabel(1), QStringLiteral("pause"));
    EXPECT_EQ(qm::PlayLog_CommandLabel(-1), QString());
}

TEST_F(PlayLogTest, PlayCountScreensAndOperator)
{
    // Modes 1 and 2 log a count of 1 whatever the entry says. Modes 0, 3 and blank use the entry's
    // count, where zero, a negative or a non-number becomes 1 and surrounding blanks are ignored
    // (" 7 " gives 7).
    struct Count {
        const char *mode, *count;
        int timeone;
    } counts[] = {
        {"1", "005", 1}, {"2", "009", 1}, {"0", "005", 5}, {"3", "012", 12},
        {"0", "000", 1}, {"0", "abc", 1}, {"0", "-03", 1}, {" ", " 7 ", 7},
    };
    for (const Count &c : counts) {
        QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001"), QStringLiteral("00"),
                                        QString::fromLatin1(c.count), QString::fromLatin1(c.mode)));
        const std::vector<Row> r = rows();
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.count);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().timeone, c.timeone);
    }

    // 0, a negative screen or one above the count: every screen.
    struct Screens {
        const char *screen;
        size_t rows;
    } screens[] = {{"000", 3}, {"002", 1}, {"003", 1}, {"004", 3}, {"999", 3}, {"-01", 3}, {"abc", 3}};
    for (const Screens &c : screens) {
        // Rows from the earlier loops are still in the table, so only the difference is compared.
        // With three screens, "003" adds one row, while "004" is out of range and adds three.
        const size_t before = rows().size();
        QM_ProPlay_PlayLog_Add(0, entry(true, QString::fromLatin1(c.screen)));
        EXPECT_EQ(rows().size() - before, c.rows) << c.screen;
    }

    // The operator's name; without one the super administrator's text.
    struct User {
        const char *name;
        int16_t cur;
        bool hook;
        const char *written;
    } users[] = {{"Zhang", 2, true, "Zhang"},
                 {"", 0, true, "super administer"},
                 {"", 3, true, ""},
                 {"", 0, false, "super administer"}};
    for (const User &u : users) {
        user = QString::fromLatin1(u.name);
        curUser = u.cur;
        // The hook isn't put back within the loop, so the case without it has to stay last. A
        // missing hook is treated like user number 0, whereas number 3 without a name writes an
        // empty user.
        if (!u.hook)
            qm::playLogHooks().Cur_User = nullptr;
        QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001")));
        EXPECT_EQ(rows().back().user, QString::fromLatin1(u.written)) << u.name << " " << u.cur;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayLogTest, ScreenBeyondTheRememberedRowsGrowsThem)
{
    // Screen 5 must lie within the count; with the usual 3 it would be taken as meaning every
    // screen.
    count = 6;
    // Slots 0 and 1 only, so remembering screen 5 has to enlarge the vector to at least six before
    // writing to it.
    playLog().PlayLog_Row.assign(2, {});
    start(QStringLiteral("005"), 100);
    ASSERT_GE(playLog().PlayLog_Row.size(), 6u);
    EXPECT_EQ(playLog().PlayLog_Row[5].row, 1);
    EXPECT_EQ(rows().at(0).screen, QStringLiteral("5.Five"));
}

TEST_F(PlayLogTest, FileWithoutTableOrColumnOrNoDatabaseIsReportedAndNotWritten)
{
    struct Case {
        const char *name;
        QStringList statements; // empty: the file holds text
        // The -1 is countRows()'s answer for a missing table, so it proves that no "play" table
        // was added to a database holding something else. The text file's value isn't compared.
        int rowsBefore;
    } cases[] = {
        {"no table", {QStringLiteral("CREATE TABLE other (a TEXT)")}, -1},
        {"missing column",
         {QStringLiteral(
              "CREATE TABLE play (ID INTEGER PRIMARY KEY AUTOINCREMENT, timebegin TEXT, mark TEXT, "
              "info TEXT, timeone INTEGER, timeplay INTEGER, user TEXT, screen TEXT, timeend TEXT)"),
          QStringLiteral("INSERT INTO play (mark) VALUES ('Play')")},
         1},
        {"not a database", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its file from nothing, or the CREATE statements would run into the
        // previous case's contents.
        QFile::remove(file());
        if (c.statements.isEmpty())
            ASSERT_TRUE(
                qm::test::writeFile(file(), QByteArray("ID;timebegin;mark\r\n1;2024-01-01;Play\r\n")));
        else
            ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("qmdata"))) && sql(file(), c.statements));
        const QByteArray before = qm::test::readFile(file());
        boxes.clear();
        playLog().PlayLog_Row.clear();
        start(QStringLiteral("000"), 0);
        // The start addresses three screens, yet the failure is reported once per call, not once
        // per screen.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Log ManagerError Prompt"));
        EXPECT_EQ(boxes[0].style, MB_Warning);
        EXPECT_TRUE(boxes[0].text.contains(file())) << boxes[0].text.toStdString();
        for (const qm::PlayLogRow &p : playLog().PlayLog_Row)
            EXPECT_EQ(p.row, 0);
        // A text file can't be queried for rows, so it is compared byte for byte instead.
        if (c.statements.isEmpty())
            EXPECT_EQ(qm::test::readFile(file()), before);
        else
            EXPECT_EQ(countRows(file()), c.rowsBefore);
    }
    // boxes is cleared for each case, so this sees the last one's message; the text-file case has
    // to remain at the end of the table.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("not a database")));
}

TEST_F(PlayLogTest, EmptyFileGetsTheTable)
{
    // SQLite takes a zero-length file as an empty database, so the table is created here, unlike
    // in a file that already holds other content.
    ASSERT_TRUE(qm::test::writeFile(file(), QByteArray()));
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001")));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

// Another connection that holds a write transaction on the log.
struct Writer {
    explicit Writer(const QString &file, const QString &name) : name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. ok tells the
        // test whether the lock is really held, without which the waiting checks would prove
        // nothing.
        ok = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")) &&
             QSqlQuery(db).exec(QStringLiteral("INSERT INTO play (mark) VALUES ('other')"));
    }
    // Ends the transaction with the given statement, COMMIT or ROLLBACK, and closes the
    // connection. Call it before the destructor, which only removes the connection's name.
    void finish(const char *how)
    {
        QSqlDatabase db = QSqlDatabase::database(name);
        QSqlQuery(db).exec(QString::fromLatin1(how));
        db.close();
    }
    ~Writer() { QSqlDatabase::removeDatabase(name); }
    QString name;
    bool ok = false;
};

TEST_F(PlayLogTest, LockedDatabaseIsWaitedForAndReportedPastTwoSeconds)
{
    // Creates the table that Writer inserts into, and gives the first of the rows counted below.
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("001")));
    ASSERT_EQ(rows().size(), 1u);

    // A writer that commits soon: the call waits for it and writes.
    {
        std::promise<bool> locked;
        std::promise<void> called;
        std::thread other([&] {
            {
                // Built, finished and destroyed inside the thread, because Qt allows a connection
                // to be used only from the thread that created it.
                Writer w(file(), QStringLiteral("test.thread"));
                locked.set_value(w.ok);
                // called is set only after start() returns, and start() needs the lock held here.
                // When the log waits as it should, this therefore runs its full 300 ms and then
                // commits, well within the log's two seconds.
                called.get_future().wait_for(std::chrono::milliseconds(300));
                w.finish("COMMIT");
            }
        });
        // Waits until the other thread holds the lock; otherwise start() could write first and
        // never meet it.
        ASSERT_TRUE(locked.get_future().get());
        start(QStringLiteral("001"), 0);
        called.set_value();
        // The thread refers to both promises by reference, so it must end before they go out of
        // scope.
        other.join();
        EXPECT_TRUE(boxes.empty());
        const std::vector<Row> r = rows();
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[1].mark, QStringLiteral("other"));
        EXPECT_EQ(r[2].mark, QStringLiteral("Play"));
        // The other writer took an ID in between, so the remembered one must be that of the log's
        // own insert.
        EXPECT_EQ(playLog().PlayLog_Row[1].row, r[2].id);
    }

    // A writer that holds on: after the time-out the call reports it and
    // leaves the screen's play row as it was.
    const qm::PlayLogRow remembered = playLog().PlayLog_Row[1];
    {
        Writer w(file(), QStringLiteral("test.holder"));
        ASSERT_TRUE(w.ok);
        // Measures real time; the fixture's virtual clock stands still and would show no wait.
        QElapsedTimer t;
        t.start();
        start(QStringLiteral("000"), 0);
        // Slightly under two seconds, to leave room for timer granularity.
        EXPECT_GE(t.elapsed(), 1900);
        w.finish("ROLLBACK");
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Log ManagerError Prompt"));
    // The count is unchanged: the holder's insert was rolled back and the log wrote none of its
    // three rows.
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(playLog().PlayLog_Row[1].row, remembered.row);

    // Free again: the next call writes.
    QM_ProPlay_PlayLog_Add(0, entry(true, QStringLiteral("000")));
    // Three rows from before plus one for each of the three screens; the earlier time-out leaves
    // nothing behind that blocks or repeats.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
