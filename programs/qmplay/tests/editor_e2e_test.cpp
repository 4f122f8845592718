// A scripted operator builds a layout by hand in the editor as the program
// starts it (its modules installed as the program installs them, on a
// virtual X display): a new document, pages and windows added from the tree
// editor's tool bar, a window dragged and sized on the canvas, a window cut
// and pasted, a page copied and pasted, pages moved, the document saved.
// Every edit marks the screen modified and the save clears it; the document
// read back equals the layout in memory, and the same steps run through the
// layout editor's commands without windows give the same layout.
#include "editor/frame/itemframe.h"
#include "editor/text/colorpick.h"
#include "editor/text/rtfedit.h"
#include "editor/text/rtfedit_ui.h"
#include "editor/tree/apply.h"
#include "editor/tree/clipboard.h"
#include "editor/tree/modetime.h"
#include "editor/tree/optmode.h"
#include "editor/tree/optmode_install.h"
#include "editor/tree/opttools.h"
#include "editor/tree/structure.h"
#include "editor/tree/treemodel.h"
#include "layout/attrcols.h"
#include "layout/document.h"
#include "layout/invariants.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "programs/qmplay/tests/inprocess.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/rtf/rtf.h"
#include "programs/qmplay/wiring.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace qm;
using namespace qm::mainwin;

namespace {

const QSize ScreenSize(640, 360);

using test::settle;


ScreenLayout readBack(const QString &file)
{
    ScreenLayout out;
    DocScreenFields fields;
    const QByteArray bytes = test::readFile(file);
    const doc::ReadResult r = doc::readDocument(bytes, doc::ReadOptions{}, out, fields);
    EXPECT_TRUE(r.ok()) << r.errText.toStdString();
    return out;
}

class EditorByHand : public test::EditorByHandTest {
protected:
    // The operator's answers: yes to every question, the file name typed
    // into the save dialog.
    void answers() override
    {
        fileHooks().Ask = [this](const Question &) {
            ++questions;
            return Answer::Yes;
        };
        fileHooks().Dialog = [this](const FileDialog &d) -> std::optional<QString> {
            if (!d.save)
                return openThis.isEmpty() ? std::nullopt : std::optional<QString>(openThis);
            return saveAs;
        };
    }

    editor::QM_Opt_Tools *tree() const { return editor::optTools().window; }
    void toolButton(int b)
    {
        QAction *a = tree()->ToolbarOpt_Button(b);
        ASSERT_NE(a, nullptr);
        auto *tb = qobject_cast<QToolButton *>(tree()->ToolbarOpt()->widgetForAction(a));
        ASSERT_NE(tb, nullptr);
        QTest::mouseClick(tb, Qt::LeftButton);
        settle();
    }
    void clickPageNode(const QString &key)
    {
        QTreeWidget *t = tree()->TreeViewPage();
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(t); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                node = *it;
        ASSERT_NE(node, nullptr) << key.toStdString();
        t->scrollToItem(node);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(node).center());
        settle();
    }

    // Mouse events on the canvas as the window system delivers them.
    void mouse(QEvent::Type type, Qt::MouseButton b, QPointF at)
    {
        CanvasView *canvas = mdi->Form_Play(1);
        ASSERT_NE(canvas, nullptr);
        if (type == QEvent::MouseButtonPress)
            held |= b;
        if (type == QEvent::MouseButtonRelease)
            held &= ~b;
        QMouseEvent e(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : b, held,
                      Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
        settle();
    }
    void click(QPointF at)
    {
        mouse(QEvent::MouseMove, Qt::NoButton, at);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    void drag(QPointF from, QPointF to)
    {
        mouse(QEvent::MouseMove, Qt::NoButton, from);
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
        const QPointF mid = (from + to) / 2;
        mouse(QEvent::MouseMove, Qt::NoButton, mid);
        mouse(QEvent::MouseMove, Qt::NoButton, to);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    }

    // After an edit: the screen is modified, the layout sound; the save
    // writes it and clears the mark.
    void editedThenSaved(const char *step, bool saveAsNew = false)
    {
        SCOPED_TRACE(step);
        LayoutState &st = layout();
        EXPECT_EQ(st.Screen_Modified[1], 1);
        EXPECT_EQ(Layout_Invariants(st.screen(1)).join(u'\n').toStdString(), "");
        menu("I_FILE", saveAsNew ? 3 : 2);
        EXPECT_EQ(st.Screen_Modified[1], 0);
        EXPECT_EQ(st.Sys_FileName, saveAs);
    }

    QRect rect(int page, int win) const
    {
        const PageRecord &p = std::as_const(layout()).Page_Rec(page, 1);
        return QRect(p.WinLeft(win), p.WinTop(win), p.WinWidth(win), p.WinHeight(win));
    }

    QString saveAs;
    QString openThis; // the file name typed into the open dialog
    Qt::MouseButtons held;
    int questions = 0;
};

// The steps through the commands alone, from the new document's layout: the
// drags are the records the canvas writes.
ScreenLayout modelSteps(const ScreenLayout &start)
{
    using namespace qm::editor;
    // No windows: the commands' calls out are left out.
    treeModel().hooks = TreeHooks{};
    structure().hooks = StructureHooks{};
    LayoutState &st = layout();
    st.setScreen(1, std::make_unique<ScreenLayout>(start));
    st.Cur_Screen = 1;
    st.Cur_Page = 1;
    st.Cur_Win = 0;
    st.Cur_File = 0;
    st.Cur_SelLevel = 0;
    st.Cur_SelSource = 0;
    st.Screen_CurPage[1] = 1;
    Tools_Add_TreePage(1);
    EXPECT_TRUE(Tools_AddPage(1));
    TreeViewPage_NodeClick(treeModel().pageSelected);
    EXPECT_TRUE(Tools_AddWin());
    TreeViewPage_NodeClick(treeModel().pageSelected);
    EXPECT_TRUE(Tools_AddWin());
    TreeViewPage_NodeClick(treeModel().pageSelected);
    // Window 2 selected on the canvas, moved by (20, 30), sized by its
    // bottom-right handle by (-60, -30).
    st.Cur_Win = 1;
    st.Cur_SelSource = 2;
    st.Cur_SelLevel = 1;
    PageRecord &rec = st.Page_Rec(2, 1);
    rec.WinLeft(1) += 20;
    rec.WinTop(1) += 30;
    rec.WinWidth(1) -= 60;
    rec.WinHeight(1) -= 30;
    // Cut and pasted back through the window menu.
    EXPECT_TRUE(Tools_Del());
    EXPECT_EQ(Clip_Paste(ClipLevel::Window), ClipResult::Done);
    // Page 2 copied and pasted as page 3, then moved up.
    TreeViewPage_NodeClick(Tree_PageKey(2));
    EXPECT_EQ(Clip_Copy(ClipLevel::Page), ClipResult::Done);
    EXPECT_EQ(Clip_Paste(ClipLevel::Page), ClipResult::Done);
    TreeViewPage_NodeClick(Tree_PageKey(3));
    EXPECT_TRUE(Tools_Move(0));
    return st.screen(1);
}

TEST_F(EditorByHand, BuildsALayoutSavesItAndReadsItBack)
{
    LayoutState &st = layout();
    ASSERT_NE(tree(), nullptr);
    ASSERT_TRUE(tree()->isVisible());
    saveAs = folder + QStringLiteral("start.zpp");

    // A new document: one play page with its whole-screen window.
    menu("I_FILE", 0);
    EXPECT_EQ(st.Screen_PageCount(1), 1);
    EXPECT_EQ(st.Screen_Modified[1], 0);
    st.Screen_Modified[1] = 1; // the new document is saved as it stands
    editedThenSaved("new document");
    const ScreenLayout start = st.screen(1);
    saveAs = folder + QStringLiteral("by hand.zpp");

    // A page and two windows from the tree editor's tool bar.
    toolButton(1);
    EXPECT_EQ(st.Screen_PageCount(1), 2);
    EXPECT_EQ(st.Cur_Page, 2);
    editedThenSaved("add a page", true);
    toolButton(2);
    toolButton(2);
    EXPECT_EQ(st.Page_WinCount(2, 1), 3);
    EXPECT_EQ(rect(2, 1), QRect(20, 20, 320, 180));
    EXPECT_EQ(rect(2, 2), QRect(36, 36, 320, 180));
    editedThenSaved("add two windows");

    // On the canvas at zoom 1: window 2 selected by a press where only it
    // lies, moved by a second press and a drag, sized by its bottom-right
    // handle.
    click(QPointF(25, 100));
    EXPECT_EQ(st.Cur_Win, 1);
    EXPECT_EQ(st.Screen_Modified[1], 0);
    drag(QPointF(25, 100), QPointF(45, 130));
    EXPECT_EQ(rect(2, 1), QRect(40, 50, 320, 180));
    editedThenSaved("drag a window");
    drag(QPointF(360, 230), QPointF(300, 200));
    EXPECT_EQ(rect(2, 1), QRect(40, 50, 260, 150));
    editedThenSaved("size a window");

    // The window cut (deleted into its clipboard) and pasted back from the
    // window menu: it comes back last, 20 pixels right and down.
    const int asked = questions;
    menu("I_WIN_LIST", 8);
    EXPECT_EQ(questions, asked + 1);
    EXPECT_EQ(st.Page_WinCount(2, 1), 2);
    editedThenSaved("cut a window");
    menu("I_WIN_LIST", 10);
    EXPECT_EQ(st.Page_WinCount(2, 1), 3);
    EXPECT_EQ(rect(2, 2), QRect(60, 70, 260, 150));
    editedThenSaved("paste a window");

    // Page 2 copied and pasted from the page menu, the copy moved up.
    clickPageNode(editor::Tree_PageKey(2));
    EXPECT_EQ(st.Cur_Page, 2);
    menu("I_OPT_MODE", 4);
    EXPECT_EQ(st.Screen_Modified[1], 0); // a copy changes nothing
    menu("I_OPT_MODE", 5);
    EXPECT_EQ(st.Screen_PageCount(1), 3);
    editedThenSaved("paste a page");
    clickPageNode(editor::Tree_PageKey(3));
    toolButton(5);
    EXPECT_EQ(st.Cur_Page, 2);
    editedThenSaved("move a page up");

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // The document read back is the layout in memory.
    const ScreenLayout built = st.screen(1);
    EXPECT_TRUE(readBack(saveAs).sameDocument(built));
    EXPECT_TRUE(readBack(folder + QStringLiteral("start.zpp")).sameDocument(start));

    // The same steps through the commands give the same layout.
    mdi.reset();
    settle();
    EXPECT_TRUE(modelSteps(readBack(folder + QStringLiteral("start.zpp"))).sameDocument(built));
}

// The road of one edit: a text item from the item tool bar, its entry speed
// 5 in the property dialog, the page played on Mondays and Sundays, the
// window's background a colour with horizontal bands from the picker, the
// animation applied to the page's other item and undone; every edit marks
// the screen modified, the save clears it and the document read back is the
// layout.
TEST_F(EditorByHand, OneEditFromTheItemToolBarToTheSavedDocument)
{
    LayoutState &st = layout();
    menu("I_FILE", 0);
    saveAs = folder + QStringLiteral("road.zpp");
    st.Screen_Modified[1] = 1;
    editedThenSaved("new document");

    // The text button of the item tool bar.
    QAction *text = mdi->ToolbarTools()->actions().value(0);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(mdi->ToolbarTools()->widgetForAction(text), Qt::LeftButton);
    settle();
    ASSERT_EQ(st.Win_FileCount(0, 1, 1), 1);
    const int slot = itemSlot(0, 0);
    EXPECT_EQ(std::as_const(st).Page_Rec(1, 1).FileInfo(slot).left(2), QStringLiteral("01"));
    editedThenSaved("a text item");

    // Speed 5 typed into the property dialog's animation frame.
    editor::IDD_QM_Opt_Mode();
    settle();
    QM_Opt_Mode *prop = editor::Opt_Mode_Window(false);
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(prop->isVisible());
    QComboBox *speed = prop->ComboMode(0);
    ASSERT_TRUE(speed->isEnabled());
    speed->lineEdit()->selectAll();
    QTest::keyClicks(speed->lineEdit(), QStringLiteral("5"));
    QTest::keyClick(speed->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(readField(std::as_const(st).Page_Rec(1, 1).FileMove(slot), FileMoveCol::Speed), 5);
    editedThenSaved("speed 5");

    // Monday and Sunday in the page timing dialog.
    menu("I_EDIT", 12);
    editor::QM_Opt_ModeTime *timing = editor::modeTime().window;
    ASSERT_NE(timing, nullptr);
    ASSERT_TRUE(timing->isVisible());
    for (int day : {0, 6}) {
        QCheckBox *box = timing->CheckNo(day);
        ASSERT_TRUE(box->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        settle();
    }
    EXPECT_EQ(std::as_const(st).Page_Rec(1, 1).PageInfo.mid(46, 3), QStringLiteral("065"));
    editedThenSaved("Monday and Sunday");
    timing->close();
    settle();

    // The window's background: horizontal bands, picked on the picker's
    // effect page while the picker waits.
    bool picked = false;
    QTimer::singleShot(0, [&picked] {
        QElapsedTimer t;
        t.start();
        QDialog *w = nullptr;
        while (t.elapsed() < 15000) {
            w = editor::color::QM_Edit_Color_Window();
            if (w && w->isVisible())
                break;
            QTest::qWait(20);
        }
        if (!w || !w->isVisible())
            return;
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTabCol"));
        auto *shape = w->findChild<QWidget *>(QStringLiteral("OptMode_1"));
        if (!tabs || !shape)
            return;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QTest::qWait(50);
        QTest::mouseClick(shape, Qt::LeftButton);
        picked = true;
    });
    QTest::mouseClick(prop->CmdWinColor(1), Qt::LeftButton);
    settle();
    EXPECT_TRUE(picked);
    EXPECT_EQ(std::as_const(st).Page_Rec(1, 1).WinInfo(0).mid(23, 2), QStringLiteral("01"));
    editedThenSaved("background bands");

    // A second window with a text item of its own speed.
    toolButton(2);
    ASSERT_EQ(st.Page_WinCount(1, 1), 2);
    QTest::mouseClick(mdi->ToolbarTools()->widgetForAction(text), Qt::LeftButton);
    settle();
    ASSERT_EQ(st.Win_FileCount(1, 1, 1), 1);
    const int other = itemSlot(0, 1);
    const int otherSpeed = readField(std::as_const(st).Page_Rec(1, 1).FileMove(other), FileMoveCol::Speed);
    EXPECT_NE(otherSpeed, 5);
    editedThenSaved("a second window and item");
    const ScreenLayout beforeApply = st.screen(1);

    // The first window's item selected on the canvas, its speed applied to
    // the page from the animation tab of the batch apply dialog.
    click(QPointF(600, 300));
    ASSERT_EQ(st.Cur_Win, 0);
    menu("I_EDIT", 11);
    editor::QM_Opt_Apply *apply = editor::apply().window;
    ASSERT_NE(apply, nullptr);
    ASSERT_TRUE(apply->isVisible());
    QTabBar *tabs = apply->SSTabPage()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    settle();
    QCheckBox *speedBox = apply->CheckNo(2, 1);
    QTest::mouseClick(speedBox, Qt::LeftButton, {}, QPoint(6, speedBox->height() / 2));
    settle();
    ASSERT_TRUE(speedBox->isChecked());
    auto press = [&](int button) {
        QAction *a = apply->ToolbarPlay_Button(button);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << button;
        QTest::mouseClick(apply->ToolbarPlay()->widgetForAction(a), Qt::LeftButton);
        settle();
    };
    press(2);
    EXPECT_EQ(readField(std::as_const(st).Page_Rec(1, 1).FileMove(other), FileMoveCol::Speed), 5);
    editedThenSaved("the speed applied to the page");

    // Undo brings the page back as it was before the apply.
    press(5);
    EXPECT_EQ(readField(std::as_const(st).Page_Rec(1, 1).FileMove(other), FileMoveCol::Speed), otherSpeed);
    EXPECT_TRUE(st.screen(1).sameDocument(beforeApply));
    editedThenSaved("undo");

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(readBack(saveAs).sameDocument(st.screen(1)));
}

// The formats of each run of a rich text: its text with bold, size and
// colour, as the rich-text reader gives them.
QStringList runs(const QString &fileText)
{
    QTextDocument doc;
    rtf::read(fileText.toLatin1(), doc);
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat c = f.charFormat();
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(f.text())
                       .arg(c.fontWeight() >= QFont::Bold ? 1 : 0)
                       .arg(c.fontPointSize())
                       .arg(c.foreground().color().name());
        }
    return out;
}

// A rich-text item from the item tool bar opens its editor with "Enter the
// word" in white at 23 points; made bold, saved and opened again its formats
// are the same, and the player plays the saved page.
TEST_F(EditorByHand, RichTextFromTheItemToolBarSurvivesSaveAndOpen)
{
    LayoutState &st = layout();
    menu("I_FILE", 0);
    saveAs = folder + QStringLiteral("rich.zpp");

    QAction *rich = mdi->ToolbarTools()->actions().value(1);
    ASSERT_NE(rich, nullptr);
    QTest::mouseClick(mdi->ToolbarTools()->widgetForAction(rich), Qt::LeftButton);
    settle();
    ASSERT_EQ(st.Win_FileCount(0, 1, 1), 1);
    const int slot = itemSlot(0, 0);
    EXPECT_EQ(std::as_const(st).Page_Rec(1, 1).FileInfo(slot).left(2), QStringLiteral("02"));
    auto *w = qobject_cast<editor::QM_Opt_ToolsRtf *>(editor::ItemFrame_Window(screens::ItemEditor::Rtf, false));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTextEdit *box = w->RichTextWord();
    EXPECT_EQ(box->toPlainText(), QM_ProPlay_Lang_Text(1007));
    const QStringList first = runs(std::as_const(st).Page_Rec(1, 1).FileText(slot));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0), QM_ProPlay_Lang_Text(1007) + QStringLiteral("|0|23|#ffffff"));

    // Bold over the whole text.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QAction *bold = w->ToolbarOpt_Button(editor::Opt_Bold);
    QTest::mouseClick(w->ToolbarOpt()->widgetForAction(bold), Qt::LeftButton);
    settle();
    const QString stored = std::as_const(st).Page_Rec(1, 1).FileText(slot);
    const QStringList boldRuns = runs(stored);
    ASSERT_EQ(boldRuns.size(), 1);
    EXPECT_EQ(boldRuns.at(0), QM_ProPlay_Lang_Text(1007) + QStringLiteral("|1|23|#ffffff"));
    editedThenSaved("bold", true);

    // Opened again from the file menu: the same formats.
    menu("I_FILE", 0);
    EXPECT_EQ(st.Win_FileCount(0, 1, 1), 0);
    openThis = saveAs;
    menu("I_FILE", 1);
    ASSERT_EQ(st.Win_FileCount(0, 1, 1), 1);
    EXPECT_EQ(runs(std::as_const(st).Page_Rec(1, 1).FileText(slot)), boldRuns);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // The player plays the saved page: white text on the window.
    QTemporaryDir frames;
    ASSERT_TRUE(frames.isValid());
    QProcess play;
    play.start(QStringLiteral(QM_PLAYFRAMES),
               {saveAs, QStringLiteral("--screen"), QStringLiteral("640x360"), QStringLiteral("--at"),
                QStringLiteral("3000"), QStringLiteral("--out"), frames.path()});
    ASSERT_TRUE(play.waitForFinished(120000));
    EXPECT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();
    const QImage frame(frames.path() + QStringLiteral("/screen1_00003000.png"));
    ASSERT_FALSE(frame.isNull());
    EXPECT_GT(test::share(frame, frame.rect(), 0xFFFFFF), 0.002);
}

} // namespace
