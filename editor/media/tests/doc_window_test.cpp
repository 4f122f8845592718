// The three office item editor windows opened through the item-editor
// chooser and driven with QTest: they load the current item, write what the
// operator types, ticks or clicks, and keep Open and New disabled until the
// office programs exist.
#include "editor/media/tests/doc_fixture.h"

#include "editor/media/exceledit.h"
#include "editor/media/pointedit.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "screens/itemchooser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qm;
using namespace qm::editor;
using qm::editor::testing::DocFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Drives real editor windows on top of the fakes from DocFixture. A test calls open(), which
// writes the item kind, runs the chooser and hands back the window, and then works the widgets
// that child() finds by object name.
class DocWindowTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // DocEdit_Install sets the hooks to their defaults, so the fakes made by the base SetUp
        // are copied out first and put back afterwards. Without the copy, draws and renders would
        // no longer count what the windows do.
        DocEditHooks keep = docEdit().hooks;
        DocEdit_Install();
        docEdit().hooks = keep; // the fakes stay
        itemFrame().hooks.Parent_Window = [this]() -> QWidget * { return &main; };
        mainwin::cfg().Opt_DialogLeft = 1500;
        mainwin::cfg().Opt_DialogTop = 1500;
        mainwin::view().Cur_FileKindShown.clear();
        screens::itemChooser().Opt_DialogWin = -1;
    }
    ItemFrame *open(const char *kind, screens::ItemEditor e)
    {
        // The kind goes into the item before the window is created, because the editor fills its
        // widgets from the current item as it opens.
        setInfo(1, s(kind));
        mainwin::ConfigState &c = mainwin::cfg();
        screens::Win_Opt_Tools(1, {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
        ItemFrame *w = ItemFrame_Window(e, false);
        // A null window is returned without waiting, so the caller has to stop on it with
        // ASSERT_NE.
        if (w)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    template <class W> static W *child(QWidget *w, const char *name)
    {
        W *c = w->findChild<W *>(QString::fromLatin1(name));
        // EXPECT_NE records a missing widget but lets the test run on, and null is still returned.
        // A check that stops the test has to be made by the caller.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QWidget main;
};

TEST_F(DocWindowTest, TheInstallFillsTheChoosersEntriesOfTheThreeKinds)
{
    for (auto e : {screens::ItemEditor::Word, screens::ItemEditor::Excel, screens::ItemEditor::Point})
        EXPECT_TRUE(screens::ItemEditor_Entry(e).exists()) << int(e);
    EXPECT_EQ(screens::ItemEditor_Opening(s("06")), screens::ItemEditor::Excel);
    EXPECT_EQ(screens::ItemEditor_Opening(s("15")), screens::ItemEditor::Point);
}

TEST_F(DocWindowTest, WordOpensLoadsAndWritesWhatIsTyped)
{
    item().FilePath = s("/data/a.docx");
    setInfo(57, s("1001"));
    ItemFrame *w = open("05", screens::ItemEditor::Word);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), s("QM_Opt_ToolsWord"));
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(871));
    QLineEdit *path = child<QLineEdit>(w, "TextFilePlay_0");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), s("/data/a.docx"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);

    path->setFocus();
    // Moves the cursor to the end without selecting, so the typed x is appended and a.docx becomes
    // a.docxx. The keystroke is stored and marks the layout at once, but nothing is drawn until
    // Return.
    path->end(false);
    QTest::keyClicks(path, "x");
    EXPECT_EQ(item().FilePath, s("/data/a.docxx"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(info(56, 1), s("1"));

    QCheckBox *invert = child<QCheckBox>(w, "CheckList_0");
    ASSERT_NE(invert, nullptr);
    // The tick renders by itself, without Return: the count goes from 1 to 2.
    QTest::mouseClick(invert, Qt::LeftButton);
    EXPECT_EQ(info(12, 1), s("1"));
    EXPECT_EQ(renders, 2);

    QAction *open4 = w->findChild<QAction *>(s("ToolbarOpt_4"));
    ASSERT_NE(open4, nullptr);
    EXPECT_FALSE(open4->isEnabled());
    EXPECT_EQ(open4->toolTip(), QM_ProPlay_Lang_Text(Text_DocOfficeLater));
}

TEST_F(DocWindowTest, ExcelTicksASheetInItsList)
{
    // Read in pieces from column 35: 01 is the current sheet, 05 the number of sheets, and 000001
    // a bit mask of the ticked ones. The list therefore gets five rows with the first one ticked.
    setInfo(35, s("0105000001"));
    ItemFrame *w = open("06", screens::ItemEditor::Excel);
    ASSERT_NE(w, nullptr);
    QListWidget *list = child<QListWidget>(w, "ListNo_0");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    // Setting the check state in code emits the list's itemChanged signal just as a click would.
    // Sheet 3 is bit value 4, so the mask goes from 1 to 1 + 4 = 5, stored left-aligned and filled
    // with blanks to six columns. The current sheet moves to 03 with it.
    list->item(2)->setCheckState(Qt::Checked); // the operator ticks sheet 3
    EXPECT_EQ(info(39, 6), s("5     "));
    EXPECT_EQ(info(35, 2), s("03"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
}

TEST_F(DocWindowTest, PowerPointStoresTypedStaySeconds)
{
    ItemFrame *w = open("15", screens::ItemEditor::Point);
    ASSERT_NE(w, nullptr);
    QLineEdit *stay = child<QLineEdit>(w, "TextMode_0");
    ASSERT_NE(stay, nullptr);
    // The old text is selected so that the typed digits replace it instead of being added to it.
    // The seconds are stored with leading zeros in columns 21 to 26 of FileMove.
    stay->selectAll();
    QTest::keyClicks(stay, "42");
    EXPECT_EQ(columns(item().FileMove, 21, 6), s("000042"));
    QToolButton *up = child<QToolButton>(w, "SpinMode_Up");
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(stay->text(), s("43"));
    EXPECT_EQ(columns(item().FileMove, 21, 6), s("000043"));
    QCheckBox *lock = child<QCheckBox>(w, "CheckList_1");
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(info(37, 1), s("1"));
    // One redraw in total for the typing, the arrow and the tick together.
    EXPECT_EQ(draws, 1);
}

TEST_F(DocWindowTest, ALanguageSwitchRecaptionsAndReloadsWithoutMarking)
{
    // Two sheets this time: 01 current, 02 in all, mask 1.
    setInfo(35, s("0102000001"));
    ItemFrame *w = open("06", screens::ItemEditor::Excel);
    ASSERT_NE(w, nullptr);
    QListWidget *list = child<QListWidget>(w, "ListNo_0");
    ASSERT_NE(list, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile lib(dir.filePath(s("qmplay.lang")));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    // One text per line: its number, then the English, simplified and traditional wording,
    // separated by tabs. Language 2 picks the simplified column, and a sheet row is text 839
    // followed by its number, which gives 表2.
    lib.write("831\tFold EXCEL File\t选择EXCEL文件\t選擇EXCEL檔案\n839\tSheet\t表\t表\n");
    // Closing flushes the buffered text to disk; the language switch reads the file by name and
    // could otherwise find it empty.
    lib.close();
    lang().Sys_NetDll = lib.fileName();
    lang().Sys_IniPlay = dir.filePath(s("qmplay.ini"));
    sys().Sys_Started = -1;
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(w->windowTitle(), s("选择EXCEL文件"));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), s("表2"));
    // The reload refills the list and its ticks, and those changes must not count as the
    // operator's. Sys_Loading is back at -1, its value when no load is running.
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(DocWindowTest, WithoutAPlayerTheMainWindowsStatusLineSaysSo)
{
    QMainWindow mdi;
    mdi.show();
    // Installing again without putting the saved fakes back leaves the default hooks in place, so
    // the message has to reach the status bar of a real main window rather than a recording fake.
    DocEdit_Install(); // the hooks' own defaults
    docEdit().hooks.Help_Info = nullptr;
    installPlayer(false);
    WordEdit ed;
    ed.Toolbar_Click(1);
    EXPECT_EQ(mdi.statusBar()->currentMessage(), QM_ProPlay_Lang_Text(Text_DocNoPlayer));
    EXPECT_EQ(draws, 0);
}

} // namespace
