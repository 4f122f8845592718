#include "editor/tree/structure.h"

#include "editor/tree/clipboard.h"

#include "editor/tree/treemodel.h"
#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace qm::editor {

StructureState &structure()
{
    return ctx().get<StructureState>();
}

StructLevel Tools_Level()
{
    const LayoutState &lay = layout();
    if (lay.Cur_SelSource == 1)
        return StructLevel::Item;
    if (lay.Cur_SelLevel != 0)
        return StructLevel::Window;
    return StructLevel::Page;
}

namespace {

// Our own messages.
enum : int32_t {
    Text_NoPage = 30090,   // the selected page does not exist
    Text_NoWindow = 30091, // the selected window does not exist
    Text_NoItem = 30092,   // the selected item does not exist
    Text_BadCount = 30093, // a count of the layout beyond its limits
    Text_NoScreen = 30094, // the current screen does not exist
    MB_Exclamation = MB_Warning,
};

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The standard modal message box; the program's own box where the window has
// installed none.
void standardMessage(const QString &msg, const QString &title, int32_t style)
{
    if (auto &h = mainwin::fileHooks().Message)
        h(msg, title, style);
    else
        QM_ProPlay_MsgBox_Info(msg, style, title);
}

// A command that cannot run on this selection or layout: says why, changes nothing.
bool refuse(int32_t textNo)
{
    standardMessage(text(textNo), text(1), MB_Exclamation);
    return false;
}

void reportError(const std::exception &e)
{
    standardMessage(QString::fromUtf8(e.what()), text(1), MB_Exclamation);
}

bool askYes(const QString &question, const QString &title, mainwin::Answer defaultAnswer)
{
    mainwin::Question q;
    q.text = question;
    q.title = title;
    q.buttons = mainwin::Buttons::YesNo;
    q.defaultAnswer = defaultAnswer;
    return mainwin::Ask(q) == mainwin::Answer::Yes;
}

// Caption of the page-tree node with that key; empty when there is none.
QString pageNodeText(const QString &key)
{
    for (const TreeNode &n : treeModel().pageNodes) {
        if (n.key == key)
            return n.text;
    }
    return QString();
}

void enablePaste(bool page)
{
    StructureState &st = structure();
    if (page)
        st.pagePasteEnabled = true;
    else
        st.winPasteEnabled = true;
    if (st.hooks.Paste_Enable)
        page ? st.hooks.Paste_Enable(QStringLiteral("I_OPT_MODE"), 5)
             : st.hooks.Paste_Enable(QStringLiteral("I_WIN_LIST"), 10);
}

void screenShow(int16_t s)
{
    if (auto &h = mainwin::view().QM_Program_Screen_Show)
        h(s);
}

// The page-tree click on the tree's selected node, which makes it current
// and refreshes the other views.
void clickSelected()
{
    const QString key = treeModel().pageSelected;
    if (!key.isEmpty())
        TreeViewPage_NodeClick(key);
}

void markModified(int16_t s)
{
    LayoutState &lay = layout();
    lay.Screen_Modified[size_t(s)] = 1;
}

// ---- Copies through the clipboards ---------------------------------------------

// The clipboards' plain copies (editor/tree/clipboard.h), by the names the
// commands use.
void usePageCopy(int16_t s, int p) { UsePage_Copy(s, int16_t(p)); }
void usePagePaste(int16_t s, int p) { UsePage_Paste(s, int16_t(p)); }
void usePageUse(int16_t s, int t, int src) { UsePage_Use(s, int16_t(t), int16_t(src)); }
void useWinCopy(int16_t s, int p, int w) { UseWin_Copy(s, int16_t(p), int16_t(w)); }
void useWinPaste(int16_t s, int p, int w) { UseWin_Paste(s, int16_t(p), int16_t(w)); }
void useWinUse(int16_t s, int p, int t, int src) { UseWin_Use(s, int16_t(p), int16_t(t), int16_t(src)); }
void useFileCopy(int16_t s, int p, int w, int i) { UseFile_Copy(s, int16_t(p), int16_t(w), int16_t(i)); }
void useFilePaste(int16_t s, int p, int w, int i) { UseFile_Paste(s, int16_t(p), int16_t(w), int16_t(i)); }
void useFileUse(int16_t s, int p, int w, int t, int src)
{
    UseFile_Use(s, int16_t(p), int16_t(w), int16_t(t), int16_t(src));
}

// Slot t receives the whole of slot src: record, window count and every item count.
void movePage(int16_t s, int t, int src)
{
    LayoutState &lay = layout();
    const LayoutState &c = lay;
    PageRecord copy = c.Page_Rec(src, s);
    lay.Page_Rec(t, s) = std::move(copy);
    lay.Page_WinCount(t, s) = c.Page_WinCount(src, s);
    for (int w = 0; w < WinSlots; ++w)
        lay.Win_FileCount(w, t, s) = c.Win_FileCount(w, src, s);
}

// One swap of neighbours a and a + 1 through the level's clipboard.
void swapPages(int16_t s, int a)
{
    usePageCopy(s, a);
    usePageUse(s, a, a + 1);
    usePagePaste(s, a + 1);
}

void swapWins(int16_t s, int p, int a)
{
    useWinCopy(s, p, a);
    useWinUse(s, p, a, a + 1);
    useWinPaste(s, p, a + 1);
}

void swapItems(int16_t s, int p, int w, int a)
{
    useFileCopy(s, p, w, a);
    useFileUse(s, p, w, a, a + 1);
    useFilePaste(s, p, w, a + 1);
}

// ---- The selection the commands act on --------------------------------------------

// The current screen and the counts as far as a level needs them.
struct Target {
    int16_t s = 0;
    int16_t pages = 0; // play pages of the screen
    int16_t wins = 0;  // windows of the current page
    int16_t items = 0; // items of the current window
};

// 0 when the screen and the page slot exist and the page count is within its limits.
int32_t checkPageLevel(Target &t)
{
    const LayoutState &lay = layout();
    t.s = lay.Cur_Screen;
    if (t.s < 1 || t.s > Max_Screen)
        return Text_NoScreen;
    t.pages = lay.Screen_PageCount(t.s);
    if (t.pages < 0 || t.pages > Max_Page)
        return Text_BadCount;
    if (lay.Cur_Page < 0 || lay.Cur_Page >= PageSlots)
        return Text_NoPage;
    return 0;
}

// Also the window count of the current page.
int32_t checkWinLevel(Target &t)
{
    if (int32_t r = checkPageLevel(t))
        return r;
    const LayoutState &lay = layout();
    t.wins = lay.Page_WinCount(lay.Cur_Page, t.s);
    if (t.wins < 0 || t.wins > Max_Win)
        return Text_BadCount;
    return 0;
}

// The current window, which must be one of the page's (a page without windows
// is left to the caller), and its item count.
int32_t checkItemLevel(Target &t)
{
    if (int32_t r = checkWinLevel(t))
        return r;
    const LayoutState &lay = layout();
    if (t.wins == 0)
        return 0;
    if (lay.Cur_Win < 0 || lay.Cur_Win >= t.wins)
        return Text_NoWindow;
    t.items = lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, t.s);
    if (t.items < 0 || t.items > ItemsPerWin)
        return Text_BadCount;
    return 0;
}

// Puts a window made by a creator (layout/attrcols.h) into window slot w.
void putWindow(PageRecord &rec, int w, const WinTemplate &t)
{
    WinSlot &ws = rec.win(w);
    ws.WinInfo = t.WinInfo;
    ws.WinLeft = t.left;
    ws.WinTop = t.top;
    ws.WinWidth = t.width;
    ws.WinHeight = t.height;
    ws.WinPic = t.WinPic;
}

// ---- The commands ---------------------------------------------------------------------

bool addPage()
{
    LayoutState &lay = layout();
    Target t;
    if (int32_t r = checkPageLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    int n = t.pages;
    if (n >= Max_Page) {
        standardMessage(text(45) + QString::number(Max_Page), text(7), MB_Exclamation);
        return false;
    }
    // Without play pages the new page becomes page 1 and the function pages
    // move up behind it, as they do behind any other new page.
    if (n == 0)
        lay.Cur_Page = 0;
    else if (lay.Cur_Page == 0 || lay.Cur_Page > n)
        lay.Cur_Page = 1;
    for (int h = n + 5; h >= lay.Cur_Page + 1; --h)
        movePage(s, h, h - 1);

    lay.Cur_Page = int16_t(lay.Cur_Page + 1);
    lay.Screen_PageCount(s) = int16_t(++n);
    lay.Cur_Win = 0;
    lay.Cur_File = 0;

    // Empty the new slot, which holds a copy of the page before it.
    const int16_t p = lay.Cur_Page;
    PageRecord &rec = lay.Page_Rec(p, s);
    for (int w = 0; w < WinSlots; ++w) {
        if (w == 0 || rec.hasWin(w)) {
            blankWindow(rec, w, lay);
            for (int i = 0; i < ItemsPerWin; ++i) {
                if (rec.hasItem(itemSlot(i, w)))
                    blankItem(rec, itemSlot(i, w), lay);
            }
        }
        lay.Win_FileCount(w, p, s) = 0;
    }
    lay.Page_WinCount(p, s) = 1;

    rec.PageInfo = newPageInfo(std::as_const(lay).Page_Rec(p - 1, s).PageInfo);
    putWindow(rec, 0, newPageWindow(mainwin::cfg().Cur_ScreenWidth, mainwin::cfg().Cur_ScreenHeight));

    markModified(s);
    lay.Screen_CurPage[size_t(s)] = p;
    Tools_Add_TreePage(s);
    return true;
}

bool addWin()
{
    LayoutState &lay = layout();
    Target t;
    if (int32_t r = checkWinLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    const int16_t p = lay.Cur_Page;
    if (t.wins >= Max_Win) {
        standardMessage(text(46) + QStringLiteral("30"), text(7), MB_Exclamation);
        return false;
    }
    const int16_t w0 = lay.Cur_Win;
    if (t.wins > 0 && (w0 < 0 || w0 >= t.wins))
        return refuse(Text_NoWindow);

    const int16_t count = int16_t(t.wins + 1);
    lay.Page_WinCount(p, s) = count;
    const int16_t nw = int16_t(count - 1);
    lay.Cur_Win = nw;
    lay.Win_FileCount(nw, p, s) = 0;
    lay.Cur_File = 0;

    PageRecord &rec = lay.Page_Rec(p, s);
    const int32_t sw = mainwin::cfg().Cur_ScreenWidth;
    const int32_t sh = mainwin::cfg().Cur_ScreenHeight;
    if (count < 2 || (rec.WinWidth(w0) == sw && rec.WinHeight(w0) == sh)) {
        putWindow(rec, nw, newDefaultWindow(p > t.pages, sw, sh));
    } else {
        const WinSlot &from = rec.win(w0);
        putWindow(rec, nw, copiedWindow(from.WinInfo, from.WinLeft, from.WinTop, from.WinWidth, from.WinHeight));
    }
    rec.FilePic(itemSlot(0, nw)).clear();
    rec.FileTitle(itemSlot(0, nw)).clear();

    markModified(s);
    Tools_Add_TreeWin(p);
    return true;
}

bool delPage()
{
    LayoutState &lay = layout();
    TreeModelState &m = treeModel();
    Target t;
    if (int32_t r = checkPageLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    if (lay.Cur_Page > t.pages || t.pages < 2)
        return false;
    if (lay.Cur_Page == 0)
        return refuse(Text_NoPage);
    if (!m.pageNodes.empty() && m.pageSelected == m.pageNodes.front().key)
        return false;
    if (!askYes(text(413) + pageNodeText(m.pageSelected) + text(414), text(415), mainwin::Answer::No))
        return false;

    const int n = t.pages - 1;
    lay.Screen_PageCount(s) = int16_t(n);
    usePageCopy(s, lay.Cur_Page);
    for (int p = lay.Cur_Page; p <= n + 4; ++p)
        movePage(s, p, p + 1);
    lay.Cur_File = 0;

    Tools_Add_TreePage(s);
    clickSelected();
    enablePaste(true);
    return true;
}

bool delWin()
{
    LayoutState &lay = layout();
    Target t;
    if (int32_t r = checkWinLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    const int16_t p = lay.Cur_Page;
    if (t.wins == 0)
        return false;
    if (lay.Cur_Win < 0 || lay.Cur_Win >= t.wins)
        return refuse(Text_NoWindow);
    const QString caption =
        lay.Cur_Win != 0 ? pageNodeText(treeModel().pageSelected) : QStringLiteral("00") + text(417);
    if (!askYes(text(413) + caption + QStringLiteral(" ?"), text(418), mainwin::Answer::Yes))
        return false;

    const int n = t.wins - 1;
    lay.Page_WinCount(p, s) = int16_t(n);
    useWinCopy(s, p, lay.Cur_Win);
    for (int j = lay.Cur_Win; j <= n && j + 1 < WinSlots; ++j)
        useWinUse(s, p, j, j + 1);
    lay.Cur_File = 0;

    Tools_Add_TreeWin(p);
    clickSelected();
    enablePaste(false);
    return true;
}

bool delItem()
{
    LayoutState &lay = layout();
    TreeModelState &m = treeModel();
    Target t;
    if (int32_t r = checkItemLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    const int16_t p = lay.Cur_Page;
    const int16_t w = lay.Cur_Win;
    if (t.wins == 0 || t.items == 0)
        return false;
    if (lay.Cur_File < 0 || lay.Cur_File >= t.items)
        return refuse(Text_NoItem);
    if (sys().Sys_WorkMode == 9) {
        QString caption;
        if (m.fileSelected >= 1 && size_t(m.fileSelected) <= m.fileNodes.size())
            caption = m.fileNodes[size_t(m.fileSelected - 1)].text;
        if (!askYes(text(413) + caption + QStringLiteral(" ?"), text(415), mainwin::Answer::Yes))
            return false;
    }

    const int n = t.items - 1;
    lay.Win_FileCount(w, p, s) = int16_t(n);
    useFileCopy(s, p, w, lay.Cur_File);
    for (int k = lay.Cur_File; k <= n && k + 1 < ItemsPerWin; ++k)
        useFileUse(s, p, w, k, k + 1);

    Tools_Add_TreeFile(p, w);
    // The window's node shows its item count.
    const QString key = Tree_WinKey(p, w);
    for (TreeNode &nd : m.pageNodes) {
        if (nd.key == key) {
            for (const TreeNode &fresh : Tree_WinNodes(s, p)) {
                if (fresh.key == key)
                    nd.text = fresh.text;
            }
        }
    }
    enablePaste(false);
    return true;
}

bool movePageLevel(int16_t direction)
{
    LayoutState &lay = layout();
    Target t;
    if (int32_t r = checkPageLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    if (lay.Cur_Page > t.pages || t.pages == 0)
        return false;
    if (lay.Cur_Page == 0)
        return refuse(Text_NoPage);
    if (direction == 0) {
        if (lay.Cur_Page == 1)
            return false;
        swapPages(s, lay.Cur_Page - 1);
        --lay.Cur_Page;
    } else {
        if (lay.Cur_Page == t.pages)
            return false;
        swapPages(s, lay.Cur_Page);
        ++lay.Cur_Page;
    }
    Tools_Add_TreePage(s);
    return true;
}

bool moveWinLevel(int16_t direction)
{
    LayoutState &lay = layout();
    Target t;
    if (int32_t r = checkWinLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    const int16_t p = lay.Cur_Page;
    if (t.wins == 0)
        return false;
    if (lay.Cur_Win < 0 || lay.Cur_Win >= t.wins)
        return refuse(Text_NoWindow);
    const int16_t last = int16_t(t.wins - 1);
    switch (direction) {
    case 0:
        if (lay.Cur_Win == 0)
            return false;
        swapWins(s, p, lay.Cur_Win - 1);
        --lay.Cur_Win;
        break;
    case 1:
        if (lay.Cur_Win == last)
            return false;
        swapWins(s, p, lay.Cur_Win);
        ++lay.Cur_Win;
        break;
    case 2:
        if (lay.Cur_Win == 0)
            return false;
        while (lay.Cur_Win > 0) {
            swapWins(s, p, lay.Cur_Win - 1);
            --lay.Cur_Win;
        }
        break;
    case 3:
        if (lay.Cur_Win == last)
            return false;
        while (lay.Cur_Win < last) {
            swapWins(s, p, lay.Cur_Win);
            ++lay.Cur_Win;
        }
        break;
    default:
        return false;
    }
    Tools_Add_TreeWin(p);
    return true;
}

bool moveItemLevel(int16_t direction)
{
    LayoutState &lay = layout();
    Target t;
    if (int32_t r = checkItemLevel(t))
        return refuse(r);
    const int16_t s = t.s;
    const int16_t p = lay.Cur_Page;
    const int16_t w = lay.Cur_Win;
    if (t.wins == 0 || t.items == 0)
        return false;
    if (lay.Cur_File < 0 || lay.Cur_File >= t.items)
        return refuse(Text_NoItem);
    if (direction == 0) {
        if (lay.Cur_File == 0)
            return false;
        swapItems(s, p, w, lay.Cur_File - 1);
        --lay.Cur_File;
    } else {
        if (lay.Cur_File == t.items - 1)
            return false;
        swapItems(s, p, w, lay.Cur_File);
        ++lay.Cur_File;
    }
    Tools_Add_TreeFile(p, w);
    return true;
}

// Runs a command inside the commands' error trap: an error is reported and
// ends the command.
template <typename F> bool trapped(F &&f)
{
    try {
        return f();
    } catch (const std::exception &e) {
        reportError(e);
        return false;
    }
}

// After a delete or a move: the screen is modified, keeps the current page
// and is redrawn.
void afterChange()
{
    LayoutState &lay = layout();
    const int16_t s = lay.Cur_Screen;
    markModified(s);
    lay.Screen_CurPage[size_t(s)] = lay.Cur_Page;
    screenShow(s);
}

} // namespace

bool Tools_AddPage(int16_t)
{
    return trapped([] { return addPage(); });
}

bool Tools_AddWin()
{
    return trapped([] { return addWin(); });
}

bool Tools_Del()
{
    return trapped([] {
        bool done = false;
        switch (Tools_Level()) {
        case StructLevel::Item:
            done = delItem();
            break;
        case StructLevel::Window:
            done = delWin();
            break;
        case StructLevel::Page:
            done = delPage();
            break;
        }
        if (done)
            afterChange();
        return done;
    });
}

bool Tools_Move(int16_t direction)
{
    return trapped([direction] {
        bool done = false;
        switch (Tools_Level()) {
        case StructLevel::Item:
            done = moveItemLevel(direction);
            break;
        case StructLevel::Window:
            done = moveWinLevel(direction);
            break;
        case StructLevel::Page:
            done = movePageLevel(direction);
            break;
        }
        if (done)
            afterChange();
        return done;
    });
}

} // namespace qm::editor
