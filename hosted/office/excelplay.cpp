/*
 * Shows a workbook in a window as pictures of its sheets, one block of rows at a time.
 * Excel_Layout cuts a sheet's used area into blocks that fit below the repeated title rows, and
 * Excel_Request turns that layout into one conversion with a page for the titles and one for each
 * block. excelPick chooses the sheet and block and, while playing, moves the play status on to
 * what comes next. Excel_Ready runs the same pick as a trial and puts the values back, and
 * Excel_Ahead builds requests early; both rely on arriving at the request the show will make.
 */
#include "hosted/office/excelplay.h"

#include "engine/playstate.h"
#include "hosted/office/wordplay.h"
#include "layout/layoutmodel.h"
#include "mainwin/shutdown.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"

#include <cmath>
#include <exception>

namespace qm::hosted::office {

namespace {

constexpr int32_t Text_NoPicture = 30713;

// Pixels per point of a row's height and of a column's width.
constexpr double Row_PixelsPerPoint = 1.333;
constexpr double Column_PixelsPerPoint = 1.35;

// 2540 hundredths of a millimetre are one inch, or 72 points. A negative size counts as 0.
double points(int32_t hundredthMm)
{
    return double(std::max(0, hundredthMm)) * 72.0 / 2540.0;
}

double rowPx(const ExcelSheet &s, int32_t r)
{
    return r >= 0 && size_t(r) < s.rowHeights.size() ? Excel_RowPixels(s.rowHeights[size_t(r)]) : 0.0;
}

double columnPx(const ExcelSheet &s, int32_t c)
{
    return c >= 0 && size_t(c) < s.columnWidths.size() ? Excel_ColumnPixels(s.columnWidths[size_t(c)]) : 0.0;
}

bool ticked(uint32_t mask, int32_t k)
{
    return k >= 0 && k < 32 && (mask >> k) & 1u;
}

// The sheets ticked in FileInfo 39-44 (the first when none is).
uint32_t tickedMask(const QString &info)
{
    const uint32_t mask = uint32_t(colourValue(columns(info, 39, 6))) & 0xFFFFFFu;
    return mask == 0 ? 1u : mask;
}

// The first sheet from k = from on (from 0) that is ticked, as a number from
// 1; 0 when there is none before count.
int32_t firstTicked(uint32_t mask, int32_t from, int32_t count)
{
    // k counts from 0 and the result from 1, so passing the current sheet's number as from starts
    // the search at the sheet after it: with sheets 1 and 3 ticked, from = 1 gives 3.
    for (int32_t k = std::max(0, from); k < count; ++k)
        if (ticked(mask, k))
            return k + 1;
    return 0;
}

} // namespace

// Letters have no zero, hence the n - 1 in both steps: 28 gives B, then 27 / 26 = 1 gives A, so
// AB. A column of 0 or less gives an empty text.
QString Excel_Letters(int32_t column)
{
    QString s;
    for (int32_t n = column; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

double Excel_RowPixels(int32_t hundredthMm)
{
    return Row_PixelsPerPoint * points(hundredthMm);
}

double Excel_ColumnPixels(int32_t hundredthMm)
{
    return Column_PixelsPerPoint * points(hundredthMm);
}

std::vector<CellRange> ExcelLayout::ranges() const
{
    std::vector<CellRange> out;
    // The titles go in first, because the show fetches them as page 1; the blocks follow in their
    // order.
    if (titleLast >= titleFirst)
        out.push_back({firstColumn, titleFirst, lastColumn, titleLast});
    for (const auto &[first, last] : blocks)
        out.push_back({firstColumn, first, lastColumn, last});
    return out;
}

// Rows and columns are held from 0 and written from 1: columns 0 to 2 and rows 4 to 9 become
// A5:C10. A block number out of range gives an empty text.
QString ExcelLayout::address(int32_t n) const
{
    if (n < 1 || size_t(n) > blocks.size())
        return QString();
    const auto &[first, last] = blocks[size_t(n - 1)];
    return Excel_Letters(firstColumn + 1) + QString::number(first + 1) + u':' +
           Excel_Letters(lastColumn + 1) + QString::number(last + 1);
}

ExcelLayout Excel_Layout(const ExcelSheet &sheet, int32_t titles, int32_t docW, int32_t docH,
                         int32_t startColumn)
{
    ExcelLayout l;
    const int32_t r0 = std::max(0, sheet.firstRow), c0 = std::max(0, sheet.firstColumn);
    const int32_t lastRow = std::max(sheet.lastRow, r0 - 1);
    const int32_t lastCol = std::max(sheet.lastColumn, c0);

    // The title rows: the used area's first rows.
    const int32_t t = std::clamp(titles, 0, lastRow - r0 + 1);
    // With t = 0 the last title row lies before the first, and that is how ranges() and the
    // drawing recognise a layout without titles.
    l.titleFirst = r0;
    l.titleLast = r0 + t - 1;
    for (int32_t r = l.titleFirst; r <= l.titleLast; ++r)
        l.titleH += rowPx(sheet, r);

    // The blocks: each holds the rows that fit below the titles, at least one.
    int32_t start = r0 + t;
    double acc = l.titleH;
    for (int32_t r = start; r <= lastRow; ++r) {
        const double h = rowPx(sheet, r);
        // A row that fills the height exactly still fits. r > start keeps a row taller than the
        // window from leaving an empty block before it, and once kMaxPages is reached the last
        // block takes all the rows left. With height 100, titles of 20 and rows of 30, two rows
        // reach 80; the third would reach 110 and opens a new block at 50.
        if (acc + h > double(docH) && r > start && l.blocks.size() + 1 < size_t(kMaxPages)) {
            l.blocks.emplace_back(start, r - 1);
            start = r;
            acc = l.titleH + h;
        } else {
            acc += h;
        }
    }
    // There is at least one block, even for an empty sheet or one whose rows are all titles; max
    // then makes it a single row. excelPick clamps the block number to 1..blocks and needs this.
    l.blocks.emplace_back(start, std::max(start, lastRow));

    // The columns: from the first asked for to the one that no longer fits whole.
    l.firstColumn = std::clamp(c0 + std::max(1, startColumn) - 1, c0, lastCol);
    l.lastColumn = lastCol;
    double accW = 0;
    for (int32_t c = l.firstColumn; c <= lastCol; ++c) {
        const double w = columnPx(sheet, c);
        // The column that reaches the width is still included, so the last one may be cut by the
        // window's edge: width 250 with columns of 100 ends at the third.
        if (accW + w >= double(docW)) {
            l.lastColumn = c;
            break;
        }
        accW += w;
    }
    return l;
}

DocRequest Excel_Request(const DocFile &file, const ExcelLayout &lay, int32_t sheet, int32_t titles,
                         int32_t docW, int32_t docH, int32_t startColumn)
{
    DocRequest req;
    req.kind = DocKind::Excel;
    req.file = file;
    // Sheets count from 1 in the play values and from 0 in the request. titleRows stays 0, since
    // the titles are already a range of their own.
    req.sheet = sheet - 1;
    req.titleRows = 0;
    req.ranges = lay.ranges();
    req.layout = QStringLiteral("%1/%2/%3x%4/%5").arg(sheet).arg(titles).arg(docW).arg(docH).arg(startColumn);
    return req;
}

BookPlan Excel_Ahead(const DocFile &file, const QString &info, int32_t docW, int32_t docH)
{
    const uint32_t mask = tickedMask(info);
    const int32_t titles = play::Column_Number(info, 51, 2);
    // The values are captured by copy, since the plan runs after this method has returned. It lays
    // out from start column 1, so it matches a show only while that show starts there too.
    return [file, mask, titles, docW, docH](const ExcelInfo &book) {
        std::vector<DocRequest> out;
        const int32_t count = int32_t(std::min(book.sheets.size(), size_t(kMaxSheets)));
        for (int32_t k = 0; k < count; ++k) {
            if (!ticked(mask, k))
                continue;
            const ExcelLayout lay = Excel_Layout(book.sheets[size_t(k)], titles, docW, docH, 1);
            out.push_back(Excel_Request(file, lay, k + 1, titles, docW, docH, 1));
        }
        return out;
    };
}

// Two digits of count, then each name closed by character 1. A character 1 inside a name becomes a
// space, so that it cannot split the name in two.
QString Excel_SheetNames(const std::vector<ExcelSheet> &sheets)
{
    const size_t count = std::min(sheets.size(), size_t(kMaxSheets));
    QString s = zeroPadded(qint64(count), 2);
    for (size_t k = 0; k < count; ++k) {
        QString name = sheets[k].name;
        name.replace(QChar(1), QChar(u' '));
        s += name + QChar(1);
    }
    return s;
}

} // namespace qm::hosted::office

using namespace qm;
using namespace qm::hosted;
using namespace qm::hosted::office;
using qm::play::Column_Number;

namespace {

// What a show of the workbook draws: the sheet, its blocks and the block,
// and the conversion they come from.
struct ExcelPick {
    int32_t sheet = 1;
    int32_t titles = 0;
    int32_t blocks = 0, block = 1;
    ExcelLayout lay;
    DocRequest req;
};

// The sheet and the block of this show, and the item's and the window's
// values that follow from them (the sheet count and offsets at a first show,
// the sheet and block in the play status, the file state; in the editor the
// sheet names and the block count).
ExcelPick excelPick(DocCall &c, const DocFile &file, const ExcelInfo &book, int16_t mode)
{
    ExcelPick out;
    const int16_t screen = c.screen, layer = c.layer, window = c.window;
    int32_t &fs = play::Win_FileState(window, layer, screen);
    const int32_t count = int32_t(std::min(book.sheets.size(), size_t(kMaxSheets)));
    QString &info = Doc_Info(c);
    if (mode == Host_Show) {
        setColumns(info, 37, 2, zeroPadded(count, 2));
        setColumns(info, 45, 3, QStringLiteral("000"));
        setColumns(info, 48, 3, QStringLiteral("000"));
        c.offX = c.offY = 0;
    }

    // The sheet.
    if ((uint32_t(colourValue(columns(info, 39, 6))) & 0xFFFFFFu) == 0)
        setColumns(info, 39, 6, QStringLiteral("1     "));
    const uint32_t mask = tickedMask(info);
    int32_t &subPart = play::Win_SubPart(window, layer, screen);
    int32_t sheet = 1;
    if (c.playing) {
        sheet = std::max(1, subPart);
        // Column 18 is 1 while the blocks of one sheet are running. Otherwise a sheet begins here,
        // and the search starts at that sheet itself (sheet - 1, from 0), so that an unticked one
        // is passed over.
        if (columns(Doc_State(c), 18, 1) != u"1") {
            setColumns(Doc_State(c), 18, 1, QStringLiteral("1"));
            if (const int32_t k = firstTicked(mask, sheet - 1, count))
                sheet = k;
        }
        subPart = sheet;
    } else {
        sheet = Column_Number(info, 35, 2);
        Doc_RecordW(c).FileText(c.slot) = Excel_SheetNames(book.sheets);
    }
    if (sheet < 1 || sheet > count) {
        sheet = 1;
        subPart = 1;
    }

    // The block.
    const int32_t titles = Column_Number(info, 51, 2);
    const int32_t startCol = std::max(1, Column_Number(Doc_State(c), 5, 4));
    const ExcelLayout lay = Excel_Layout(book.sheets[size_t(sheet - 1)], titles, c.docW, c.docH, startCol);
    const int32_t blocks = int32_t(lay.blocks.size());
    const int32_t block = std::clamp(Column_Number(Doc_State(c), 1, 4), 1, blocks);
    if (c.playing) {
        // After the last block the next ticked sheet is set up from its block 1. When there is
        // none the sub-part does not change, and that ends the file with state 3: with sheets 1
        // and 3 ticked, sheet 1 leads to 3, and sheet 3 to the end.
        if (block == blocks) {
            setColumns(Doc_State(c), 18, 1, QStringLiteral("0"));
            const int32_t before = subPart;
            if (const int32_t k = firstTicked(mask, sheet, count))
                subPart = k;
            if (subPart == before)
                fs = 3;
            setColumns(Doc_State(c), 1, 4, QStringLiteral("0001"));
        } else {
            // The status then names the block to show next, 0002 after block 1, and moves on only
            // from file state 1.
            if (fs == 1)
                setColumns(Doc_State(c), 1, 4, zeroPadded(block + 1, 4));
            fs = 2;
        }
    } else {
        setColumns(info, 31, 4, zeroPadded(blocks, 4));
    }

    // The sheet's pages for this window.
    out.sheet = sheet;
    out.titles = titles;
    out.blocks = blocks;
    out.block = block;
    out.lay = lay;
    out.req = Excel_Request(file, lay, sheet, titles, c.docW, c.docH, startCol);
    return out;
}

} // namespace

// Answers false only when the workbook or the pages are not ready yet. Where the show would have
// nothing to wait for, as with a close, an unreadable workbook or an exception, the answer is
// true, so that the show runs and deals with it.
bool qm::hosted::office::Excel_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window,
                                     int16_t item)
{
    if (qm::Screen_Playing(screen) == 0)
        return true;
    try {
        int16_t mode = Host_Show;
        DocCall c = Doc_Upcoming(screen, layer, page, window, item, mode);
        if (mode == Host_Close)
            return true;
        if (mode == Host_Show)
            Office_QueueScreen(screen, true);
        const DocFile file = Doc_File(c.full);
        const std::optional<ExcelInfo> book = Office_WorkbookReady(file);
        if (!book)
            return false;
        if (!book->ok() || book->sheets.empty())
            return true; // the show reports it
        // The pick of the show, on the values it will find (a first show
        // finds the play status and the sub-part the item drawing sets),
        // which are then put back as they were.
        int32_t &fs = play::Win_FileState(window, layer, screen);
        int32_t &subPart = play::Win_SubPart(window, layer, screen);
        QString &info = Doc_Info(c);
        QString &state = Doc_State(c);
        QString &text = Doc_RecordW(c).FileText(c.slot);
        const int32_t fsWas = fs, subWas = subPart;
        const QString infoWas = info, stateWas = state, textWas = text;
        if (mode == Host_Show) {
            // Columns 1-4 and 5-8 give block 1 and start column 1. The digits end before column
            // 18, so excelPick sees a sheet beginning and looks for the first ticked one.
            state = fixedWidth(QStringLiteral("00010001002000"), 100);
            fs = 1;
            subPart = 1;
        }
        const DocRequest req = excelPick(c, file, *book, mode).req;
        fs = fsWas;
        subPart = subWas;
        info = infoWas;
        state = stateWas;
        text = textWas;
        return Office_Ready(req).has_value();
    } catch (const std::exception &) {
        return true;
    }
}

void QM_Program_Item_Excel(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode)
{
    DocCall c;
    try {
        c = Doc_Enter(screen, layer, page, window, item, mode);
        if (Doc_Answered(c, QStringLiteral("06")))
            return;
        int32_t &fs = play::Win_FileState(window, layer, screen);
        // Taken before the waits: fs is a reference, and other code may set it to -1 during one.
        // Only a change to -1 stops the show, not a -1 it already had on entry.
        const int32_t stateBefore = fs;
        if (mode == Host_Show) {
            mainwin::exitState().Office_Started[1] = -1; // the exit ends our LibreOffice
            Office_QueueScreen(screen, c.playing);
        }
        const DocFile file = Doc_File(c.full);
        // The editor does not wait for the workbook: the name meanwhile.
        if (!c.playing && !Office_WorkbookReady(file)) {
            Doc_Later(c, QStringLiteral("06"), Office_BookKey(file), true);
            return;
        }
        const ExcelInfo book = Office_Workbook(file);
        if (stateBefore != -1 && fs == -1)
            return; // the window let go of the item meanwhile
        if (!book.ok() || book.sheets.empty()) {
            Doc_Fail(c, book.ok() ? QM_ProPlay_Lang_Text(Text_NoPicture) : book.error,
                     Office_ReportBook(file));
            return;
        }
        // While playing, the pick has already moved the play status on, so from here the block to
        // draw is pick.block and not the one the status names.
        const ExcelPick pick = excelPick(c, file, book, mode);
        const int32_t sheet = pick.sheet, blocks = pick.blocks, block = pick.block;
        const ExcelLayout &lay = pick.lay;
        const DocRequest &req = pick.req;
        if (!c.playing && !Office_Ready(req)) {
            Doc_Later(c, QStringLiteral("06"), req.key(), false);
            return;
        }
        const DocEntry e = Office_Wait(req);
        if (stateBefore != -1 && fs == -1)
            return;
        if (e.state != DocEntry::Ready) {
            Doc_Fail(c, e.error, Office_Report(req.key()));
            return;
        }
        const int32_t next = c.playing && block < blocks ? lay.blockPage(block + 1) : 0;
        const QImage data = Office_Page(req.key(), lay.blockPage(block), next);
        const bool hasTitles = lay.titleLast >= lay.titleFirst;
        const QImage title = hasTitles ? Office_Page(req.key(), 1, 0, true) : QImage();
        if (data.isNull() || (hasTitles && title.isNull())) {
            Doc_Fail(c, QM_ProPlay_Lang_Text(Text_NoPicture));
            return;
        }
        // Every page of the sheet has the size of its largest block: each
        // picture is cut to its own cells, so that the titles' page does not
        // cover the block below them.
        const ExcelSheet &sh = book.sheets[size_t(sheet - 1)];
        double colsW = 0, blockH = 0;
        for (int32_t col = lay.firstColumn; col <= lay.lastColumn; ++col)
            colsW += columnPx(sh, col);
        for (int32_t r = lay.blocks[size_t(block - 1)].first; r <= lay.blocks[size_t(block - 1)].second; ++r)
            blockH += rowPx(sh, r);
        // Rounding up keeps the last part of a pixel. The clamp needs an image at least 1 pixel
        // wide and high, which the null check above secures.
        auto cut = [&](const QImage &img, double h) {
            const int w = std::clamp(int(std::ceil(colsW)), 1, img.width());
            return img.copy(0, 0, w, std::clamp(int(std::ceil(h)), 1, img.height()));
        };
        const QImage dataCut = cut(data, blockH);
        const QImage titleCut = hasTitles ? cut(title, lay.titleH) : QImage();

        // The data block below the titles' height, then the titles over its top.
        const int32_t hdr = nearestInt(lay.titleH * double(sys().Play_Zoom));
        const QSize ds = Doc_Scaled(c, dataCut.size());
        int32_t x = c.offX, y = hdr + c.offY;
        if (c.placement == 1 || c.placement == 2)
            x = nearestInt((double(c.W) - ds.width()) / 2.0);
        // Centres titles and block together. With window 1080, block 600, titles 40 and no offset,
        // the block goes to 240 + 40 - 20 - 1 = 259 and the titles, placed further down, to 520 -
        // 300 = 220. They end at 260, one pixel over the block, so no gap shows between them.
        if (c.placement == 2) {
            y = c.H > ds.height() ? nearestInt((double(c.H) - ds.height()) / 2.0 + y)
                                  : nearestInt((double(c.H) - ds.height()) / 2.0);
            y = nearestInt(double(y) - double(hdr) / 2.0 - 1.0);
        }
        Doc_Draw(c, dataCut, x, y, ds, true);
        if (hasTitles) {
            const QSize ts = Doc_Scaled(c, titleCut.size());
            x = c.offX;
            y = c.offY;
            if (c.placement == 1 || c.placement == 2)
                x = nearestInt((double(c.W) - ts.width()) / 2.0);
            if (c.placement == 2) {
                y = c.H > ts.height() ? nearestInt((double(c.H) - ts.height()) / 2.0 + y)
                                      : nearestInt((double(c.H) - ts.height()) / 2.0);
                y = nearestInt(double(y) - double(ds.height()) / 2.0);
            }
            Doc_Draw(c, titleCut, x, y, ts, false);
        }
        Doc_Finish(c);
    } catch (const std::exception &ex) {
        // c lies outside the try so that it can be read here. Without its mode the entry did not
        // complete, there is no call to report on, and the exception goes to the caller.
        if (!c.mode)
            throw;
        Doc_Trap(c, ex);
    }
}
