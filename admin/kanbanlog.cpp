/*
 * Turns the choices of a log search into a bound SELECT on table LOG, runs it on the shift
 * connection and lays the records out as a grid of strings with sums. Kanban_Search drives this
 * path: Kanban_Fields reads the column names, Kanban_Query builds the statement and Kanban_Fill
 * makes the grid. The delete plan and the workbook then take that grid as plain input. Columns are
 * addressed by position, so the order of the columns in LOG matters to nearly every step. Failures
 * come back as text for the caller to show.
 */
#include "admin/kanbanlog.h"

#include "platform/clock.h"
#include "services/lang.h"
#include "system/shift.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace qm::admin {

namespace {

constexpr int kRowsBeforeSearch = 22;
constexpr int kMaxGridColumns = 101; // the width table: grid columns 0 to 100
constexpr int kFlagsFrom = 19;       // character 20 of the flags, 0-based
constexpr int kFlagCount = 80;
// Times 10000 this is 1e18, below the 9.2e18 an int64_t can hold, so llround in tenThousandths
// gets a value it can represent.
constexpr double kLargest = 1e14; // the largest value a sum takes in (ten-thousandths fit in 64 bits)
constexpr auto kDay = "yyyy-MM-dd";

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// A valid date in the query wins over the clock, which lets a caller fix the day.
QDate today(const KanbanQuery &q)
{
    return q.today.isValid() ? q.today : clock::wallNow().date();
}

QString day(const QDate &d)
{
    return d.toString(QLatin1String(kDay));
}

// A LIKE pattern that matches the text itself anywhere.
QString containing(const QString &text)
{
    QString e;
    e.reserve(text.size() + 2);
    e += QLatin1Char('%');
    // The backslash is escaped along with the two wildcards because Kanban_Query names it as the
    // escape character. The text 5%_a becomes %5\%\_a%.
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            e += QLatin1Char('\\');
        e += c;
    }
    e += QLatin1Char('%');
    return e;
}

// Whole ten-thousandths keep the sums free of binary fractions: 0.1 and 0.2 become 1000 and 2000,
// and their sum prints as 0.3. Digits after the fourth decimal are rounded.
int64_t tenThousandths(double v)
{
    return std::llround(std::clamp(v, -kLargest, kLargest) * 10000.0);
}

// The row has one cell more than there are fields, for the record number. The fixed texts then
// replace the field names of columns 3 and 5 to 8, as far as the table is that wide.
std::vector<QString> headings(const QStringList &fields)
{
    std::vector<QString> row(size_t(fields.size()) + 1);
    row[0] = T(2760);
    for (qsizetype i = 0; i < fields.size(); ++i)
        row[size_t(i) + 1] = fields[i];
    const std::pair<size_t, const char16_t *> fixed[] = {
        {3, u"设备"}, {5, u"合计"}, {6, u"06:00--14:00"}, {7, u"14:00--22:00"}, {8, u"22:00--06:00"}};
    for (const auto &[c, text] : fixed)
        if (c < row.size())
            row[c] = QString::fromUtf16(text);
    return row;
}

// The false argument keeps Qt from opening a closed connection by itself. Callers see the failure
// as an invalid handle, with error set.
QSqlDatabase shiftDb(QString &error)
{
    const QString &name = system::shiftState().Shift_Conn;
    if (!name.isEmpty() && QSqlDatabase::contains(name)) {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (d.isOpen())
            return d;
    }
    error = T(32440);
    return {};
}

} // namespace

// Each condition appends its values in the same step as its question marks, since Kanban_Search
// binds them by position. A new condition must keep to that order.
KanbanSql Kanban_Query(const KanbanQuery &q)
{
    KanbanSql s;
    QStringList where;
    if (!q.keyword.isEmpty()) {
        where << QStringLiteral("型号 like ? escape '\\'");
        s.values << containing(q.keyword);
    }
    if (q.mark > 0) {
        where << QStringLiteral("Mark = ?");
        s.values << q.mark;
    }
    // 日期 as a date: rows whose text is no date are in no period.
    const QDate now = today(q);
    // These stay null for KanbanDate::All, and the null start is what leaves the date condition
    // out below.
    QDate from, to;
    switch (q.date) {
    case KanbanDate::Year:
        from = QDate(now.year(), 1, 1);
        to = QDate(now.year(), 12, 31);
        break;
    case KanbanDate::Month:
        from = QDate(now.year(), now.month(), 1);
        // The day before the first of the next month, so month lengths and leap years need no
        // table: 2024-02-01 goes to 2024-03-01 and back to 2024-02-29.
        to = from.addMonths(1).addDays(-1);
        break;
    case KanbanDate::Day:
        from = to = now;
        break;
    case KanbanDate::Range:
        from = q.start.isValid() ? q.start : QDate(2000, 1, 1);
        to = q.end.isValid() ? q.end : now;
        break;
    case KanbanDate::All:
        break;
    }
    if (from.isValid()) {
        where << QStringLiteral("date(日期) between ? and ?");
        s.values << day(from) << day(to);
    }
    s.text = QStringLiteral("select * from LOG");
    if (!where.isEmpty())
        s.text += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    s.text += QStringLiteral(" order by 日期 desc, Mark, ID asc");
    return s;
}

double Kanban_Number(const QString &cell)
{
    qsizetype i = 0;
    const qsizetype n = cell.size();
    while (i < n && (cell[i] == u' ' || cell[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (cell[i] == u'+' || cell[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && cell[i].isDigit() && cell[i].unicode() < 128)
        ++i, ++digits;
    if (i < n && cell[i] == u'.') {
        ++i;
        while (i < n && cell[i].unicode() >= u'0' && cell[i].unicode() <= u'9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // The exponent counts only if a digit follows it: "2e3x" gives 2000, but "5e" stays 5.
    if (i < n && (cell[i] == u'e' || cell[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (cell[j] == u'+' || cell[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < n && j - expStart < 4 && cell[j].unicode() >= u'0' && cell[j].unicode() <= u'9')
            ++j;
        if (j > expStart)
            i = j;
    }
    bool ok = false;
    const double v = cell.mid(start, i - start).toDouble(&ok);
    // A number too large for a double, such as 1e999, counts as 0 and so cannot spoil a sum.
    return ok && std::isfinite(v) ? v : 0;
}

// Two neighbouring devices share a number, the odd one with A and the even one with B: 5 gives (5
// + 1) / 2 = 3 and "3A", 6 gives 7 / 2 = 3 and "3B". An empty cell reads as 0 and gives "0B".
QString Kanban_DeviceLabel(const QString &cell)
{
    // Halves go to the even neighbour (the default rounding mode).
    const auto d = int64_t(std::nearbyint(std::clamp(Kanban_Number(cell), -kLargest, kLargest)));
    return QString::number((d + 1) / 2) + (d % 2 == 1 ? QLatin1Char('A') : QLatin1Char('B'));
}

QString Kanban_Decimal(int64_t v)
{
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude has no
    // signed form.
    const uint64_t a = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    QString s = QString::number(a / 10000);
    if (const uint64_t frac = a % 10000) {
        // The padding to four digits must come before the zeros are cut: 10500 is 1 and 500, which
        // becomes "0500", then "05", so the result is 1.05 and not 1.5.
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + s : s;
}

KanbanGrid Kanban_EmptyGrid(const QStringList &fields)
{
    KanbanGrid g;
    g.rows.assign(kRowsBeforeSearch, KanbanRow(size_t(fields.size()) + 1));
    g.rows[0] = headings(fields);
    g.rows[1][0] = T(1573);
    return g;
}

// Each record is copied first, then its shift cells are read, and only then are the device and
// total cells overwritten. For shift cells "10", "5.5" and "" column 5 becomes 15.5.
KanbanGrid Kanban_Fill(const QStringList &fields, const std::vector<KanbanRow> &records)
{
    const size_t width = size_t(fields.size()) + 1;
    KanbanGrid g;
    g.rows.reserve(std::max<size_t>(records.size(), 1) + 2);
    g.rows.push_back(headings(fields));
    g.rows.emplace_back(width);
    g.rows[1][0] = T(1573);
    int64_t sums[4] = {}; // row totals, then the three shifts
    for (size_t r = 0; r < records.size(); ++r) {
        KanbanRow row(width);
        row[0] = QString::number(r + 1);
        // A record shorter than the fields leaves blank cells, and extra values are dropped, so
        // every row keeps the full width.
        for (size_t c = 1; c < width && c - 1 < records[r].size(); ++c)
            row[c] = records[r][c - 1];
        int64_t total = 0;
        for (size_t c = 6; c <= 8 && c < width; ++c) {
            const int64_t v = tenThousandths(Kanban_Number(row[c]));
            // Columns 6 to 8 go to sums 1 to 3; sum 0 takes the row totals.
            sums[c - 5] += v;
            total += v;
        }
        if (width > 3)
            row[3] = Kanban_DeviceLabel(row[3]);
        if (width > 5)
            row[5] = Kanban_Decimal(total);
        sums[0] += total;
        g.rows.push_back(std::move(row));
    }
    // One blank row stands in for the records, so a filled grid has at least three rows.
    if (records.empty())
        g.rows.emplace_back(width);
    for (size_t c = 5; c <= 8 && c < width; ++c)
        g.rows[1][c] = Kanban_Decimal(sums[c - 5]);
    return g;
}

bool Kanban_Fields(QStringList &fields, QString &error)
{
    QSqlDatabase d = shiftDb(error);
    if (!d.isValid())
        return false;
    const QSqlRecord rec = d.record(QStringLiteral("LOG"));
    if (rec.isEmpty()) {
        error = d.lastError().text().isEmpty() ? T(32440) : d.lastError().text();
        return false;
    }
    // One column is added for the record number, so LOG may have at most 100 columns.
    if (rec.count() + 1 > kMaxGridColumns) {
        error = T(32440);
        return false;
    }
    // The caller's list is changed only after all the checks, so a failure leaves it as it was.
    fields.clear();
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    return true;
}

KanbanSearch Kanban_Search(const KanbanQuery &q)
{
    KanbanSearch out;
    QStringList fields;
    if (!Kanban_Fields(fields, out.error))
        return out;
    QSqlDatabase d = shiftDb(out.error);
    const KanbanSql sql = Kanban_Query(q);
    QSqlQuery query(d);
    // Forward-only mode has to be chosen before the statement is prepared.
    query.setForwardOnly(true);
    if (!query.prepare(sql.text)) {
        out.error = query.lastError().text();
        return out;
    }
    for (const QVariant &v : sql.values)
        query.addBindValue(v);
    if (!query.exec()) {
        out.error = query.lastError().text();
        return out;
    }
    std::vector<KanbanRow> records;
    const int n = std::min<int>(query.record().count(), int(fields.size()));
    while (query.next()) {
        KanbanRow row(size_t(fields.size()));
        for (int c = 0; c < n; ++c) {
            const QVariant v = query.value(c);
            row[size_t(c)] = v.isNull() ? QString() : v.toString();
        }
        records.push_back(std::move(row));
    }
    // Reached only when the statement ran; every earlier return leaves ok false and the grid
    // empty.
    out.grid = Kanban_Fill(fields, records);
    out.ok = true;
    return out;
}

KanbanDelete Kanban_DeletePlan(const KanbanGrid &grid, int current, int selection)
{
    KanbanDelete p;
    const int last = int(grid.rows.size()) - 1;
    if (last < 2)
        return p;
    // Rows 0 and 1 are headings and totals, so both ends are held to 2 or more, in either order.
    // Current 5 and selection 3 give rows 3 to 5, which are records 2 to 4.
    const int a = std::clamp(std::min(current, selection), 2, last);
    const int b = std::clamp(std::max(current, selection), 2, last);
    p.first = a - 1;
    p.last = b - 1;
    for (int r = a; r <= b; ++r) {
        if (grid.rows[size_t(r)].size() < 2)
            continue;
        bool ok = false;
        // The blank row of an empty result has no number here, so its plan holds no keys.
        const qint64 key = grid.rows[size_t(r)][1].trimmed().toLongLong(&ok);
        if (ok)
            p.keys.push_back(key);
    }
    return p;
}

QString Kanban_DeleteQuestion(const KanbanDelete &plan)
{
    // Each arg call fills the lowest place marker left, so the order here must be count, first,
    // last.
    return T(33250).arg(plan.keys.size()).arg(plan.first).arg(plan.last);
}

bool Kanban_Delete(const std::vector<int64_t> &keys, QString &error)
{
    QSqlDatabase d = shiftDb(error);
    if (!d.isValid())
        return false;
    if (!d.transaction()) {
        // The error text is taken before any rollback, which may replace the connection's last
        // error. A key that matches no row is no failure.
        error = d.lastError().text();
        return false;
    }
    QSqlQuery del(d);
    if (!del.prepare(QStringLiteral("delete from LOG where ID = ?"))) {
        error = del.lastError().text();
        d.rollback();
        return false;
    }
    for (int64_t k : keys) {
        del.addBindValue(qlonglong(k));
        if (!del.exec()) {
            error = del.lastError().text();
            d.rollback();
            return false;
        }
    }
    if (!d.commit()) {
        error = d.lastError().text();
        d.rollback();
        return false;
    }
    return true;
}

std::vector<int32_t> Kanban_StandardWidths(int columns)
{
    std::vector<int32_t> w(size_t(std::clamp(columns, 0, kMaxGridColumns)), 1500);
    for (size_t c = 0; c < w.size(); ++c) {
        if (c == 0)
            w[c] = 800;
        else if (c <= 2)
            w[c] = 1;
        else if (c == 3)
            w[c] = 1000;
        else if (c <= 8)
            w[c] = 2000;
    }
    return w;
}

std::vector<int32_t> Kanban_Widths(int columns, const QString &flags)
{
    std::vector<int32_t> w = Kanban_StandardWidths(columns);
    // Columns 0 to 2 do not depend on the flags. Column 3 reads index 19 and column 10 index 26; a
    // missing character hides its column, as does any position from column 83 on.
    for (size_t c = 3; c < w.size(); ++c) {
        const qsizetype i = kFlagsFrom + qsizetype(c - 3);
        if (c - 3 >= size_t(kFlagCount) || i >= flags.size() || flags[i] != u'1')
            w[c] = 1;
    }
    return w;
}

QString Kanban_SetFlags(const QString &flags, const std::vector<bool> &ticks)
{
    QString out = flags;
    const qsizetype n = std::min<qsizetype>(qsizetype(ticks.size()), kFlagCount);
    // Short flags are filled up with "1" before the ticks are written, so three ticks give at
    // least 22 characters. Characters before index 19 that are already there stay as they are.
    if (out.size() < kFlagsFrom + n)
        out = out.leftJustified(kFlagsFrom + n, QLatin1Char('1'));
    for (qsizetype k = 0; k < n; ++k)
        out[kFlagsFrom + k] = ticks[size_t(k)] ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QString Kanban_ExportName(const QString &table, const QDate &today)
{
    return table + today.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Kanban_QueryLineText(const KanbanQueryLine &q)
{
    QString s = q.areaLabel + QStringLiteral(": ") + q.markText + QStringLiteral("   ") + q.dateLabel +
                QStringLiteral(": ");
    if (q.date == KanbanDate::Day)
        s += q.today.toString(QStringLiteral("yyyy-MM-dd"));
    else
        s += q.dateText;
    // A null start or end gets the same default as in Kanban_Query, so the line names the period
    // that the query would use.
    if (q.date == KanbanDate::Range)
        s += QLatin1Char(' ') + day(q.start.isValid() ? q.start : QDate(2000, 1, 1)) + QLatin1Char(' ') +
             day(q.end.isValid() ? q.end : q.today);
    return s;
}

hosted::office::WorkbookPlan Kanban_Workbook(const KanbanGrid &grid, const std::vector<int32_t> &widths,
                                             int32_t rowHeightTwips, const QString &title,
                                             const QString &queryLine, int variant)
{
    using namespace hosted::office;
    WorkbookPlan p;
    // The window passes pixels times 15, so 450 twips give a row height of 30.
    p.rowHeight = std::max(0, rowHeightTwips) / 15.0;
    p.columnWidth = 10;
    p.fontSize = 12;
    std::vector<int> shown;
    for (int c = 0; c < grid.columns(); ++c) {
        // A column without a width counts as 0 and is left out like a hidden one.
        const int32_t w = size_t(c) < widths.size() ? widths[size_t(c)] : 0;
        if ((variant == 24 && c == 4) || w <= 1)
            continue;
        shown.push_back(c);
        // Grows in step with the list of shown columns, so entry k of both is the same sheet
        // column. A width of 2000 gives 16.
        p.columnWidths.push_back(w / 125.0);
    }
    p.blocks.push_back({0, 3, {{title}}, false});
    p.fonts.push_back({{3, 0, 3, 0}, false, 20});
    p.rowHeights.emplace_back(0, 30);
    p.fonts.push_back({{0, 0, 25, 0}, true, 0});
    p.blocks.push_back({1, 3, {{queryLine}}, false});
    p.fonts.push_back({{0, 2, 25, 3}, true, 0});
    if (!shown.empty()) {
        WorkbookBlock cells{3, 0, {}, true};
        cells.texts.reserve(grid.rows.size());
        for (const KanbanRow &row : grid.rows) {
            std::vector<QString> out;
            out.reserve(shown.size());
            // A missing cell is written as empty text, which keeps the later columns under their
            // headings.
            for (int c : shown)
                out.push_back(size_t(c) < row.size() ? row[size_t(c)] : QString());
            cells.texts.push_back(std::move(out));
        }
        p.blocks.push_back(std::move(cells));
    }
    return p;
}

} // namespace qm::admin
