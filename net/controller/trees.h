#pragma once
// The controller's two player trees (0 distribution, 1 remote control), the
// player lists under them and the task panel's list of layout files, as
// models the window shows.
//
// A tree holds the node "r" ("All") first, then per group g the node "p" +
// g as three digits with its players ("p001000" for the first player of
// group 1) as children. Node texts: g as two digits + the group name, the
// player index + 1 as two digits + the player name (names cut to 20
// columns). Images: 1 group or root, 2 player, 3 player available on the
// chosen screen, 5 disabled player.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::netctl {

inline constexpr int16_t Tree_ImageGroup = 1;
inline constexpr int16_t Tree_ImagePlayer = 2;
inline constexpr int16_t Tree_ImageAvailable = 3;
inline constexpr int16_t Tree_ImageDisabled = 5;

struct TreeNode {
    QString key;
    QString text;
    int16_t image = Tree_ImageGroup;
    int32_t parent = -1;     // index of the parent node, -1 at the top level
    int32_t childCount = 0;
    bool checked = false;
    bool green = false;      // the available players' background; else the window's
};

struct PlayerTree {
    std::vector<TreeNode> nodes; // nodes[0] is "r" once built
    bool expandShown = true;     // the expand/contract display setting
    QString toolTip;
    // Index of the node with this key, or -1.
    int32_t find(const QString &key) const;
};

// One line of a player list; list 1's lines carry a check box.
struct PlayerListRow {
    QString text;
    bool checked = false;
};

struct PlayerList {
    std::vector<PlayerListRow> rows;
    int32_t current = -1; // the current row, -1 none
    QString toolTip;
};

struct TreeState {
    std::array<PlayerTree, 2> Net_Tree;
    std::array<PlayerList, 2> Net_List;
    std::array<int16_t, 3> Net_ListFilled{}; // list k filled from its stored selection
    std::array<int16_t, 3> Net_ViewChanged{}; // the tab's player-list selection or view changed
    int16_t Net_ListSource = 0;  // 0 the last press was on a tree, 1 on player list 1
    int16_t Net_NodeIsPlayer = 0; // the node clicked last is a player node
    int16_t Sys_Loading = -1;    // 0 while these routines change ticks (the list click waits)
};
TreeState &trees();

// Rebuilds tree index (0 or 1) from the player-group table; every node
// comes back unticked. A player index above 100 cannot be held and its
// entry is left out.
void Tools_Add_TreePage(int16_t index);

// The player list's click (list 1 only, not while loading and not without a
// current row): its mask from the rows' check boxes, the view marked changed.
void NetList_Click(int16_t index);
// A press on a tree (0) or on player list 1 (1): where choose all/none acts.
void Net_ListPress(int16_t source);
// The list menu's choose all/none: on the current tab's tree (everything
// off when anything is ticked, else everything on), or on list 1's rows.
void Net_ChooseAll();
// The list menu's expand/contract: Net_TreeMode flips and the current
// tab's tree follows it.
void Net_ExpandContract();
// At load: both trees follow Net_TreeMode.
void Net_TreeModeApply();

// ---- the task panel's list of layout files ---------------------------------

struct FileListHooks {
    // The file box of the task panel took a path (it becomes the task's file).
    std::function<void(const QString &path)> Task_FileSet;
    // Opens a layout for preview. Unset, as in the program: no preview (the
    // document's read lets the window's events run inside it, so a click
    // on the task panel meanwhile would be lost).
    std::function<void(const QString &path)> Show_DemoFile;
    // Yes or no (text, title), No the default.
    std::function<bool(const QString &text, const QString &title)> Question_YesNo;
    // Play_State: screens play. Unset, as in the program: nothing plays
    // (it only decides the preview above).
    std::function<bool()> Playing;
};
FileListHooks &fileListHooks();

struct FileListState {
    QString folder;                                 // the list's folder
    QString pattern = QStringLiteral("*.zp?");      // layout files of one screen or of any
    QStringList files;                              // the names shown, sorted
    int32_t current = -1;
};
FileListState &fileList();

// The list refilled from its folder and pattern (the current name kept when
// it is still there).
void NetOpenBox_Refresh();
void NetOpenBox_SetFolder(const QString &folder);
void NetOpenBox_SetPattern(const QString &pattern);
// Double-click, or the keys: 13 acts as the double-click, 46 deletes after
// asking.
void NetOpenBox_DblClick();
void NetOpenBox_KeyDown(int32_t key);
// The current file's full path (empty without a current file).
QString NetOpenBox_Path();

} // namespace qm::netctl
