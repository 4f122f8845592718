// The text item editor in the program as it starts (its modules installed as
// the program installs them, on a virtual X display of the test's own): the
// item tool bar adds a text item and opens the editor on it with the whole
// text selected; the operator types, makes it bold, types a size and turns
// the pages. Each step lands in the item's FileText or FileFont, marks the
// screen modified and changes the canvas's pixels.
#include "editor/text/fontedit.h"
#include "editor/text/fontedit_ui.h"
#include "editor/tree/adder.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "programs/qmplay/tests/inprocess.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "programs/qmplay/wiring.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::mainwin;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}


class FontEditOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::editorProgramFolder(folder));
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        mdi = test::editorWindow(folder);
        fileHooks().Ask = [](const Question &) { return Answer::Yes; };
        fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        editor::itemFrame().hooks.Error_Box = [this](const QString &text) { boxes << text; };
        ASSERT_TRUE(test::editorStarted(*mdi));
        settle();
    }
    void TearDown() override
    {
        mdi.reset();
        settle();
    }

    QImage canvas() const
    {
        CanvasView *c = mdi->Form_Play(1);
        return c ? c->grab().toImage() : QImage();
    }
    static ItemTexts &item() { return layout().Page_Rec(layout().Cur_Page, 1).item(itemSlot(0, 0)); }
    void press(editor::QM_Edit_Font *ed, int bar, int button)
    {
        QAction *a = ed->Button(bar, button);
        ASSERT_NE(a, nullptr);
        QWidget *w = (bar == 0 ? ed->findChild<QToolBar *>(QStringLiteral("ToolbarOpt"))
                               : ed->findChild<QToolBar *>(QStringLiteral("ToolbarNext")))
                         ->widgetForAction(a);
        ASSERT_NE(w, nullptr) << bar << " " << button;
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // After a step: marked modified (then cleared for the next step) and
    // drawn differently on the canvas.
    void changed(const char *step, QImage &before)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        layout().Screen_Modified[1] = 0;
        const QImage now = canvas();
        EXPECT_NE(now, before);
        before = now;
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__MDI> mdi;
    QStringList boxes;
};

TEST_F(FontEditOnScreen, TypeBoldSizeAndPagesReachTheItemAndTheCanvas)
{
    QAction *newDoc = mdi->menus().entry(QStringLiteral("I_FILE"), 0);
    ASSERT_NE(newDoc, nullptr);
    newDoc->trigger();
    settle();
    layout().Screen_Modified[1] = 0;

    // The text button of the item tool bar adds a text item and opens its editor.
    QAction *text = mdi->ToolbarTools()->actions().value(0);
    ASSERT_NE(text, nullptr);
    QTest::mouseClick(mdi->ToolbarTools()->widgetForAction(text), Qt::LeftButton);
    settle();
    editor::QM_Edit_Font *ed = editor::QM_Edit_Font_Window();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ed));
    QPlainTextEdit *box = ed->TextWord();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Enter the word"));
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("Enter the word")); // the adder's step
    layout().Screen_Modified[1] = 0;
    QImage before = canvas();
    ASSERT_FALSE(before.isNull());

    // Typing replaces the selected text.
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("Hello"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("LED"));
    settle();
    EXPECT_EQ(item().FileText, QStringLiteral("Hello\r\nLED"));
    changed("typed", before);

    // Bold.
    press(ed, 0, 5);
    EXPECT_EQ(item().FileFont.mid(23, 1), QStringLiteral("1"));
    changed("bold", before);

    // A size typed into the size list.
    QComboBox *size = ed->ComboWordSize();
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("72"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(item().FileFont.mid(20, 3), QStringLiteral("072"));
    changed("size 72", before);

    // More lines than the window holds: pages, turned with the page buttons.
    box->moveCursor(QTextCursor::End);
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, QStringLiteral("Line %1").arg(i));
    }
    settle();
    before = canvas();
    const int count = editor::fontEdit().Preview_PageCount;
    ASSERT_GT(count, 1);
    EXPECT_EQ(ed->SspSum()->text(), QStringLiteral("1/%1").arg(count));
    layout().Screen_Modified[1] = 0;
    press(ed, 1, 9);
    EXPECT_EQ(ed->SspSum()->text(), QStringLiteral("2/%1").arg(count));
    EXPECT_NE(canvas(), before);
    EXPECT_EQ(layout().Screen_Modified[1], 0); // a page turn writes nothing
    press(ed, 1, 8);
    press(ed, 1, 8);
    EXPECT_EQ(ed->SspSum()->text(), QStringLiteral("%1/%1").arg(count)); // wrapped to the last

    // A line spacing typed and left.
    QComboBox *gap = ed->ComboNo(0);
    ASSERT_TRUE(gap->isVisible());
    ed->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ed));
    gap->lineEdit()->setFocus();
    gap->lineEdit()->selectAll();
    QTest::keyClicks(gap->lineEdit(), QStringLiteral("-3"));
    box->setFocus();
    settle();
    EXPECT_EQ(item().FileFont.mid(46, 4), QStringLiteral("-003"));

    // The picture button's arrow offers the main window's picture menu.
    auto *pic = qobject_cast<QToolButton *>(
        ed->findChild<QToolBar *>(QStringLiteral("ToolbarNext"))->widgetForAction(ed->Button(1, 6)));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->menu(), mdi->menus().menu(QStringLiteral("IDD_FILE_TABLE_Mode")));

    const QString shotDir = QStringLiteral(QM_XVFB_SHOT_DIR);
    QDir().mkpath(shotDir);
    EXPECT_TRUE(ed->grab().save(shotDir + QStringLiteral("/fontedit_editor.png")));
    EXPECT_TRUE(canvas().save(shotDir + QStringLiteral("/fontedit_canvas.png")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(FontEditOnScreen, ATextFileIsReadOnlyAndATextFieldOpensItsSourceFrame)
{
    QAction *newDoc = mdi->menus().entry(QStringLiteral("I_FILE"), 0);
    ASSERT_NE(newDoc, nullptr);
    newDoc->trigger();
    settle();
    const QString file = folder + QStringLiteral("news.txt");
    ASSERT_TRUE(test::writeFile(file, QByteArray("\xEF\xBB\xBFnews of the day")));
    editor::adder().hooks.Files_Open = [file](const editor::AddFileDialog &) -> std::optional<QStringList> {
        return QStringList{file};
    };

    QAction *textFile = mdi->ToolbarTools_Button(4);
    ASSERT_NE(textFile, nullptr);
    QTest::mouseClick(mdi->ToolbarTools()->widgetForAction(textFile), Qt::LeftButton);
    settle();
    editor::QM_Edit_Font *ed = editor::QM_Edit_Font_Window();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ed));
    EXPECT_TRUE(ed->TextWord()->isReadOnly());
    EXPECT_EQ(ed->TextWord()->toPlainText(), QStringLiteral("news of the day"));
    EXPECT_TRUE(ed->windowTitle().endsWith(file));
    QTest::keyClicks(ed->TextWord(), QStringLiteral("typed"));
    settle();
    EXPECT_EQ(item().FileText, QStringLiteral("news of the day")); // the lock holds

    // A text field next to it: editable again, its source frame open.
    QAction *field = mdi->ToolbarTools_Button(18);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(mdi->ToolbarTools()->widgetForAction(field), Qt::LeftButton);
    settle();
    EXPECT_FALSE(ed->TextWord()->isReadOnly());
    ASSERT_TRUE(ed->FrameWork(1)->isVisible());
    EXPECT_FALSE(ed->FrameWork(0)->isVisible());
    layout().Screen_Modified[1] = 0;
    QTest::keyClicks(ed->TextNo(0), QStringLiteral("led.ini"));
    QTest::keyClicks(ed->TextNo(1), QStringLiteral("S"));
    QTest::keyClicks(ed->TextNo(2), QStringLiteral("K"));
    settle();
    const ItemTexts &it = std::as_const(layout()).Page_Rec(layout().Cur_Page, 1).peekItem(itemSlot(1, 0));
    EXPECT_EQ(it.FilePath, QStringLiteral("led.ini") + QChar(1) + u'S' + QChar(2) + u'K' + QChar(3));
    EXPECT_EQ(layout().Screen_Modified[1], 1);

    const QString shotDir = QStringLiteral(QM_XVFB_SHOT_DIR);
    QDir().mkpath(shotDir);
    EXPECT_TRUE(ed->grab().save(shotDir + QStringLiteral("/fontedit_field.png")));

    // The language switch re-captions the editor and loads the item again:
    // the Chinese size list, the field boxes from the item's source.
    QM_ProPlay_Lang_Set(2);
    settle();
    EXPECT_EQ(ed->ComboWordSize()->count(), 49);
    EXPECT_EQ(ed->windowTitle(), QString::fromUtf8("文本字段 led.ini"));
    EXPECT_EQ(ed->TextNo(2)->text(), QStringLiteral("K"));
    EXPECT_EQ(ed->OptNo(0)->text(), QString::fromUtf8("左横排→"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
