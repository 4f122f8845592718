// The cost of playing a static page: four screens, one page each with 31
// text windows that stay for ever. Each iteration plays one second of
// virtual time with the play steps (every millisecond, as the 1 ms play
// timers call them, or paced by their due times) and the media and page
// timers' share; the CPU time it takes is reported as a share of the second
// played (core_share; under 0.05 is under 5 % of one core), and every
// variant also as a ratio to the full step of every millisecond measured in
// the same run (to_full_steps).
#include "engine/playdriver.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "mainwin/enginelink.h"

#include <QGuiApplication>
#include <QSize>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace qm;
using namespace qm::play;

namespace {

QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::unique_ptr<PlayDriver> preparePlay(bool paced, bool fastPath)
{
    ctx().reset();
    clock::useVirtualClock(1000000);
    sys().Sys_WorkMode = 1;
    sys().Play_Showing = 1;
    layoutHooks().Screen_Size = [](int16_t) { return QSize(1920, 1080); };
    QM_Render_Install();
    mainwin::Engine_Link_Install();
    LayoutState &lay = layout();
    lay.Screen_Count = 4;
    QM_Global_Screen_Redim();
    for (int16_t s = 1; s <= 4; ++s) {
        lay.Screen_PageCount(s) = 1;
        lay.Screen_CurPage[size_t(s)] = 1;
        PageRecord &rec = lay.Page_Rec(1, s);
        rec.PageInfo = columnsText(100, {{11, "0"}, {12, "01"}, {28, "000"}});
        for (int16_t w = 0; w < 31; ++w) {
            rec.WinInfo(w) = QString(50, u' ');
            rec.WinLeft(w) = (w % 6) * 300;
            rec.WinTop(w) = (w / 6) * 200;
            rec.WinWidth(w) = 280;
            rec.WinHeight(w) = 180;
            const int k = itemSlot(0, w);
            rec.FileInfo(k) = columnsText(200, {{1, "01"}, {4, "00000000"}});
            // Shown at once, stays for ever.
            rec.FileMove(k) = columnsText(50, {{1, "0001"}, {13, "0000"}, {21, "000000"}, {27, "0001"}});
            rec.FileText(k) = QStringLiteral("Window %1").arg(w + 1);
            rec.FileFont(k) = columnsText(100, {{21, "024"}, {28, "00FFFFFF"}});
            lay.Win_FileCount(w, 1, s) = 1;
        }
        lay.Page_WinCount(1, s) = 31;
        QM_Program_Screen_Controls(s, 0);
    }
    playState().Step_FastPath = fastPath;
    auto driver = std::make_unique<PlayDriver>();
    driver->paced = paced;
    driver->start({1, 2, 3, 4});
    driver->run(2000); // every window shown and staying
    return driver;
}

double fullStepShare = 0; // core share of the full steps, measured first

void playStatic(benchmark::State &state, bool paced, bool fastPath)
{
    auto driver = preparePlay(paced, fastPath);
    double cpu = 0;
    for (auto _ : state) {
        const double a = cpuSeconds();
        driver->run(1000);
        cpu += cpuSeconds() - a;
    }
    const double share = cpu / double(state.iterations());
    state.counters["core_share"] = share;
    state.counters["steps_per_s"] = double(driver->steps) / double(state.iterations() + 2);
    if (!fastPath && !paced)
        fullStepShare = share;
    if (fullStepShare > 0)
        state.counters["to_full_steps"] = share / fullStepShare;
    for (int16_t s = 1; s <= 4; ++s) {
        if (Win_Phase(30, 1, s) != 1)
            state.SkipWithError("a window left its stay");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_StaticPage_FullStepEveryMs", [](benchmark::State &s) {
        playStatic(s, false, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StaticPage_StepEveryMs", [](benchmark::State &s) {
        playStatic(s, false, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StaticPage_PacedSteps", [](benchmark::State &s) {
        playStatic(s, true, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
