// The bridge's workbook writer and its read-back: a new one-sheet workbook
// made by our LibreOffice from a plan, and the texts and bold marks of a
// block of a saved one.
#include "hosted/office/officebridge_real.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace qm::hosted::office {

namespace {

// A length the sheet can take: finite, 0 to 1000 (characters or points).
double length(double v)
{
    // NaN, infinity and negative values all become 0, and 2500 becomes 1000, so the JSON gets a
    // plain number whatever the plan holds.
    return std::isfinite(v) && v > 0 ? std::min(v, 1000.0) : 0.0;
}

// Both ends are included, so a single cell has equal first and last values. Excel_Cells relies on
// this check before it multiplies the sides.
bool rangeOk(const CellRange &r)
{
    return r.firstColumn >= 0 && r.firstRow >= 0 && r.lastColumn >= r.firstColumn && r.lastRow >= r.firstRow &&
           r.lastColumn < kMaxColumns && r.lastRow < kMaxRows;
}

// The order is column before row, first corner then last: columns 1 to 3 of rows 0 to 4 go out as
// 1, 0, 3, 4.
QJsonArray rangeJson(const CellRange &r)
{
    return QJsonArray{r.firstColumn, r.firstRow, r.lastColumn, r.lastRow};
}

// The plan as the script takes it; false when it leaves the sheet or holds
// too many cells.
bool planJson(const WorkbookPlan &plan, QJsonObject &out)
{
    // The list sizes are tested before any JSON is built, so an oversized plan costs nothing. out
    // is written only at the very end and stays untouched on false.
    if (plan.columnWidths.size() > size_t(kMaxColumns) || plan.rowHeights.size() > size_t(kMaxRows) ||
        plan.fonts.size() > size_t(kMaxRanges) || plan.blocks.size() > size_t(kMaxRanges))
        return false;
    QJsonArray widths;
    for (double w : plan.columnWidths)
        widths.append(length(w));
    QJsonArray heights;
    // Heights are pairs of row and height, so a plan can name single rows; widths are a plain list
    // in which the position is the column.
    for (const auto &[row, h] : plan.rowHeights) {
        if (row < 0 || row >= kMaxRows)
            return false;
        heights.append(QJsonArray{row, length(h)});
    }
    int64_t cells = 0;
    QJsonArray blocks;
    for (const WorkbookBlock &b : plan.blocks) {
        // A block without rows is left out and is no error, whereas a block whose first row has no
        // cells fails the plan.
        if (b.texts.empty())
            continue;
        const size_t width = b.texts.front().size();
        // The sums are made in 64 bits, so a start row near the top of int32_t cannot wrap round
        // to a small number and pass.
        if (width == 0 || b.row < 0 || b.column < 0 || int64_t(b.row) + int64_t(b.texts.size()) > kMaxRows ||
            int64_t(b.column) + int64_t(width) > kMaxColumns)
            return false;
        // The total runs over all blocks, not per block. The width and the row count are already
        // bounded here, so the product cannot overflow.
        cells += int64_t(width) * int64_t(b.texts.size());
        if (cells > kMaxWriteCells)
            return false;
        QJsonArray rows;
        for (const auto &row : b.texts) {
            // Each row must be as wide as the first, because the position and cell checks above
            // used that one width for the whole block.
            if (row.size() != width)
                return false;
            QJsonArray r;
            for (const QString &t : row)
                r.append(t);
            rows.append(r);
        }
        blocks.append(QJsonObject{{QStringLiteral("row"), b.row},
                                  {QStringLiteral("column"), b.column},
                                  {QStringLiteral("texts"), rows},
                                  {QStringLiteral("centred"), b.centred}});
    }
    QJsonArray fonts;
    for (const WorkbookFont &f : plan.fonts) {
        if (!rangeOk(f.range))
            return false;
        fonts.append(QJsonObject{{QStringLiteral("range"), rangeJson(f.range)},
                                 {QStringLiteral("bold"), f.bold},
                                 {QStringLiteral("size"), length(f.size)}});
    }
    out = QJsonObject{{QStringLiteral("row_height"), length(plan.rowHeight)},
                      {QStringLiteral("column_width"), length(plan.columnWidth)},
                      {QStringLiteral("font_size"), length(plan.fontSize)},
                      {QStringLiteral("column_widths"), widths},
                      {QStringLiteral("row_heights"), heights},
                      {QStringLiteral("blocks"), blocks},
                      {QStringLiteral("fonts"), fonts}};
    return true;
}

} // namespace

// The base class writes nothing: a bridge that does not override this returns the default status
// with the path as the error.
BridgeExport OfficeBridge::Excel_Write(const WorkbookPlan &, const QString &path)
{
    BridgeExport e;
    e.error = path;
    return e;
}

// Like the base Excel_Write, this reads nothing and hands the path back as the error.
ExcelCells OfficeBridge::Excel_Cells(const QString &path, int32_t, const CellRange &)
{
    ExcelCells c;
    c.error = path;
    return c;
}

BridgeExport RealOfficeBridge::Excel_Write(const WorkbookPlan &plan, const QString &path)
{
    BridgeExport e;
    QJsonObject f;
    // A bad plan or an empty path is answered here, before request, so no process is started or
    // waited for on its account.
    if (path.isEmpty() || !planJson(plan, f)) {
        e.error = texts_.failed.arg(path);
        return e;
    }
    // The script is another process, so it gets an absolute path; the path as the caller gave it
    // goes to request separately.
    f.insert(QStringLiteral("path"), QFileInfo(path).absoluteFilePath());
    Outcome o = request(QStringLiteral("excel_write"), f, path);
    e.status = o.status;
    e.error = o.error;
    return e;
}

ExcelCells RealOfficeBridge::Excel_Cells(const QString &path, int32_t sheet, const CellRange &range)
{
    ExcelCells c;
    // rangeOk must come first: it ensures that the differences are not negative and cannot
    // overflow. Rows 2 to 4 and columns 0 to 1 make 3 * 2 = 6 cells.
    if (!rangeOk(range) || sheet < 0 || sheet >= kMaxSheets ||
        (int64_t(range.lastRow - range.firstRow) + 1) * (int64_t(range.lastColumn - range.firstColumn) + 1) >
            kMaxWriteCells) {
        c.error = texts_.failed.arg(path);
        return c;
    }
    QJsonObject f{{QStringLiteral("path"), QFileInfo(path).absoluteFilePath()},
                  {QStringLiteral("sheet"), sheet},
                  {QStringLiteral("range"), rangeJson(range)}};
    Outcome o = request(QStringLiteral("excel_cells"), f, path);
    c.status = o.status;
    c.error = o.error;
    // Texts and marks are taken over only on success; otherwise both stay empty beside the status
    // and the error.
    if (o.status == BridgeStatus::Ok) {
        c.texts = std::move(o.reply.cellTexts);
        c.bold = std::move(o.reply.cellBold);
    }
    return c;
}

} // namespace qm::hosted::office
