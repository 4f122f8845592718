/*
 * Shows the page and item trees of the current screen in a tool window and turns clicks, keys and
 * tool bar buttons into calls on the tree model and the structure commands. Input comes in through
 * Qt signals or the event filter, goes to the free functions of the editor namespace, and the
 * result is read back from treeModel(). Tree_Sync compares the model's nodes with copies of what
 * each tree shows, rebuilds a tree only when they differ, and then sets both selections. While the
 * program changes a tree, selecting_ is set so that the change is not taken for a click. The tool
 * bar buttons and both trees must exist before the texts are set or the first sync runs.
 */
#include "editor/tree/opttools.h"

#include "editor/tree/structure.h"
#include "editor/tree/treemodel.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <exception>
#include <utility>

namespace qm::editor {

OptToolsState &optTools()
{
    return ctx().get<OptToolsState>();
}

// The window pointer is a QPointer, so it turns null if the window is destroyed and the next call
// makes a new one. A window that already exists is returned without looking at the main window
// again.
QM_Opt_Tools *Opt_Tools_Window()
{
    OptToolsState &st = optTools();
    if (!st.window && st.mdi) {
        // The main window's workspace holds the canvases; the tree editor
        // lies at its top-left corner.
        QWidget *workspace = st.mdi->findChild<QWidget *>(QStringLiteral("Workspace"));
        // Without a child named "Workspace" the main window itself becomes the parent.
        st.window = new QM_Opt_Tools(st.mdi, workspace ? workspace : st.mdi.data());
    }
    return st.window;
}

// Does not create the window, so a caller can report a change of the model without bringing the
// tree editor into being.
void Opt_Tools_Sync()
{
    if (QM_Opt_Tools *w = optTools().window)
        w->Tree_Sync();
}

namespace {

enum : int { Role_Key = Qt::UserRole };

// A node of either tree: its text, picture and key (the page tree's key, the
// item tree's 1-based position) held as the node gives them and answered
// as item data; a text set later (a page title edited elsewhere) replaces it.
class NodeItem : public QTreeWidgetItem {
public:
    NodeItem(const QString &text, const QIcon *icon, QVariant key)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), text_(text), icon_(icon), key_(std::move(key))
    {
    }
    const QVariant &key() const { return key_; }
    QVariant data(int column, int role) const override
    {
        // Column 0 is answered from the members, so a new node needs no setData calls. Other
        // roles, such as fonts and tool tips, and other columns fall through to the base class.
        if (column == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return text_;
            case Qt::DecorationRole:
                return icon_ ? QVariant(*icon_) : QVariant();
            case Role_Key:
                return key_;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override
    {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                text_ = value.toString();
            else if (role == Role_Key)
                key_ = value;
        }
        // The members are set before this call because the base class notifies the view, and the
        // view reads the new value back through data().
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString text_;
    const QIcon *icon_; // the window's image list, which outlives its nodes
    QVariant key_;
};

// Design sizes of the window, pixels.
constexpr int Design_Width = 199;
constexpr int Caption_Height = 18;
constexpr int Toolbar_Height = 22;
constexpr int PageTree_Height = 248;
constexpr int FileTree_Height = 113;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The program's message box (warning, text 1 as title).
void programError(const std::exception &e)
{
    QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
}

bool playing()
{
    return sys().Play_State != 0;
}

// The pictures of the two image lists: a small figure of its own colour and
// shape per index, made once per window.
QColor pictureColour(bool tools, int index)
{
    static constexpr std::array<QRgb, 12> toolColours = {0x808080, 0x2a6fdb, 0xc0392b, 0x27ae60,
                                                         0xd68910, 0x7d3c98, 0x2e86c1, 0x17a589,
                                                         0xcb4335, 0x566573, 0x1e8449, 0xb03a2e};
    // Indexes 1 to 11 pick their own entry. The remainder only keeps a larger index inside the
    // table, so 12 would wrap to entry 0.
    if (tools)
        return QColor::fromRgb(toolColours[size_t(index) % toolColours.size()]);
    // Steps of 37 degrees around the colour wheel give each picture number from 3 to 22 its own
    // hue: 3 gives 111, and 22 gives 814 % 360 = 94.
    return QColor::fromHsv((index * 37) % 360, 170, 200);
}

} // namespace

QPixmap Opt_Tools_Picture(bool tools, int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    // The two lists number their pictures differently, so the same index can be valid in one and
    // blank in the other: 2 is a tool picture but no item picture, 15 the reverse.
    const bool inList = tools ? (index >= 1 && index <= 11) : (index >= 3 && index <= 22);
    if (!inList)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = pictureColour(tools, index);
    p.setPen(c.darker(150));
    p.setBrush(c);
    if (tools && (index == 10 || index == 11)) {
        // Show/hide windows: every window, or only the current one.
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 2, 13, 11);
        p.setBrush(c);
        if (index == 10) {
            p.drawRect(3, 4, 4, 3);
            p.drawRect(8, 8, 4, 3);
        } else {
            p.drawRect(5, 5, 6, 5);
        }
    } else if (tools && index <= 2) {
        p.drawRoundedRect(1, 3, 14, 10, 2, 2); // the roots
    } else if (tools && index <= 4) {
        p.drawRect(3, 1, 10, 14); // a page
    } else if (tools && index == 5) {
        p.drawRect(2, 4, 12, 8); // a window
    } else if (tools) {
        // Pictures 6 to 9 come here, as the branches above have taken the other tool numbers;
        // these four differ by colour alone.
        p.drawEllipse(2, 2, 12, 12);
    } else {
        p.drawRoundedRect(2, 2, 12, 12, 3, 3);
        p.setPen(Qt::white);
        p.drawLine(5, 8, 11, 8);
        // An odd index adds the upright stroke and so shows a plus, an even one keeps only the
        // bar: 3 is a plus, 4 a minus.
        if (index % 2)
            p.drawLine(8, 5, 8, 11);
    }
    return pm;
}

// ---- the window -----------------------------------------------------------------

QM_Opt_Tools::QM_Opt_Tools(QM__MDI *mdi, QWidget *parent) : QWidget(parent ? parent : mdi), mdi_(mdi)
{
    setObjectName(QStringLiteral("QM_Opt_Tools"));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // An explicit hide keeps Qt from showing this child along with its parent, so it stays hidden
    // until it is shown itself.
    hide();

    // Slots match the picture numbers, so a number from the model indexes the array directly and
    // the low slots stay empty icons. The tree nodes keep pointers to these slots, so the arrays
    // must live as long as the nodes.
    for (int i = 1; i <= 11; ++i)
        toolIcons_[size_t(i)] = QIcon(Opt_Tools_Picture(true, i));
    for (int i = 3; i <= 22; ++i)
        fileIcons_[size_t(i)] = QIcon(Opt_Tools_Picture(false, i));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The tool window's caption strip with its close box.
    auto *captionBar = new QWidget(this);
    captionBar->setObjectName(QStringLiteral("Caption"));
    captionBar->setFixedHeight(Caption_Height);
    captionBar->setAutoFillBackground(true);
    captionBar->setBackgroundRole(QPalette::Highlight);
    auto *cl = new QHBoxLayout(captionBar);
    cl->setContentsMargins(4, 0, 1, 0);
    cl->setSpacing(0);
    caption_ = new QLabel(captionBar);
    caption_->setForegroundRole(QPalette::HighlightedText);
    closeBox_ = new QToolButton(captionBar);
    closeBox_->setObjectName(QStringLiteral("CloseBox"));
    closeBox_->setAutoRaise(true);
    closeBox_->setFixedSize(Caption_Height - 2, Caption_Height - 2);
    closeBox_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    cl->addWidget(caption_, 1);
    cl->addWidget(closeBox_);
    outer->addWidget(captionBar);
    connect(closeBox_, &QToolButton::clicked, this, [this] { Form_QueryUnload(); });

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarOpt"));
    toolbar_->setFixedHeight(Toolbar_Height);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setMovable(false);
    toolbar_->setContentsMargins(0, 0, 0, 0);
    toolbar_->layout()->setSpacing(0);
    toolbar_->layout()->setContentsMargins(2, 0, 2, 0);
    // Maps each button to its picture number, which is not the command number: button 2 shows
    // picture 5 and button 4 shows picture 9.
    static constexpr int pictures[8] = {1, 5, 3, 9, 6, 7, 10, 8};
    for (int b = 1; b <= 8; ++b) {
        QAction *a = toolbar_->addAction(toolIcons_[size_t(pictures[b - 1])], QString());
        a->setData(pictures[b - 1]);
        // The button number is captured by value and is the command passed on. The action's data
        // holds only the picture number and plays no part in choosing the command.
        connect(a, &QAction::triggered, this, [this, b] { Tools_Do(int16_t(b)); });
        buttons_.push_back(a);
        // Eight buttons in the window's width.
        if (QWidget *tb = toolbar_->widgetForAction(a))
            tb->setFixedSize(Toolbar_Height, Toolbar_Height);
    }
    outer->addWidget(toolbar_);

    auto *body = new QWidget(this);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(6, 4, 6, 6);
    bl->setSpacing(8);
    pageTree_ = new QTreeWidget(body);
    pageTree_->setObjectName(QStringLiteral("TreeViewPage"));
    fileTree_ = new QTreeWidget(body);
    fileTree_->setObjectName(QStringLiteral("TreeViewFile"));
    for (QTreeWidget *t : {pageTree_, fileTree_}) {
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setUniformRowHeights(true);
        // A double click opens the item editor, so it must not also fold or unfold the node.
        t->setExpandsOnDoubleClick(false);
        // Both the tree and its viewport need the filter: key presses reach the tree itself, while
        // mouse presses and releases reach the viewport.
        t->installEventFilter(this);
        t->viewport()->installEventFilter(this);
    }
    fileTree_->setRootIsDecorated(false);
    pageTree_->setMinimumHeight(PageTree_Height / 2);
    fileTree_->setFixedHeight(FileTree_Height);
    bl->addWidget(pageTree_, 1);
    bl->addWidget(fileTree_);
    outer->addWidget(body, 1);

    // The current item changes with the arrow keys as well as with the mouse, so moving through
    // the tree by keyboard also counts as a click on each node reached.
    connect(pageTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *now) { pageCurrentChanged(now); });
    connect(fileTree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *now) { fileCurrentChanged(now); });
    // A click on the node that is already current changes nothing in the
    // view, yet is a click.
    connect(pageTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // With A current, a press on B records A and then makes B current, which already runs the
        // click. At the release B is not the recorded node, so the click does not run twice. A
        // press on A changes nothing, and this test then runs the click.
        if (pressTree_ == pageTree_ && item && item == pressCurrent_)
            TreeViewPage_NodeClick(item);
        pressTree_ = nullptr;
    });
    connect(fileTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (pressTree_ == fileTree_ && item && item == pressCurrent_)
            TreeViewFile_NodeClick(item);
        pressTree_ = nullptr;
    });
    connect(pageTree_, &QTreeWidget::itemDoubleClicked, this, [this] { DblClick(); });
    connect(fileTree_, &QTreeWidget::itemDoubleClicked, this, [this] { DblClick(); });

    setFixedWidth(Design_Width);
    // The parts add up to 18 + 22 + 4 + 248 + 8 + 113 + 6 = 419 pixels in height. A taller window
    // gives the extra space to the page tree, as the item tree's height is fixed.
    resize(Design_Width, Caption_Height + Toolbar_Height + 4 + PageTree_Height + 8 + FileTree_Height + 6);

    // Form_Load: the texts, then every window shows on the canvas.
    StatusBarList_Info();
    // The flag and the picture of button 7 must agree: 0 goes with picture 10, and Tools_Do later
    // shows 10 plus the flag.
    renderState().Edit_CurWinOnly = 0;
    buttons_[6]->setIcon(toolIcons_[10]);
    buttons_[6]->setData(10);
    Tree_Rebuild();
    // The language switch re-captions it.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_Opt_Tools"),
        [this] {
            StatusBarList_Info();
            Tree_Recaption();
        },
        [this] { LIST_UpDn(); });
}

QM_Opt_Tools::~QM_Opt_Tools()
{
    // The registered callbacks hold this window's pointer, so they must be withdrawn before the
    // object is gone.
    QM_ProPlay_Window_Unregister(this);
}

void QM_Opt_Tools::StatusBarList_Info()
{
    try {
        // Variant 17 has its own title, text 261; the others use text 401.
        const QString title = text(sys().Sys_Variant == 17 ? 261 : 401);
        setWindowTitle(title);
        caption_->setText(title);
        static constexpr int32_t tips[8] = {402, 403, 120, 404, 405, 406, 407, 408};
        // Reads eight buttons without a range check, so the tool bar must be complete before this
        // method runs.
        for (int b = 0; b < 8; ++b)
            buttons_[size_t(b)]->setToolTip(text(tips[b]));
        pageTree_->setToolTip(text(445));
        fileTree_->setToolTip(text(446));
        const QString family = lang().Sys_FontName;
        if (!family.isEmpty()) {
            for (QTreeWidget *t : {pageTree_, fileTree_}) {
                // Copies the tree's present font and changes only the family, so size and weight
                // are kept. An empty family name leaves both trees as they are.
                QFont f = t->font();
                f.setFamily(family);
                t->setFont(f);
            }
        }
    } catch (const std::exception &e) {
        // The message hook is preferred when one is set; otherwise the program's own message box
        // shows the error.
        if (auto &m = mainwin::fileHooks().Message)
            m(QString::fromUtf8(e.what()), text(1), MB_Warning);
        else
            programError(e);
    }
}

QAction *QM_Opt_Tools::ToolbarOpt_Button(int button) const
{
    if (button < 1 || button > int(buttons_.size()))
        return nullptr;
    return buttons_[size_t(button - 1)];
}

QTreeWidgetItem *QM_Opt_Tools::PageNode(const QString &key) const
{
    // An unknown key gives null, because QHash returns a default value for a missing entry.
    return pageKeys_.value(key);
}

QTreeWidgetItem *QM_Opt_Tools::FileNode(int position) const
{
    // Position 0 gives null, which selectFile takes to mean that no item is selected.
    if (position < 1 || position > fileTree_->topLevelItemCount())
        return nullptr;
    return fileTree_->topLevelItem(position - 1);
}

// ---- showing the model --------------------------------------------------------------

void QM_Opt_Tools::buildPageTree()
{
    const std::vector<TreeNode> &nodes = treeModel().pageNodes;
    // The old nodes go with the redraw off; the new ones are made apart
    // from the view and handed to it in one step.
    pageTree_->setUpdatesEnabled(false);
    // The earlier value is put back at the end instead of plain false, so a call made while the
    // flag is already set does not lift the caller's guard.
    const bool was = selecting_;
    selecting_ = true;
    // The key table goes before the nodes, since clearing the tree deletes the items it points to.
    // Clearing can also change the current item, so selecting_ is already set by now.
    pageKeys_.clear();
    pageTree_->clear();
    pageKeys_.reserve(qsizetype(nodes.size()));
    QList<QTreeWidgetItem *> roots;
    NodeItem *lastParent = nullptr; // the nodes follow their parent
    for (const TreeNode &n : nodes) {
        const QIcon *icon = n.picture >= 1 && n.picture <= 11 ? &toolIcons_[size_t(n.picture)] : nullptr;
        auto *item = new NodeItem(n.text, icon, QVariant(n.key));
        QTreeWidgetItem *parent = nullptr;
        if (!n.parent.isEmpty()) {
            // Children that come straight after their parent are matched without a table lookup.
            // Otherwise the parent is looked up by key, which works only if it came earlier in the
            // list.
            if (lastParent && lastParent->key().toString() == n.parent)
                parent = lastParent;
            else
                parent = pageKeys_.value(n.parent);
        }
        if (parent)
            parent->addChild(item);
        else
            roots.push_back(item); // a root, or a node whose parent is missing
        // A node with an empty key is still shown, but PageNode cannot find it and it cannot
        // become a parent.
        if (!n.key.isEmpty()) {
            pageKeys_.insert(n.key, item);
            // Key length tells the levels apart: a key of up to 4 characters may be the parent of
            // the nodes that follow, one of 5 or more may not.
            if (n.key.size() < 5)
                lastParent = item; // roots and pages have children
        }
    }
    pageTree_->addTopLevelItems(roots);
    // Expanding has an effect only once an item belongs to a tree, so it comes after the
    // insertion. Only the top level is opened, and a rebuild loses what the operator had unfolded
    // below it.
    for (QTreeWidgetItem *r : roots)
        r->setExpanded(true);
    selecting_ = was;
    pageTree_->setUpdatesEnabled(true);
    // Kept as a copy for Tree_Sync to compare by value. Without it the next sync would see a
    // difference and rebuild the tree again.
    shownPages_ = nodes;
}

void QM_Opt_Tools::buildFileTree()
{
    const std::vector<TreeNode> &nodes = treeModel().fileNodes;
    fileTree_->setUpdatesEnabled(false);
    const bool was = selecting_;
    selecting_ = true;
    fileTree_->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(int(nodes.size()));
    int position = 0;
    for (const TreeNode &n : nodes) {
        const QIcon *icon = n.picture >= 3 && n.picture <= 22 ? &fileIcons_[size_t(n.picture)] : nullptr;
        // The counter is raised before use, so the first node gets key 1, matching the positions
        // FileNode expects.
        items.push_back(new NodeItem(n.text, icon, QVariant(++position)));
    }
    fileTree_->addTopLevelItems(items);
    selecting_ = was;
    fileTree_->setUpdatesEnabled(true);
    shownFiles_ = nodes;
}

void QM_Opt_Tools::selectPage()
{
    const QString key = treeModel().pageSelected;
    QTreeWidgetItem *item = key.isEmpty() ? nullptr : PageNode(key);
    // Leaves when the right node is already current and selected, so that repeated syncs do not
    // scroll the tree away from where the operator left it. A node that is current but not
    // selected is still set again.
    if (pageTree_->currentItem() == item && (!item || item->isSelected()))
        return;
    const bool was = selecting_;
    selecting_ = true;
    if (item) {
        pageTree_->setCurrentItem(item);
        pageTree_->scrollToItem(item);
    } else {
        pageTree_->setCurrentItem(nullptr);
        pageTree_->clearSelection();
    }
    selecting_ = was;
}

void QM_Opt_Tools::selectFile()
{
    QTreeWidgetItem *item = FileNode(treeModel().fileSelected);
    // A position outside the list gives a null item, and then any old selection is cleared below.
    if (fileTree_->currentItem() == item && (!item || item->isSelected()))
        return;
    const bool was = selecting_;
    selecting_ = true;
    if (item) {
        fileTree_->setCurrentItem(item);
        fileTree_->scrollToItem(item);
    } else {
        fileTree_->setCurrentItem(nullptr);
        fileTree_->clearSelection();
    }
    selecting_ = was;
}

void QM_Opt_Tools::Tree_Sync()
{
    const TreeModelState &m = treeModel();
    // Any difference in the node list rebuilds the whole page tree; nodes are not patched one by
    // one.
    if (m.pageNodes != shownPages_)
        buildPageTree();
    syncSelection();
}

void QM_Opt_Tools::syncSelection()
{
    const TreeModelState &m = treeModel();
    if (m.fileNodes != shownFiles_)
        buildFileTree();
    selectPage();
    selectFile();
    // The button follows the model's flag at each sync, so whatever changes that flag must be
    // followed by a sync to be seen.
    if (QAction *add = ToolbarOpt_Button(1))
        add->setEnabled(m.addPageEnabled);
}

void QM_Opt_Tools::Tree_Recaption()
{
    // The same nodes in the same order, their texts in the current
    // language; the selection stays.
    try {
        // If making the nodes fails, the assignment does not take place, so the model keeps its
        // former nodes and the sync below still has a valid list to show.
        treeModel().pageNodes = Tree_PageNodes(qm::layout().Cur_Screen);
    } catch (const std::exception &e) {
        programError(e);
    }
    Tree_Sync();
}

void QM_Opt_Tools::Tree_Rebuild()
{
    buildPageTree();
    buildFileTree();
    // Both copies now equal the model, so this call only sets the selections and the add button.
    Tree_Sync();
}

void QM_Opt_Tools::Tools_Add_TreePage(int16_t screen)
{
    // The namespace must be written out: the plain name would mean this method and call itself
    // without end. The same holds for the wrappers that follow.
    editor::Tools_Add_TreePage(screen);
    buildPageTree();
    syncSelection();
}

void QM_Opt_Tools::Tools_Add_TreeWin(int16_t page)
{
    editor::Tools_Add_TreeWin(page);
    Tree_Sync();
}

void QM_Opt_Tools::Tools_Add_TreeFile(int16_t page, int16_t win)
{
    editor::Tools_Add_TreeFile(page, win);
    Tree_Sync();
}

void QM_Opt_Tools::LIST_UpDn()
{
    editor::LIST_UpDn();
    Tree_Sync();
}

void QM_Opt_Tools::LIST_Init()
{
    editor::LIST_Init();
    Tree_Sync();
}

// ---- clicks -------------------------------------------------------------------------

void QM_Opt_Tools::pageCurrentChanged(QTreeWidgetItem *now)
{
    // A null item comes when the tree loses its current node, which is no click.
    if (selecting_ || !now)
        return;
    TreeViewPage_NodeClick(now);
}

void QM_Opt_Tools::fileCurrentChanged(QTreeWidgetItem *now)
{
    if (selecting_ || !now)
        return;
    TreeViewFile_NodeClick(now);
}

void QM_Opt_Tools::TreeViewPage_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The key is copied out first, so the node is not touched after the model has handled the
    // click.
    const QString key = node->data(0, Role_Key).toString();
    editor::TreeViewPage_NodeClick(key);
    // The view is inside its own event: it shows the outcome once it is done.
    QTimer::singleShot(0, this, [this] { Tree_Sync(); });
}

void QM_Opt_Tools::TreeViewFile_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    editor::TreeViewFile_NodeClick(int16_t(node->data(0, Role_Key).toInt()));
    QTimer::singleShot(0, this, [this] { Tree_Sync(); });
}

// ---- tool bar -----------------------------------------------------------------------

void QM_Opt_Tools::Tools_Do(int16_t command)
{
    // Every command stops a running play first.
    if (playing())
        mainwin::SSCmdPlay_Click(1);
    LayoutState &lay = qm::layout();
    // Calls the model's click handler directly instead of this window's method, so no delayed sync
    // is queued; the sync at the end of Tools_Do shows the result.
    auto clickSelected = [] {
        const QString key = treeModel().pageSelected;
        if (!key.isEmpty())
            editor::TreeViewPage_NodeClick(key);
    };
    switch (command) {
    case 1:
        if (Tools_AddPage(lay.Cur_Screen)) {
            // The view takes in the new page before the click on it is handled, and before the
            // gallery can open.
            Tree_Sync();
            clickSelected();
            // The template gallery only for a page that was added: at the
            // page limit nothing new would receive the template.
            if (mainwin::cfg().Opt_UserLevel >= 1)
                if (auto &gallery = mainwin::laterHooks().IDD_ModePage)
                    gallery(1);
        } else {
            clickSelected();
        }
        break;
    case 2:
        Tools_AddWin();
        clickSelected();
        break;
    case 3:
        popup("I_EDIT_TOOLS", mapToGlobal(QPoint(45, 23)));
        break;
    case 4:
        Tools_Del();
        break;
    case 5:
        Tools_Move(0);
        break;
    case 6:
        Tools_Move(1);
        break;
    case 7: {
        int16_t &only = renderState().Edit_CurWinOnly;
        // Any value other than 0 becomes 0, so the flag is 0 or 1 afterwards and the picture
        // number below is 10 or 11.
        only = int16_t(only == 0 ? 1 : 0);
        buttons_[6]->setIcon(toolIcons_[size_t(10 + only)]);
        buttons_[6]->setData(10 + only);
        // Shows the screen again so that the new setting takes effect on the canvas; without the
        // hook only the flag and the button change.
        if (auto &show = mainwin::view().QM_Program_Screen_Show)
            show(lay.Cur_Screen);
        break;
    }
    case 8:
        if (auto &help = optTools().hooks.Help_Info)
            help(10004);
        break;
    default:
        break;
    }
    // Reached by every command, also by an unknown number, so the trees match the model whatever
    // was done above.
    Tree_Sync();
}

void QM_Opt_Tools::popup(const char *array, const QPoint &global)
{
    if (!mdi_)
        return;
    if (QMenu *m = mdi_->menus().menu(QString::fromLatin1(array)))
        m->popup(global);
}

// ---- keys and mouse -----------------------------------------------------------------

void QM_Opt_Tools::DblClick()
{
    if (auto &open = optTools().hooks.Win_Opt_Tools)
        open(1);
}

void QM_Opt_Tools::TreeViewPage_KeyDown(int key)
{
    if (key != Qt::Key_Delete)
        return;
    Tools_Del();
    Tree_Sync();
    // Gives the page tree the keyboard focus again, so the next Delete or arrow key goes to it.
    pageTree_->setFocus();
}

void QM_Opt_Tools::TreeViewFile_KeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        DblClick();
    } else if (key == Qt::Key_Delete) {
        Tools_Del();
        Tree_Sync();
    }
}

void QM_Opt_Tools::Window_Frame()
{
    const LayoutState &lay = qm::layout();
    // Window numbers start at 0, so with three windows on the page 0 to 2 are accepted. A negative
    // number or an empty page draws nothing.
    if (lay.Cur_Win < 0 || lay.Cur_Win >= lay.Page_WinCount(lay.Cur_Page, lay.Cur_Screen))
        return;
    WinControlSet &set = Win_Controls(lay.Cur_Win, lay.Cur_Layer, lay.Cur_Screen);
    WinContainer *box = set.WinBox;
    if (!box || box->width() < 1 || box->height() < 1)
        return;
    box->setDrawStyle(PictureBox::Solid);
    // The second corner is the last pixel inside the container: for one of 100 by 50 the frame
    // runs from 0, 0 to 99, 49.
    box->box(0, 0, box->width() - 1, box->height() - 1, 0xFFFFFF);
    Form_Changed(box->form);
}

void QM_Opt_Tools::TreeViewPage_MouseDown(Qt::MouseButton button, const QPoint &global)
{
    // Runs inside a Qt event handler, and exceptions must not pass through Qt's event loop, so
    // errors are shown here.
    try {
        // A right press makes no click: the frame goes on at once (a left
        // press frames the window once its click is done, at the release).
        if (button == Qt::RightButton) {
            Window_Frame();
            if (sys().Sys_EditLevel[0] > 0)
                popup("I_OPT_MODE", global);
        }
    } catch (const std::exception &e) {
        programError(e);
    }
}

void QM_Opt_Tools::TreeViewFile_MouseDown(Qt::MouseButton button, const QPoint &global)
{
    if (button == Qt::RightButton && sys().Sys_EditLevel[0] > 0)
        popup("I_WIN_LIST", global);
}

bool QM_Opt_Tools::eventFilter(QObject *watched, QEvent *e)
{
    const bool page = watched == pageTree_ || watched == pageTree_->viewport();
    const bool file = watched == fileTree_ || watched == fileTree_->viewport();
    if (!page && !file)
        return QWidget::eventFilter(watched, e);
    QTreeWidget *tree = page ? pageTree_ : fileTree_;
    if (e->type() == QEvent::KeyPress && watched == tree) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Enter is taken only on the item tree; on the page tree it goes on to Qt's own handling.
        // A key taken here returns true, so the tree itself does not see it.
        if (key == Qt::Key_Delete || (file && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
            page ? TreeViewPage_KeyDown(key) : TreeViewFile_KeyDown(key);
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonRelease && page && watched == tree->viewport()) {
        // The frame goes on once the press and the click it made are done:
        // it marks the window that is current then, on the canvas as drawn.
        QTimer::singleShot(0, this, [this] {
            try {
                Window_Frame();
            } catch (const std::exception &ex) {
                programError(ex);
            }
        });
    } else if (e->type() == QEvent::MouseButtonPress && watched == tree->viewport()) {
        auto *me = static_cast<QMouseEvent *>(e);
        const QPoint global = me->globalPosition().toPoint();
        page ? TreeViewPage_MouseDown(me->button(), global) : TreeViewFile_MouseDown(me->button(), global);
        if (me->button() == Qt::RightButton)
            return true; // the menus act on the selection as it stands
        pressTree_ = tree;
        // The filter runs before the tree handles the press, so this is still the old current
        // node. The pointer is only compared later, never followed, as a rebuild may have deleted
        // the node by then.
        pressCurrent_ = tree->currentItem();
    }
    return QWidget::eventFilter(watched, e);
}

void QM_Opt_Tools::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The model can change while the window is hidden, so the trees catch up when it appears.
    Tree_Sync();
}

void QM_Opt_Tools::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    // Picks up model changes that came without a sync as soon as the mouse enters. When nothing
    // changed, this costs only a comparison and no rebuild.
    Tree_Sync();
}

void QM_Opt_Tools::Form_QueryUnload()
{
    if (mdi_)
        mdi_->IDD_QM_Opt_Tools(0);
    else
        hide();
}

void QM_Opt_Tools::closeEvent(QCloseEvent *e)
{
    // A close by the user only hides the window, through the main window.
    e->ignore();
    Form_QueryUnload();
}

} // namespace qm::editor
