#pragma once
// The page tree and the item tree of the tree editor, without widgets: the
// nodes each tree holds, built from the layout of the current screen, the
// selected node of each, and what a click on a node makes current. The tree
// editor's window shows these nodes and forwards its clicks here.
//
// Page tree keys: "r00" root of the play pages, "r01" root of the function
// pages, "p" + page in three digits for a page (p003), the page key + window
// in three digits for a window (p003000; the window part counts from 0 while
// its text counts from 1). Keys shorter than five characters name a page level.
// Item tree nodes have no key: the node at 1-based position i is item i - 1.
//
// With n play pages the tree shows the top fixed area (n + 1), the bottom
// background area (n + 2) and the queue insert area (n + 3); the text notice
// area (n + 4) and its windows have no node.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm::editor {

// One node of either tree.
struct TreeNode {
    QString key;         // page tree key; empty in the item tree
    QString parent;      // key of the parent node; empty for a root and for every item node
    QString text;        // text shown
    int16_t picture = 0; // picture index: ImageListTools for the page tree, ImageListPage for the item tree
    bool operator==(const TreeNode &) const = default;
};

// What the trees call outside themselves; a hook left empty is skipped.
struct TreeHooks {
    std::function<void(int16_t screen)> Win_PageList;  // main window: page refresh
    std::function<void()> Form_Play_LIST_UpDn;         // canvas refresh
    std::function<void()> Win_StateReset;              // canvas: restart the current window's state text
    std::function<void(bool enabled)> Add_Page_Enable; // tool bar button 1 and the edit menu's new page
    // An error a rebuild or a click trapped: the message text; programBox true
    // for the program's message box, false for the platform's.
    std::function<void(const QString &text, bool programBox)> Tree_Error;
    // A tree's nodes were rebuilt (a page, window or item added, deleted,
    // pasted or moved, a template applied): the views of the selection show
    // the model again once the change is done.
    std::function<void()> Tree_Changed;
};

// The tree model's state (reached through qm::ctx()).
struct TreeModelState {
    std::vector<TreeNode> pageNodes; // page tree, in the order the nodes were added
    QString pageSelected;            // key of the page tree's selected node; empty when none
    std::vector<TreeNode> fileNodes; // item tree of the window last built
    int16_t fileSelected = 0;        // 1-based position of the item tree's selected node; 0 none
    bool addPageEnabled = true;      // tool bar button 1 and the edit menu's new-page entry
    TreeHooks hooks;
};

TreeModelState &treeModel();

// The frame the property dialog shows (0 page, 1 window, 2 animation), which
// the trees set together with Cur_SelLevel.
int16_t &Tree_OptTab();

// ---- node builds -------------------------------------------------------------

// Key of page p ("p003") and of window w of page p ("p003000").
QString Tree_PageKey(int page);
QString Tree_WinKey(int page, int win);

// Every node of the page tree of screen s, in the order they are added.
std::vector<TreeNode> Tree_PageNodes(int16_t s);
// The window nodes under page p of screen s.
std::vector<TreeNode> Tree_WinNodes(int16_t s, int16_t page);
// The item nodes of window w of page p of screen s. Writes the generated
// names into empty item titles and "01" over a kind out of range (neither
// marks the screen modified).
std::vector<TreeNode> Tree_FileNodes(int16_t s, int16_t page, int16_t win);

// ---- rebuilds and selection ----------------------------------------------------

// Rebuilds the whole page tree of a screen and selects the current page's
// node; Cur_Page drops to the last play page, Cur_Win to the page's last window.
void Tools_Add_TreePage(int16_t screen);
// Rebuilds the window nodes of one page of Cur_Screen and selects the current window.
void Tools_Add_TreeWin(int16_t page);
// Rebuilds the item tree for one window of Cur_Screen and selects Cur_File.
void Tools_Add_TreeFile(int16_t page, int16_t win);
// Enables the add-page commands while a play page is current.
void Tools_AddPage_Enable();
// Selects the node of the current page or window, rebuilds the item tree and
// sets the add-page state; changes no selection variable. False when it failed.
bool LIST_UpDn();
// Rebuilds the page tree of Cur_Screen with the loading guard set.
void LIST_Init();

// ---- clicks -------------------------------------------------------------------

// What a page-tree click did.
struct PageClick {
    int16_t page = 0;         // the target page
    bool pageChanged = false; // another page became current
    bool pageListCalled = false;
};

// A click on the page-tree node with that key.
PageClick TreeViewPage_NodeClick(const QString &key);
// A click on the item-tree node at 1-based position.
void TreeViewFile_NodeClick(int16_t position);

} // namespace qm::editor
