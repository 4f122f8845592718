// The grid reload of a 1,000-page text (the model's rows and the grid
// widget filled from them) against filling a bare QTableWidget with the same
// strings. The reload should stay within twice the bare fill.
#include "consoles/textgrid_ui.h"
#include "consoles/textplay.h"
#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "render/textdraw.h"

#include <QApplication>
#include <QTableWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace qm;
using namespace qm::consoles;

constexpr int Pages = 1000;

struct Text {
    QString text;
    std::vector<int32_t> starts;
    std::vector<QString> numbers, pages;
};

const Text &thousandPages()
{
    static const Text t = [] {
        Text t;
        t.starts.push_back(1);
        for (int i = 1; i <= Pages; ++i) {
            const QString page = QStringLiteral("Line %1 of the song, sung on the stage\r\nand its second line\r\n").arg(i);
            t.text += page;
            t.starts.push_back(int32_t(t.text.size()) + 1);
            t.numbers.push_back(QString::number(i) + u' ');
            t.pages.push_back(page);
        }
        return t;
    }();
    return t;
}

void record()
{
    const Text &t = thousandPages();
    LayoutState &lay = layout();
    lay.Cur_Screen = 1;
    lay.Cur_Page = 1;
    lay.Page_Rec(1, 1).FileText(itemSlot(0, 0)) = t.text;
    TextDrawState &td = textDraw();
    td.Text_PageStarts = t.starts;
    td.Text_PageCount = Pages;
    td.Text_PageTableState = 1;
}

// The grid reload through the model into the console's grid widget.
void BM_GridReload(benchmark::State &state)
{
    ctx().reset();
    TextGrid grid;
    grid.attach();
    for (auto _ : state) {
        state.PauseTiming();
        record();
        grid.setRowCount(0); // a fresh grid each time, as the bare fill below
        state.ResumeTiming();
        LIST_UpDn_Refresh();
        benchmark::DoNotOptimize(grid.rowCount());
    }
    ctx().reset();
}
BENCHMARK(BM_GridReload)->Unit(benchmark::kMillisecond);

// The baseline: the same strings into a bare two-column table.
void BM_BareTableFill(benchmark::State &state)
{
    const Text &t = thousandPages();
    QTableWidget table;
    table.setColumnCount(2);
    for (auto _ : state) {
        state.PauseTiming();
        table.setRowCount(0);
        state.ResumeTiming();
        table.setRowCount(Pages);
        for (int r = 0; r < Pages; ++r) {
            table.setItem(r, 0, new QTableWidgetItem(t.numbers[size_t(r)]));
            table.setItem(r, 1, new QTableWidgetItem(t.pages[size_t(r)]));
        }
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_BareTableFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
