/*
 * Shows the player tree and list models in Qt widgets and feeds the operator's ticks and clicks
 * back into them. rebuild() makes one item per node, in node order; sync() copies ticks, colours
 * and images onto those items and falls back to rebuild() when the nodes no longer match. An
 * operator's change runs the other way: the widget's signal updates the model, the selection
 * handler runs, and sync() shows what it left. While the view writes to its own widgets, showing_
 * makes the signal handlers ignore the echo.
 */
#include "net/controller/trees_ui.h"

#include "net/controller/ctlstate.h"
#include "net/controller/netwin.h"
#include "net/controller/select.h"
#include "net/controller/trees.h"

#include "platform/context.h"
#include "services/globals.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include <array>

namespace qm::netctl {

namespace {

struct TreeViews {
    std::array<PlayerTreeView *, 2> view{};
};

TreeViews &views()
{
    return ctx().get<TreeViews>();
}

// A window is filling its controls (the shared loading guard) or the
// selection routines are changing ticks: a tick or click that arrives now
// is not the operator's choice for the current task.
bool loading()
{
    // Both flags mean "loading" at 0; the tree state's own flag starts at -1, so idle is any other
    // value.
    return sys().Sys_Loading == 0 || trees().Sys_Loading == 0;
}

// Shows a flag while the view sets itself from the model.
struct Showing {
    // Puts back the earlier value instead of false, because the guards nest: rebuild() calls
    // sync(), which calls listFill(), and the outer one must still hold when the inner ones end.
    bool &flag;
    bool before;
    explicit Showing(bool &f) : flag(f), before(f) { flag = true; }
    ~Showing() { flag = before; }
};

} // namespace

PlayerTreeView::PlayerTreeView(int16_t index, QTreeWidget *tree, QListWidget *list, QObject *parent)
    : QObject(parent), index_(index), tree_(tree), list_(list)
{
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *it, int) { treeChanged(it); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it, int) {
        if (showing_ || !it)
            return;
        // A press on the tick box itself ticked the node already: the
        // click on it is not a second toggle.
        if (boxTicked_ == it) {
            // Good for one click only, so the next click on the same item toggles it again.
            boxTicked_ = nullptr;
            return;
        }
        if (loading()) {
            sync();
            return;
        }
        TreeViewPage_NodeClick(index_, it->data(0, TreeItem_NodeRole).toInt());
        sync();
    });
    // Mouse events of a scrolling widget go to its viewport, so the filter has to sit there and
    // not on the tree itself.
    tree_->viewport()->installEventFilter(this);
    if (list_) {
        connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem *it) { listChanged(it); });
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            // Clearing the list in listFill() also moves the current row; without this check that
            // would overwrite the model's row before it is selected again.
            if (!showing_)
                trees().Net_List[size_t(index_)].current = row;
        });
        list_->viewport()->installEventFilter(this);
    }
}

bool PlayerTreeView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A tick set by the keyboard has no click after it; dropping the mark at each press keeps
        // it from swallowing a later, real click.
        boxTicked_ = nullptr;
        if (watched == tree_->viewport())
            Net_ListPress(0);
        else if (list_ && watched == list_->viewport() && index_ == 1)
            Net_ListPress(1);
    }
    return QObject::eventFilter(watched, event);
}

void PlayerTreeView::rebuild()
{
    Showing show(showing_);
    // Clearing the tree deletes its items, so neither this pointer nor those in items_ may outlive
    // it.
    boxTicked_ = nullptr;
    const PlayerTree &model = trees().Net_Tree[size_t(index_)];
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    items_.assign(model.nodes.size(), nullptr);
    QList<QTreeWidgetItem *> top;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const TreeNode &n = model.nodes[i];
        // A parent has to stand before its children in the model, since only items already made
        // can be looked up: a node 5 with parent 1 goes under items_[1], one with parent -1 to the
        // top level.
        QTreeWidgetItem *parent = n.parent >= 0 && size_t(n.parent) < i ? items_[size_t(n.parent)] : nullptr;
        auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
        it->setText(0, n.text);
        it->setData(0, TreeItem_KeyRole, n.key);
        it->setData(0, TreeItem_NodeRole, int(i));
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        it->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
        items_[i] = it;
        if (!parent)
            top << it;
    }
    tree_->addTopLevelItems(top);
    tree_->setUpdatesEnabled(true);
    // Counts and texts agree now, so this call cannot come back here; it adds colours, images,
    // tool tips and the list.
    sync();
}

void PlayerTreeView::sync()
{
    Showing show(showing_);
    const PlayerTree &model = trees().Net_Tree[size_t(index_)];
    // rebuild() ends with a sync() of its own, hence the return.
    if (model.nodes.size() != items_.size()) {
        rebuild();
        return;
    }
    tree_->setRootIsDecorated(model.expandShown);
    tree_->setItemsExpandable(model.expandShown);
    tree_->setToolTip(model.toolTip);
    const QBrush green(QColor(192, 255, 192));
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->text(0) != model.nodes[i].text) {
            rebuild(); // the table changed under the same number of nodes
            return;
        }
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        const TreeNode &n = model.nodes[i];
        QTreeWidgetItem *it = items_[i];
        const Qt::CheckState want = n.checked ? Qt::Checked : Qt::Unchecked;
        if (it->checkState(0) != want)
            it->setCheckState(0, want);
        // A background being set at all serves as the record that the item is green; an empty
        // QVariant gives it back the window's colour.
        const bool isGreen = it->data(0, Qt::BackgroundRole).isValid();
        if (isGreen != n.green)
            it->setData(0, Qt::BackgroundRole, n.green ? QVariant(green) : QVariant());
        if (it->data(0, Qt::UserRole + 2).toInt() != n.image)
            it->setData(0, Qt::UserRole + 2, int(n.image));
    }
    listFill();
}

void PlayerTreeView::listFill()
{
    if (!list_)
        return;
    Showing show(showing_);
    const PlayerList &model = trees().Net_List[size_t(index_)];
    list_->setUpdatesEnabled(false);
    list_->clear();
    for (const PlayerListRow &r : model.rows) {
        auto *it = new QListWidgetItem(r.text, list_);
        if (index_ == 1) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    list_->setCurrentRow(model.current);
    list_->setToolTip(model.toolTip);
    list_->setUpdatesEnabled(true);
}

QTreeWidgetItem *PlayerTreeView::item(const QString &key) const
{
    const int32_t at = trees().Net_Tree[size_t(index_)].find(key);
    // The model may have grown since the last sync(); a node without an item yet gives nullptr.
    return at >= 0 && size_t(at) < items_.size() ? items_[size_t(at)] : nullptr;
}

void PlayerTreeView::treeChanged(QTreeWidgetItem *it)
{
    if (showing_ || !it)
        return;
    PlayerTree &model = trees().Net_Tree[size_t(index_)];
    const int node = it->data(0, TreeItem_NodeRole).toInt();
    if (node < 0 || size_t(node) >= model.nodes.size())
        return;
    const bool on = it->checkState(0) == Qt::Checked;
    // itemChanged is raised for other item data too; an unchanged tick needs no handling.
    if (model.nodes[size_t(node)].checked == on)
        return;
    if (loading()) {
        sync(); // the model's ticks stand
        return;
    }
    // Marked before sync(), so that a rebuild in there clears the mark along with the item it
    // points to.
    boxTicked_ = it;
    // The handler finds the new tick already in the model; it may change other nodes, which the
    // sync() after it shows.
    model.nodes[size_t(node)].checked = on;
    TreeViewPage_NodeCheck(index_, node);
    sync();
}

void PlayerTreeView::listChanged(QListWidgetItem *it)
{
    if (showing_ || !it || index_ != 1)
        return;
    PlayerList &model = trees().Net_List[1];
    const int row = list_->row(it);
    if (row < 0 || size_t(row) >= model.rows.size())
        return;
    model.rows[size_t(row)].checked = it->checkState() == Qt::Checked;
    // The ticked row becomes the current one first, because the list's click does nothing without
    // a current row.
    model.current = row;
    NetList_Click(1);
}

void ZNet_InstallTrees(QM_ZNet &w)
{
    TreeViews &v = views();
    for (int16_t i = 0; i < 2; ++i) {
        v.view[size_t(i)] = new PlayerTreeView(i, w.treeView(i), w.netList(i), &w);
        // The window owns the views; emptying the slot when one is destroyed turns later refreshes
        // into no-ops instead of uses of a dead pointer.
        QObject::connect(v.view[size_t(i)], &QObject::destroyed, [i] { views().view[size_t(i)] = nullptr; });
        v.view[size_t(i)]->rebuild();
    }
}

PlayerTreeView *ZNet_TreeView(int16_t index)
{
    return index == 0 || index == 1 ? views().view[size_t(index)] : nullptr;
}

void ZNet_TreeRefresh(int16_t index)
{
    if (PlayerTreeView *v = ZNet_TreeView(index))
        v->sync();
}

} // namespace qm::netctl
