#pragma once
// The player trees and the player lists under them as widgets over the
// tree models (trees(), select.h): one QTreeWidgetItem per node, its key in
// Qt::UserRole and its node index in Qt::UserRole + 1, a tick box on every
// node. A tick the operator sets goes to the model's tick handler; the
// model's ticks are then shown again, without raising the handler.

#include <QObject>

#include <cstdint>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm::netctl {

inline constexpr int TreeItem_KeyRole = 0x0100;  // Qt::UserRole
inline constexpr int TreeItem_NodeRole = 0x0101; // Qt::UserRole + 1

class PlayerTreeView : public QObject {
public:
    // index 0 distribution, 1 remote control; list may be null.
    PlayerTreeView(int16_t index, QTreeWidget *tree, QListWidget *list, QObject *parent = nullptr);

    // The items anew from the model (after Tools_Add_TreePage).
    void rebuild();
    // Ticks, images, colours and tool tips from the model; the list too.
    void sync();
    void listFill();

    QTreeWidget *tree() const { return tree_; }
    QListWidget *list() const { return list_; }
    QTreeWidgetItem *item(const QString &key) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void treeChanged(QTreeWidgetItem *item);
    void listChanged(QListWidgetItem *item);
    int16_t index_;
    QTreeWidget *tree_;
    QListWidget *list_;
    std::vector<QTreeWidgetItem *> items_; // parallel to the model's nodes
    bool showing_ = false;                 // the view is being set from the model
    QTreeWidgetItem *boxTicked_ = nullptr; // the item whose tick box the press being released turned
};

class QM_ZNet;
// Both trees and lists of the window; installed with the task panel.
void ZNet_InstallTrees(QM_ZNet &w);
// The window's view of tree index (nullptr without a window).
PlayerTreeView *ZNet_TreeView(int16_t index);
// After the model of tree index changed: rebuilt when its nodes changed,
// else its ticks shown again.
void ZNet_TreeRefresh(int16_t index);

} // namespace qm::netctl
