// The table editor's grid at work on tables of 200 x 20 and 999 x 50 cells
// (a short text in each): one character typed into a cell (stored, the item
// redrawn on the canvas and the grid box repainted, the box opened) timed
// next to one plain canvas draw of the same table, and one pointer move of a
// column-width drag next to one repaint of the grid box, in every iteration
// of the same run; reported as the ratios of the two.
#include "editor/frame/itemframe.h"
#include "editor/table/grid.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "render/bench/table_bench_support.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/tabledraw.h"
#include "services/lang.h"
#include "tables/tablemodel.h"
#include "tests/support/benchmain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace qm;
using namespace qm::editor::table;
using bench::seconds;

namespace {

constexpr int kViewW = 1000, kViewH = 700;

// PicTable hands out the raw pointer, so the box must live as long as the grid may paint. Each
// prepare() replaces it, and main() releases it.
std::unique_ptr<PictureBox> gridBox;

// Builds a page with one table item, makes it the current item, connects the hooks and opens the
// grid with a cell chosen. Both benchmarks call it before their loops, so none of this is timed.
void prepare(int rows, int cols)
{
    PageRecord &rec = bench::oneWindowPage(QStringLiteral("14"), 1200, 800);
    layout().Cur_Screen = 1;
    layout().Cur_Page = 1;
    layout().Cur_Layer = 1;
    layout().Cur_Win = 0;
    layout().Cur_File = 0;
    layout().Cur_FileKind = QStringLiteral("14");
    const int k = itemSlot(0, 0);
    // The table's size comes first, three digits each for rows and columns: 200 x 20 gives
    // "200020", 999 x 50 gives "999050". More than 999 rows would shift everything behind it.
    QString content =
        QStringLiteral("%1%2").arg(rows, 3, 10, QLatin1Char('0')).arg(cols, 3, 10, QLatin1Char('0')) +
        QStringLiteral("0000") + QStringLiteral("FF      ") + QStringLiteral("0000000000") +
        QString(22, u' ');
    // Columns are 64 wide and rows 24 high. The pointer positions used below and in the drag
    // benchmark count on these figures, so they must change together.
    content += QChar(2) + QStringLiteral("030") + QStringLiteral("064").repeated(cols) +
               QStringLiteral("030") + QStringLiteral("024").repeated(rows);
    content += QString(QChar(3)) + QChar(3) + QChar(4) + QChar(4) + QChar(5);
    const QString f = bench::cellFormat(QStringLiteral("00000001"));
    // Two formats stand before those of the cells, so 200 x 20 cells have 4002. Texts and formats
    // are both added row by row.
    QString formats = f + f;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            content += QStringLiteral("%1-%2").arg(r).arg(c) + QChar(1);
            formats += f;
        }
    rec.FileText(k) = content;
    rec.FileFont(k) = formats;
    QM_Render_Install();
    QM_Engine_Install();
    QM_Program_Screen_Controls(1, 0);
    gridBox = std::make_unique<PictureBox>(kViewW, kViewH);
    tableDraw().PicTable = [](TableKind) { return gridBox.get(); };
    tableModel().Table_ViewWidth = kViewW;
    tableModel().Table_ViewHeight = kViewH;
    // Item redraws through this hook end in the same QM_Program_Item_Draw() call that plainDraw()
    // times, which makes the two comparable.
    mainwin::menuCmdHooks().Item_Draw = [](int16_t s, int16_t p, int16_t w, int16_t f) {
        int16_t mode = 0;
        QM_Program_Item_Draw(s, p, w, f, mode);
    };
    // No message box may stop the run. An error is counted in Drag_Row of the first window
    // instead, and the typing benchmark reads it after its loop.
    editor::itemFrame().hooks.Error_Box = [](const QString &) { ++gridModule().win[0].Drag_Row; };
    Grid_Init(GridWin::Table);
    Grid_Refresh(GridWin::Table);
    // The current cell in the middle of the first page.
    Grid_MouseMove(GridWin::Table, 0, 0, 30 + 64 * 2 + 10, 22 + 24 * 5 + 10);
    Grid_MouseDown(GridWin::Table, Mouse_Left, 0, 30 + 64 * 2 + 10, 22 + 24 * 5 + 10);
    Grid_MouseUp(GridWin::Table, Mouse_Left, 0, 30 + 64 * 2 + 10, 22 + 24 * 5 + 10);
}

void plainDraw()
{
    int16_t mode = 0;
    QM_Program_Item_Draw(1, 1, 0, 0, mode);
}

// Times a plain draw and then a keystroke in each iteration, so both meet the same machine load.
// Only the keystroke is reported as iteration time; the plain draw appears in the counters.
void BM_TypedCharacterAgainstPlainDraw(benchmark::State &state)
{
    prepare(int(state.range(0)), int(state.range(1)));
    double typed = 0, plain = 0;
    char32_t letters[] = {U'a', U'b'};
    int i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        plainDraw();
        const auto t1 = std::chrono::steady_clock::now();
        int key = 'A';
        KeyBox_KeyDown(GridWin::Table, key, 0);
        // The letters alternate a, b, a, so one keystroke never repeats the letter before it.
        char32_t ch = letters[i++ & 1];
        KeyBox_KeyPress(GridWin::Table, ch);
        const auto t2 = std::chrono::steady_clock::now();
        plain += seconds(t0, t1);
        typed += seconds(t1, t2);
        state.SetIterationTime(seconds(t1, t2));
    }
    // A keystroke or draw that failed may be much quicker than a real one, so such a run is marked
    // as failed.
    if (gridModule().win[0].Drag_Row != 0 || itemDraw().Item_DrawError != 0)
        state.SkipWithError("an error was reported");
    const double n = double(state.iterations());
    state.counters["typed_ms"] = typed / n * 1000;
    state.counters["plain_ms"] = plain / n * 1000;
    // Both sums cover the same iterations, so the count cancels out: 30 ms typed against 20 ms
    // plain gives 1.5.
    state.counters["typed_to_plain"] = typed / plain;
}

void BM_DragMoveAgainstGridRepaint(benchmark::State &state)
{
    prepare(int(state.range(0)), int(state.range(1)));
    // A press on column 3's line and the move that starts the drag.
    const double line = 30 + 64 * 3;
    Grid_MouseMove(GridWin::Table, 0, 0, line, 10);
    Grid_MouseDown(GridWin::Table, Mouse_Left, 0, line, 10);
    Grid_MouseMove(GridWin::Table, Mouse_Left, 0, line, 10);
    // Without a running drag the loop would time ordinary pointer moves, and the ratio would mean
    // nothing.
    if (gridState(GridWin::Table).Drag_Kind != 1)
        state.SkipWithError("no drag started");
    double move = 0, repaint = 0;
    int step = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Grid_Paint(GridWin::Table);
        const auto t1 = std::chrono::steady_clock::now();
        // The pointer goes 229, 222, 229 and so on. The drag starts at 222, so every timed move
        // really changes the position.
        Grid_MouseMove(GridWin::Table, Mouse_Left, 0, line + (step++ & 1 ? 0 : 7), 10);
        const auto t2 = std::chrono::steady_clock::now();
        repaint += seconds(t0, t1);
        move += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t2)); // the pair, so that the run stays short
    }
    // Ends the drag, whose state lives in the grid module and would outlast this function.
    Grid_MouseUp(GridWin::Table, Mouse_Left, 0, line, 10);
    const double n = double(state.iterations());
    state.counters["move_us"] = move / n * 1e6;
    state.counters["repaint_ms"] = repaint / n * 1000;
    state.counters["move_to_repaint"] = move / repaint;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this variable when QApplication is constructed, so it must be set before that. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The pair reaches the benchmarks as range(0) and range(1), rows first. UseManualTime() is
    // needed for the times given to SetIterationTime() to count.
    for (auto [r, c] : {std::pair{200, 20}, {999, 50}}) {
        benchmark::RegisterBenchmark("BM_TypedCharacterAgainstPlainDraw", BM_TypedCharacterAgainstPlainDraw)
            ->Args({r, c})
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_DragMoveAgainstGridRepaint", BM_DragMoveAgainstGridRepaint)
            ->Args({r, c})
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    const int rc = qm::test::runBenchmarks(argc, argv);
    // As a global, the box would otherwise be destroyed only after main() returns, when the
    // QApplication is already gone.
    gridBox.reset();
    return rc;
}
