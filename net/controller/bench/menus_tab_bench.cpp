// A tab change of the controller window with a screen whose layout fills
// every page, window and item slot, against one copy of that layout, in the
// same process. Each change of the cycle 0 -> 1 -> 2 -> 0 takes or puts
// back the play-list snapshot (one copy each); the ratio says what the rest
// of the change costs on top. The play-out drawing of the play-list tab is
// left out (a hook that does nothing). Target: at most 1.5x.
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/panels.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "services/globals.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>

using namespace qm;
using namespace qm::netctl;

namespace {

void fillMaximal(int16_t s)
{
    ScreenLayout &l = layout().screen(s);
    l.Screen_PageCount = Max_Page;
    const QString info(200, QLatin1Char('1'));
    for (int p = 0; p < PageSlots; ++p) {
        PageRecord &r = l.page(p);
        r.PageInfo = QString(100, QLatin1Char('p')) + QString::number(p);
        l.Page_WinCount[size_t(p)] = Max_Win;
        for (int w = 0; w < WinSlots; ++w) {
            r.WinInfo(w) = QString(50, QLatin1Char('w')) + QString::number(w);
            l.Win_FileCount[size_t(p)][size_t(w)] = Max_File;
            for (int i = 0; i < ItemsPerWin; ++i) {
                const int k = itemSlot(i, w);
                // Texts of their own per item, as a read document has them.
                r.FileInfo(k) = info + QString::number(k);
                r.FilePath(k) = QStringLiteral("/data/media/file_%1_%2.jpg").arg(p).arg(k);
                r.FileText(k) = QStringLiteral("item text %1 of page %2").arg(k).arg(p);
            }
        }
    }
}

void BM_TabChangeAgainstOneCopy(benchmark::State &state)
{
    layout().Screen_Count = 1;
    layout().Cur_Screen = 1;
    fillMaximal(1);
    sys().Sys_Loading = -1;
    netMenuHooks().Screen_Show = [](int16_t) {};
    SSTabMode_Click(0);
    constexpr int kRounds = 6;
    for (auto _ : state) {
        QElapsedTimer t;
        std::unique_ptr<ScreenLayout> held;
        t.start();
        for (int i = 0; i < kRounds * 3; ++i) {
            held = std::make_unique<ScreenLayout>(layout().screen(1));
            benchmark::DoNotOptimize(held.get());
        }
        const double copies = double(t.nsecsElapsed());
        held.reset();
        t.restart();
        for (int i = 0; i < kRounds; ++i) {
            SSTabMode_Click(1);
            SSTabMode_Click(2);
            SSTabMode_Click(0);
        }
        const double changes = double(t.nsecsElapsed());
        state.SetIterationTime(changes / 1e9);
        state.counters["ms_per_copy"] = copies / 1e6 / (kRounds * 3);
        state.counters["ms_per_tab_change"] = changes / 1e6 / (kRounds * 3);
        state.counters["ratio_change_over_copy"] = changes / copies;
    }
}

} // namespace

BENCHMARK(BM_TabChangeAgainstOneCopy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
