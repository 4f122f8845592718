// The shift counters on a real SQLite file, with the wall clock virtual.
#include "system/shift.h"

#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::system;

namespace {

// Each test works on a real database file in a temporary folder. The time comes from a virtual
// clock, and message boxes are collected so that they can be counted and none waits for a click.
class ShiftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The application path ends with a slash.
        path::setAppPath(dir.path() + u'/');
        msgBox().show = [this](const QString &t, const QString &, int32_t) { boxes.push_back(t); };
        sys().Sys_Variant = 24;
        // One row is made for each slot, so a day has 48 rows with Mark 1 to 48.
        mainwin::startup().Com_SlotMax = 48;
        layout().Cur_Screen = 1;
        clock::useVirtualClock(1000);
    }
    void TearDown() override
    {
        // The file is closed here because the folder is removed later, when the members are
        // destroyed.
        Shift_CloseDb();
        clock::setVirtualWallTime(QDateTime());
        clock::useRealClock();
    }
    // Moves the wall clock only. The day that counts are booked on is Shift_Day, which the tests
    // set themselves.
    void at(const char *day, const char *time)
    {
        clock::setVirtualWallTime(QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate),
                                            QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm"))));
    }
    // Goes the way of the program's start: the install fills the hook, and the hook opens the
    // file.
    void open()
    {
        Sys_Shift_Install();
        mainwin::laterHooks().Shift_Open();
        ASSERT_FALSE(shiftState().Shift_Conn.isEmpty());
    }
    // "day:mark:N1/N2/N3" of every row, in ID order.
    QStringList rows()
    {
        // Uses the module's own connection by its name, so the query sees what the module has just
        // written.
        QSqlQuery q(QSqlDatabase::database(shiftState().Shift_Conn));
        q.exec(QStringLiteral("select * from LOG order by ID"));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2:%3/%4/%5")
                       .arg(q.value(1).toString(), q.value(2).toString(), q.value(5).toString(),
                            q.value(6).toString(), q.value(7).toString());
        return out;
    }
    // The colon behind the mark keeps mark 1 from matching mark 10. What is returned is the part
    // after it, such as "0/5/9", or "none" when the day has no such row.
    QString row(const QString &day, int mark)
    {
        for (const QString &r : rows())
            if (r.startsWith(day + u':' + QString::number(mark) + u':'))
                return r.section(u':', 2);
        return QStringLiteral("none");
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(shiftState().Shift_Conn));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    QTemporaryDir dir;
    QStringList boxes;
};

TEST(ShiftColumn, TheHourChoosesTheShift)
{
    // The shifts begin at 06:00, 14:00 and 22:00. A shift includes its first minute and ends
    // before the next one's, and N3 runs over midnight.
    const struct {
        const char *time, *column;
    } cases[] = {{"00:00", "N3"}, {"00:30", "N3"}, {"05:59", "N3"}, {"06:00", "N1"}, {"13:59", "N1"},
                 {"14:00", "N2"}, {"21:59", "N2"}, {"22:00", "N3"}, {"23:59", "N3"}};
    for (const auto &c : cases)
        EXPECT_EQ(Shift_Column(QTime::fromString(QString::fromLatin1(c.time), QStringLiteral("HH:mm"))),
                  QString::fromLatin1(c.column))
            << c.time;
}

TEST_F(ShiftTest, TheStartMakesTheFileTheTableAndTheDaysRowsOnce)
{
    at("2026-12-28", "08:00");
    open();
    const QStringList first = rows();
    ASSERT_EQ(first.size(), 48);
    EXPECT_EQ(first.front(), QStringLiteral("2026-12-28:1:0/0/0"));
    EXPECT_EQ(first.back(), QStringLiteral("2026-12-28:48:0/0/0"));
    // The start also fills the shown texts: the last slot's counter and the day's sum read "0" and
    // are not left empty.
    EXPECT_EQ(textFields().Counter_Text(48, 1), QStringLiteral("0"));
    EXPECT_EQ(textFields().Day_Sum[0], QStringLiteral("0"));
    // Positions 0, 2 and 5-7 are ID, Mark and the shift columns.
    QSqlQuery q(QSqlDatabase::database(shiftState().Shift_Conn));
    ASSERT_TRUE(q.exec(QStringLiteral("select * from LOG where Mark = 7")) && q.next());
    EXPECT_EQ(q.record().fieldName(0), QStringLiteral("ID"));
    EXPECT_EQ(q.record().fieldName(2), QStringLiteral("Mark"));
    EXPECT_EQ(q.record().fieldName(5) + q.record().fieldName(6) + q.record().fieldName(7), QStringLiteral("N1N2N3"));
    // A second start (the file kept) adds nothing.
    Shift_CloseDb();
    // Same file and same day: the rows are found and not made again.
    open();
    EXPECT_EQ(rows().size(), 48);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// The counts of the night go to N3 of the day before; at 06:00 the system
// timer moves Shift_Day and the next write makes the new day's rows.
TEST_F(ShiftTest, CountsOnVirtualTimeGoToTheShiftOfTheirDay)
{
    at("2026-12-27", "15:00");
    // The timer that moves this day does not run in the test, so the test moves it by hand.
    mainwin::timers().Shift_Day = QDate(2026, 12, 27);
    open();
    auto count = [](int mark, const char *v) { textFields().Counter_Text(mark, 1) = QString::fromLatin1(v); };
    count(1, "5");
    count(2, "x7"); // not a number: 0
    QM_ProPlay_LogDay_Count_Add(1);
    // The calendar is on the 28th, but Shift_Day is still the 27th. 00:30 belongs to N3, so the 9
    // joins the 5 written to N2 at 15:00, and the row reads 0/5/9.
    at("2026-12-28", "00:30");
    count(1, "9");
    QM_ProPlay_LogDay_Count_Add(1);
    QM_ProPlay_LogDay_Check();
    EXPECT_EQ(row(QStringLiteral("2026-12-27"), 1), QStringLiteral("0/5/9"));
    EXPECT_EQ(row(QStringLiteral("2026-12-27"), 2), QStringLiteral("0/0/0"));
    EXPECT_EQ(row(QStringLiteral("2026-12-28"), 1), QStringLiteral("none"));
    // Entries 1 to 3 are the sums of the shifts and entry 0 the sum of the day: 5 + 9 = 14. The
    // "x7" of device 2 adds nothing.
    EXPECT_EQ(textFields().Day_Sum[2], QStringLiteral("5"));
    EXPECT_EQ(textFields().Day_Sum[3], QStringLiteral("9"));
    EXPECT_EQ(textFields().Day_Sum[0], QStringLiteral("14"));

    at("2026-12-28", "06:00");
    mainwin::timers().Shift_Day = QDate(2026, 12, 28);
    count(1, "3");
    QM_ProPlay_LogDay_Count_Add(1); // no rows yet: nothing written
    QM_ProPlay_LogDay_Check();      // the day's rows, counts "0"
    EXPECT_EQ(row(QStringLiteral("2026-12-28"), 1), QStringLiteral("0/0/0"));
    // Making the rows of a new day sets the counters back, so the 3 counted before they existed is
    // gone.
    EXPECT_EQ(textFields().Counter_Text(1, 1), QStringLiteral("0"));
    count(1, "4");
    QM_ProPlay_LogDay_Count_Add(1);
    EXPECT_EQ(row(QStringLiteral("2026-12-28"), 1), QStringLiteral("4/0/0"));
    EXPECT_EQ(row(QStringLiteral("2026-12-27"), 1), QStringLiteral("0/5/9"));
    // Two days of 48 rows each.
    EXPECT_EQ(rows().size(), 96);
}

// Rows of the day are found by their exact date and written by their Mark:
// neither a date that merely contains the day nor the order of the rows
// (an import) moves a count to another device; a text that looks like SQL is
// only a value.
TEST_F(ShiftTest, RowsAreMatchedByExactDayAndByMark)
{
    at("2026-12-28", "09:00");
    mainwin::timers().Shift_Day = QDate(2026, 12, 28);
    open();
    // Marks 1 and 2 are put back in the opposite order, so their IDs no longer follow the marks.
    // Counts written by position would swap the 11 and the 22.
    exec(QStringLiteral("delete from LOG where Mark in (1, 2)"));
    exec(QStringLiteral("insert into LOG (日期, Mark, IDUser, N1, N2, N3) values ('2026-12-28', 2, 2, 0, 0, 0)"));
    exec(QStringLiteral("insert into LOG (日期, Mark, IDUser, N1, N2, N3) values ('2026-12-28', 1, 1, 0, 0, 0)"));
    // This date contains the day but is not equal to it. A search for a part of the text would
    // find this row too.
    exec(QStringLiteral("insert into LOG (日期, Mark, IDUser, N1, N2, N3) values ('x2026-12-28x', 1, 1, 0, 0, 0)"));
    textFields().Counter_Text(1, 1) = QStringLiteral("11");
    textFields().Counter_Text(2, 1) = QStringLiteral("22");
    // Like "x7" above, this is not a number and is stored as 0. Were it pasted into the statement,
    // its quote would end the value and the table would be dropped.
    textFields().Counter_Text(3, 1) = QStringLiteral("0'); drop table LOG; --");
    QM_ProPlay_LogDay_Count_Add(1);
    QM_ProPlay_LogDay_Check();
    EXPECT_EQ(row(QStringLiteral("2026-12-28"), 1), QStringLiteral("11/0/0"));
    EXPECT_EQ(row(QStringLiteral("2026-12-28"), 2), QStringLiteral("22/0/0"));
    EXPECT_EQ(row(QStringLiteral("2026-12-28"), 3), QStringLiteral("0/0/0"));
    EXPECT_EQ(row(QStringLiteral("x2026-12-28x"), 1), QStringLiteral("0/0/0"));
    EXPECT_EQ(textFields().Day_Sum[1], QStringLiteral("33"));
    // 48 rows less the 2 deleted, plus the 3 inserted.
    EXPECT_EQ(rows().size(), 49);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ShiftTest, AFileThatCannotBeOpenedIsReportedAtEveryCall)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("qmlcd24.db"))); // a folder in the file's place
    // The fixture's open() is not used, since it demands a connection and here there must be none.
    Sys_Shift_Install();
    mainwin::laterHooks().Shift_Open();
    EXPECT_TRUE(shiftState().Shift_Conn.isEmpty());
    QM_ProPlay_LogDay_Count_Add(1);
    QM_ProPlay_LogDay_Check();
    // One message each for the open, the write and the check.
    EXPECT_EQ(boxes.size(), 3);
}

} // namespace
