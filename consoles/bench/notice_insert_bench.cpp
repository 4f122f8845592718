// A text notice inserted into 100 screens of 1920 x 1080 against the bare
// copies of one window record into 100 pages (the baseline). The insertion
// should stay within three times the bare copies.
#include "consoles/noticemodel.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "platform/context.h"
#include "services/globals.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace qm;
using namespace qm::consoles;

// Times Live_Insert across a hundred prepared screens and, as a yardstick, plain assignments of
// one window record. Both benchmarks build the same state through hundredScreens before their
// timed loop and reset the context after it, so neither sees what the other left behind.
constexpr int16_t Screens = 100;

void hundredScreens()
{
    ctx().reset();
    LayoutState &lay = layout();
    lay.Screen_Count = Screens;
    lay.Cur_Screen = 1;
    QM_Global_Screen_Redim();
    mainwin::cfg().Cur_ScreenWidth = 1920;
    for (int16_t s = 1; s <= Screens; ++s) {
        mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[s];
        r.Width = 1920;
        r.Height = 1080;
        lay.Screen_PageCount(s) = 1;
    }
    sys().Sys_Loading = -1;
    sys().Play_State = 1;
    // An empty hook keeps playback work out of the measured time.
    notice().hooks.Play_All = [] {};
    Notice_Build();
    Live_ComboScreen_Click(0);
    Live_T().FileText = QStringLiteral("The north gate closes at 22:00. Please use the south exit.");
}

void BM_NoticeInsert(benchmark::State &state)
{
    hundredScreens();
    for (auto _ : state) {
        Live_Insert(0);
        // Reading a value from the last screen's page keeps the compiler from dropping the result.
        benchmark::DoNotOptimize(layout().Page_Rec(5, Screens).WinTop(2));
    }
    ctx().reset();
}
BENCHMARK(BM_NoticeInsert)->Unit(benchmark::kMicrosecond);

// The baseline: one window record copied whole into window 2 of 100 pages.
void BM_BareWindowCopies(benchmark::State &state)
{
    hundredScreens();
    // A reference into the context's state, so the reset has to wait until the loop is done.
    const WinSlot &source = notice().Live_Page.peekWin(Live_TextWin);
    std::vector<PageRecord> pages(Screens);
    for (auto _ : state) {
        for (PageRecord &page : pages)
            page.win(2) = source;
        benchmark::DoNotOptimize(pages.back().peekWin(2).WinTop);
    }
    ctx().reset();
}
BENCHMARK(BM_BareWindowCopies)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object, which reads it when constructed; a platform already
    // chosen stays.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever is left is a mistyped one and ends
    // the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
