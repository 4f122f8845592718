// The cost of playing in the real event loop, and the accuracy of a page's
// seconds: the main window, its play-out windows (offscreen) and timers on
// the real clock.
//
// BM_StaticPage_1msPlayTimers   baseline: four screens, each a page of 31
//                               still text windows, stepped by a 1 ms timer
//                               per screen, as the play timers were given
// BM_StaticPage_PlayTimers      the same page with the play timers that fire
//                               when the engine needs a step
// BM_PageTime_10s               one screen of pages that last 10 seconds
// BM_EffectPlay_600Compositions baseline: two screens of 640 x 360, three
//                               windows each whose items move in with no
//                               interval between effect steps; 600 times
//                               every window's effect step composed and
//                               both play-out windows painted, at 60 a
//                               second in the event loop (what 10 s of
//                               display frames show at least; also one
//                               after the other, cpu_back_to_back_s)
// BM_EffectPlay_10s             10 s of that play in the event loop, the
//                               presents paced by the frame timer
// BM_EffectPlay_Unpaced_10s     the same with every step presented at once
//                               (as the play was before the frame timer)
//
// Counters: core_share (CPU time of the process over the wall time of the
// run, getrusage; 0.05 is 5 % of one core), to_1ms_timers (core share
// against the baseline measured in the same run), steps_per_s; drift_ms (the
// largest distance of a page change from its place on a 10-second grid
// counted from the first change) and period_ms (the mean page time);
// cpu_s (CPU seconds of the run), to_compositions (against the 600
// compositions at 60 a second measured in the same run; the target is at
// most 2), to_back_to_back (against the same compositions one after the
// other, which find their pictures in the caches), frames_per_s (presents of
// the frame timer).
// QM_BENCH_SECONDS shortens the runs (default 30 s, the baseline a third);
// the effect play always plays 10 s.
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "mainwin/playcontrol_ui.h"
#include "mainwin/screenlist.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/layers.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace qm;
using namespace qm::mainwin;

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
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int benchSeconds()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QM_BENCH_SECONDS", &ok);
    return ok && n > 0 ? n : 30;
}

// Runs the event loop for ms milliseconds.
void loopFor(int ms)
{
    QTimer::singleShot(ms, qApp, [] { qApp->exit(0); });
    qApp->exec();
}

// The main window and `screens` screens of 640 x 360 side by side, each a
// page of `windows` text windows (shown at once, staying for ever) or, with
// pageSeconds, `pages` pages in seconds mode.
std::unique_ptr<QM__MDI> prepare(int16_t screens, int16_t windows, int16_t pages = 1, int pageSeconds = 0)
{
    ctx().reset();
    clock::useRealClock();
    sys().Sys_WorkMode = 1;
    msgBox().show = [](const QString &, const QString &, int32_t) {};
    layoutHooks().Screen_Size = [](int16_t s) {
        const ScreenRecord &r = cfg().Screen_Rec.at(s);
        return QSize(r.Width, r.Height);
    };
    QM_Render_Install();
    LayoutState &lay = layout();
    lay.Screen_Count = screens;
    lay.Cur_Screen = 1;
    auto mdi = std::make_unique<QM__MDI>();
    mdi->Hooks_Install();
    PlayControl_Window_Install(*mdi);
    QM_Global_Screen_Redim();
    for (int16_t s = 1; s <= screens; ++s) {
        ScreenRecord &r = cfg().Screen_Rec[s];
        r.Left = 640 * (s - 1);
        r.Top = 0;
        r.Width = 640;
        r.Height = 360;
        lay.Screen_PageCount(s) = pages;
        lay.Screen_CurPage[size_t(s)] = 1;
        for (int16_t p = 1; p <= pages + 4; ++p)
            lay.Page_Rec(p, s).PageInfo = columnsText(100, {{11, "0"}, {12, "01"}, {28, "000"}});
        for (int16_t p = 1; p <= pages; ++p) {
            PageRecord &rec = lay.Page_Rec(p, s);
            if (pageSeconds > 0) {
                const QByteArray secs = QByteArray::number(pageSeconds).rightJustified(8, '0');
                rec.PageInfo = columnsText(100, {{11, "1"}, {12, "00"}, {14, secs.constData()}, {28, "000"}});
            }
            for (int16_t w = 0; w < windows; ++w) {
                rec.WinInfo(w) = QString(50, u' ');
                rec.WinLeft(w) = (w % 6) * 106;
                rec.WinTop(w) = (w / 6) * 60;
                rec.WinWidth(w) = 100;
                rec.WinHeight(w) = 56;
                const int k = itemSlot(0, w);
                rec.FileInfo(k) = columnsText(200, {{1, "01"}, {4, "00000000"}});
                rec.FileMove(k) = columnsText(50, {{1, "0001"}, {13, "0000"}, {21, "000000"}, {27, "0001"}});
                rec.FileText(k) = QStringLiteral("Page %1 window %2").arg(p).arg(w + 1);
                rec.FileFont(k) = columnsText(100, {{21, "012"}, {28, "00FFFFFF"}});
                lay.Win_FileCount(w, p, s) = 1;
            }
            lay.Page_WinCount(p, s) = windows;
        }
    }
    TimerPlayPage_Enable();
    Timers_Enable();
    view().Sys_Ready = -1;
    QM_Playing(0, 0);
    loopFor(2000); // every window shown and staying
    return mdi;
}

// Two screens of 640 x 360 side by side, each a page that repeats with
// three windows (640 x 120 over two of 320 x 240) of two text items that
// move in (move, display and cover effects) one pixel a step with a blank
// interval and no stay: an effect steps in every window all the time.
std::unique_ptr<QM__MDI> prepareEffects(bool pacedPresents)
{
    ctx().reset();
    clock::useRealClock();
    sys().Sys_WorkMode = 1;
    msgBox().show = [](const QString &, const QString &, int32_t) {};
    layoutHooks().Screen_Size = [](int16_t s) {
        const ScreenRecord &r = cfg().Screen_Rec.at(s);
        return QSize(r.Width, r.Height);
    };
    QM_Render_Install();
    LayoutState &lay = layout();
    lay.Screen_Count = 2;
    lay.Cur_Screen = 1;
    auto mdi = std::make_unique<QM__MDI>();
    mdi->Hooks_Install();
    PlayControl_Window_Install(*mdi);
    if (!pacedPresents)
        renderState().hooks.Present_Request = nullptr;
    QM_Global_Screen_Redim();
    const QRect places[3] = {QRect(0, 0, 640, 120), QRect(0, 120, 320, 240), QRect(320, 120, 320, 240)};
    const char *effects[3][2] = {{"0100", "0102"}, {"0200", "0300"}, {"0101", "0103"}};
    const char *backs[2] = {"00800000", "00008000"};
    for (int16_t s = 1; s <= 2; ++s) {
        ScreenRecord &r = cfg().Screen_Rec[s];
        r.Left = 640 * (s - 1);
        r.Top = 0;
        r.Width = 640;
        r.Height = 360;
        lay.Screen_PageCount(s) = 1;
        lay.Screen_CurPage[size_t(s)] = 1;
        for (int16_t p = 1; p <= 5; ++p)
            lay.Page_Rec(p, s).PageInfo = columnsText(100, {{11, "2"}, {12, "01"}, {28, "000"}});
        PageRecord &rec = lay.Page_Rec(1, s);
        for (int16_t w = 0; w < 3; ++w) {
            rec.WinInfo(w) = QString(50, u' ');
            rec.WinLeft(w) = places[w].x();
            rec.WinTop(w) = places[w].y();
            rec.WinWidth(w) = places[w].width();
            rec.WinHeight(w) = places[w].height();
            for (int i = 0; i < 2; ++i) {
                const int k = itemSlot(i, w);
                rec.FileInfo(k) = columnsText(200, {{1, "01"}, {4, backs[i]}});
                // Columns 13-16 (the interval) blank.
                rec.FileMove(k) =
                    columnsText(50, {{1, effects[w][i]}, {9, "0000"}, {21, "000000"}, {27, "0001"}});
                rec.FileText(k) = QStringLiteral("Window %1 item %2").arg(w + 1).arg(i + 1);
                rec.FileFont(k) =
                    columnsText(100, {{1, "Arial"}, {21, "036"}, {24, "100"}, {28, "00FFFFFF"}});
            }
            lay.Win_FileCount(w, 1, s) = 2;
        }
        lay.Page_WinCount(1, s) = 3;
    }
    TimerPlayPage_Enable();
    Timers_Enable();
    view().Sys_Ready = -1;
    QM_Playing(0, 0);
    loopFor(1000); // every window in its effects
    return mdi;
}

double compositionsCpu = 0, compositionsTightCpu = 0; // measured first

void effectCompositions(benchmark::State &state)
{
    auto mdi = prepareEffects(false);
    std::vector<screens::Form_Playing *> windows;
    for (int16_t s = 1; s <= 2; ++s) {
        windows.push_back(screens::Screen_FormPlaying(s));
        // The screens step here only, once a round.
        TimerPlayRun_Enable(s, false);
    }
    // One round: every window's effect step composes its picture, and both
    // screens are painted.
    auto round = [&] {
        for (int16_t s = 1; s <= 2; ++s)
            TimerPlayRun_Timer(s);
        for (screens::Form_Playing *w : windows)
            w->repaint();
    };
    double cpu = 0, tight = 0;
    for (auto _ : state) {
        // 600 rounds at 60 a second in the event loop, as display frames
        // come (the service timers run meanwhile, as they do in play).
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        int k = 0;
        QTimer frame;
        frame.setSingleShot(true);
        frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frame, &QTimer::timeout, [&] {
            round();
            if (++k == 600) {
                qApp->exit(0);
                return;
            }
            const double due = w0 + k / 60.0;
            frame.start(std::max(0, int((due - wallSeconds()) * 1000)));
        });
        frame.start(0);
        qApp->exec();
        cpu += cpuSeconds() - c0;
        // The same 600 rounds one after the other.
        const double c1 = cpuSeconds();
        for (int j = 0; j < 600; ++j)
            round();
        tight += cpuSeconds() - c1;
    }
    compositionsCpu = cpu;
    compositionsTightCpu = tight;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_back_to_back_s"] = tight;
    mdi.reset();
    ctx().reset();
}

void effectPlay(benchmark::State &state, bool paced)
{
    auto mdi = prepareEffects(paced);
    double cpu = 0, wall = 0;
    uint64_t steps = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t s0 = timers().Play_Steps, f0 = timers().Frames;
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        loopFor(10000);
        cpu += cpuSeconds() - c0;
        wall += wallSeconds() - w0;
        steps += timers().Play_Steps - s0;
        frames += timers().Frames - f0;
    }
    state.counters["cpu_s"] = cpu;
    state.counters["core_share"] = cpu / wall;
    state.counters["steps_per_s"] = double(steps) / wall;
    state.counters["frames_per_s"] = double(frames) / wall;
    if (compositionsCpu > 0)
        state.counters["to_compositions"] = cpu / compositionsCpu;
    if (compositionsTightCpu > 0)
        state.counters["to_back_to_back"] = cpu / compositionsTightCpu;
    if (steps < 1000 || (paced && frames < 100))
        state.SkipWithError("the effects did not play");
    mdi.reset();
    ctx().reset();
}

double baselineShare = 0; // measured first

void staticPage(benchmark::State &state, bool oneMs)
{
    auto mdi = prepare(4, 31);
    std::vector<std::unique_ptr<QTimer>> ms;
    if (oneMs) {
        // The play timers as given: a step per screen every millisecond.
        for (int16_t s = 1; s <= 4; ++s) {
            timers().playOn[size_t(s)] = false;
            auto t = std::make_unique<QTimer>();
            t->setTimerType(Qt::PreciseTimer);
            t->setInterval(1);
            QObject::connect(t.get(), &QTimer::timeout, [s] { TimerPlayRun_Timer(s); });
            t->start();
            ms.push_back(std::move(t));
        }
    }
    const int seconds = oneMs ? std::max(1, benchSeconds() / 3) : benchSeconds();
    double cpu = 0, wall = 0;
    uint64_t steps = 0;
    for (auto _ : state) {
        const uint64_t s0 = timers().Play_Steps;
        const double c0 = cpuSeconds(), w0 = wallSeconds();
        loopFor(seconds * 1000);
        cpu += cpuSeconds() - c0;
        wall += wallSeconds() - w0;
        steps += timers().Play_Steps - s0;
    }
    const double share = cpu / wall;
    state.counters["core_share"] = share;
    state.counters["steps_per_s"] = double(steps) / wall;
    if (oneMs)
        baselineShare = share;
    else if (baselineShare > 0)
        state.counters["to_1ms_timers"] = share / baselineShare;
    for (int16_t s = 1; s <= 4; ++s) {
        if (play::Win_Phase(30, 1, s) != 1)
            state.SkipWithError("a window left its stay");
    }
    ms.clear();
    mdi.reset();
    ctx().reset();
}

void pageTime(benchmark::State &state)
{
    const int pages = std::max(2, benchSeconds() / 10);
    auto mdi = prepare(1, 4, int16_t(pages + 1), 10);
    // The moments at which the screen shows a new page (looked at every
    // millisecond).
    std::vector<double> changes;
    int16_t shown = layout().Screen_CurPage[1];
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (layout().Screen_CurPage[1] != shown) {
            shown = layout().Screen_CurPage[1];
            changes.push_back(wallSeconds());
        }
    });
    poll.start();
    for (auto _ : state)
        loopFor((pages * 10 + 5) * 1000);
    poll.stop();
    double drift = 0;
    for (size_t k = 1; k < changes.size(); ++k)
        drift = std::max(drift, std::abs((changes[k] - changes[0]) - 10.0 * double(k)) * 1000);
    state.counters["drift_ms"] = drift;
    state.counters["changes"] = double(changes.size());
    if (changes.size() >= 2)
        state.counters["period_ms"] = (changes.back() - changes.front()) * 1000 / double(changes.size() - 1);
    else
        state.SkipWithError("the pages did not change");
    mdi.reset();
    ctx().reset();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    benchmark::RegisterBenchmark("BM_StaticPage_1msPlayTimers",
                                 [](benchmark::State &s) { staticPage(s, true); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_StaticPage_PlayTimers",
                                 [](benchmark::State &s) { staticPage(s, false); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_PageTime_10s", [](benchmark::State &s) { pageTime(s); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_EffectPlay_600Compositions",
                                 [](benchmark::State &s) { effectCompositions(s); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_EffectPlay_10s", [](benchmark::State &s) { effectPlay(s, true); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("BM_EffectPlay_Unpaced_10s",
                                 [](benchmark::State &s) { effectPlay(s, false); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ctx().reset();
    return 0;
}
