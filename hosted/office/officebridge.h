#pragma once
// The office documents' converter: one private LibreOffice of ours (headless,
// its own profile under <program folder>/temp/office/profile, a pipe of a
// random name) driven by a small python3-uno script, one JSON request a line.
//
// `OfficeBridge` is what the Word, Excel and PowerPoint players call. Its calls
// are synchronous and thread-safe (the page cache's worker thread calls them;
// one request runs at a time, the others wait). Documents are loaded hidden,
// read-only, with no macros, no link updates and an empty password (an
// encrypted file fails at once), and are closed unsaved: the source is never
// written. A request that runs longer than its time-out ends the script and
// the LibreOffice with it; the next request starts both again.
//
// Lengths are in LibreOffice's 1/100 mm; rows and columns count from 0.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::hosted::office {

// How a request ended.
enum class BridgeStatus : int8_t {
    Ok = 0,       // done
    Error = 1,    // the document or the request failed (error says why)
    TimedOut = 2, // no reply in time: the script and LibreOffice were ended
    Lost = 3,     // LibreOffice or the script ended while it converted (tried again once)
};

// What a conversion returns.
struct BridgeExport {
    BridgeStatus status = BridgeStatus::Error;
    QString error;     // why it failed (LibreOffice's message or ours)
    int32_t pages = 0; // pages of the PDF written (Word, Excel), slides (PowerPoint)
    // Excel: the size of every page (the largest block under its titles,
    // with a little room), 1/100 mm.
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    // PowerPoint: each slide's advance time in seconds, 0 none (same count as pages).
    std::vector<double> advanceSeconds;
    bool ok() const { return status == BridgeStatus::Ok; }
};

// One sheet of a workbook.
struct ExcelSheet {
    QString name;
    // The used area (first and last row and column, inclusive); an empty
    // sheet has lastRow, lastColumn -1.
    int32_t firstRow = 0;
    int32_t firstColumn = 0;
    int32_t lastRow = -1;
    int32_t lastColumn = -1;
    // Heights of rows 0..lastRow and widths of columns 0..lastColumn
    // (from the sheet's first cell, so a used area not at A1 keeps its origin).
    std::vector<int32_t> rowHeights;
    std::vector<int32_t> columnWidths;
};

struct ExcelInfo {
    BridgeStatus status = BridgeStatus::Error;
    QString error;
    std::vector<ExcelSheet> sheets;
    bool ok() const { return status == BridgeStatus::Ok; }
};

// A block of cells, inclusive.
struct CellRange {
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t lastColumn = 0;
    int32_t lastRow = 0;
};

// The limits the bridge keeps to (larger replies are refused as bad).
inline constexpr int32_t kMaxPages = 9999;
inline constexpr int32_t kMaxSheets = 99;
inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxColumns = 16384;
inline constexpr int32_t kMaxRanges = 9999;

// A new one-sheet workbook to write (rows and columns from 0). Widths are in
// characters of the standard font, heights and sizes in points; 0 keeps
// LibreOffice's own.
struct WorkbookBlock {
    int32_t row = 0;
    int32_t column = 0;
    std::vector<std::vector<QString>> texts; // rows of cells from (row, column)
    bool centred = false;
};
struct WorkbookFont {
    CellRange range;
    bool bold = false;
    double size = 0;
};
struct WorkbookPlan {
    double rowHeight = 0;   // every row
    double columnWidth = 0; // every column
    double fontSize = 0;    // every cell
    std::vector<double> columnWidths;                // columns 0.. (after the sheet-wide width)
    std::vector<std::pair<int32_t, double>> rowHeights; // row, height
    std::vector<WorkbookBlock> blocks;
    std::vector<WorkbookFont> fonts; // in order, after the blocks
};

// The texts and bold marks of a block of a sheet, row by row.
struct ExcelCells {
    BridgeStatus status = BridgeStatus::Error;
    QString error;
    std::vector<std::vector<QString>> texts;
    std::vector<std::vector<bool>> bold;
    bool ok() const { return status == BridgeStatus::Ok; }
};

// The most cells a workbook written or read at once may hold.
inline constexpr int64_t kMaxWriteCells = 2000000;

class OfficeBridge {
public:
    virtual ~OfficeBridge() = default;

    // Sets every page style's height (and with a width above 0 its width),
    // exports the document to pdfPath: PDF page n is page n of the document.
    virtual BridgeExport Word_Export(const QString &path, const QString &pdfPath, double pageHeightCm,
                                     double pageWidthCm) = 0;
    // The sheets of a workbook: names, row heights, column widths, used area.
    virtual ExcelInfo Excel_Info(const QString &path) = 0;
    // Exports sheet (from 0) with its first titleRows rows repeated above
    // each range, one page per range at 100 %, no margins, header, footer or
    // grid.
    virtual BridgeExport Excel_Export(const QString &path, const QString &pdfPath, int32_t sheet,
                                      int32_t titleRows, const std::vector<CellRange> &ranges) = 0;
    // Exports a presentation; pages is the slide count, with advance times.
    virtual BridgeExport Point_Export(const QString &path, const QString &pdfPath) = 0;
    // Writes plan as a new workbook at path, in the format its extension
    // names (.xls, and any other or none: "MS Excel 97"; .xlsx; .ods; .csv),
    // replacing a file there. Bridges that cannot write say so.
    virtual BridgeExport Excel_Write(const WorkbookPlan &plan, const QString &path);
    // Reads back the texts and bold marks of range of sheet (from 0).
    virtual ExcelCells Excel_Cells(const QString &path, int32_t sheet, const CellRange &range);
    // Ends our LibreOffice and the script (never another one); the next
    // request starts them again.
    virtual void Quit() = 0;
};

// The installed bridge (reached through qm::ctx()); tests install a fake.
struct OfficeBridgeState {
    std::shared_ptr<OfficeBridge> bridge;
};

OfficeBridgeState &officeBridgeState();

// The installed bridge; without one, the real bridge is made on first use.
// Take it on the main thread (the context is not shared between threads);
// the pointer may then be used from any thread.
std::shared_ptr<OfficeBridge> officeBridge();
// Installs bridge (nullptr: the real one again on next use).
void Office_SetBridge(std::shared_ptr<OfficeBridge> bridge);
// Fills laterHooks().Office_Quit with the bridge's Quit.
void Office_BridgeInstall();

} // namespace qm::hosted::office
