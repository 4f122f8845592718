// Reading and writing the largest layout document the system holds: 50 play
// pages and the four function pages, each with 30 windows of 30 items. The
// times of reading and writing are reported as ratios to reading the file's
// bytes alone, measured in the same run; the resident memory of the program
// once the document is loaded is reported in MB.
#include "layout/docfile.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

using namespace qm;

namespace {

constexpr int kWindows = 30;
constexpr int kItems = 30;

QString padded(QString s, int width)
{
    fillTo(s, width);
    return s;
}

// The largest document: every play page and function page full.
ScreenLayout maximalLayout()
{
    constexpr const char *kKinds[] = {"01", "03", "07", "10", "14", "01"};
    ScreenLayout l;
    l.Screen_PageCount = Max_Page;
    for (int p = 0; p <= Max_Page + 4; ++p) {
        PageRecord &rec = l.page(p);
        rec.PageInfo = padded(
            QStringLiteral("页面%1").arg(p, 3, 10, QChar(u'0')) + QStringLiteral("   0 1 1 00:01:00"), 100);
        rec.PageInfo1 = QString(50, u' ');
        if (p == 0)
            continue; // the leading slot holds no windows
        l.Page_WinCount[p] = kWindows;
        for (int w = 0; w < kWindows; ++w) {
            WinSlot &ws = rec.win(w);
            ws.WinInfo = padded(QStringLiteral("01     FF0000  000000  1"), 50);
            ws.WinLeft = (w % 6) * 170;
            ws.WinTop = (w / 6) * 150;
            ws.WinWidth = 170;
            ws.WinHeight = 150;
            ws.WinPic = w % 5 == 0 ? QStringLiteral("001D:\\背景\\win%1.jpg").arg(w) : QString();
            l.Win_FileCount[p][w] = kItems;
            for (int i = 0; i < kItems; ++i) {
                ItemTexts &it = rec.item(itemSlot(i, w));
                const QString kind = QString::fromLatin1(kKinds[(p + w + i) % 6]);
                it.FileInfo = padded(kind + QStringLiteral(" FFFFFF  0 0 1   00:00:10"), 200);
                it.FilePath = QStringLiteral("D:\\节目\\第%1页\\窗口%2\\素材%3.jpg").arg(p).arg(w).arg(i);
                it.FileMove = padded(QStringLiteral("0101                000010"), 50);
                it.FilePic = i % 4 == 0 ? QStringLiteral("001E:\\bg\\item%1.bmp").arg(i) : QString();
                it.FileTitle = QStringLiteral("项目 %1-%2-%3").arg(p).arg(w).arg(i);
                it.FileText = QStringLiteral(
                                  "第%1页 窗口%2 项目%3：欢迎光临，LED 大屏幕信息发布系统 \"通知\"\r\n第二行")
                                  .arg(p)
                                  .arg(w)
                                  .arg(i);
                it.FileFont = padded(QStringLiteral("宋体                024    FF0000  000000  2"), 100);
            }
        }
    }
    return l;
}

struct BenchDocument {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
};

bool makeDocument(BenchDocument &d)
{
    if (!d.dir.isValid())
        return false;
    d.path = d.dir.filePath(QStringLiteral("maximal.zpp"));
    DocScreenFields fields;
    doc::putScreenSize(fields.Doc_ScreenText, QSize(1024, 768));
    const QByteArray bytes = doc::writeDocument(maximalLayout(), fields, doc::WriteOptions());
    QSaveFile f(d.path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return false;
    d.size = bytes.size();
    return true;
}

double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0; // kB
    }
    return 0.0;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Reading the file's bytes (the baseline), reading the document from those
// bytes and writing it back, each timed within every iteration.
void BM_DocumentReadWrite(benchmark::State &state, const BenchDocument &d)
{
    using Clock = std::chrono::steady_clock;
    double bytesTime = 0, readTime = 0, writeTime = 0;
    doc::ReadOptions opt;
    opt.screenSize = QSize(1024, 768);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QFile f(d.path);
        if (!f.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the document");
            return;
        }
        const QByteArray bytes = f.readAll();
        const auto t1 = Clock::now();
        ScreenLayout layout;
        DocScreenFields fields;
        const doc::ReadResult r = doc::readDocument(bytes, opt, layout, fields);
        const auto t2 = Clock::now();
        const QByteArray written = doc::writeDocument(layout, fields, doc::WriteOptions());
        const auto t3 = Clock::now();
        if (!r.ok() || written.size() != bytes.size()) {
            state.SkipWithError("the document did not read back whole");
            return;
        }
        benchmark::DoNotOptimize(written.constData());
        bytesTime += seconds(t0, t1);
        readTime += seconds(t1, t2);
        writeTime += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t3)); // the layout is freed outside it
    }
    const double n = double(state.iterations());
    state.counters["file_MB"] = double(d.size) / (1024.0 * 1024.0);
    state.counters["bytes_ms"] = bytesTime / n * 1e3;
    state.counters["read_ms"] = readTime / n * 1e3;
    state.counters["write_ms"] = writeTime / n * 1e3;
    state.counters["read_ratio"] = readTime / bytesTime;
    state.counters["write_ratio"] = writeTime / bytesTime;
    state.SetBytesProcessed(int64_t(d.size) * state.iterations());
}

// The document read into screen 1 of a system of 100 screens, its per-screen
// tables dimensioned as at start-up: the resident memory of the process.
void BM_ResidentMemory(benchmark::State &state, const BenchDocument &d)
{
    double before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ctx().reset();
        malloc_trim(0);
        before = residentMB();
        state.ResumeTiming();
        LayoutState &st = layout();
        st.Screen_Count = Max_Screen;
        QM_Global_Screen_Redim();
        QMF_Read_File(d.path, 1);
        if (st.Sys_LoadError != 0 || st.Screen_PageCount(1) != Max_Page) {
            state.SkipWithError("the document did not load");
            return;
        }
        after = residentMB();
    }
    state.counters["rss_MB"] = after;
    state.counters["layout_MB"] = after - before;
    ctx().reset();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchDocument d;
    if (!makeDocument(d)) {
        std::fprintf(stderr, "layout_bench: cannot write the benchmark document\n");
        return 1;
    }
    malloc_trim(0);
    // The memory first, before the other runs have grown the heap.
    benchmark::RegisterBenchmark("BM_ResidentMemory", BM_ResidentMemory, std::cref(d))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DocumentReadWrite", BM_DocumentReadWrite, std::cref(d))
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
