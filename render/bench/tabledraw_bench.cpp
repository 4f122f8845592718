// Drawing one page of a table of 50 rows and 20 columns (cells 40 x 20, a
// short text in each, every cell framed, every fourth row filled) on the
// canvas, as the editor redraws it after every change. Timed next to
// printing the same 1,000 texts alone at the same places in the same font, in
// every iteration of the same run, and reported as the ratio of the two.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/tabledraw.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QGuiApplication>
#include <QSize>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

constexpr int kRows = 50, kCols = 20, kCellW = 40, kCellH = 20;
constexpr int kW = kCols * kCellW + 10, kH = kRows * kCellH + 10;

QString cellText(int r, int c)
{
    return QStringLiteral("%1-%2").arg(r).arg(c);
}

QString format(int r)
{
    QString s(60, u' ');
    setColumns(s, 1, 20, fixedWidth(QStringLiteral("Arial"), 20));
    setColumns(s, 21, 3, QStringLiteral("009"));
    setColumns(s, 24, 5, QStringLiteral("00002"));
    setColumns(s, 29, 8, QStringLiteral("00FFFFFF"));
    setColumns(s, 37, 8, r % 4 == 0 ? QStringLiteral("00404040") : QStringLiteral("00000001"));
    setColumns(s, 45, 12, QStringLiteral("200000000000"));
    return s;
}

void prepare()
{
    ctx().reset();
    lang().Sys_FontName = QStringLiteral("Arial");
    layout().Screen_Count = 1;
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(1920, 1080); };
    layout().Screen_PageCount(1) = 1;
    layout().Screen_CurPage[1] = 1;
    layout().Page_WinCount(1, 1) = 1;
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(0) = kW;
    rec.WinHeight(0) = kH;
    rec.WinInfo(0) = QString(50, u' ');
    const int k = itemSlot(0, 0);
    rec.FileInfo(k) = fixedWidth(QStringLiteral("14 00000000"), 200);
    QString content = QStringLiteral("050020") + QStringLiteral("0000") + QStringLiteral("FF      ") +
                      QStringLiteral("0000000000") + QString(22, u' ');
    content += QChar(2) + QStringLiteral("030") + QStringLiteral("040").repeated(kCols) +
               QStringLiteral("030") + QStringLiteral("020").repeated(kRows);
    content += QString(QChar(3)) + QChar(3) + QChar(4) + QChar(4) + QChar(5);
    QString formats = format(1) + format(1);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            content += cellText(r, c) + QChar(1);
            formats += format(r);
        }
    rec.FileText(k) = content;
    rec.FileFont(k) = formats;
    layout().Win_FileCount(0, 1, 1) = 1;
    QM_Program_Screen_Controls(1, 0);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_TablePageAgainstTexts(benchmark::State &state)
{
    prepare();
    PictureBox texts(kW, kH);
    texts.setFontName(QStringLiteral("Arial"));
    texts.setFontSize(9);
    texts.setForeColor(0xFFFFFF);
    double drawTime = 0, textTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        const auto t1 = std::chrono::steady_clock::now();
        texts.cls();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) {
                const QString t = cellText(r, c);
                texts.setCurrentX((c - 1) * kCellW + (kCellW - texts.textWidth(t)) / 2);
                texts.setCurrentY((r - 1) * kCellH + 3);
                texts.print(t);
            }
        const auto t2 = std::chrono::steady_clock::now();
        drawTime += seconds(t0, t1);
        textTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(texts.image().constBits());
    }
    if (itemDraw().Item_DrawError != 0)
        state.SkipWithError("the drawing reported an error");
    const double n = double(state.iterations());
    state.counters["pages"] = columns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 31, 4).toDouble();
    state.counters["draw_ms"] = drawTime / n * 1000;
    state.counters["texts_ms"] = textTime / n * 1000;
    state.counters["draw_to_texts"] = drawTime / textTime;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_TablePageAgainstTexts", BM_TablePageAgainstTexts)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
