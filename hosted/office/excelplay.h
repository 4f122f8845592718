#pragma once
// The Excel items (kind "06"): the ticked sheets of a workbook shown a
// window-sized block of rows at a time under the sheet's title rows.
//
// The handler measures the rows and columns itself from the heights and
// widths our LibreOffice reports (1.333 pixels a point of a row's height,
// 1.35 of a column's width): a block holds the rows that fit below the title
// rows within the window's height in document pixels; the columns run from
// the first to the one that no longer fits whole (the window cuts it). A
// sheet is converted once per window size: the title rows and every block
// each as a page of one PDF. A block is drawn below the title rows' height,
// then the title rows over its top.
//
// Mended here: a used range that does not begin at A1 is laid out from its
// own first row and column, and its last row is measured like the others; a
// row taller than the window still makes a block of its own; sheets past 99
// and blocks past 9999 are not counted; character 1 in a sheet's name (the
// separator of the names in FileText) becomes a blank.

#include "hosted/office/officebridge.h"
#include "hosted/office/officecache.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qm::hosted::office {

// A column number (from 1) in A1 letters: 1 "A", 26 "Z", 27 "AA", 52 "AZ", 53 "BA".
QString Excel_Letters(int32_t column);

// The row heights and column widths in pixels.
double Excel_RowPixels(int32_t hundredthMm);
double Excel_ColumnPixels(int32_t hundredthMm);

// The blocks of a sheet for a window of docW × docH document pixels.
struct ExcelLayout {
    // Rows (from 0, inclusive) of each block.
    std::vector<std::pair<int32_t, int32_t>> blocks;
    int32_t titleFirst = 0, titleLast = -1;  // the title rows (none when last < first)
    int32_t firstColumn = 0, lastColumn = 0; // of every block and the titles
    double titleH = 0;                       // the title rows' height, pixels
    // The ranges to export: the title rows first (when there are any), then
    // the blocks in order.
    std::vector<CellRange> ranges() const;
    // The PDF page of block n (from 1) and of the title rows.
    int32_t blockPage(int32_t n) const { return n + (titleLast >= titleFirst ? 1 : 0); }
    // The A1 address of block n (from 1), e.g. "C4:F20".
    QString address(int32_t n) const;
};

// titles: the number of title rows; startColumn: the first column of the
// blocks counted from the used area's first (1 = that one).
ExcelLayout Excel_Layout(const ExcelSheet &sheet, int32_t titles, int32_t docW, int32_t docH,
                         int32_t startColumn);

// The conversion of sheet (from 1) laid out as lay for a window of docW ×
// docH document pixels, titles title rows, from column startColumn.
DocRequest Excel_Request(const DocFile &file, const ExcelLayout &lay, int32_t sheet, int32_t titles,
                         int32_t docW, int32_t docH, int32_t startColumn);

// The conversions of every sheet an Excel item of FileInfo info plays (its
// ticked sheets, the first when none is), for a window of docW × docH
// document pixels, as its first show of each sheet asks for them.
BookPlan Excel_Ahead(const DocFile &file, const QString &info, int32_t docW, int32_t docH);

// FileText of an Excel item: the sheet count as two digits, then each name
// followed by character 1.
QString Excel_SheetNames(const std::vector<ExcelSheet> &sheets);

// Whether an Excel item's workbook and the conversion of the sheet for the
// show the play engine asks for next are done; they are queued (before the
// others) when they are not. Outside the play (and for an item that cannot
// be read) true: the handler answers.
bool Excel_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);

} // namespace qm::hosted::office

void QM_Program_Item_Excel(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode);
