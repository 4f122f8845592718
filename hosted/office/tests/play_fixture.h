/*
 * Gives the Word and Excel play tests a sheet of paper they can recognise by colour. A test
 * describes its documents in the fake's maps, creates a file on disk, puts an item for it in the
 * window and makes the play or editor call. The fake records each request and answers from those
 * maps, with solid pages whose colour tells the page number. The test then reads the item's texts,
 * the window's state and the pixels of the placed picture. SetUp must have installed the fake
 * before any call is made.
 */
#pragma once
// One screen with one play page whose window 0 holds a Word or Excel item,
// its controls built, and a fake bridge that writes PDFs of coloured pages
// (QPdfWriter) instead of asking LibreOffice.
#include "engine/tests/engine_fixture.h"
#include "hosted/tests/onewindow_fixture.h"

#include "hosted/install.h"
#include "hosted/office/excelplay.h"
#include "hosted/office/officebridge.h"
#include "hosted/office/officecache.h"
#include "hosted/office/wordplay.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace qm::test {

// Pages of a PDF: each a size in pixels (96 dpi; multiples of 4 keep whole
// points) filled with one colour.
inline bool writePdf(const QString &path, const std::vector<std::pair<QSize, QColor>> &pages)
{
    // Pixels become points at 72/96, so a page of 400 x 200 pixels is 300 x 150 points; a size
    // that is no multiple of 4 may give a fraction of a point.
    QPdfWriter w(path);
    w.setResolution(96);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    for (size_t k = 0; k < pages.size(); ++k) {
        const QSize px = pages[k].first;
        w.setPageSize(QPageSize(QSizeF(px.width() * 0.75, px.height() * 0.75), QPageSize::Point));
        // The painter begins only after the first page size is set, because beginning opens page
        // one with the layout of that moment. Later pages set their size first and then call
        // newPage for the same reason.
        if (k == 0) {
            if (!p.begin(&w))
                return false;
        } else {
            w.newPage();
        }
        p.fillRect(QRect(QPoint(0, 0), px), pages[k].second);
    }
    // With an empty list the painter was never begun, so end() returns false and the caller sees a
    // failed write.
    return p.end();
}

// The colour of page k (from 1) of the fake's documents.
inline QColor pageColour(int k)
{
    // The colours repeat after six pages: page 7 is red again, so a test can't tell it from page 1
    // by colour. k must be at least 1.
    static const QColor c[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    return c[(k - 1) % 6];
}

class FakeBridge : public hosted::office::OfficeBridge {
public:
    // How Word_Export answers for one path. A positive lost wins over the other failures, and
    // timesOut wins over a plain error, though the error text is passed on with either.
    struct Doc {
        int pages = 3;
        QString error;         // non-empty: the conversion fails with it
        bool timesOut = false; // fails as a time-out
        int lost = 0;          // the first `lost` conversions fail as LibreOffice's end
        QSize pagePx;          // Word: a page size of its own (else the size asked for)
    };
    // Held by the fake's methods while they use docs, books and calls. A test that touches these
    // directly while a conversion may be running needs to hold it too.
    std::mutex m;
    std::map<QString, Doc> docs; // by canonical path; unknown files have 3 pages
    std::map<QString, hosted::office::ExcelInfo> books;
    // One recorded request. Word fills the height and width, Excel the sheet and ranges, and an
    // info request only the path; the rest stays zero or empty.
    struct Call {
        QString what, path;
        double heightCm = 0, widthCm = 0;
        int sheet = 0;
        std::vector<hosted::office::CellRange> ranges;
    };
    std::vector<Call> calls;
    std::atomic<int> delayMs{0}; // each Word and Excel conversion takes this long (real time)

    // Counts the requests of one sort, "word", "info" or "excel", including those that were
    // answered with a failure.
    int count(const QString &what)
    {
        std::lock_guard<std::mutex> lk(m);
        int n = 0;
        for (const Call &c : calls)
            n += c.what == what;
        return n;
    }

    hosted::office::BridgeExport Word_Export(const QString &path, const QString &pdf, double h,
                                             double w) override
    {
        // The wait comes before the lock, so count() on another thread isn't held up while a slow
        // conversion is pending.
        if (const int d = delayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(d));
        std::lock_guard<std::mutex> lk(m);
        calls.push_back({QStringLiteral("word"), path, h, w, 0, {}});
        const Doc d = docs.count(path) ? docs[path] : Doc();
        hosted::office::BridgeExport r;
        // With lost = 2 the first two calls end here and the third goes on to the other answers.
        // The count is lowered in the map because d is only a copy.
        if (d.lost > 0) {
            --docs[path].lost;
            r.status = hosted::office::BridgeStatus::Lost;
            r.error = QStringLiteral("LibreOffice ended");
            return r;
        }
        if (d.timesOut || !d.error.isEmpty()) {
            r.status =
                d.timesOut ? hosted::office::BridgeStatus::TimedOut : hosted::office::BridgeStatus::Error;
            r.error = d.error;
            return r;
        }
        // 0.02645836 cm is one pixel at 96 dpi, so a height of 10.58 cm gives 400 pixels. A width
        // of zero or less means none was asked for, and 400 pixels stands in.
        const QSize px = d.pagePx.isValid()
                             ? d.pagePx
                             : QSize(w > 0 ? qRound(w / 0.02645836) : 400, qRound(h / 0.02645836));
        std::vector<std::pair<QSize, QColor>> pages;
        for (int k = 1; k <= d.pages; ++k)
            pages.emplace_back(px, pageColour(k));
        // A failed write returns the result as it was constructed, with no status or page count
        // set.
        if (!writePdf(pdf, pages))
            return r;
        r.status = hosted::office::BridgeStatus::Ok;
        r.pages = d.pages;
        return r;
    }
    hosted::office::ExcelInfo Excel_Info(const QString &path) override
    {
        std::lock_guard<std::mutex> lk(m);
        calls.push_back({QStringLiteral("info"), path, 0, 0, 0, {}});
        // Unlike Word documents, which default to three pages, a workbook must be entered in books
        // before it can be read.
        if (!books.count(path)) {
            hosted::office::ExcelInfo bad;
            bad.error = QStringLiteral("not a workbook");
            return bad;
        }
        return books[path];
    }
    hosted::office::BridgeExport Excel_Export(const QString &path, const QString &pdf, int32_t sheet, int32_t,
                                              const std::vector<hosted::office::CellRange> &ranges) override
    {
        if (const int d = delayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(d));
        std::lock_guard<std::mutex> lk(m);
        calls.push_back({QStringLiteral("excel"), path, 0, 0, sheet, ranges});
        // A sheet number out of range, negative ones included since the cast makes them huge,
        // gives an empty sheet instead of an invalid access.
        const hosted::office::ExcelSheet s = size_t(sheet) < books[path].sheets.size()
                                                 ? books[path].sheets[size_t(sheet)]
                                                 : hosted::office::ExcelSheet();
        std::vector<std::pair<QSize, QColor>> pages;
        int k = 1;
        // Each range becomes one page, in the order given: the first is red, the second green.
        // Both ends of a range are included, and rows or columns beyond the sheet's lists add
        // nothing.
        for (const auto &r : ranges) {
            double w = 0, h = 0;
            for (int c = r.firstColumn; c <= r.lastColumn; ++c)
                if (size_t(c) < s.columnWidths.size())
                    w += hosted::office::Excel_ColumnPixels(s.columnWidths[size_t(c)]);
            for (int row = r.firstRow; row <= r.lastRow; ++row)
                if (size_t(row) < s.rowHeights.size())
                    h += hosted::office::Excel_RowPixels(s.rowHeights[size_t(row)]);
            // Sizes are cut down to a multiple of 4 for writePdf: 203 pixels become 200, and a
            // range with no size still gets 4.
            pages.emplace_back(QSize(std::max(4, int(w) / 4 * 4), std::max(4, int(h) / 4 * 4)),
                               pageColour(k++));
        }
        hosted::office::BridgeExport out;
        if (writePdf(pdf, pages)) {
            out.status = hosted::office::BridgeStatus::Ok;
            out.pages = int32_t(pages.size());
        }
        return out;
    }
    hosted::office::BridgeExport Point_Export(const QString &, const QString &) override { return {}; }
    void Quit() override {}
};

// A sheet of rows of the given heights (1/100 mm) and ncols columns of width each.
inline hosted::office::ExcelSheet sheetOf(const QString &name, std::vector<int32_t> heights, int ncols,
                                          int32_t width, int firstRow = 0, int firstCol = 0)
{
    // Both lists are indexed from row and column 0, even if the used area starts later. With
    // firstCol 2 and ncols 3 the last column is 4 and five widths are stored; heights must
    // likewise include the rows before firstRow.
    hosted::office::ExcelSheet s;
    s.name = name;
    s.firstRow = firstRow;
    s.firstColumn = firstCol;
    // Taken before heights is moved from below.
    s.lastRow = int32_t(heights.size()) - 1;
    s.lastColumn = firstCol + ncols - 1;
    s.rowHeights = std::move(heights);
    s.columnWidths.assign(size_t(s.lastColumn + 1), width);
    return s;
}

// 1/100 mm of a row that is px pixels high (1.333 pixels a point).
inline int32_t rowOf(double px)
{
    // 20 pixels are about 15.004 points, which gives 529.
    return int32_t(std::lround(px / 1.333 * 2540.0 / 72.0));
}

// Drives window 0 of the play page through the item calls and looks at what they left behind. The
// fixture keeps its own pointer to the fake, so a test can change the answers and read the
// requests at any time.
class PlayTest : public OneWindowTest {
protected:
    QTemporaryDir dir;
    std::shared_ptr<FakeBridge> fake = std::make_shared<FakeBridge>();

    void SetUp() override
    {
        EngineTest::SetUp();
        path::setAppPath(dir.path() + u'/');
        hosted::office::Office_SetBridge(fake);
        hosted::Hosted_Install();
        oneWindow(dir.path() + u'/');
        drawItem();
    }

    QString file(const QString &name)
    {
        // The file must exist before its canonical path is asked for, as Qt returns an empty
        // string otherwise. That path is the key to use in the fake's maps; the content doesn't
        // matter to the fake, which never opens the file.
        const QString p = dir.path() + u'/' + name;
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("document");
        return QFileInfo(p).canonicalFilePath();
    }

    ItemTexts &doc(const QString &kind, const QString &path,
                   std::initializer_list<std::pair<int, QString>> fields = {})
    {
        return windowItem(kind,
                          cols(200, {{1, kind},
                                     {4, QStringLiteral("FFFFFF  ")},
                                     {57, QStringLiteral("100")},
                                     {60, QStringLiteral("0")}}),
                          fields, path);
    }
    ItemTexts &itemNow() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }

    // Switches playing on or off and, in both cases, resets the window to file state 1 and
    // sub-part 1. The state text is padded to 100 columns before its first eight are set.
    void playing(bool on)
    {
        play::Screen_Playing(1) = on ? 1 : 0;
        sys().Play_State = on ? 1 : 0;
        QString &s = play::Win_State(0, 1, 1);
        fillTo(s, 100);
        setColumns(s, 1, 8, QStringLiteral("00010001"));
        play::Win_FileState(0, 1, 1) = 1;
        play::Win_SubPart(0, 1, 1) = 1;
    }

    // Kind "06" goes to the Excel item and every other kind to the Word item. Returns the mode as
    // the item left it.
    int16_t call(int16_t mode)
    {
        int16_t m = mode;
        const QString kind = play::Win_Kind(0, 1, 1);
        if (kind == u"06")
            QM_Program_Item_Excel(1, 1, 1, 0, 0, m);
        else
            QM_Program_Item_Word(1, 1, 1, 0, 0, m);
        return m;
    }
    // In the editor: the call (the name while the document converts), then,
    // events running, the canvas's draw once the conversion is done.
    int16_t editorCall(int16_t mode)
    {
        // This is the mode from the first call; the draw that follows in the event loop doesn't
        // change what is returned.
        const int16_t m = call(mode);
        QElapsedTimer t;
        t.start();
        for (;;) {
            hosted::office::OfficeCacheState &st = hosted::office::officeCache();
            bool waiting = false;
            {
                // The lock covers only the look at the waiters and is released before events run,
                // so handlers that need the cache can take it.
                std::lock_guard<std::mutex> lk(st.mutex);
                waiting = !st.waiters.empty();
            }
            // After 20 seconds the wait just ends without failing the test, so a conversion that
            // hangs shows up in the checks that follow.
            if (!waiting || t.elapsed() > 20000)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return m;
    }
    // The engine's turn: a shown part (2) asks for the next one (1).
    int16_t turn()
    {
        play::Win_FileState(0, 1, 1) = 1;
        return call(1);
    }

    QString info(int col, int len) { return columns(itemNow().FileInfo, col, len); }
    QString state(int col, int len) { return columns(play::Win_State(0, 1, 1), col, len); }
    int32_t fileState() { return play::Win_FileState(0, 1, 1); }
    int32_t W() { return play::Win_DrawWidth(0, 1, 1); }
    int32_t H() { return play::Win_DrawHeight(0, 1, 1); }
    const PictureBox &placed() { return renderState().PicWord[0]; }
    ColorRef centre() { return placed().point(W() / 2, H() / 2); }
    // The top left of the first pixel of colour c in the placed page.
    QPoint find(ColorRef c)
    {
        // Searches row by row from the top for an exact match and returns (-1, -1) if the colour
        // is absent.
        const PictureBox &p = placed();
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x)
                if (p.point(x, y) == c)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // Turns a page colour into the form that point() returns, for comparing with centre() or
    // passing to find().
    static ColorRef ref(const QColor &c) { return colorRefFromRgb(c.rgb()); }
    int errorBoxes() const
    {
        // Counts the message boxes whose text begins with language text 1005 followed directly by
        // "1"; other boxes are left out.
        int n = 0;
        for (const QString &b : boxes)
            n += b.startsWith(QM_ProPlay_Lang_Text(1005) + u'1');
        return n;
    }
};

} // namespace qm::test
