// The kanban log library without its window: rows made by the shift
// counters' own writer in a real SQLite file, searched, totalled, deleted and
// planned as a workbook.
#include "admin/kanbanlog.h"

#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "system/shift.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::admin;

namespace {

// Checks the kanban log functions in two ways: some tests pass plain values and compare texts,
// numbers and plans, while the fixture's tests search and delete rows in a SQLite file in a
// temporary folder. SetUp lets the shift counters write three days of rows, then overwrites a few
// cells so that the expected sums are known. Searches through the fixture pin today to kToday, so
// month and year bounds do not move with the real date. Clock, language, variant and log
// connection are shared program state: SetUp sets them before the rows are written, and TearDown
// closes the connection and returns to the real clock.
const QDate kToday(2026, 12, 28);

// GoogleTest builds a new fixture object for each test, so the folder and database start fresh and
// rows deleted in one test are still there in the next.
class KanbanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        path::setAppPath(dir.path() + u'/');
        // Collects message texts instead of opening a box, so the assertion after the writer has
        // run can print what it complained about.
        msgBox().show = [this](const QString &t, const QString &, int32_t) { boxes << t; };
        sys().Sys_Variant = 24;
        mainwin::startup().Com_SlotMax = 48;
        layout().Cur_Screen = 1;
        clock::useVirtualClock(1000);
        // Three days of 48 device rows each, written by the counters' writer.
        system::Sys_Shift_Install();
        // The dates lie in three months and two years. Seen from kToday, a month search finds 48
        // rows, a year search 96 and a search over all dates 144. kToday comes last, so the clock
        // and Shift_Day stay on it for the test.
        for (const QDate &d : {QDate(2025, 12, 31), QDate(2026, 11, 30), kToday}) {
            clock::setVirtualWallTime(QDateTime(d, QTime(10, 0)));
            mainwin::timers().Shift_Day = d;
            // The connection name is empty only in the first pass, which opens the database; the
            // later passes add their day through the open connection.
            if (system::shiftState().Shift_Conn.isEmpty())
                mainwin::laterHooks().Shift_Open();
            else
                system::QM_ProPlay_LogDay_Update();
        }
        ASSERT_FALSE(system::shiftState().Shift_Conn.isEmpty());
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        // The null N3 must show as an empty cell and count as nothing: 10 + 20 gives a row total
        // of 30.
        exec(QStringLiteral("update LOG set N1 = 10, N2 = 20, N3 = null where Mark = 1 and 日期 = '2026-12-28'"));
        // Row total 1.5 + 2 + 3 = 6.5, which makes the day's total 36.5. The quote and percent
        // sign in the model test how a keyword is bound and escaped.
        exec(QStringLiteral("update LOG set N1 = 1.5, N2 = 2, N3 = 3, 型号 = 'it''s 100%' where Mark = 3 and "
                            "日期 = '2026-12-28'"));
        // Holds a real underscore. A search for "_s" must find this row alone; as a wildcard the
        // underscore would also match the "'s" of device 3.
        exec(QStringLiteral("update LOG set 型号 = 'it_s 1000' where Mark = 4 and 日期 = '2026-12-28'"));
        // A value outside December: it lifts the year's total from 36.5 to 43.5 and leaves the
        // month's alone.
        exec(QStringLiteral("update LOG set N2 = 7 where Mark = 2 and 日期 = '2026-11-30'"));
    }
    void TearDown() override
    {
        // Closed while the temporary folder still exists, since dir is destroyed only after
        // TearDown.
        system::Shift_CloseDb();
        clock::setVirtualWallTime(QDateTime());
        clock::useRealClock();
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return.
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(system::shiftState().Shift_Conn));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // Takes the query by value so that it can set today; the cases may therefore leave that field
    // out. A failed search is recorded, but the grid is still returned.
    KanbanGrid search(KanbanQuery q)
    {
        q.today = kToday;
        const KanbanSearch r = Kanban_Search(q);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        return r.grid;
    }
    QTemporaryDir dir;
    QStringList boxes;
};

// Grid row r's cells c0..c1 joined by "|".
QString cells(const KanbanGrid &g, size_t r, size_t c0, size_t c1)
{
    QStringList out;
    // c1 is included, so columns 0 to 9 give ten cells and nine separators.
    for (size_t c = c0; c <= c1; ++c)
        out << g.rows[r][c];
    return out.join(u'|');
}

TEST(KanbanCells, NumbersLabelsAndDecimals)
{
    // Numbers are read from the front of the cell: "7abc" gives 7, "1e2x" 100 and "abc" 0. Two
    // devices share a label number, odd ones getting A and even ones B, so 3 is 2A and 48 is 24B.
    // Halves go to the even neighbour: 2.5 becomes 2 and so 1B, 3.5 becomes 4 and so 2B. For 1e20
    // the label stops at half of 1e14, although the number itself is not cut.
    const struct {
        const char *cell;
        double number;
        const char *label;
    } cases[] = {
        {"1", 1, "1A"},     {"2", 2, "1B"},       {"3", 3, "2A"},     {"48", 48, "24B"},
        {"", 0, "0B"},      {"2.5", 2.5, "1B"},   {"3.5", 3.5, "2B"}, {"7abc", 7, "4A"},
        {" -1", -1, "0B"},  {"1e2x", 100, "50B"}, {"abc", 0, "0B"},   {"99999999999999999999", 1e20, "50000000000000B"},
    };
    for (const auto &c : cases) {
        const QString cell = QString::fromLatin1(c.cell);
        EXPECT_DOUBLE_EQ(Kanban_Number(cell), c.number) << c.cell;
        EXPECT_EQ(Kanban_DeviceLabel(cell), QString::fromLatin1(c.label)) << c.cell;
    }
    // The integers count ten-thousandths: 12345 is 1.2345, and 15000 loses its trailing zeros to
    // become 1.5.
    const std::pair<int64_t, const char *> decimals[] = {
        {300000, "30"}, {12345, "1.2345"}, {15000, "1.5"}, {-5000, "-0.5"}, {0, "0"}};
    for (const auto &[v, text] : decimals)
        EXPECT_EQ(Kanban_Decimal(v), QString::fromLatin1(text));
}

TEST(KanbanSqlText, ConditionsAreBound)
{
    // The condition text holds placeholders only, and the values follow in the same order: mark or
    // keyword before the two dates. In the keyword, underscore, percent and backslash each get a
    // backslash, while the quote stays as it is because the value is bound. Month and year run to
    // their last day, even past today.
    const struct {
        const char *name;
        KanbanQuery q;
        const char *where;
        QVariantList values;
    } cases[] = {
        {"day", {QString(), 0, KanbanDate::Day, {}, {}, kToday}, " where date(日期) between ? and ?",
         {"2026-12-28", "2026-12-28"}},
        {"mark 3, month", {QString(), 3, KanbanDate::Month, {}, {}, kToday},
         " where Mark = ? and date(日期) between ? and ?", {3, "2026-12-01", "2026-12-31"}},
        {"keyword, year", {QStringLiteral("it's 1_0%\\"), 0, KanbanDate::Year, {}, {}, kToday},
         " where 型号 like ? escape '\\' and date(日期) between ? and ?",
         {QStringLiteral("%it's 1\\_0\\%\\\\%"), "2026-01-01", "2026-12-31"}},
        {"range, empty start", {QString(), 0, KanbanDate::Range, {}, QDate(2026, 2, 1), kToday},
         " where date(日期) between ? and ?", {"2000-01-01", "2026-02-01"}},
        {"all", {QString(), 0, KanbanDate::All, {}, {}, kToday}, "", {}},
    };
    for (const auto &c : cases) {
        const KanbanSql s = Kanban_Query(c.q);
        EXPECT_EQ(s.text, QStringLiteral("select * from LOG") + QString::fromUtf8(c.where) +
                              QStringLiteral(" order by 日期 desc, Mark, ID asc"))
            << c.name;
        EXPECT_EQ(s.values, c.values) << c.name;
    }
}

TEST_F(KanbanTest, SearchesFillLabelsTotalsAndSums)
{
    const KanbanGrid day = search({});
    // Header row, totals row and 48 device rows, so record n stands in grid row n + 1.
    ASSERT_EQ(day.rows.size(), 50u);
    EXPECT_EQ(cells(day, 0, 0, 9), QStringLiteral("No.|ID|日期|设备|IDUser|合计|06:00--14:00|14:00--22:00|22:00--06:00|型号"));
    EXPECT_EQ(cells(day, 1, 0, 8), QStringLiteral("total|||||36.5|11.5|22|3"));
    // Leaves out columns 1 and 2, the ID and the date, and ends in a separator because N3 is null.
    EXPECT_EQ(cells(day, 2, 0, 0) + u'|' + cells(day, 2, 3, 8), QStringLiteral("1|1A|1|30|10|20|"));
    EXPECT_EQ(cells(day, 4, 3, 9), QStringLiteral("2A|3|6.5|1.5|2|3|it's 100%"));
    EXPECT_EQ(day.rows[49][3], QStringLiteral("24B"));

    const struct {
        const char *name;
        KanbanQuery q;
        size_t records;
        const char *firstDevice;
        const char *total;
    } cases[] = {
        {"mark 2, all dates", {QString(), 2, KanbanDate::All}, 3, "1B", "7"},
        {"this month", {QString(), 0, KanbanDate::Month}, 48, "1A", "36.5"},
        {"this year", {QString(), 0, KanbanDate::Year}, 96, "1A", "43.5"},
        {"range over months", {QString(), 0, KanbanDate::Range, QDate(2026, 2, 1), QDate(2026, 11, 30)}, 48, "1A", "7"},
        {"range, start after end", {QString(), 0, KanbanDate::Range, QDate(2026, 12, 1), QDate(2026, 11, 1)}, 0, "", "0"},
        {"keyword with quote and %", {QStringLiteral("it's 100%")}, 1, "2A", "6.5"},
        {"underscore is itself", {QStringLiteral("_s")}, 1, "2B", "0"},
        {"keyword matches nothing", {QStringLiteral("%'; drop table LOG; --")}, 0, "", "0"},
    };
    for (const auto &c : cases) {
        const KanbanGrid g = search(c.q);
        // An empty result still has one blank row below header and totals, so the grid never has
        // fewer than three rows and rows[2] can be read in each case.
        EXPECT_EQ(g.rows.size(), std::max<size_t>(c.records, 1) + 2) << c.name;
        EXPECT_EQ(g.rows[2][3], QString::fromLatin1(c.firstDevice)) << c.name;
        EXPECT_EQ(g.rows[1][5], QString::fromLatin1(c.total)) << c.name;
        if (c.records == 0)
            EXPECT_EQ(cells(g, 1, 5, 8) + u'/' + cells(g, 2, 0, 9), QStringLiteral("0|0|0|0/|||||||||")) << c.name;
    }
    // Newest day first, then by device.
    const KanbanGrid all = search({QString(), 0, KanbanDate::All});
    ASSERT_EQ(all.rows.size(), 146u);
    // With 48 rows a day, rows 2, 50 and 98 are the first rows of the three days.
    EXPECT_EQ(all.rows[2][2] + all.rows[50][2] + all.rows[98][2], QStringLiteral("2026-12-282026-11-302025-12-31"));
}

TEST_F(KanbanTest, DeleteRunsAndClosedConnection)
{
    const KanbanGrid g = search({});
    // Both ends are grid rows in either order, and record numbers are one lower: rows 5 and 2 give
    // records 1 to 4. Row 60 is cut to the last row, 49, and the totals row 1 is skipped.
    const struct {
        const char *name;
        int current, selection;
        size_t keys;
        int first, last;
    } cases[] = {
        {"upwards", 5, 2, 4, 1, 4},   {"downwards", 2, 4, 3, 1, 3}, {"one", 7, 7, 1, 6, 6},
        {"clamped", 60, 48, 2, 47, 48}, {"totals row left out", 1, 3, 2, 1, 2},
    };
    for (const auto &c : cases) {
        const KanbanDelete p = Kanban_DeletePlan(g, c.current, c.selection);
        EXPECT_EQ(p.keys.size(), c.keys) << c.name;
        EXPECT_EQ(p.first, c.first) << c.name;
        EXPECT_EQ(p.last, c.last) << c.name;
    }
    const KanbanDelete run = Kanban_DeletePlan(g, 5, 2);
    EXPECT_EQ(Kanban_DeleteQuestion(run), QStringLiteral("Delete 4 records (No. 1 to 4)?"));
    QString error;
    ASSERT_TRUE(Kanban_Delete(run.keys, error)) << error.toStdString();
    const KanbanGrid after = search({});
    // 50 rows less 4. Devices 1 to 4 are gone, so device 5, labelled 3A, comes first, and the
    // total falls to 0 because the day's values stood in devices 1 and 3.
    EXPECT_EQ(after.rows.size(), 46u);
    EXPECT_EQ(after.rows[2][3], QStringLiteral("3A"));
    EXPECT_EQ(after.rows[1][5], QStringLiteral("0"));

    // The blank row of an empty result has no key: nothing to delete.
    const KanbanGrid empty = search({QStringLiteral("no such model")});
    EXPECT_TRUE(Kanban_DeletePlan(empty, 2, 2).keys.empty());

    system::Shift_CloseDb();
    // Calls the library directly, since the fixture's search expects success.
    const KanbanSearch closed = Kanban_Search({});
    EXPECT_FALSE(closed.ok);
    EXPECT_FALSE(closed.error.isEmpty());
    EXPECT_FALSE(Kanban_Delete({1}, error));
}

TEST(KanbanColumns, WidthsFlagsAndTitle)
{
    // Width 1 stands for a hidden column, here the ID and the date. However many columns are asked
    // for, the list ends at 101 entries.
    EXPECT_EQ(Kanban_StandardWidths(12),
              (std::vector<int32_t>{800, 1, 1, 1000, 2000, 2000, 2000, 2000, 2000, 1500, 1500, 1500}));
    EXPECT_EQ(Kanban_StandardWidths(150).size(), 101u);
    const QString all(200, QLatin1Char('1'));
    // The flag of column c stands at index c + 16, so the three ticks land on 19 to 21 and hide
    // columns 3 and 5. Index 22 keeps its old "1".
    const QString flags = Kanban_SetFlags(all, {false, true, false});
    EXPECT_EQ(flags.mid(19, 4), QStringLiteral("0101"));
    EXPECT_EQ(Kanban_Widths(10, flags), (std::vector<int32_t>{800, 1, 1, 1, 2000, 1, 2000, 2000, 2000, 1500}));
    // Entries beyond the 80 flags stay hidden.
    const std::vector<int32_t> wide = Kanban_Widths(90, all);
    // The 80 flags start at column 3, which makes column 82 the last one they can show.
    EXPECT_EQ(wide[82], 1500);
    EXPECT_EQ(wide[83], 1);

}

TEST(KanbanExport, NameQueryLineAndPlan)
{
    EXPECT_EQ(Kanban_ExportName(QStringLiteral("生产表"), kToday), QStringLiteral("生产表2026-12-28"));
    // A day prints its date instead of the list's text, a month keeps the text, and a range adds
    // both dates to it.
    const struct {
        KanbanDate date;
        const char *text;
        const char *line;
    } lines[] = {
        {KanbanDate::Day, "this day", "area: All   date: 2026-12-28"},
        {KanbanDate::Month, "this month", "area: All   date: this month"},
        {KanbanDate::Range, "set time", "area: All   date: set time 2026-01-01 2026-01-31"},
    };
    for (const auto &l : lines) {
        KanbanQueryLine q{QStringLiteral("area"), QStringLiteral("All"), QStringLiteral("date"),
                          QString::fromLatin1(l.text), l.date, QDate(2026, 1, 1), QDate(2026, 1, 31), kToday};
        EXPECT_EQ(Kanban_QueryLineText(q), QString::fromLatin1(l.line));
    }

    const QStringList fields = {"ID", "日期", "Mark", "IDUser", "合计", "N1", "N2", "N3", "型号"};
    // The stored total is "0", yet 30 is expected in the export: the total is worked out from N1
    // to N3, not copied.
    const KanbanGrid g = Kanban_Fill(fields, {{"7", "2026-12-28", "1", "1", "0", "10", "20", "", "m"}});
    const auto p = Kanban_Workbook(g, Kanban_StandardWidths(10), 300, QStringLiteral("T"), QStringLiteral("Q"), 24);
    // Grid widths are divided by 125 (800 gives 6.4, 2000 gives 16) and the row height by 15.
    // Hidden columns 1 and 2 are dropped, and variant 24 leaves out column 4 as well.
    EXPECT_EQ(p.columnWidths, (std::vector<double>{6.4, 8, 16, 16, 16, 16, 12}));
    EXPECT_DOUBLE_EQ(p.rowHeight, 20);
    ASSERT_EQ(p.blocks.size(), 3u);
    EXPECT_EQ(p.blocks[0].texts, (std::vector<std::vector<QString>>{{"T"}}));
    // Row and column in one number: 13 is row 1, column 3, and 30 below is row 3, column 0.
    EXPECT_EQ(p.blocks[1].row * 10 + p.blocks[1].column, 13);
    const auto &grid = p.blocks[2];
    EXPECT_EQ(grid.row * 10 + grid.column, 30);
    ASSERT_EQ(grid.texts.size(), 3u);
    EXPECT_EQ(QStringList(grid.texts[2].begin(), grid.texts[2].end()).join(u'|'), QStringLiteral("1|1A|30|10|20||m"));
    // Another variant exports grid column 4 too; a hidden column never.
    std::vector<int32_t> w = Kanban_StandardWidths(10);
    // Column 4 comes in and column 6 goes out, both 2000 wide, so the list of widths equals the
    // earlier one.
    w[6] = 1;
    EXPECT_EQ(Kanban_Workbook(g, w, 300, {}, {}, 0).columnWidths, (std::vector<double>{6.4, 8, 16, 16, 16, 16, 12}));
}

} // namespace
