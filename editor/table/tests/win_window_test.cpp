// The table and database editor windows opened through the item-editor
// chooser: what they show of the item, their close, the language switch and
// the grid box the renderer draws into.
#include "editor/table/tests/win_fixture.h"

#include "editor/table/formatbars.h"
#include "editor/table/gridpanel.h"
#include "editor/table/install.h"
#include "editor/table/proppage.h"
#include "editor/table/tablewin_ui.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "screens/itemchooser.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace qm;
using namespace qm::editor;
using namespace qm::editor::table;
using qm::editor::table::testing::WinFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class TableWindowTest : public WinFixture {
protected:
    // The base fixture goes first, then the editors are installed. The settings, the shown kind
    // and the chooser's window number are global state that outlives one test, so each test starts
    // from the same values here.
    void SetUp() override
    {
        WinFixture::SetUp();
        TableEditors_Install();
        // The hook captures this and hands out the fixture's own widget, so the pointer holds for
        // as long as the test runs.
        itemFrame().hooks.Parent_Window = [this]() -> QWidget * { return &main; };
        // The place is kept in twips, 1440 to the inch: 1500 is 100 pixels at 96 dpi.
        mainwin::cfg().Opt_DialogLeft = 1500;
        mainwin::cfg().Opt_DialogTop = 1500;
        mainwin::view().Cur_FileKindShown.clear();
        screens::itemChooser().Opt_DialogWin = -1;
    }
    // Opens a window by way of the chooser: the kind goes into columns 1 and 2 of the item's
    // FileInfo, then the chooser is asked for the editor. TableEditor_Window with false only looks
    // the window up, so a null result means the chooser loaded none; callers must check for it.
    TableEditorWindow *open(const char *kind, GridWin w)
    {
        setColumns(item().FileInfo, 1, 2, s(kind));
        mainwin::ConfigState &c = mainwin::cfg();
        screens::Win_Opt_Tools(1, {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
        TableEditorWindow *win = TableEditor_Window(w, false);
        if (win) {
            // Sizes are tested right after opening, so the window has to be on screen first.
            // EXPECT, since an ASSERT cannot be used in a function that returns a value.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(win));
        }
        return win;
    }
    QWidget main;
};

TEST_F(TableWindowTest, ANewTableOpensInTheTableEditor)
{
    TableEditorWindow *w = open("14", GridWin::Table);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), s("QM_Opt_ToolsTable"));
    EXPECT_EQ(w->windowTitle(), s("Table"));
    QTabWidget *tabs = w->tabs();
    EXPECT_EQ(tabs->tabText(0), s("Function"));
    EXPECT_TRUE(tabs->isTabVisible(0));
    EXPECT_FALSE(tabs->isTabVisible(Tab_TextSource));
    EXPECT_EQ(w->findChild<QLabel *>(s("LabPic"))->text(), s("A1"));
    EXPECT_EQ(w->findChild<QLabel *>(s("LabPageNo"))->text(), s("1/10"));
    // The same 10 as after the slash in "1/10" above.
    EXPECT_EQ(tableModel().Table_Rows, 10);
    // The layout gave the renderer the grid box's room.
    const auto *box = w->findChild<GridPanel *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tableModel().Table_ViewWidth, box->width() - 17);
    EXPECT_EQ(tableModel().Table_ViewHeight, box->height() - 17);
    EXPECT_EQ(tableDraw().PicTable(TableKind::Table), &const_cast<GridPanel *>(box)->picTable());
    // Tool tips from the texts.
    auto *bars = w->findChild<FormatBars *>();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->optButton(1)->toolTip(), s("Table property"));
    EXPECT_EQ(bars->nextButton(4)->toolTip(), s("Insert row"));
    EXPECT_EQ(bars->ComboWordSize->count(), 33);
    EXPECT_GT(bars->ComboWordFont->count(), 0);
    auto *props = w->findChild<PropPage *>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->LabelNum[0]->text(), s("table row:                   line:"));
    EXPECT_EQ(props->SSCmdOk[1]->text(), s("&Ok"));
    EXPECT_EQ(props->CheckNum[3]->text(), s("database"));
    EXPECT_EQ(props->ComboNum->count(), 91);
    // A failure prints the collected messages, joined by a bar.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(TableWindowTest, ATableTextShowsItsSourceTabAndAPlainTableFallsBackToTheGrid)
{
    // The item gets its 3 by 3 table before the editor opens on it.
    giveTable("19", 3, 3);
    TableEditorWindow *w = open("19", GridWin::Table);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), s("Table Text"));
    EXPECT_TRUE(w->tabs()->isTabVisible(Tab_TextSource));
    w->tabs()->setCurrentIndex(Tab_TextSource);
    EXPECT_EQ(w->tabs()->currentIndex(), Tab_TextSource);
    // The table editor's source tab while a plain table is loaded.
    setColumns(item().FileInfo, 1, 2, s("14"));
    // Only the item's kind has changed; the window still stands on the source tab. Ending on
    // Tab_Grid therefore shows that Tab_Select itself moved it.
    w->Tab_Select(Tab_TextSource);
    EXPECT_EQ(w->tabs()->currentIndex(), Tab_Grid);
}

TEST_F(TableWindowTest, ANewDatabaseItemOpensOnItsSourceTab)
{
    setKind("16");
    mainwin::ConfigState &c = mainwin::cfg();
    // An added item takes its own way in, not the helper open(), and it is this way that must land
    // on the source tab.
    screens::ItemEditor_OpenAdded(s("16"), 0, {}, 0, 0,
                                  {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
    TableEditorWindow *w = TableEditor_Window(GridWin::Access, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), s("QM_Opt_ToolsAccess"));
    EXPECT_EQ(w->windowTitle(), s("Database"));
    EXPECT_EQ(w->tabs()->count(), 3);
    EXPECT_EQ(w->tabs()->currentIndex(), Tab_AccessSource);
    EXPECT_EQ(w->tabs()->tabText(Tab_AccessSource), s("Database"));
}

TEST_F(TableWindowTest, TheCloseHidesTheWindowAndKeepsItsPlace)
{
    TableEditorWindow *w = open("14", GridWin::Table);
    ASSERT_NE(w, nullptr);
    // Moved away from the starting 1500 twips, so that the place compared below has to come from
    // the close: 40 by 30 pixels are 600 by 450 twips at 96 dpi.
    w->move(40, 30);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(TableEditor_Window(GridWin::Table, false), w); // hidden, not unloaded
    EXPECT_TRUE(mainwin::view().Cur_FileKindShown.isEmpty());
    EXPECT_EQ(mainwin::cfg().Opt_DialogLeft, w->placeTwips().x());
    EXPECT_EQ(mainwin::cfg().Opt_DialogTop, w->placeTwips().y());
}

TEST_F(TableWindowTest, TheWindowSizesItsGridAndNeverGetsTooSmallForIt)
{
    TableEditorWindow *w = open("14", GridWin::Table);
    ASSERT_NE(w, nullptr);
    const auto *box = w->findChild<GridPanel *>();
    ASSERT_NE(box, nullptr);
    w->resize(600, 500);
    // Lets pending layout events run before anything is measured.
    QApplication::processEvents();
    // The sizes hang on each other, from the outer frame inwards. With a frame 600 wide the box is
    // 600 - 23 = 577 and the grid's view 577 - 17 = 560; with one 500 high the tabs get 500 - 54 -
    // 35 = 411.
    EXPECT_EQ(box->width(), w->frameGeometry().width() - 23);
    EXPECT_EQ(tableModel().Table_ViewWidth, box->width() - 17);
    EXPECT_EQ(tableModel().Table_ViewHeight, box->height() - 17);
    EXPECT_EQ(box->gridRoom(), QSize(box->width() - 17, box->height() - 17));
    EXPECT_EQ(w->tabs()->height(), w->frameGeometry().height() - 54 - 35);
    // Far below the least size: the window must stay at 120 or wider and report no error on the
    // way.
    w->resize(30, 30);
    QApplication::processEvents();
    EXPECT_GE(w->width(), 120);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(TableWindowTest, TheLanguageSwitchReloadsAnEditorOnlyForItsOwnKinds)
{
    TableEditorWindow *w = open("14", GridWin::Table);
    ASSERT_NE(w, nullptr);
    // A text item is selected; the switch reloads every loaded window.
    setKind("01");
    // Known contents for an item that is not of the editor's kinds. The reload must leave text,
    // font and the modified mark as they are set here.
    item().FileText = s("Hello");
    item().FileFont.clear();
    layout().Screen_Modified[1] = 0;
    // 2052 is simplified Chinese, hence the texts expected below.
    lang().Sys_Lang[0] = 2052;
    // Runs the two steps the window has registered under its name, the texts first. Were the name
    // not in the list, nothing would run and the Chinese texts below would be missed.
    for (const LangWindow &lw : lang().windows)
        if (lw.name == u"QM_Opt_ToolsTable") {
            lw.StatusBarList_Info();
            lw.LIST_UpDn();
        }
    EXPECT_EQ(item().FileText, s("Hello"));
    EXPECT_TRUE(item().FileFont.isEmpty());
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(w->tabs()->tabText(0), s("功能"));
    EXPECT_EQ(w->windowTitle(), s("表格"));
    auto *props = w->findChild<PropPage *>();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->CheckNum[0]->text(), s("播放表格区"));
    EXPECT_EQ(props->FrameTable[0]->title(), s("表格上标题"));
    auto *bars = w->findChild<FormatBars *>();
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->ComboWordSize->count(), 49); // the Chinese sizes, the list not doubled
    // Back at -1: the reload has ended its loading state.
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(TableWindowTest, TheRenderersFirstGridDrawLoadsTheWindowHidden)
{
    // The window must not be loaded yet, or the test would show nothing about the call that
    // follows.
    ASSERT_EQ(TableEditor_Window(GridWin::Access, false), nullptr);
    // Asking for the box is what loads the window; it stays hidden.
    PictureBox *box = tableDraw().PicTable(TableKind::Database);
    TableEditorWindow *w = TableEditor_Window(GridWin::Access, false);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    ASSERT_NE(w->findChild<GridPanel *>(), nullptr);
    EXPECT_EQ(box, &w->findChild<GridPanel *>()->picTable()); // the grid page's box
}

TEST_F(TableWindowTest, TheBuilderOnANewItemLoadsTheEditorAndLabelsItsRows)
{
    int16_t mode = 0;
    // No window is opened beforehand, so the editor found below was loaded by this call.
    PlayFileTable_Init(mode);
    ASSERT_NE(TableEditor_Window(GridWin::Table, false), nullptr);
    EXPECT_EQ(frameView(GridWin::Table).LabPageNo, s("1/10"));
    EXPECT_EQ(tableModel().Table_CurRow, 1);
}

} // namespace
