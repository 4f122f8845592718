// The tree editor's window inside the real main window (offscreen), driven
// as an operator drives it: clicks on the trees' nodes, Delete and Enter,
// every tool-bar button (with the screens playing each stops the play
// first), the right button with and without editing, the close box and the
// reopening, the menu entries the tree editor carries out, and a damaged
// layout. The run keeps a screenshot.
#include "editor/tree/install.h"
#include "editor/tree/opttools.h"
#include "editor/tree/structure.h"
#include "editor/tree/treemodel.h"
#include "layout/attrcols.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/playcontrol_ui.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::editor;
using namespace qm::mainwin;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class OptToolsTest : public ::testing::Test {
protected:
    std::unique_ptr<QM__MDI> w;
    std::vector<std::string> log;
    int questions = 0;
    QStringList boxes;

    void SetUp() override
    {
        clock::useVirtualClock(1000000);
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        layoutHooks().Screen_Size = [](int16_t sc) {
            const ScreenRecord &r = cfg().Screen_Rec.at(sc);
            return QSize(r.Width, r.Height);
        };
        QM_Render_Install();
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        lay.Cur_Screen = 1;
        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
        PlayControl_Window_Install(*w);
        OptTools_Install(*w);
        QM_Global_Screen_Redim();
        ScreenRecord &r = cfg().Screen_Rec[1];
        r.Name = s("A");
        r.Width = 640;
        r.Height = 360;
        cfg().Cur_ScreenWidth = 640;
        cfg().Cur_ScreenHeight = 360;
        cfg().Opt_UserLevel = 2;
        // The boxes and questions of the commands.
        fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            boxes << title + u'|' + t;
        };
        fileHooks().Ask = [this](const Question &) {
            ++questions;
            return Answer::Yes;
        };
        OptToolsHooks &h = optTools().hooks;
        h.Help_Info = [this](int32_t n) { log.push_back("Help " + std::to_string(n)); };
        h.Win_Opt_Tools = [this](int16_t f) { log.push_back("Editor " + std::to_string(f)); };
        laterHooks().IDD_ModePage = [this](int16_t m) { log.push_back("Gallery " + std::to_string(m)); };
        menuHooks().NotYet_Seen = [this](const char *a, int16_t i) {
            log.push_back(std::string("NotYet ") + a + " " + std::to_string(i));
        };
        makeLayout();
        w->resize(1100, 700);
        w->Screen_List();
        w->show();
        laterHooks().Opt_Tools_Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        settle();
    }
    void TearDown() override
    {
        if (sys().Play_State != 0)
            SSCmdPlay_Click(1);
        for (QWidget *p : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(p))
                m->hide();
        w.reset();
    }

    // Two play pages: page 1 "Alpha" with window 0 (three text items) and
    // window 1 (none), page 2 "Beta" with one window of one item; the
    // function pages blank, the top fixed area with one window.
    static void makeLayout()
    {
        LayoutState &lay = layout();
        lay.Screen_PageCount(1) = 2;
        struct Win {
            int left, top, width, height;
            std::vector<const char *> items;
        };
        const std::vector<std::vector<Win>> pages = {
            {},
            {{0, 0, 640, 360, {"one", "two", "three"}}, {40, 40, 200, 120, {}}},
            {{10, 10, 300, 200, {"b0"}}},
            {{0, 0, 640, 60, {}}},
            {},
            {},
            {},
        };
        for (int p = 0; p < int(pages.size()); ++p) {
            PageRecord &rec = lay.Page_Rec(p, 1);
            blankPage(rec, lay);
            if (p == 1)
                writeField(rec.PageInfo, PageInfoCol::Title, s("Alpha"));
            if (p == 2)
                writeField(rec.PageInfo, PageInfoCol::Title, s("Beta"));
            lay.Page_WinCount(p, 1) = int16_t(pages[size_t(p)].size());
            for (int wi = 0; wi < int(pages[size_t(p)].size()); ++wi) {
                const Win &d = pages[size_t(p)][size_t(wi)];
                blankWindow(rec, wi, lay);
                rec.WinLeft(wi) = d.left;
                rec.WinTop(wi) = d.top;
                rec.WinWidth(wi) = d.width;
                rec.WinHeight(wi) = d.height;
                lay.Win_FileCount(wi, p, 1) = int16_t(d.items.size());
                for (int k = 0; k < int(d.items.size()); ++k) {
                    const int slot = itemSlot(k, wi);
                    blankItem(rec, slot, lay);
                    setColumns(rec.FileInfo(slot), 1, 2, s("01"));
                    rec.FileText(slot) = s(d.items[size_t(k)]);
                    rec.FileTitle(slot) = s(d.items[size_t(k)]);
                }
            }
        }
        lay.Cur_Page = 1;
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        lay.Screen_CurPage[1] = 1;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QM_Opt_Tools *tree() const { return optTools().window; }

    // A press and release of a button on a node, as the mouse gives it.
    void clickNode(QTreeWidget *t, QTreeWidgetItem *node, Qt::MouseButton b = Qt::LeftButton)
    {
        ASSERT_NE(node, nullptr);
        t->scrollToItem(node);
        const QPoint at = t->visualItemRect(node).center();
        QTest::mouseClick(t->viewport(), b, Qt::NoModifier, at);
        settle();
    }
    void doubleClickNode(QTreeWidget *t, QTreeWidgetItem *node)
    {
        // Press, release, the second press as a double click, release.
        const QPoint at = t->visualItemRect(node).center();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    void pressButton(int b)
    {
        QAction *a = tree()->ToolbarOpt_Button(b);
        ASSERT_NE(a, nullptr);
        auto *tb = qobject_cast<QToolButton *>(tree()->ToolbarOpt()->widgetForAction(a));
        ASSERT_NE(tb, nullptr);
        QTest::mouseClick(tb, Qt::LeftButton);
        settle();
    }
    static QStringList keys(const QTreeWidget *t)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(t)); *it; ++it)
            out << (*it)->data(0, Qt::UserRole).toString();
        return out;
    }
    static QStringList texts(const QTreeWidget *t)
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(t)); *it; ++it)
            out << (*it)->text(0);
        return out;
    }
    QString currentKey() const
    {
        const QTreeWidgetItem *c = tree()->TreeViewPage()->currentItem();
        return c ? c->data(0, Qt::UserRole).toString() : QString();
    }
    bool menuShown(const char *array) const
    {
        const QMenu *m = w->menus().menu(QString::fromLatin1(array));
        return m && m->isVisible();
    }
    void hideMenus()
    {
        for (const char *a : {"I_OPT_MODE", "I_WIN_LIST", "I_EDIT_TOOLS"})
            if (QMenu *m = w->menus().menu(QString::fromLatin1(a)))
                m->hide();
        settle();
    }
    bool has(const std::string &entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

TEST_F(OptToolsTest, OperatorDrivesTheTreeEditor)
{
    QM_Opt_Tools *t = tree();
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->isVisible());
    LayoutState &lay = layout();
    QTreeWidget *pages = t->TreeViewPage();
    QTreeWidget *files = t->TreeViewFile();

    // What the window shows when it opens.
    EXPECT_EQ(t->Caption()->text(), QM_ProPlay_Lang_Text(401));
    EXPECT_EQ(t->ToolbarOpt_Button(1)->toolTip(), QM_ProPlay_Lang_Text(402));
    EXPECT_EQ(t->ToolbarOpt_Button(8)->toolTip(), QM_ProPlay_Lang_Text(408));
    EXPECT_EQ(pages->toolTip(), QM_ProPlay_Lang_Text(445));
    EXPECT_EQ(files->toolTip(), QM_ProPlay_Lang_Text(446));
    EXPECT_EQ(renderState().Edit_CurWinOnly, 0);
    EXPECT_EQ(keys(pages), (QStringList{"r00", "p001", "p001000", "p001001", "p002", "p002000", "r01", "p003",
                                        "p003000", "p004", "p005"}));
    EXPECT_EQ(texts(files), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(currentKey(), s("p001"));
    // The canvas lies right of the tree editor.
    CanvasView *cv = w->Form_Play(1);
    EXPECT_GE(cv->x(), t->x() + t->width());

    // A window node of the current page: that window; the item tree follows.
    clickNode(pages, t->PageNode(s("p001001")));
    EXPECT_EQ(lay.Cur_Win, 1);
    EXPECT_EQ(lay.Cur_SelLevel, 1);
    EXPECT_EQ(files->topLevelItemCount(), 0);
    // The same node again is a click again.
    lay.Cur_Win = 0;
    clickNode(pages, t->PageNode(s("p001001")));
    EXPECT_EQ(lay.Cur_Win, 1);
    clickNode(pages, t->PageNode(s("p001000")));
    EXPECT_EQ(lay.Cur_Win, 0);
    EXPECT_EQ(files->topLevelItemCount(), 3);

    // An item: the item level, the item current.
    clickNode(files, t->FileNode(2));
    EXPECT_EQ(lay.Cur_File, 1);
    EXPECT_EQ(lay.Cur_SelSource, 1);
    EXPECT_EQ(lay.Cur_SelLevel, 2);
    EXPECT_EQ(files->currentItem(), t->FileNode(2));

    // A selection made by the program raises no click.
    lay.Cur_SelSource = 2;
    lay.Cur_File = 2;
    renderState().Cur_OptTab = 1;
    t->LIST_UpDn();
    settle();
    EXPECT_EQ(currentKey(), s("p001000"));
    EXPECT_EQ(files->currentItem(), t->FileNode(3));
    EXPECT_EQ(lay.Cur_SelSource, 2);
    EXPECT_EQ(lay.Cur_SelLevel, 2);

    // Enter and a double click on the item tree open the item editor.
    clickNode(files, t->FileNode(3));
    log.clear();
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Return);
    EXPECT_EQ(log, (std::vector<std::string>{"Editor 1"}));
    log.clear();
    doubleClickNode(files, t->FileNode(1));
    EXPECT_TRUE(has("Editor 1"));
    // Enter on the page tree does nothing.
    log.clear();
    pages->setFocus();
    QTest::keyClick(pages, Qt::Key_Return);
    EXPECT_TRUE(log.empty());

    // Delete on the item tree deletes the item (no question in the editor).
    clickNode(files, t->FileNode(1));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Delete);
    settle();
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 2);
    EXPECT_EQ(texts(files), (QStringList{"two", "three"}));
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(w->menus().isEnabled(s("I_WIN_LIST"), 10));

    // Delete on the page tree deletes the window after its question and
    // keeps the focus there.
    clickNode(pages, t->PageNode(s("p001001")));
    pages->setFocus();
    QTest::keyClick(pages, Qt::Key_Delete);
    settle();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(lay.Page_WinCount(1, 1), 1);
    EXPECT_FALSE(keys(pages).contains(s("p001001")));
    EXPECT_TRUE(pages->hasFocus());

    // The tool bar, button by button.
    clickNode(pages, t->PageNode(s("p001")));
    log.clear();
    pressButton(1); // a page after page 1, then the template gallery
    EXPECT_EQ(lay.Screen_PageCount(1), 3);
    EXPECT_EQ(lay.Cur_Page, 2);
    EXPECT_EQ(currentKey(), s("p002"));
    EXPECT_EQ(log, (std::vector<std::string>{"Gallery 1"}));
    cfg().Opt_UserLevel = 0;
    log.clear();
    pressButton(1);
    EXPECT_EQ(lay.Screen_PageCount(1), 4);
    EXPECT_TRUE(log.empty()) << log.front();
    cfg().Opt_UserLevel = 2;

    pressButton(2); // a window on the current page
    EXPECT_EQ(lay.Page_WinCount(lay.Cur_Page, 1), 2);
    EXPECT_EQ(lay.Cur_Win, 1);
    EXPECT_EQ(currentKey(), Tree_WinKey(lay.Cur_Page, 1));

    pressButton(3); // the add-item menu below the third button
    EXPECT_TRUE(menuShown("I_EDIT_TOOLS"));
    const QPoint below = t->mapToGlobal(QPoint(45, 23));
    EXPECT_LE((w->menus().menu(s("I_EDIT_TOOLS"))->pos() - below).manhattanLength(), 40);
    hideMenus();

    const int before = lay.Page_WinCount(lay.Cur_Page, 1);
    pressButton(4); // the selected window goes
    EXPECT_EQ(lay.Page_WinCount(lay.Cur_Page, 1), before - 1);

    // Pages 1 "Alpha", 2 and 3 blank, 4 "Beta": page 4 moves up, then down.
    clickNode(pages, t->PageNode(s("p004")));
    pressButton(5);
    EXPECT_EQ(lay.Cur_Page, 3);
    EXPECT_EQ(readField(lay.Page_Rec(3, 1).PageInfo, PageInfoCol::Title).trimmed(), s("Beta"));
    EXPECT_EQ(currentKey(), s("p003"));
    pressButton(6);
    EXPECT_EQ(lay.Cur_Page, 4);
    EXPECT_EQ(readField(lay.Page_Rec(4, 1).PageInfo, PageInfoCol::Title).trimmed(), s("Beta"));

    pressButton(7); // the current window only, and back
    EXPECT_EQ(renderState().Edit_CurWinOnly, 1);
    EXPECT_EQ(t->ToolbarOpt_Button(7)->data().toInt(), 11);
    pressButton(7);
    EXPECT_EQ(renderState().Edit_CurWinOnly, 0);
    EXPECT_EQ(t->ToolbarOpt_Button(7)->data().toInt(), 10);

    log.clear();
    pressButton(8);
    EXPECT_EQ(log, (std::vector<std::string>{"Help 10004"}));

    // A function page disables adding pages, on the tool bar and in the
    // edit menu; a play page enables it again.
    clickNode(pages, t->PageNode(s("r01")));
    EXPECT_EQ(lay.Cur_Page, lay.Screen_PageCount(1) + 1);
    EXPECT_FALSE(t->ToolbarOpt_Button(1)->isEnabled());
    EXPECT_FALSE(w->menus().isEnabled(s("I_EDIT"), 3));
    clickNode(pages, t->PageNode(s("p001")));
    EXPECT_TRUE(t->ToolbarOpt_Button(1)->isEnabled());
    EXPECT_TRUE(w->menus().isEnabled(s("I_EDIT"), 3));

    // The right button: no menu without editing, the page menu and the
    // window menu with it; a left press frames the current window white.
    clickNode(pages, t->PageNode(s("p001000")));
    sys().Sys_EditLevel[0] = 0;
    clickNode(pages, t->PageNode(s("p001000")), Qt::RightButton);
    EXPECT_FALSE(menuShown("I_OPT_MODE"));
    clickNode(files, t->FileNode(1), Qt::RightButton);
    EXPECT_FALSE(menuShown("I_WIN_LIST"));
    sys().Sys_EditLevel[0] = 2;
    clickNode(pages, t->PageNode(s("p001000")), Qt::RightButton);
    EXPECT_TRUE(menuShown("I_OPT_MODE"));
    hideMenus();
    clickNode(files, t->FileNode(1), Qt::RightButton);
    EXPECT_TRUE(menuShown("I_WIN_LIST"));
    hideMenus();
    WinContainer *box = Win_Controls(0, lay.Cur_Layer, 1).WinBox;
    ASSERT_NE(box, nullptr);
    box->cls();
    clickNode(pages, t->PageNode(s("p001000")));
    ASSERT_GT(box->width(), 2);
    EXPECT_EQ(box->image().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(box->image().pixel(box->width() - 1, box->height() / 2) & 0xFFFFFF, 0xFFFFFFu);

    // The screenshot of the run.
    QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
    EXPECT_TRUE(w->grab().save(QStringLiteral(QM_SHOT_DIR "/tree_editor.png")));

    // The close box hides it (check marks off, the canvas to the margin);
    // shown again it keeps its trees.
    const QStringList shown = keys(pages);
    const QStringList items = texts(files);
    QTest::mouseClick(t->CloseBox(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(t->isVisible());
    EXPECT_FALSE(w->menus().isChecked(s("I_EDIT"), 7));
    EXPECT_LT(cv->x(), t->width());
    w->IDD_QM_Opt_Tools(0);
    settle();
    EXPECT_TRUE(t->isVisible());
    EXPECT_TRUE(w->menus().isChecked(s("I_EDIT"), 7));
    EXPECT_EQ(keys(pages), shown);
    EXPECT_EQ(texts(files), items);
    EXPECT_EQ(tree(), t);
}

TEST_F(OptToolsTest, EveryToolbarCommandStopsThePlayFirst)
{
    QM_Opt_Tools *t = tree();
    ASSERT_NE(t, nullptr);
    LayoutState &lay = layout();
    for (int16_t b = 1; b <= 8; ++b) {
        SCOPED_TRACE("button " + std::to_string(b));
        SSCmdPlay_Click(0);
        settle();
        ASSERT_NE(sys().Play_State, 0);
        // While playing, the tool bar and the page tree are locked; the item
        // tree stays usable.
        EXPECT_FALSE(t->ToolbarOpt()->isEnabled());
        EXPECT_FALSE(t->TreeViewPage()->isEnabled());
        EXPECT_TRUE(t->TreeViewFile()->isEnabled());
        t->Tools_Do(b);
        settle();
        EXPECT_EQ(sys().Play_State, 0);
        EXPECT_TRUE(t->ToolbarOpt()->isEnabled());
        EXPECT_TRUE(t->TreeViewPage()->isEnabled());
        hideMenus();
        // The edit menu's entries run the same commands.
    }
    EXPECT_TRUE(has("Help 10004"));
    // Menu new page, new window, delete through the tool bar's commands.
    const int16_t pagesBefore = lay.Screen_PageCount(1);
    SSCmdPlay_Click(0);
    w->menus().click(s("I_EDIT"), 3);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(lay.Screen_PageCount(1), pagesBefore + 1);
}

TEST_F(OptToolsTest, MenuEntriesOfTheTreeEditor)
{
    LayoutState &lay = layout();
    Menus &m = w->menus();
    QM_Opt_Tools *t = tree();
    ASSERT_NE(t, nullptr);
    clickNode(t->TreeViewPage(), t->PageNode(s("p001")));

    // The edit menu's new window and delete: the tool bar's commands 2 and 4.
    m.click(s("I_EDIT"), 4);
    EXPECT_EQ(lay.Page_WinCount(1, 1), 3);
    EXPECT_EQ(lay.Cur_Win, 2);
    m.click(s("I_EDIT"), 5);
    EXPECT_EQ(lay.Page_WinCount(1, 1), 2);
    EXPECT_EQ(questions, 1);
    clickNode(t->TreeViewPage(), t->PageNode(s("p001")));

    // Page copy enables the page paste, which inserts it after the current page.
    EXPECT_FALSE(m.isEnabled(s("I_OPT_MODE"), 5));
    m.click(s("I_OPT_MODE"), 4);
    EXPECT_TRUE(m.isEnabled(s("I_OPT_MODE"), 5));
    m.click(s("I_OPT_MODE"), 5);
    EXPECT_EQ(lay.Screen_PageCount(1), 3);
    EXPECT_EQ(lay.Cur_Page, 2);
    EXPECT_EQ(readField(lay.Page_Rec(2, 1).PageInfo, PageInfoCol::Title).trimmed(), s("Alpha"));
    EXPECT_EQ(lay.Page_WinCount(2, 1), 2);
    EXPECT_TRUE(keys(t->TreeViewPage()).contains(s("p003000")));
    EXPECT_EQ(currentKey(), s("p002"));
    // Page delete through the page menu.
    m.click(s("I_OPT_MODE"), 3);
    EXPECT_EQ(lay.Screen_PageCount(1), 2);

    // Window copy and paste: a new last window 20 pixels further. (The
    // first click changes the page, which makes its window 0 current.)
    clickNode(t->TreeViewPage(), t->PageNode(s("p001001")));
    clickNode(t->TreeViewPage(), t->PageNode(s("p001001")));
    ASSERT_EQ(lay.Cur_Win, 1);
    m.click(s("I_WIN_LIST"), 9);
    EXPECT_TRUE(m.isEnabled(s("I_WIN_LIST"), 10));
    m.click(s("I_WIN_LIST"), 10);
    EXPECT_EQ(lay.Page_WinCount(1, 1), 3);
    EXPECT_EQ(lay.Cur_Win, 2);
    EXPECT_EQ(lay.Page_Rec(1, 1).WinLeft(2), 60);
    EXPECT_TRUE(keys(t->TreeViewPage()).contains(s("p001002")));
    // Item copy and paste: a new last item of the current window.
    clickNode(t->TreeViewPage(), t->PageNode(s("p001000")));
    clickNode(t->TreeViewFile(), t->FileNode(2));
    m.click(s("I_WIN_LIST"), 9);
    m.click(s("I_WIN_LIST"), 10);
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 4);
    EXPECT_EQ(lay.Page_Rec(1, 1).FileText(itemSlot(3, 0)), s("two"));
    EXPECT_EQ(t->TreeViewFile()->topLevelItemCount(), 4);
    // Item delete through the window menu.
    m.click(s("I_WIN_LIST"), 8);
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), 3);

    // The item editor of the current item; without its chooser the entry
    // stays on the "not yet" list, as do the entries the tree editor leaves.
    log.clear();
    m.click(s("I_WIN_LIST"), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Editor 1"}));
    optTools().hooks.Win_Opt_Tools = nullptr;
    log.clear();
    m.click(s("I_WIN_LIST"), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"NotYet I_WIN_LIST 0"}));
    log.clear();
    m.click(s("I_OPT_MODE"), 8);
    EXPECT_EQ(log, (std::vector<std::string>{"NotYet I_OPT_MODE 8"}));
    // The play control's entries still reach the play control.
    m.click(s("I_SYS"), 0);
    EXPECT_NE(sys().Play_State, 0);
    SSCmdPlay_Click(1);
}

TEST_F(OptToolsTest, CaptionOfTheProgramEditVariant)
{
    sys().Sys_Variant = 17;
    // The language switch re-captions the windows it knows.
    const auto known = std::find_if(lang().windows.begin(), lang().windows.end(),
                                    [](const LangWindow &lw) { return lw.name == s("QM_Opt_Tools"); });
    ASSERT_NE(known, lang().windows.end());
    known->StatusBarList_Info();
    EXPECT_EQ(tree()->Caption()->text(), QM_ProPlay_Lang_Text(261));
    EXPECT_EQ(tree()->windowTitle(), QM_ProPlay_Lang_Text(261));
}

TEST_F(OptToolsTest, DamagedLayoutNeverBreaksTheWindow)
{
    LayoutState &lay = layout();
    QM_Opt_Tools *t = tree();
    ASSERT_NE(t, nullptr);
    struct Case {
        const char *name;
        std::function<void()> damage;
    } cases[] = {
        {"page count far beyond the limit", [&] { lay.Screen_PageCount(1) = 30000; }},
        {"negative page count", [&] { lay.Screen_PageCount(1) = -7; }},
        {"window count beyond the slots", [&] { lay.Page_WinCount(1, 1) = 999; }},
        {"negative item count", [&] { lay.Win_FileCount(0, 1, 1) = -3; }},
        {"item count beyond the slots", [&] { lay.Win_FileCount(0, 1, 1) = 500; }},
        {"wild kinds",
         [&] {
             setColumns(lay.Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, s("99"));
             setColumns(lay.Page_Rec(1, 1).FileInfo(itemSlot(1, 0)), 1, 2, s("-5"));
         }},
        {"wild rectangles",
         [&] {
             lay.Page_Rec(1, 1).WinLeft(0) = -2147483647;
             lay.Page_Rec(1, 1).WinWidth(0) = 2147483647;
             lay.Page_Rec(1, 1).WinHeight(0) = -5;
         }},
        {"selection outside everything",
         [&] {
             lay.Cur_Page = 31000;
             lay.Cur_Win = -4;
             lay.Cur_File = 999;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeLayout();
        t->Tools_Add_TreePage(1);
        c.damage();
        t->Tools_Add_TreePage(1);
        t->LIST_UpDn();
        for (QTreeWidgetItemIterator it(t->TreeViewPage()); *it; ++it)
            t->TreeViewPage_NodeClick(*it);
        settle();
        clickNode(t->TreeViewPage(), t->TreeViewPage()->topLevelItem(0));
        if (QTreeWidgetItem *first = t->FileNode(1))
            clickNode(t->TreeViewFile(), first);
        c.damage();
        for (int16_t b : {2, 5, 6, 7, 7, 4, 1})
            t->Tools_Do(b);
        t->TreeViewPage()->setFocus();
        QTest::keyClick(t->TreeViewPage(), Qt::Key_Delete);
        settle();
        EXPECT_TRUE(t->isVisible());
        EXPECT_LE(t->TreeViewPage()->topLevelItemCount(), 2);
    }
}

} // namespace
