// The full rebuild of the page tree of the largest screen the system holds
// (50 play pages and the three function pages the tree shows, each with 30
// windows: 1,645 nodes) into the tree editor's window, against filling a bare
// QTreeWidget with the same nodes (texts and pictures, made apart from the
// view and handed over in one step, the roots expanded), both timed within
// every iteration of the same run.
//
// Counters: window_ms (the tree editor: the nodes built from the layout,
// the widget filled, the current page selected), bare_ms (the bare widget
// filled from nodes built beforehand), model_ms (the nodes built from the
// layout alone, without a widget: part of window_ms), ratio (window over
// bare; the target is at most 2), nodes.
#include "editor/tree/opttools.h"
#include "editor/tree/treemodel.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>

using namespace qm;
using namespace qm::editor;

namespace {

constexpr int kWindows = 30;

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
        setColumns(rec.PageInfo, 1, 10, QStringLiteral("Page %1").arg(p, 3, 10, QChar(u'0')));
        if (p == 0)
            continue;
        lay.Page_WinCount(p, 1) = kWindows;
        for (int w = 0; w < kWindows; ++w)
            lay.Win_FileCount(w, p, 1) = int16_t((p + w) % 31);
    }
    lay.Cur_Page = 25;
    lay.Cur_Win = 0;
}

// The bare fill: the same nodes, texts and pictures, nothing else.
void bareFill(QTreeWidget &t, const std::vector<TreeNode> &nodes, const std::array<QIcon, 12> &icons)
{
    t.setUpdatesEnabled(false);
    t.clear();
    QHash<QString, QTreeWidgetItem *> byKey;
    byKey.reserve(int(nodes.size()));
    QList<QTreeWidgetItem *> roots;
    for (const TreeNode &n : nodes) {
        auto *item = new QTreeWidgetItem(QStringList(n.text));
        item->setIcon(0, icons[size_t(n.picture) % icons.size()]);
        if (QTreeWidgetItem *parent = byKey.value(n.parent))
            parent->addChild(item);
        else
            roots.push_back(item);
        byKey.insert(n.key, item);
    }
    t.addTopLevelItems(roots);
    for (QTreeWidgetItem *r : roots)
        r->setExpanded(true);
    t.setUpdatesEnabled(true);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_PageTreeRebuild(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    ctx().reset();
    lang().Sys_Lang[0] = 1033;
    mainwin::cfg().Cur_ScreenWidth = 1920;
    mainwin::cfg().Cur_ScreenHeight = 1080;
    maximalScreen();
    auto window = std::make_unique<QM_Opt_Tools>(nullptr);
    window->resize(199, 420);
    QTreeWidget bare;
    bare.setHeaderHidden(true);
    bare.resize(185, 248);
    std::array<QIcon, 12> icons;
    for (int i = 1; i <= 11; ++i)
        icons[size_t(i)] = QIcon(Opt_Tools_Picture(true, i));

    Tools_Add_TreePage(1);
    const std::vector<TreeNode> nodes = treeModel().pageNodes;
    double windowTime = 0, bareTime = 0, modelTime = 0;
    for (auto _ : state) {
        const auto m0 = Clock::now();
        Tools_Add_TreePage(1);
        modelTime += seconds(m0, Clock::now());
        const auto t0 = Clock::now();
        window->Tools_Add_TreePage(1);
        const auto t1 = Clock::now();
        bareFill(bare, nodes, icons);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(window->TreeViewPage()->topLevelItemCount());
        benchmark::DoNotOptimize(bare.topLevelItemCount());
        windowTime += seconds(t0, t1);
        bareTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t2));
    }
    if (treeModel().pageNodes != nodes) {
        state.SkipWithError("the rebuild gave other nodes");
        return;
    }
    const double n = double(state.iterations());
    state.counters["nodes"] = double(nodes.size());
    state.counters["window_ms"] = windowTime / n * 1e3;
    state.counters["bare_ms"] = bareTime / n * 1e3;
    state.counters["model_ms"] = modelTime / n * 1e3;
    state.counters["ratio"] = windowTime / bareTime;
    window.reset();
    ctx().reset();
}

} // namespace

BENCHMARK(BM_PageTreeRebuild)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
