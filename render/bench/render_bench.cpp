// The renderer's costs next to one plain copy of a 1920 x 1080 picture, both
// timed in every iteration of the same run and reported as ratios:
// - a 1920 x 1080 text window of 200 characters drawn on the canvas;
// - the layer display of a page of 31 text windows (6 x 6 grid, frames);
// - the composition of that screen's 31 window controls into one picture.
// Targets: the composition within three plain copies, the page redraw
// within 20 ms.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/layers.h"
#include "render/paint.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

constexpr int kW = 1920, kH = 1080;

// Builds a record of fixed width: blanks, with each text put at its column. Columns without a
// field stay blank, and a later field would overwrite an earlier one that it overlaps.
QString columnsText(int width, std::initializer_list<std::pair<int, QString>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// Always eight digits, so the field after a colour keeps its column: 0x00FFFF becomes 0000FFFF.
QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// A text of n characters: words of a notice.
QString words(int n)
{
    // The sentence pair has 76 characters, so a text of 200 takes three copies (228) and is cut
    // back to 200.
    const QString base =
        QStringLiteral("Welcome to the exhibition hall. Doors open at nine, the shows start at ten. ");
    QString s;
    while (s.size() < n)
        s += base;
    return s.left(n);
}

// Message boxes raised since preparePage last cleared the count; report() turns any of them into a
// failed run.
int boxes = 0;

// Screen 1 of 1920 x 1080 in the editor, page 1 with `windows` text windows:
// one window covers the screen; more are laid on a 6 x 6 grid with single
// frames and colours of their own.
void preparePage(int windows, int characters, int fontSize)
{
    // Starts from a fresh context, so that nothing of a benchmark run before carries over. The
    // benchmark library may call a benchmark function several times while it looks for an
    // iteration count, and each call comes through here again.
    ctx().reset();
    sys().Sys_WorkMode = 1;
    sys().Play_Zoom = 1.0f;
    // Counts a message instead of showing it, so an error in the drawing cannot stop the run to
    // wait for an answer.
    msgBox().show = [](const QString &, const QString &, int32_t) { ++boxes; };
    layout().Screen_Count = 1;
    QM_Render_Install();
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(kW, kH); };
    layout().Screen_PageCount(1) = 1;
    layout().Screen_CurPage[1] = 1;
    layout().Page_WinCount(1, 1) = int16_t(windows);
    PageRecord &rec = layout().Page_Rec(1, 1);
    for (int w = 0; w < windows; ++w) {
        const bool full = windows == 1;
        // Cells of 320 x 180. Window 30, the last of 31, lands in column 0 of row 5, at 0, 900.
        const int cw = kW / 6, ch = kH / 6;
        rec.WinLeft(w) = full ? 0 : (w % 6) * cw;
        rec.WinTop(w) = full ? 0 : (w / 6) * ch;
        rec.WinWidth(w) = full ? kW : cw;
        rec.WinHeight(w) = full ? kH : ch;
        // Eight shades in turn: window 9 gets 0x501010. The largest is 0xB07070, so no channel
        // carries over into the next.
        const ColorRef back = ColorRef(0x101010 * (w % 8) + 0x400000);
        rec.WinInfo(w) = columnsText(50, {{7, full ? QStringLiteral("0") : QStringLiteral("1")},
                                          {8, hex8(0x00FFFF)},
                                          {16, hex8(back)},
                                          {29, QStringLiteral("000")},
                                          {32, QStringLiteral("02")},
                                          {34, QStringLiteral("0")}});
        const int k = itemSlot(0, w);
        rec.FileInfo(k) = columnsText(200, {{1, QStringLiteral("01")}, {4, hex8(back)}});
        rec.FileMove(k) = columnsText(50, {{1, QStringLiteral("0001")}});
        // The size is padded to three digits (48 becomes 048), so that it fills columns 21 to 23
        // right up to the next field.
        rec.FileFont(k) = columnsText(100, {{1, QStringLiteral("Arial")},
                                            {21, QStringLiteral("%1").arg(fontSize, 3, 10, QLatin1Char('0'))},
                                            {24, QStringLiteral("100")},
                                            {28, hex8(0xFFFFFF)},
                                            {36, hex8(Color_None)},
                                            {44, QStringLiteral("0")},
                                            {45, QStringLiteral("22")},
                                            {47, QStringLiteral("00000000")},
                                            {55, QStringLiteral("00000")}});
        rec.FileText(k) = words(characters);
        layout().Win_FileCount(w, 1, 1) = 1;
    }
    // Cleared before the first display and not after it, so that an error raised there also fails
    // the run.
    boxes = 0;
    // The first display makes the controls and their pictures.
    QM_Program_Screen_Show(1);
}

// Takes points of the steady clock, which a change of the system time does not move.
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The plain copy of the same iteration.
struct Copy {
    // Both pictures are made once per benchmark call, outside the timed part, so that run()
    // measures the copying and not the allocation.
    PictureBox src{kW, kH}, dst{kW, kH};
    Copy() { src.setBackColor(0x336699); }
    double run()
    {
        const auto t0 = std::chrono::steady_clock::now();
        dst.bitBlt(0, 0, kW, kH, src, 0, 0, rop::SRCCOPY);
        const auto t1 = std::chrono::steady_clock::now();
        // Keeps the compiler from treating the copied pixels as unused. It stands after t1 and so
        // does not count in the time.
        benchmark::DoNotOptimize(dst.image().constBits());
        return seconds(t0, t1);
    }
};

// Takes the summed seconds of all iterations. The ratio needs no division by n, as it would cancel
// out: 1.2 s of work and 0.2 s of copying over 100 iterations give 12 ms, 2 ms and a ratio of 6.
void report(benchmark::State &state, double work, double copy, const char *name)
{
    if (boxes > 0)
        state.SkipWithError("the drawing reported an error");
    const double n = double(state.iterations());
    state.counters[std::string(name) + "_ms"] = work / n * 1000;
    state.counters["copy_ms"] = copy / n * 1000;
    state.counters[std::string(name) + "_to_copy"] = work / copy;
}

// One window over the whole screen, so the time is that of a single item draw without the rest of
// the page display.
void BM_TextWindow(benchmark::State &state)
{
    preparePage(1, 200, 48);
    Copy copy;
    double work = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Set anew in each pass, so that every draw starts from mode 0.
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        const auto t1 = std::chrono::steady_clock::now();
        work += seconds(t0, t1);
        // The copy runs in the same pass, so a slower spell of the machine weighs on both sides of
        // the ratio, but outside t0 .. t1, so it never counts as drawing.
        copyTime += copy.run();
        state.SetIterationTime(seconds(t0, t1));
    }
    report(state, work, copyTime, "text");
}

// Shows the whole page again in each pass. preparePage has already displayed it once, so the cost
// of that first display stays out of the figures.
void BM_PageRedraw(benchmark::State &state)
{
    preparePage(31, 40, 20);
    Copy copy;
    double work = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QM_Program_Screen_Show(1);
        const auto t1 = std::chrono::steady_clock::now();
        work += seconds(t0, t1);
        copyTime += copy.run();
        state.SetIterationTime(seconds(t0, t1));
    }
    report(state, work, copyTime, "page");
}

void BM_Compose(benchmark::State &state)
{
    preparePage(31, 40, 20);
    // Taken after preparePage, which resets the context; a reference from before the reset could
    // refer to a form that is gone.
    const ControlForm &form = Screen_Form(1, Form_Canvas);
    QImage screen(kW, kH, QImage::Format_RGB32);
    Copy copy;
    double work = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        {
            // The inner block ends the painter before t1, so that finishing the painting is part
            // of the measured time and the picture is complete when its pixels are read.
            QPainter p(&screen);
            QM_Render_Paint_Form(p, form, QRect(0, 0, kW, kH));
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(screen.constBits());
        work += seconds(t0, t1);
        copyTime += copy.run();
        state.SetIterationTime(seconds(t0, t1));
    }
    // Checks that the page really had all its windows: with fewer visible controls the composition
    // would look cheaper than it is.
    size_t shown = 0;
    for (const auto &c : form.containers())
        shown += c->visible() ? 1 : 0;
    if (shown != 31)
        state.SkipWithError("the page does not show 31 window controls");
    report(state, work, copyTime, "compose");
}

} // namespace

int main(int argc, char **argv)
{
    // The platform plugin is chosen when the application object is made, so the variable must be
    // set before that. A value given from outside is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    using Fn = void (*)(benchmark::State &);
    const std::pair<const char *, Fn> benches[] = {
        {"BM_TextWindow", BM_TextWindow}, {"BM_PageRedraw", BM_PageRedraw}, {"BM_Compose", BM_Compose}};
    // Manual time makes the library report what SetIterationTime was given, the work alone;
    // otherwise the plain copy in the loop would be counted too.
    for (const auto &[name, fn] : benches)
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    // An option the library does not know ends the program with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Clears what the last benchmark left in the context while the application object still
    // exists.
    ctx().reset();
    return 0;
}
