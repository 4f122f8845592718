// A keystroke in the text item editor: about 20 KB of Chinese and Latin
// lines in a 1920 x 1080 window, one letter changed, stored into FileText and
// previewed (the page into the window's play state, the item drawn on the
// canvas with every page counted, the count read back). Timed next to one
// plain copy of a 1920 x 1080 picture in every iteration of the same run and
// reported as the ratio of the two.
#include "editor/text/fontedit.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <QGuiApplication>
#include <QSize>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

constexpr int kW = 1920, kH = 1080;

// The size is measured in UTF-8 bytes, where each of the Chinese characters counts as three. The
// loop adds whole lines, so the text ends a little above 20 KB rather than exactly on it.
QString sampleText()
{
    QString t;
    int line = 0;
    while (t.toUtf8().size() < 20 * 1024)
        t += QStringLiteral("Line %1 of the notice: 中文测试文本 on a large LED screen\r\n").arg(++line);
    return t;
}

// Builds a fixed-width record: blanks with fields laid over them by column. For example {21,
// "023"} takes three columns, so the next field can start at 24. The length comes from qstrlen,
// which counts bytes, so the fields have to be plain ASCII.
QString blanks(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

// The context is reset first and the layout reference taken after it, so that the run starts from
// fresh state. The editor is loaded last, when the window, its item and the drawing hook are in
// place.
void prepare()
{
    ctx().reset();
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(kW, kH); };
    lay.Screen_PageCount(1) = 1;
    lay.Screen_CurPage[1] = 1;
    lay.Page_WinCount(1, 1) = 1;
    lay.Cur_Screen = 1;
    lay.Cur_Page = 1;
    lay.Cur_Layer = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    lay.Cur_FileKind = QStringLiteral("01");
    PageRecord &rec = lay.Page_Rec(1, 1);
    rec.WinWidth(0) = kW;
    rec.WinHeight(0) = kH;
    rec.WinInfo(0) = blanks(50, {{3, "0"}, {16, "00000000"}});
    const int k = itemSlot(0, 0);
    rec.FileInfo(k) = blanks(200, {{1, "01"}, {4, "1"}, {35, "0"}});
    rec.FileFont(k) =
        blanks(100, {{1, "SimSun"}, {21, "023"}, {24, "0000FF"}, {36, "1"}, {44, "022"}, {47, "00000000"}});
    rec.FileText(k) = sampleText();
    lay.Win_FileCount(0, 1, 1) = 1;
    QM_Program_Screen_Controls(1, 0);
    // Connects the item drawing to the real renderer, so that the timed keystroke includes the
    // redraw.
    mainwin::menuCmdHooks().Item_Draw = [](int16_t s, int16_t p, int16_t w, int16_t f) {
        int16_t mode = 0;
        QM_Program_Item_Draw(s, p, w, f, mode);
    };
    editor::FontEdit_Load();
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_KeystrokeStoreToPreviewAgainstCopy(benchmark::State &state)
{
    prepare();
    QString box = layout().Page_Rec(1, 1).FileText(itemSlot(0, 0));
    // FileText has CR LF line breaks, while the text handed to the editor here uses a single line
    // feed, as in its text box.
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype at = box.indexOf(QStringLiteral("notice"));
    int turn = 0;
    PictureBox src(kW, kH), dst(kW, kH);
    src.setBackColor(0x336699);
    double keyTime = 0, copyTime = 0;
    for (auto _ : state) {
        // The letter alternates between "N" and "n", so the text differs from the previous one in
        // each iteration. The change itself is made before the clock starts.
        box[at] = ++turn % 2 ? u'N' : u'n';
        const auto t0 = std::chrono::steady_clock::now();
        editor::FontEdit_TextChanged(box);
        const auto t1 = std::chrono::steady_clock::now();
        dst.bitBlt(0, 0, kW, kH, src, 0, 0, rop::SRCCOPY);
        const auto t2 = std::chrono::steady_clock::now();
        keyTime += seconds(t0, t1);
        copyTime += seconds(t1, t2);
        // Only the keystroke counts as the iteration's time; the copy goes into the counters. This
        // works because main registers the benchmark with UseManualTime.
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(dst.image().constBits());
    }
    // Checked after the loop, because a drawing that failed early could pass for a fast one.
    if (itemDraw().Item_DrawError != 0)
        state.SkipWithError("the drawing reported an error");
    const double n = double(state.iterations());
    state.counters["pages"] = double(editor::fontEdit().Preview_PageCount);
    state.counters["key_ms"] = keyTime / n * 1000;
    state.counters["copy_ms"] = copyTime / n * 1000;
    // Both sums cover the same iterations, so their quotient is the ratio of the averages: 6 ms
    // per key and 2 ms per copy give 3.
    state.counters["key_to_copy"] = keyTime / copyTime;
}

} // namespace

int main(int argc, char **argv)
{
    // This has to be set before QGuiApplication is constructed, which picks its platform plugin
    // then. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_KeystrokeStoreToPreviewAgainstCopy",
                                 BM_KeystrokeStoreToPreviewAgainstCopy)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
