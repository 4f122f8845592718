// Ticking "All" in the distribution tree of 50 groups of 100 players (5,051
// nodes): the tick handler's selection and the view showing every node's
// tick, against filling a bare tree widget with as many items. Target: the
// tick within 2x of the fill.
#include "net/controller/ctlstate.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"
#include "net/controller/trees_ui.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>

using namespace qm::netctl;

namespace {

constexpr int kGroups = 50;
constexpr int kPlayers = 100;

// Passes 50 groups of 100 players to test::table; with "All" on top the tree then holds 1 + 50 +
// 50 * 100 = 5,051 nodes.
void tableOf5000()
{
    std::vector<test::Group> groups;
    for (int g = 0; g < kGroups; ++g)
        groups.push_back(test::many("Group", kPlayers));
    test::table(groups);
}

void BM_TickAll(benchmark::State &state)
{
    tableOf5000();
    QTreeWidget tree;
    QListWidget list;
    // Declared after the two widgets whose pointers it takes, so it is destroyed before them.
    PlayerTreeView view(0, &tree, &list);
    view.rebuild();
    tree.resize(300, 600);
    tree.show();
    QTreeWidgetItem *all = tree.topLevelItem(0);
    // Flipped after each pass, because setting a tick to the state it already has is no change to
    // Qt and would leave the handler idle. The passes therefore alternate between ticking and
    // clearing.
    bool on = true;
    for (auto _ : state) {
        all->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        // Inside the timed loop, so that pending repaints count towards the tick.
        QApplication::processEvents();
        on = !on;
    }
    // The groups stand beside "All" at the top level, hence 50 + 1 items; a tree left empty would
    // otherwise give a time that means nothing.
    if (tree.topLevelItemCount() != kGroups + 1 || tree.topLevelItem(1)->childCount() != kPlayers)
        state.SkipWithError("the tree does not hold the table");
}
BENCHMARK(BM_TickAll)->Unit(benchmark::kMillisecond);

void BM_BareFill(benchmark::State &state)
{
    QTreeWidget tree;
    tree.resize(300, 600);
    tree.show();
    for (auto _ : state) {
        tree.setUpdatesEnabled(false);
        // Deletes the items of the pass before; addTopLevelItems below hands the new ones to the
        // tree, so the loop has nothing to free itself.
        tree.clear();
        QList<QTreeWidgetItem *> top;
        top << new QTreeWidgetItem(QStringList{QStringLiteral("All")});
        for (int g = 1; g <= kGroups; ++g) {
            auto *grp = new QTreeWidgetItem(QStringList{QStringLiteral("%1Group").arg(g, 2, 10, QLatin1Char('0'))});
            grp->setCheckState(0, Qt::Unchecked);
            for (int p = 0; p < kPlayers; ++p) {
                auto *it = new QTreeWidgetItem(grp, QStringList{QStringLiteral("%1P").arg(p + 1, 2, 10, QLatin1Char('0'))});
                it->setCheckState(0, Qt::Unchecked);
            }
            top << grp;
        }
        tree.addTopLevelItems(top);
        tree.setUpdatesEnabled(true);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
