// A page turn of a Word item in a 1920 x 1080 window while the screen plays
// (the next page's picture was made ahead while the current one stayed),
// timed next to drawing a picture item ("03") of that size in every
// iteration of the same run, and reported as the ratio of the two. The
// conversion itself is a fake's: a turn never converts.
#include "engine/playstate.h"
#include "hosted/install.h"
#include "hosted/office/officebridge.h"
#include "hosted/office/officecache.h"
#include "hosted/office/wordplay.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "tests/support/benchmain.h"

#include <QApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;
using namespace qm::hosted::office;

namespace {

constexpr int kW = 1920, kH = 1080, kPages = 30;

// Writes pages of the size asked for, each with blocks and lines of its own colour.
class PageBridge : public OfficeBridge {
public:
    // Sizes come in centimetres: 0.02645836 cm is one pixel at 96 dpi, so a width of 50.8 gives
    // 1920 pixels, and 0.75 turns pixels into points (1440). A wide page is described upright, 810
    // x 1440 points, and then turned by the landscape orientation, because QPageSize states sizes
    // in portrait. The result is marked Ok only after the painter has ended, when the PDF is
    // complete.
    BridgeExport Word_Export(const QString &, const QString &pdf, double h, double w) override
    {
        BridgeExport r;
        const QSize px(qRound(w / 0.02645836), qRound(h / 0.02645836));
        QPdfWriter out(pdf);
        out.setResolution(96);
        out.setPageMargins(QMarginsF(0, 0, 0, 0));
        const bool wide = px.width() > px.height();
        out.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
        const bool sized = out.setPageSize(QPageSize(wide ? QSizeF(px.height() * 0.75, px.width() * 0.75)
                                                          : QSizeF(px.width() * 0.75, px.height() * 0.75),
                                                     QPageSize::Point));
        if (!sized)
            return r;
        QPainter p(&out);
        for (int k = 1; k <= kPages; ++k) {
            if (k > 1)
                out.newPage();
            p.fillRect(QRect(QPoint(0, 0), px), Qt::white);
            // The red part follows k % 12, so neighbouring pages differ in colour and one repeats
            // only 12 pages on.
            for (int y = 40; y < px.height() - 40; y += 36)
                p.fillRect(60, y, px.width() - 120, 18, QColor(20 * (k % 12), 60, 160));
        }
        if (!p.end())
            return r;
        r.status = BridgeStatus::Ok;
        r.pages = kPages;
        return r;
    }
    ExcelInfo Excel_Info(const QString &) override { return {}; }
    BridgeExport Excel_Export(const QString &, const QString &, int32_t, int32_t,
                              const std::vector<CellRange> &) override
    {
        return {};
    }
    BridgeExport Point_Export(const QString &, const QString &) override { return {}; }
    void Quit() override {}
};

// Builds a blank text of the given width and writes each field at its column, counted from 1: {3,
// "0"} fills the third character. The length is taken in bytes, so the fields must be plain ASCII.
QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

// Screen 1, page 1: window 0 holds the Word item, window 1 the picture item,
// both 1920 x 1080 at the top left.
void prepare(const QString &folder)
{
    ctx().reset();
    path::setAppPath(folder + u'/');
    Office_SetBridge(std::make_shared<PageBridge>());
    hosted::Hosted_Install();
    layout().Screen_Count = 1;
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(kW, kH); };
    layout().Screen_PageCount(1) = 1;
    layout().Screen_CurPage[1] = 1;
    layout().Page_WinCount(1, 1) = 2;
    layout().Screen_Path[1] = folder + u'/';
    PageRecord &rec = layout().Page_Rec(1, 1);
    for (int w = 0; w < 2; ++w) {
        rec.WinWidth(w) = kW;
        rec.WinHeight(w) = kH;
        rec.WinInfo(w) = columnsText(50, {{3, "0"}, {16, "00000000"}});
        layout().Win_FileCount(w, 1, 1) = 1;
    }
    rec.FileInfo(itemSlot(0, 0)) = columnsText(200, {{1, "05"}, {4, "FFFFFF"}, {51, "1"}, {57, "100"}, {60, "0"}});
    rec.FilePath(itemSlot(0, 0)) = QStringLiteral("doc.docx");
    // The fake never opens the source, so the content of this file does not matter.
    QFile doc(folder + QStringLiteral("/doc.docx"));
    doc.open(QIODevice::WriteOnly);
    doc.write("document");
    doc.close();
    QImage picture(kW, kH, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 150));
    // The temporary painter ends with this statement, which leaves the picture free to be saved on
    // the next line.
    QPainter(&picture).fillRect(200, 200, 800, 400, Qt::yellow);
    picture.save(folder + QStringLiteral("/pic.png"));
    rec.FileInfo(itemSlot(0, 1)) = columnsText(200, {{1, "03"}, {3, "4"}, {4, "00000001"}});
    rec.FilePic(itemSlot(0, 1)) = QStringLiteral("001pic.png");
    QM_Program_Screen_Controls(1, 0);
    play::Win_Kind(0, 1, 1) = QStringLiteral("05");
    int16_t frame = 3;
    QM_Program_Item_Draw(1, 1, 0, 0, frame);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Looks through the cache under its mutex, because pages are being made while this is polled. A
// page number found in any entry counts, which is enough here with a single document.
bool aheadReady(int32_t page)
{
    OfficeCacheState &st = officeCache();
    std::lock_guard<std::mutex> lk(st.mutex);
    for (const auto &[key, e] : st.entries)
        if (e.ahead.count(page))
            return true;
    return false;
}

// Shows page 1 once, then times in every round a picture draw (t0 to t1) and a page turn (t1 to
// t2). The play status in ws carries the page number from one call to the next, so the loop reads
// from it which page comes now.
void BM_WordPageTurnAgainstPictureItem(benchmark::State &state)
{
    QTemporaryDir dir;
    prepare(dir.path());
    QString &ws = play::Win_State(0, 1, 1);
    fillTo(ws, 100);
    setColumns(ws, 1, 4, QStringLiteral("0001"));
    play::Screen_Playing(1) = 1;
    play::Win_FileState(0, 1, 1) = 1;
    int16_t mode = 0;
    QM_Program_Item_Word(1, 1, 1, 0, 0, mode); // converts and shows page 1
    if (mode != 0 || play::Win_FileState(0, 1, 1) != 2) {
        state.SkipWithError("the first show failed");
        return;
    }
    double turnTime = 0, pictureTime = 0;
    for (auto _ : state) {
        int32_t next = int32_t(columns(ws, 1, 4).toInt());
        // After the last page the document starts over: page 1 is shown again with the file state
        // set back to 1, and page 2 becomes the one to time.
        if (next < 2 || next > kPages || play::Win_FileState(0, 1, 1) == 3) { // from page 1 again, not timed
            state.PauseTiming();
            setColumns(ws, 1, 4, QStringLiteral("0001"));
            play::Win_FileState(0, 1, 1) = 1;
            mode = 1;
            QM_Program_Item_Word(1, 1, 1, 0, 0, mode);
            next = 2;
            state.ResumeTiming();
        }
        // The page stays a while: its successor is made meanwhile.
        for (int wait = 0; !aheadReady(next); ++wait) {
            // The wait lies before t0 and is not timed. It gives up after 20000 sleeps of at least
            // 1 ms, so a page that does not come ends the run instead of hanging it.
            if (wait > 20000) {
                state.SkipWithError("the next page was not made ahead");
                return;
            }
            QThread::msleep(1);
        }
        play::Screen_Playing(1) = 0;
        const auto t0 = std::chrono::steady_clock::now();
        int16_t draw = 0;
        QM_Program_Item_Draw(1, 1, 1, 0, draw);
        const auto t1 = std::chrono::steady_clock::now();
        play::Screen_Playing(1) = 1;
        play::Win_FileState(0, 1, 1) = 1;
        mode = 1;
        QM_Program_Item_Word(1, 1, 1, 0, 0, mode);
        const auto t2 = std::chrono::steady_clock::now();
        pictureTime += seconds(t0, t1);
        turnTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
        if (mode != 1 || play::Item_LoadError() != 0)
            state.SkipWithError("the page turn failed");
    }
    const double n = double(state.iterations());
    state.counters["turn_ms"] = turnTime / n * 1000;
    state.counters["picture_ms"] = pictureTime / n * 1000;
    // Below 1 the turn is quicker than the picture: 30 ms against 40 ms gives 0.75.
    state.counters["turn_to_picture"] = turnTime / pictureTime;
    state.counters["page_w"] = renderState().PicWinPic.width();
    state.counters["page_h"] = renderState().PicWinPic.height();
    // The counters above read the render state, so the reset comes after them. It also comes
    // before dir goes out of scope and removes the folder used by the page.
    ctx().reset();
}

} // namespace

int main(int argc, char **argv)
{
    // The platform must be chosen before QApplication is built. A value already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // 60 turns over 30 pages carry the run past the end of the document, so the return to page 1
    // happens within it.
    benchmark::RegisterBenchmark("BM_WordPageTurnAgainstPictureItem", BM_WordPageTurnAgainstPictureItem)
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    return qm::test::runBenchmarks(argc, argv);
}
