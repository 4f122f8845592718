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
#include "render/bench/table_bench_support.h"
#include "render/tabledraw.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QGuiApplication>
#include <QSize>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

// These sizes give a window of 20 x 40 + 10 = 810 by 50 x 20 + 10 = 1010, so the whole grid fits
// inside it and inside the 1080 lines of the screen.
constexpr int kRows = 50, kCols = 20, kCellW = 40, kCellH = 20;
constexpr int kW = kCols * kCellW + 10, kH = kRows * kCellH + 10;

QString cellText(int r, int c)
{
    return QStringLiteral("%1-%2").arg(r).arg(c);
}

// Rows 4, 8 and so on up to 48 are filled, 12 of the 50; the others pass the back colour that
// means none.
QString format(int r)
{
    return bench::cellFormat(r % 4 == 0 ? QStringLiteral("00404040") : QStringLiteral("00000001"),
                             QStringLiteral("00002"));
}

// Texts and formats are two parallel strings: the formats start with two extra records of 60
// columns, then hold one for each cell in the same row by row order as the texts. Cell (2, 1) thus
// has its format after 2 + 20 = 22 records. An extra or missing record would shift the format of
// every later cell.
void prepare()
{
    PageRecord &rec = bench::oneWindowPage(QStringLiteral("14"), kW, kH);
    const int k = itemSlot(0, 0);
    QString content = QStringLiteral("050020") + QStringLiteral("0000") + QStringLiteral("FF      ") +
                      QStringLiteral("0000000000") + QString(22, u' ');
    // The sizes 040 and 020 are literals of three digits. Only the repeat counts follow kCols and
    // kRows, so a change of kCellW or kCellH has to be made here too.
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
    // The controls come last, because their number is taken from the window counts set above. The
    // 0 means that no layer is left out.
    QM_Program_Screen_Controls(1, 0);
}

using bench::seconds;

void BM_TablePageAgainstTexts(benchmark::State &state)
{
    prepare();
    PictureBox texts(kW, kH);
    texts.setFontName(QStringLiteral("Arial"));
    texts.setFontSize(9);
    texts.setForeColor(0xFFFFFF);
    double drawTime = 0, textTime = 0;
    // Both drawings run back to back and share the time point t1, so a slow spell of the machine
    // tends to touch both and the ratio stays steadier than either time.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        const auto t1 = std::chrono::steady_clock::now();
        texts.cls();
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kCols; ++c) {
                const QString t = cellText(r, c);
                // Centres the text: one 24 wide starts (40 - 24) / 2 = 8 into its cell. Measuring
                // the width is part of the timed text work.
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
    // prepare() leaves these columns blank, so a number here was written by the code run since.
    state.counters["pages"] = columns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 31, 4).toDouble();
    state.counters["draw_ms"] = drawTime / n * 1000;
    state.counters["texts_ms"] = textTime / n * 1000;
    // A ratio of the two sums, so the number of iterations cancels out.
    state.counters["draw_to_texts"] = drawTime / textTime;
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication picks its platform when it is constructed, so the variable must be set
    // before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // With manual time the framework takes the seconds given to SetIterationTime; its own clock
    // would count the text printing as well.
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
