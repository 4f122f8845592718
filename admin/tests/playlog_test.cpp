/*
 * Fills a temporary play log with six rows through the program's own writer, then searches it and
 * compares the row IDs, the cell texts and the state left behind. IDs follow the order of writing,
 * so an expected 4 means the fourth item of the fixture's list, whatever its date. The searches by
 * choice run against a fixed day, which keeps their date limits stable. A separate test without
 * the fixture covers a missing file and one that is no database.
 */
#include "admin/playlog.h"

#include "admin/tests/playlog_rows.h"
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qm::admin;
using qm::admin::test::LogItem;

QDateTime at(int y, int mo, int d, int h, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

class SysLogSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The dates are deliberately out of step with the IDs: row 5 is the oldest, in the last
        // second of 2023, and row 6 the latest. Seconds of 0 write a play without an end.
        qm::admin::test::writeLog(dir.path(), {
            {at(2024, 3, 5, 10), false, QStringLiteral("/shows/it's 100%.zpp"), 0, 2, 90},   // 1
            {at(2024, 3, 5, 11), false, QStringLiteral("/shows/plain.zpp"), 0, 1, 30},       // 2
            {at(2024, 3, 4, 9), true, QString(), 2},                                          // 3 stop
            {at(2024, 2, 10, 8), false, QStringLiteral("/shows/a_b.zpp"), 0, 3, 60, true},   // 4 Play Net
            {at(2023, 12, 31, 23, 59, 59), false, QStringLiteral("/shows/100 percent.zpp")}, // 5
            {at(2024, 3, 5, 12), true, QString(), 0, 1, 0, true},                             // 6 Work Net
        });
        file = dir.filePath(QStringLiteral("qmdata/qmlog.db"));
        ASSERT_TRUE(QFile::exists(file));
    }
    std::vector<int> ids(LogQuery q)
    {
        // Day, month and year searches, and a range without an end, are reckoned from this date,
        // so it must match the fixture's latest day.
        q.today = QDate(2024, 3, 5);
        // No path is given, so the search takes the default log, in the program folder that
        // writeLog has set.
        const LogSearch r = SysLog_Search(q);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        std::vector<int> out;
        for (const LogCells &c : r.rows)
            out.push_back(c[1].toInt());
        return out;
    }
    QTemporaryDir dir;
    QString file;
};

// "Newest" means the highest ID: row 5 from 2023 comes before row 4 from 2024 when everything is
// listed.
TEST_F(SysLogSearch, ChoicesSelectTheirRowsNewestFirst)
{
    const QString play = QStringLiteral("Play"), work = QStringLiteral("Work");
    struct Case {
        const char *name;
        LogQuery q;
        std::vector<int> want;
    };
    // Dates left out stay null, which is how a range with an open start or end is asked for.
    auto q = [](LogKind kind, QString mark, QString key, LogDate date, QDate from = {}, QDate to = {}) {
        LogQuery x;
        x.kind = kind;
        x.mark = std::move(mark);
        x.keyword = std::move(key);
        x.date = date;
        x.from = from;
        x.to = to;
        return x;
    };
    // Both ends of a range count: 2024-02-10 to 2024-03-04 returns rows 4 and 3, which lie on
    // those very days. The year search must drop row 5, one second before 2024 begins.
    const Case cases[] = {
        {"everything", q(LogKind::All, {}, {}, LogDate::All), {6, 5, 4, 3, 2, 1}},
        {"this day", q(LogKind::All, {}, {}, LogDate::Day), {6, 2, 1}},
        {"this month", q(LogKind::All, {}, {}, LogDate::Month), {6, 3, 2, 1}},
        {"this year", q(LogKind::All, {}, {}, LogDate::Year), {6, 4, 3, 2, 1}},
        {"range", q(LogKind::All, {}, {}, LogDate::Range, QDate(2024, 2, 10), QDate(2024, 3, 4)), {4, 3}},
        {"range without start", q(LogKind::All, {}, {}, LogDate::Range, {}, QDate(2024, 2, 10)), {5, 4}},
        {"range without end is up to today", q(LogKind::All, {}, {}, LogDate::Range, QDate(2024, 3, 5)), {6, 2, 1}},
        {"plays with their Net form", q(LogKind::Mark, play, {}, LogDate::All), {5, 4, 2, 1}},
        {"commands", q(LogKind::Mark, work, {}, LogDate::All), {6, 3}},
        {"state keyword looks at the mark", q(LogKind::Mark, play, QStringLiteral("Net"), LogDate::All), {4}},
        {"quote and percent", q(LogKind::Info, {}, QStringLiteral("it's 100%"), LogDate::All), {1}},
        {"a lone percent is literal", q(LogKind::Info, {}, QStringLiteral("%"), LogDate::All), {1}},
        {"an underscore is literal", q(LogKind::All, {}, QStringLiteral("_"), LogDate::All), {4}},
        {"digits anywhere", q(LogKind::Info, {}, QStringLiteral("100"), LogDate::All), {5, 1}},
        {"injection stays text", q(LogKind::All, {}, QStringLiteral("x' or '1'='1"), LogDate::All), {}},
        {"backslash is literal", q(LogKind::All, {}, QStringLiteral("\\"), LogDate::All), {}},
        {"a wildcard in the mark", q(LogKind::Mark, QStringLiteral("P%"), {}, LogDate::All), {}},
        {"keyword and day", q(LogKind::Info, {}, QStringLiteral("plain"), LogDate::Day), {2}},
    };
    // As SQL wildcards, "%" and "_" would match nearly any text. Here they find only rows 1 and 4,
    // whose names contain those characters.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.q), c.want);
    }
}

TEST_F(SysLogSearch, CellsComeInGridColumnsAndTheFileIsOnlyRead)
{
    const QByteArray before = qm::test::readFile(file);
    LogQuery q;
    // With every date wanted, the query needs no day to reckon from, so today is left unset.
    q.date = LogDate::All;
    const LogSearch r = SysLog_Search(q);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 6u);
    // The rows run 6, 5, 4 and so on, which puts ID 4 at index 2.
    const LogCells &net = r.rows[2]; // ID 4
    // The play starts at 08:00:00 and lasts 60 seconds, so its end reads 08:01:00. The length
    // appears in columns 2 and 7, and the address is the one writeLog gives to network rows.
    const QStringList want = {QString(), QStringLiteral("4"), QStringLiteral("60"), QStringLiteral("2024-02-10 08:00:00"),
                              QStringLiteral("Play Net"), QStringLiteral("/shows/a_b.zpp"), QStringLiteral("3"),
                              QStringLiteral("60"), QStringLiteral("2024-02-10 08:01:00"), QStringLiteral("ann"),
                              QStringLiteral("1.Hall"), QStringLiteral("10.0.0.9")};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(net[std::size_t(k)], want[k]) << k;
    EXPECT_EQ(qm::test::readFile(file), before);
    // Qt keeps named connections in a global list until they are removed, so a search that did not
    // clean up would show here.
    for (const QString &name : QSqlDatabase::connectionNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("qm_syslog"))) << name.toStdString();
}

TEST(SysLogSearchFailure, MissingOrForeignDatabaseIsAnErrorAndNothingIsCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("qmdata/qmlog.db"));
    // SQLite by default creates a missing file when it opens one, so the search has to refuse the
    // path without leaving an empty log behind.
    LogSearch r = SysLog_Search({}, missing);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(missing)) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));

    // SQLite can open such a file without complaint and fail only at the first statement, so an
    // error from the query must be reported as well as one from opening.
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    qm::test::writeFile(junk, QByteArray("not a database at all, not even close......"));
    r = SysLog_Search({}, junk);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.rows.empty());
}

} // namespace
