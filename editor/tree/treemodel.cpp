/*
 * Builds the node lists of the page tree and the item tree from the layout, keeps one selected
 * node for each, and turns clicks into the current page, window and item. The Tree_ builders
 * return fresh lists; the Tools_Add_ rebuilds store them in TreeModelState, pull the current
 * indexes into range and then choose the selected node. Selecting by key works only on nodes
 * already stored, so the page tree has to be built before Tools_Add_TreeWin or LIST_UpDn can
 * succeed. The rebuilds trap std::exception, hand it to the Tree_Error hook and still fire
 * Tree_Changed.
 */
#include "editor/tree/treemodel.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "render/controls.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace qm::editor {

TreeModelState &treeModel()
{
    return ctx().get<TreeModelState>();
}

// Returns a reference into the render state, so the click handlers below set the tab by assigning
// to the call.
int16_t &Tree_OptTab()
{
    return renderState().Cur_OptTab;
}

namespace {

bool playing()
{
    return sys().Play_State != 0;
}

// Counts as the tree reads them: a count from a damaged document never
// reaches past the slots that exist.
int playPages(int16_t s)
{
    // A negative count becomes 0, so a loop over the pages simply does not run.
    return std::clamp<int>(layout().Screen_PageCount(s), 0, Max_Page);
}
int winCount(int16_t s, int page)
{
    return std::clamp<int>(layout().Page_WinCount(page, s), 0, WinSlots);
}
// The layout accessors take the innermost index first, the reverse of the argument order of these
// helpers.
int fileCount(int16_t s, int page, int win)
{
    return std::clamp<int>(layout().Win_FileCount(win, page, s), 0, ItemsPerWin);
}

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Number in the characters from..from+len-1 (1-based) of a key; 0 when there are none.
int keyNumber(const QString &key, int from, int len)
{
    // For "p003002", columns 2 to 4 give page 3 and columns 5 to 7 give window 2.
    return int(roundHalfEven(textValue(columns(key, from, len))));
}

// The key must name a node of the page tree.
void selectPageNode(const QString &key)
{
    TreeModelState &m = treeModel();
    const bool found =
        std::any_of(m.pageNodes.begin(), m.pageNodes.end(), [&](const TreeNode &n) { return n.key == key; });
    // Throwing before the assignment leaves the previous selection in place; the callers trap the
    // exception.
    if (!found)
        throw std::out_of_range("Element not found: " + key.toStdString());
    m.pageSelected = key;
}

void changed()
{
    if (auto &h = treeModel().hooks.Tree_Changed)
        h();
}

// With no hook installed the error is dropped and the caller carries on.
void report(const std::exception &e, bool programBox)
{
    if (auto &h = treeModel().hooks.Tree_Error)
        h(QString::fromUtf8(e.what()), programBox);
}

// Called right after the page's own node is added, so a page and its windows stay contiguous in
// the list. Tools_Add_TreeWin relies on that order.
void appendWinNodes(std::vector<TreeNode> &out, int16_t s, int page)
{
    const std::vector<TreeNode> wins = Tree_WinNodes(s, int16_t(page));
    out.insert(out.end(), wins.begin(), wins.end());
}

} // namespace

QString Tree_PageKey(int page)
{
    return QStringLiteral("p") + zeroPadded(page, 3);
}

QString Tree_WinKey(int page, int win)
{
    return Tree_PageKey(page) + zeroPadded(win, 3);
}

std::vector<TreeNode> Tree_WinNodes(int16_t s, int16_t page)
{
    std::vector<TreeNode> out;
    const QString parent = Tree_PageKey(page);
    const int wins = winCount(s, page);
    for (int w = 0; w < wins; ++w) {
        // The key counts windows from 0 and the text from 1: window 0 with four items has a key
        // ending in 000 and a text starting with 01 and ending in (4).
        out.push_back({Tree_WinKey(page, w), parent,
                       zeroPadded(w + 1, 2) + text(417) + QLatin1Char('(') +
                           QString::number(fileCount(s, page, w)) + QLatin1Char(')'),
                       5});
    }
    return out;
}

std::vector<TreeNode> Tree_PageNodes(int16_t s)
{
    std::vector<TreeNode> out;
    const int n = playPages(s);
    const QString r00 = QStringLiteral("r00");
    const QString r01 = QStringLiteral("r01");
    out.push_back({r00, QString(), text(433), 1});
    for (int p = 1; p <= n; ++p) {
        // The title is the first ten columns of PageInfo; the padding blanks are cut from its end
        // only.
        QString title = columns(layout().Page_Rec(p, s).PageInfo, 1, 10);
        while (title.endsWith(QLatin1Char(' ')))
            title.chop(1);
        out.push_back({Tree_PageKey(p), r00, zeroPadded(p, 2) + title, 3});
        appendWinNodes(out, s, p);
    }
    out.push_back({r01, QString(), text(434), 2});
    const int names[3] = {435, 436, 437};
    for (int i = 0; i < 3; ++i) {
        // Function pages are numbered on from the play pages: with n = 2 they are pages 3, 4 and
        // 5, so their keys shift whenever a play page is added or removed.
        const int p = n + 1 + i;
        out.push_back({Tree_PageKey(p), r01, QStringLiteral("00") + text(names[i]), 4});
        appendWinNodes(out, s, p);
    }
    return out;
}

std::vector<TreeNode> Tree_FileNodes(int16_t s, int16_t page, int16_t win)
{
    std::vector<TreeNode> out;
    checkWin(win);
    PageRecord &rec = layout().Page_Rec(page, s);
    const int items = fileCount(s, page, win);
    for (int j = 0; j < items; ++j) {
        // A reference into the page record, not a copy: the titles and the kind written below
        // change the layout itself.
        ItemTexts &it = rec.item(itemSlot(j, win));
        const QString number = QString::number(j + 1);
        // The kind is the number in the first two columns of FileInfo.
        int kind = int(roundHalfEven(textValue(columns(it.FileInfo, 1, 2))));
        QString shown;
        // Generates a title only when the item has none, from the numbered text and the 1-based
        // position, so the third item gets a 3. The title is stored in the record, and later
        // builds show it as it stands.
        auto named = [&](int textNo) {
            if (it.FileTitle.isEmpty())
                it.FileTitle = text(textNo) + number;
            return it.FileTitle;
        };
        switch (kind) {
        case 1:
            shown = named(409);
            break;
        case 2:
            shown = named(410);
            break;
        case 3:
            shown = named(412);
            break;
        case 4:
            shown = named(203);
            break;
        case 5:
        case 6:
        case 15:
            shown = it.FilePath;
            break;
        case 7:
            shown = text(447) + number;
            break;
        case 8:
            shown = text(448) + number;
            break;
        case 9:
            shown = text(449) + number;
            break;
        case 10:
            shown = named(411);
            break;
        case 11:
            shown = text(990) + number;
            break;
        case 12:
            shown = text(972) + number;
            break;
        case 13:
            shown = it.FilePath.left(15);
            break;
        case 14:
            shown = named(461);
            break;
        case 16:
            shown = named(462);
            break;
        case 17:
            shown = it.FilePath.left(15);
            if (shown.isEmpty())
                shown = text(962) + number;
            break;
        case 18:
            shown = named(455);
            break;
        case 19:
            shown = named(457);
            break;
        case 20:
            shown = named(459);
            break;
        default:
            // A kind the system does not know is shown and kept as a text item.
            shown = it.FileText.left(9);
            // The string is filled to two columns first, so that a short or empty FileInfo has
            // both columns to overwrite.
            fillTo(it.FileInfo, 2);
            setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
            kind = 1;
            break;
        }
        // The picture index is the kind plus 2, so kind 1 uses picture 3. A kind replaced above
        // has already become 1 here.
        out.push_back({QString(), QString(), shown, int16_t(kind + 2)});
    }
    return out;
}

void Tools_Add_TreePage(int16_t screen)
{
    TreeModelState &m = treeModel();
    LayoutState &lay = layout();
    m.pageNodes.clear();
    m.pageSelected.clear();
    try {
        const int n = playPages(screen);
        std::vector<TreeNode> all = Tree_PageNodes(screen);
        // The play pages come first, up to the function pages' root.
        const auto r01 = std::find_if(all.begin(), all.end(),
                                      [](const TreeNode &nd) { return nd.key == QLatin1String("r01"); });
        // Only the play part is stored at first. Cur_Page is limited to it below, and the function
        // pages are appended after the selection is made.
        m.pageNodes.assign(all.begin(), r01);

        // With three play pages a Cur_Page of 5 drops to 3; with none, a positive Cur_Page drops
        // to 0 and no node is selected.
        if (lay.Cur_Page > n)
            lay.Cur_Page = int16_t(n);
        if (n > 0 && lay.Cur_Page < 1)
            lay.Cur_Page = 1;
        if (n > 0) {
            const int wins = winCount(screen, lay.Cur_Page);
            if (wins > 0 && lay.Cur_Win > wins - 1)
                lay.Cur_Win = int16_t(wins - 1);
            selectPageNode(Tree_PageKey(lay.Cur_Page));
        }
        // A screen without play pages has no page node to select.
        m.pageNodes.insert(m.pageNodes.end(), r01, all.end());
    } catch (const std::exception &e) {
        report(e, true);
    }
    // Outside the try block, so the views are told even when the rebuild stopped half-way.
    changed();
}

void Tools_Add_TreeWin(int16_t page)
{
    TreeModelState &m = treeModel();
    LayoutState &lay = layout();
    try {
        const QString parent = Tree_PageKey(page);
        const auto pageNode = std::find_if(m.pageNodes.begin(), m.pageNodes.end(),
                                           [&](const TreeNode &nd) { return nd.key == parent; });
        if (pageNode == m.pageNodes.end())
            throw std::out_of_range("Element not found: " + parent.toStdString());
        // The page's children follow its node; drop them and put the new ones in their place.
        auto end = pageNode + 1;
        // The window nodes directly follow their page node, so the first node with another parent
        // ends the run.
        while (end != m.pageNodes.end() && end->parent == parent)
            ++end;
        // The erase invalidates iterators from the first removed node on; its return value is the
        // valid place for the new windows.
        const auto at = m.pageNodes.erase(pageNode + 1, end);
        const std::vector<TreeNode> wins = Tree_WinNodes(lay.Cur_Screen, page);
        m.pageNodes.insert(at, wins.begin(), wins.end());

        // The selection follows Cur_Page, which need not be the page just rebuilt. The new nodes
        // are already in place if selecting throws.
        const int count = winCount(lay.Cur_Screen, lay.Cur_Page);
        if (count > 0 && lay.Cur_Win > count - 1)
            lay.Cur_Win = int16_t(count - 1);
        if (count > 0)
            selectPageNode(Tree_WinKey(lay.Cur_Page, lay.Cur_Win));
        else
            selectPageNode(Tree_PageKey(lay.Cur_Page));
    } catch (const std::exception &e) {
        report(e, false);
    }
    changed();
}

void Tools_Add_TreeFile(int16_t page, int16_t win)
{
    TreeModelState &m = treeModel();
    LayoutState &lay = layout();
    m.fileNodes.clear();
    m.fileSelected = 0;
    try {
        // A page without windows leaves the item tree empty and fileSelected at 0, and Cur_File is
        // not touched.
        if (lay.Page_WinCount(page, lay.Cur_Screen) >= 1)
            m.fileNodes = Tree_FileNodes(lay.Cur_Screen, page, win);
        if (!m.fileNodes.empty()) {
            const int count = int(m.fileNodes.size());
            // Cur_File is pulled into 0..count-1 before it becomes the 1-based position: with
            // three items a Cur_File of 7 becomes 2 and position 3 is selected.
            if (lay.Cur_File > count - 1)
                lay.Cur_File = int16_t(count - 1);
            if (lay.Cur_File < 0)
                lay.Cur_File = 0;
            m.fileSelected = int16_t(lay.Cur_File + 1);
        }
    } catch (const std::exception &e) {
        report(e, false);
    }
    changed();
}

void Tools_AddPage_Enable()
{
    TreeModelState &m = treeModel();
    const LayoutState &lay = layout();
    // With four play pages, page 4 enables the commands and page 5, the first function page,
    // disables them.
    m.addPageEnabled = lay.Cur_Page <= lay.Screen_PageCount(lay.Cur_Screen);
    if (m.hooks.Add_Page_Enable)
        m.hooks.Add_Page_Enable(m.addPageEnabled);
}

bool LIST_UpDn()
{
    SysGlobals &g = sys();
    const LayoutState &lay = layout();
    g.Sys_Loading = 0;
    bool ok = true;
    try {
        // Tab 2, the item level, also takes the window key, because items have no node in the page
        // tree.
        const QString key =
            Tree_OptTab() == 0 ? Tree_PageKey(lay.Cur_Page) : Tree_WinKey(lay.Cur_Page, lay.Cur_Win);
        selectPageNode(key);
        // Errors in this rebuild are trapped and reported inside it, so they do not make the
        // result false. It may still pull Cur_File into range.
        Tools_Add_TreeFile(lay.Cur_Page, lay.Cur_Win);
        Tools_AddPage_Enable();
    } catch (const std::exception &) {
        ok = false; // nothing is shown: the refresh just ends
    }
    // Reached after success and after a trapped error alike, so Sys_Loading does not stay at 0.
    g.Sys_Loading = -1;
    return ok;
}

void LIST_Init()
{
    sys().Sys_Loading = 0;
    Tools_Add_TreePage(layout().Cur_Screen);
    sys().Sys_Loading = -1;
}

PageClick TreeViewPage_NodeClick(const QString &key)
{
    PageClick out;
    TreeModelState &m = treeModel();
    LayoutState &lay = layout();
    // The clicked node is the tree's selected node.
    if (std::any_of(m.pageNodes.begin(), m.pageNodes.end(), [&](const TreeNode &n) { return n.key == key; }))
        m.pageSelected = key;
    try {
        const int16_t s = lay.Cur_Screen;
        int target;
        if (key == QLatin1String("r00"))
            target = 1;
        else if (key == QLatin1String("r01"))
            target = playPages(s) + 1;
        else
            target = keyNumber(key, 2, 3);
        // Recorded before the check, so the caller learns the target page even when checkPage
        // throws. The current page, window and level are written only after the check.
        out.page = int16_t(target);
        checkPage(target);

        // A root or page key such as p003 has at most four characters and gives level 0; a window
        // key such as p003000 has seven and gives level 1.
        const int16_t level = key.size() < 5 ? 0 : 1;
        Tree_OptTab() = level;
        lay.Cur_SelLevel = level;
        lay.Cur_SelSource = 0;

        if (target == lay.Cur_Page) {
            // A page key has no columns 5 to 7, so clicking the current page's own node selects
            // window 0.
            lay.Cur_Win = int16_t(std::clamp(keyNumber(key, 5, 3), 0, int(Max_Win)));
            if (!playing() && m.hooks.Win_PageList) {
                m.hooks.Win_PageList(s);
                out.pageListCalled = true;
            }
        } else {
            lay.Cur_Page = int16_t(target);
            // A page change starts at window 0 and item 0, even when the clicked key names another
            // window.
            lay.Cur_Win = 0;
            lay.Cur_File = 0;
            // Comes before s is used as an index into Screen_CurPage.
            checkScreen(s);
            lay.Screen_CurPage[size_t(s)] = lay.Cur_Page;
            // During play the jump flag is set as well; the page list hook runs here whether
            // playing or not, unlike for a click within the same page.
            if (playing())
                play::Screen_PageJump(s) = 1;
            out.pageChanged = true;
            if (m.hooks.Win_PageList) {
                m.hooks.Win_PageList(s);
                out.pageListCalled = true;
            }
        }
        Tools_Add_TreeFile(lay.Cur_Page, lay.Cur_Win);
        Tools_AddPage_Enable();
    } catch (const std::exception &e) {
        report(e, true);
    }
    return out;
}

void TreeViewFile_NodeClick(int16_t position)
{
    TreeModelState &m = treeModel();
    LayoutState &lay = layout();
    lay.Cur_SelSource = 1;
    Tree_OptTab() = 2;
    lay.Cur_SelLevel = 2;
    // The limit is the number of item slots, not of nodes shown. Position 0 or below gives item 0,
    // and fileSelected is derived from the limited value.
    lay.Cur_File = int16_t(std::clamp<int>(position - 1, 0, ItemsPerWin - 1));
    m.fileSelected = int16_t(lay.Cur_File + 1);
    if (!playing()) {
        try {
            // The window's own current item is written only while nothing plays. An error here is
            // reported, and the hooks below still run.
            play::Win_CurFile(lay.Cur_Win, lay.Cur_Layer, lay.Cur_Screen) = lay.Cur_File;
        } catch (const std::exception &e) {
            report(e, false);
        }
        if (m.hooks.Win_StateReset)
            m.hooks.Win_StateReset();
    }
    if (m.hooks.Form_Play_LIST_UpDn)
        m.hooks.Form_Play_LIST_UpDn();
}

} // namespace qm::editor
