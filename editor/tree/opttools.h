#pragma once
// The tree editor QM_Opt_Tools: a tool window inside the main window's
// workspace (top-left corner) that shows the page tree and the item tree of
// the current screen under a tool bar of eight commands.
//
// The window is thin over the headless trees (editor/tree/treemodel.h) and
// the structure commands (editor/tree/structure.h): the trees' nodes come
// from treeModel().pageNodes and fileNodes, keyed in item data (the page
// tree's key, the item tree's 1-based position); a selection the program
// makes raises no click, and the operator's clicks and keys go to the model's
// click handlers. After every command the window shows the model's nodes
// again (Tree_Sync); modules that rebuild the model's trees without the
// window call Opt_Tools_Sync().
//
// Tool bar (Tools_Do): 1 add a page (then the template gallery at user
// level 1 and above), 2 add a window, 3 the add-item menu, 4 delete, 5 move
// up, 6 move down, 7 show only the current window (Edit_CurWinOnly; picture
// 10 + the flag), 8 help. Every command stops a running play first.
//
// Keys and mouse: Delete on either tree deletes the selection; Enter and a
// double click on the item tree (a double click also on the page tree) open
// the item editor of the current item (Win_Opt_Tools with 1). Any press on
// the page tree draws a white one-pixel frame on the current window's
// container on the canvas; the right button opens the main window's page
// menu (page tree) or window menu (item tree), only while Sys_EditLevel[0]
// is above 0.
//
// The close box hides the window through the main window (IDD_QM_Opt_Tools
// with 0); the window lives until the program ends.

#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "editor/tree/treemodel.h"

class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QM__MDI;

namespace qm::editor {

class QM_Opt_Tools;

// What the tree editor reaches in modules above it or beside it; a hook left
// empty leaves its step out (the menu entries that need it stay "not yet").
struct OptToolsHooks {
    // The canvas's item-editor chooser: 1 opens the editor of the current
    // item's kind, 0 only hides the editor shown.
    std::function<void(int16_t flag)> Win_Opt_Tools;
    // The help window: shows help text `textNumber` modally.
    std::function<void(int32_t textNumber)> Help_Info;
    // The canvas refresh after an item-tree click (its LIST_UpDn), and the
    // restart of the current window's state text at its next refresh.
    // Without the refresh the screen is shown again and the status panels
    // are refreshed.
    std::function<void()> Form_Play_LIST_UpDn;
    std::function<void()> Win_StateReset;
};

// The tree editor's state (reached through qm::ctx()).
struct OptToolsState {
    QPointer<QM_Opt_Tools> window; // made on first use, lives to the end of the run
    QPointer<QM__MDI> mdi;         // the main window it lies in
    OptToolsHooks hooks;
    bool followQueued = false; // the views follow a change of the trees at the next turn of the event loop
};

OptToolsState &optTools();

// The tree editor, made (hidden) on first use inside the main window's
// workspace; null when no main window was given to the install.
QM_Opt_Tools *Opt_Tools_Window();
// Shows the model's trees in the window, when there is one.
void Opt_Tools_Sync();

// Picture `index` of the window's image lists: `tools` the tool bar and page
// tree (1 .. 11), else the item tree (3 .. 22). Pictures outside the lists
// are blank.
QPixmap Opt_Tools_Picture(bool tools, int index);

class QM_Opt_Tools : public QWidget {
    Q_OBJECT
public:
    // A child of `mdi`'s workspace (of `parent` when given, for tests and
    // the benchmark); mdi may be null: then the menus, the close box and the
    // status refresh are left out.
    explicit QM_Opt_Tools(QM__MDI *mdi, QWidget *parent = nullptr);
    ~QM_Opt_Tools() override;

    // Caption, tool tips and the trees' font in the current language.
    void StatusBarList_Info();
    // Tool bar command 1 .. 8 (any other number only stops the play).
    void Tools_Do(int16_t command);

    // The model's rebuilds, then the window shows the result.
    void Tools_Add_TreePage(int16_t screen);
    void Tools_Add_TreeWin(int16_t page);
    void Tools_Add_TreeFile(int16_t page, int16_t win);
    void LIST_UpDn();
    void LIST_Init();

    // Shows the model's nodes and selections; a tree whose nodes did not
    // change is only reselected. Selecting raises no click.
    void Tree_Sync();
    // Rebuilds both trees from the model whatever they show.
    void Tree_Rebuild();
    // The page tree's texts in the current language (the language switch).
    void Tree_Recaption();

    // The operator's clicks (what a click on the node does).
    void TreeViewPage_NodeClick(QTreeWidgetItem *node);
    void TreeViewFile_NodeClick(QTreeWidgetItem *node);

    // The controls, for the main window and the tests.
    QToolBar *ToolbarOpt() const { return toolbar_; }
    QAction *ToolbarOpt_Button(int button) const; // 1 .. 8, null outside
    QTreeWidget *TreeViewPage() const { return pageTree_; }
    QTreeWidget *TreeViewFile() const { return fileTree_; }
    QToolButton *CloseBox() const { return closeBox_; }
    QLabel *Caption() const { return caption_; }
    // Node of the page tree with that key, item tree node at a 1-based position.
    QTreeWidgetItem *PageNode(const QString &key) const;
    QTreeWidgetItem *FileNode(int position) const;

    // The close box: the main window hides the tree editor.
    void Form_QueryUnload();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildPageTree();
    void buildFileTree();
    void syncSelection(); // the item tree, both selections, the add-page button
    void selectPage();
    void selectFile();
    void pageCurrentChanged(QTreeWidgetItem *now);
    void fileCurrentChanged(QTreeWidgetItem *now);
    void TreeViewPage_MouseDown(Qt::MouseButton button, const QPoint &global);
    void TreeViewFile_MouseDown(Qt::MouseButton button, const QPoint &global);
    void TreeViewPage_KeyDown(int key);
    void TreeViewFile_KeyDown(int key);
    void DblClick();
    void Window_Frame();
    void popup(const char *array, const QPoint &global);

    QM__MDI *mdi_ = nullptr;
    QLabel *caption_ = nullptr;
    QToolButton *closeBox_ = nullptr;
    QToolBar *toolbar_ = nullptr;
    std::vector<QAction *> buttons_; // index = button - 1
    QTreeWidget *pageTree_ = nullptr;
    QTreeWidget *fileTree_ = nullptr;
    std::array<QIcon, 12> toolIcons_;            // ImageListTools 1 .. 11
    std::array<QIcon, 23> fileIcons_;            // ImageListPage 3 .. 22
    QHash<QString, QTreeWidgetItem *> pageKeys_; // page tree nodes by key
    std::vector<TreeNode> shownPages_;           // what the page tree shows
    std::vector<TreeNode> shownFiles_;           // what the item tree shows
    bool selecting_ = false;                     // the program selects: no click
    QTreeWidgetItem *pressCurrent_ = nullptr;    // the tree's current node when the left button went down
    QTreeWidget *pressTree_ = nullptr;
};

} // namespace qm::editor
