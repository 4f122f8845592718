// "All" of the batch apply on the largest screen the system holds (50 play
// pages of 30 windows with 30 items each: 45,000 items, every text filled),
// against one copy of the same screen's layout, both timed within every
// iteration of the same run.
//
// Every iteration first switches the current item's and window's values
// between two sets, so that each apply really writes into every target it
// reaches (nothing is skipped as already equal).
//
// Counters: apply_ms (Apply_Do with scope 2 on the tab, every box of the tab
// and of the windows tab ticked, the question answered Yes), copy_ms (the
// screen's layout copied once), ratio (apply over copy; the target is at
// most 3), items.
#include "editor/tree/apply.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace qm;
using namespace qm::editor;

namespace {

constexpr int kWindows = 30;
constexpr int kItems = 30;
constexpr int kPage = 25;

const char *const kKinds[] = {"01", "03", "04", "07", "10", "02", "14", "01"};

void maximalScreen()
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = Max_Page;
    for (int p = 0; p <= Max_Page + 4; ++p) {
        PageRecord &rec = lay.Page_Rec(p, 1);
        blankPage(rec, lay);
        if (p == 0 || p > Max_Page)
            continue;
        lay.Page_WinCount(p, 1) = kWindows;
        for (int w = 0; w < kWindows; ++w) {
            blankWindow(rec, w, lay);
            setColumns(rec.WinInfo(w), 1, 23, QStringLiteral("00000000000FFFF00000001"));
            rec.WinWidth(w) = 100 + w;
            rec.WinHeight(w) = 80 + w;
            for (int i = 0; i < kItems; ++i) {
                const int k = itemSlot(i, w);
                blankItem(rec, k, lay);
                setColumns(rec.FileInfo(k), 1, 2, QString::fromLatin1(kKinds[(i + w) % 8]));
                setColumns(rec.FileMove(k), 1, 35, QStringLiteral("0000    00000010    000005000100001"));
                setColumns(rec.FileFont(k), 1, 46,
                           QStringLiteral("Song                0240000FF      0       011"));
                rec.FilePath(k) = QStringLiteral("/media/page%1/item%2.txt").arg(p).arg(k);
                rec.FileText(k) = QStringLiteral("text of item %1").arg(k);
            }
            lay.Win_FileCount(w, p, 1) = kItems;
        }
    }
    lay.Cur_Page = kPage;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    lay.Cur_FileKind = QStringLiteral("01");
}

// The current item's and window's values: set a or set b.
void sourceValues(bool a)
{
    PageRecord &rec = layout().Page_Rec(kPage, 1);
    setColumns(rec.FileMove(0), 1, 35,
               a ? QStringLiteral("0105    00010005    000030015010005")
                 : QStringLiteral("0203    00020009    000012009900003"));
    setColumns(rec.FileFont(0), 1, 44,
               a ? QStringLiteral("Arial               0481010FF      00FF    2")
                 : QStringLiteral("Sans                0720101FFFF    0       1"));
    setColumns(rec.FileInfo(0), 3, 9, a ? QStringLiteral("2FF00FF  ") : QStringLiteral("1FF      "));
    rec.FilePic(0) = a ? QStringLiteral("001/pics/a.png") : QStringLiteral("001/pics/b.png");
    setColumns(rec.WinInfo(0), 3, 21,
               a ? QStringLiteral("20103FF      FF00    ") : QStringLiteral("10001FFFF    FF      "));
    rec.WinWidth(0) = a ? 300 : 301;
    rec.WinHeight(0) = a ? 200 : 201;
    rec.WinPic(0) = a ? QStringLiteral("001/pics/w.png") : QString();
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_ApplyAll(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const auto tab = int16_t(state.range(0));
    ctx().reset();
    lang().Sys_Lang[0] = 1033;
    mainwin::cfg().Opt_ModeLayout = 1;
    mainwin::fileHooks().Ask = [](const mainwin::Question &) { return mainwin::Answer::Yes; };
    maximalScreen();
    Apply_LIST_UpDn();
    ApplyState &a = apply();
    for (int b = 0; b < Apply_BoxCount[1]; ++b)
        a.Checked[1][size_t(b)] = true;
    for (int b = 0; b < Apply_BoxCount[size_t(tab)]; ++b)
        a.Checked[size_t(tab)][size_t(b)] = true;
    SSTabPage_Click(tab);

    double applyTime = 0, copyTime = 0;
    bool flip = false;
    for (auto _ : state) {
        sourceValues(flip = !flip);
        const auto t0 = Clock::now();
        const bool done = Apply_Do(2);
        const auto t1 = Clock::now();
        auto copy = std::make_unique<ScreenLayout>(layout().screen(1));
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(done);
        benchmark::DoNotOptimize(copy->Screen_PageCount);
        applyTime += seconds(t0, t1);
        copyTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t2));
        copy.reset();
    }
    // The last apply reached the far pages.
    const PageRecord &far = layout().Page_Rec(Max_Page, 1);
    const QString want = layout().Page_Rec(kPage, 1).FileMove(0);
    if (tab == 2 && far.FileMove(itemSlot(kItems - 1, kWindows - 1)).left(35) != want.left(35)) {
        state.SkipWithError("the apply did not reach the last item");
        return;
    }
    int items = 0;
    for (int p = 0; p <= Max_Page; ++p)
        for (int w = 0; w < layout().Page_WinCount(p, 1); ++w)
            items += layout().Win_FileCount(w, p, 1);
    const double n = double(state.iterations());
    state.counters["items"] = items;
    state.counters["apply_ms"] = applyTime / n * 1e3;
    state.counters["copy_ms"] = copyTime / n * 1e3;
    state.counters["ratio"] = applyTime / copyTime;
    ctx().reset();
}

} // namespace

// Tab 1 (windows), 2 (animation), 3 (display).
BENCHMARK(BM_ApplyAll)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ctx().reset();
    return 0;
}
