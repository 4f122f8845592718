// One effect step of a full-screen window (1920 x 1080, a text item half-way
// in) next to one plain copy of a 1920 x 1080 picture, both timed in every
// iteration of the same run; reported as the ratio of the step to the copy.
// One benchmark per family (and for the families whose variants differ in
// their work, one per kind of variant); the targets, on a loaded machine,
// are under three copies for the move and under eight for every family.
#include "engine/effectframe.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using namespace qm;
using namespace qm::play;

namespace {

constexpr int kW = 1920, kH = 1080;

// The effects timed besides the move: one of each family, and each kind of
// work within a family (stretches and bands, filled shapes and outlines).
struct FamilyCase {
    const char *name, *code;
};
const FamilyCase FamilyCases[] = {
    {"BM_DisplayStepAgainstCopy", "0200"},      {"BM_CoverStepAgainstCopy", "0300"},
    {"BM_RotateStepAgainstCopy", "0400"},       {"BM_PatternExtendStepAgainstCopy", "0500"},
    {"BM_PatternFlowStepAgainstCopy", "0504"},  {"BM_BlindSlatsStepAgainstCopy", "0600"},
    {"BM_BlindTenInStepAgainstCopy", "0604"},   {"BM_BlindRoundInStepAgainstCopy", "0602"},
    {"BM_BlindDiamondStepAgainstCopy", "0607"}, {"BM_BlindRectangleStepAgainstCopy", "0608"},
    {"BM_SpecialFadeStepAgainstCopy", "0700"},
};

QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

// Screen 1 playing page 1 with one full-screen window of one text item whose
// effect (code `code`) steps at every call.
void preparePlay(const char *code = "0100")
{
    ctx().reset();
    clock::useVirtualClock(1000000);
    layout().Screen_Count = 1;
    QM_Global_Screen_Redim();
    layout().Screen_PageCount(1) = 1;
    layout().Screen_CurPage[1] = 1;
    layout().Page_WinCount(1, 1) = 1;
    sys().Play_State = 1;
    sys().Play_Showing = 1;
    play::Screen_Playing(1) = 1;
    Layer_PageLeft(1, 1) = 1;
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(0) = kW;
    rec.WinHeight(0) = kH;
    const int k = itemSlot(0, 0);
    rec.FileInfo(k) = columnsText(200, {{1, "01"}, {4, "00000000"}});
    rec.FileMove(k) = columnsText(50, {{1, code}, {13, "0000"}, {21, "000005"}, {27, "0004"}});
    rec.FileText(k) = QStringLiteral("Moving text on a large screen, line after line of it.");
    rec.FileFont(k) = columnsText(100, {{21, "048"}, {28, "00FFFFFF"}});
    layout().Win_FileCount(0, 1, 1) = 1;
    QM_Program_Screen_Controls(1, 0);
    int16_t mode = 0;
    QM_Program_Item_Draw(1, 1, 0, 0, mode);
    Win_Kind(0, 1, 1) = QStringLiteral("01");
    Win_State(0, 1, 1) = fixedWidth(QStringLiteral("00010001001"), 100);
    QM_ZPlaying_Window_Effect(1, 1, 1, 0, 0); // the effect start
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One effect step against one plain copy of the window's size, each time
// after `hold` has set the effect's progress; their times and ratio as
// counters.
template <class Hold> void stepAgainstCopy(benchmark::State &state, Hold hold)
{
    PictureBox src(kW, kH), dst(kW, kH);
    src.setBackColor(0x336699);
    double stepTime = 0, copyTime = 0;
    for (auto _ : state) {
        hold();
        clock::advance(1);
        const auto t0 = std::chrono::steady_clock::now();
        QM_ZPlaying_Window_Effect(1, 1, 1, 0, 0);
        const auto t1 = std::chrono::steady_clock::now();
        dst.bitBlt(0, 0, kW, kH, src, 0, 0, rop::SRCCOPY);
        const auto t2 = std::chrono::steady_clock::now();
        stepTime += seconds(t0, t1);
        copyTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(dst.image().constBits());
    }
    if (Win_Phase(0, 1, 1) != 0)
        state.SkipWithError("the effect ended during the run");
    const double n = double(state.iterations());
    state.counters["step_ms"] = stepTime / n * 1000;
    state.counters["copy_ms"] = copyTime / n * 1000;
    state.counters["step_to_copy"] = stepTime / copyTime;
}

void BM_MoveStepAgainstCopy(benchmark::State &state)
{
    preparePlay();
    stepAgainstCopy(state, [] {
        // Half-way in, never complete (a short text stops short early).
        Win_EffectEnd(0, 1, 1) = kH + 1;
        Win_EffectPos(0, 1, 1) = kH / 2;
    });
}

// One step of an effect half-way through it (its progress held at half its
// end value), against one plain copy.
void BM_FamilyStepAgainstCopy(benchmark::State &state, const char *code)
{
    preparePlay(code);
    const int32_t family = QString::fromLatin1(code).toInt() / 100;
    if (!Effect_FamilyOf(family)) {
        state.SkipWithError("the family is not in the table");
        return;
    }
    const double end = Win_EffectEnd(0, 1, 1);
    stepAgainstCopy(state, [end] { Win_EffectPos(0, 1, 1) = std::floor(end / 2); });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_MoveStepAgainstCopy", BM_MoveStepAgainstCopy)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (const FamilyCase &c : FamilyCases)
        benchmark::RegisterBenchmark(c.name, BM_FamilyStepAgainstCopy, c.code)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
