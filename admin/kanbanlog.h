#pragma once
// The kanban log library of customer variant 24, without its window: the
// search over table LOG of the shift counters (through Shift_Conn, every
// value bound, 日期 compared as a date), the grid it fills with device labels,
// row totals and the shift sums, the delete of a run of grid rows, the
// column widths and flags, and the workbook plan of the grid's export.
//
// Grid: row 0 the headings, row 1 the totals, record r in row r + 1; column 0
// the record number, column c the LOG column at position c - 1, with column 3
// the device label and column 5 the row total (N1 + N2 + N3 in columns 6-8).

#include "hosted/office/officebridge.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <vector>

namespace qm::admin {

using KanbanRow = std::vector<QString>;

struct KanbanGrid {
    std::vector<KanbanRow> rows; // every row as wide as the LOG columns + 1
    int columns() const { return rows.empty() ? 0 : int(rows.front().size()); }
};

enum class KanbanDate { All = 0, Year = 1, Month = 2, Day = 3, Range = 4 };

struct KanbanQuery {
    QString keyword; // in 型号 anywhere; empty: none
    int mark = 0;    // the mark list's entry: 0 every device, k device k
    KanbanDate date = KanbanDate::Day;
    QDate start, end; // Range (null: 2000-01-01 and today)
    QDate today;      // null: the current date
};

struct KanbanSql {
    QString text;
    QVariantList values; // bound in order
};

// The SELECT of the choices.
KanbanSql Kanban_Query(const KanbanQuery &q);

// The numeric value at the start of a cell's text (0 when none).
double Kanban_Number(const QString &cell);
// The device label of a device cell: 1 "1A", 2 "1B", 3 "2A", 48 "24B".
QString Kanban_DeviceLabel(const QString &cell);
// A sum kept in ten-thousandths, as a plain decimal without trailing zeros.
QString Kanban_Decimal(int64_t tenThousandths);

// The grid of `fields` (the LOG column names) before any search: headings,
// "total" and 22 rows in all.
KanbanGrid Kanban_EmptyGrid(const QStringList &fields);
// Fills a grid from records (each as wide as fields), with the totals row.
KanbanGrid Kanban_Fill(const QStringList &fields, const std::vector<KanbanRow> &records);

// The LOG column names of Shift_Conn; false (error set) when it is closed.
bool Kanban_Fields(QStringList &fields, QString &error);
struct KanbanSearch {
    bool ok = false;
    QString error;
    KanbanGrid grid;
};
KanbanSearch Kanban_Search(const KanbanQuery &q);

// The records a Shift+Delete from grid row `current` to grid row `selection`
// reaches: their keys (grid column 1; rows without a whole-number key are
// left out) and the record numbers of the two ends.
struct KanbanDelete {
    std::vector<int64_t> keys;
    int first = 0; // record numbers, first <= last
    int last = 0;
};
KanbanDelete Kanban_DeletePlan(const KanbanGrid &grid, int current, int selection);
// The question that names what goes: the count and the record numbers.
QString Kanban_DeleteQuestion(const KanbanDelete &plan);
// Deletes the keys in one transaction; false (error set) when any fails,
// nothing then deleted.
bool Kanban_Delete(const std::vector<int64_t> &keys, QString &error);

// The standard width of each grid column, twips (1 hides).
std::vector<int32_t> Kanban_StandardWidths(int columns);
// The widths with the column flags applied: entry k of the column list
// (grid column k + 3) shows while character 20 + k of flags is "1".
std::vector<int32_t> Kanban_Widths(int columns, const QString &flags);
// The flags with the ticks of the column list written from character 20.
QString Kanban_SetFlags(const QString &flags, const std::vector<bool> &ticks);

// The name the first export proposes: the table's name and the date.
QString Kanban_ExportName(const QString &table, const QDate &today);
// The query line of the export: "area: All   date: 2026-12-28".
struct KanbanQueryLine {
    QString areaLabel, markText, dateLabel, dateText;
    KanbanDate date = KanbanDate::Day;
    QDate start, end, today;
};
QString Kanban_QueryLineText(const KanbanQueryLine &q);
// The workbook of the grid as shown: title in D1, the query line in D2, the
// grid from row 4 in the columns it shows (hidden ones and, in variant 24,
// grid column 4 left out).
hosted::office::WorkbookPlan Kanban_Workbook(const KanbanGrid &grid, const std::vector<int32_t> &widths,
                                             int32_t rowHeightTwips, const QString &title,
                                             const QString &queryLine, int variant);

} // namespace qm::admin
