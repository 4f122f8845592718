// The rich-text item editor's window on a virtual X display, driven with
// QTest as the operator drives it: typing, bold, a size, paging, the line
// spacing and Ctrl+Z, each reaching the item and the window's picture on the
// canvas. A screenshot of the editor beside the canvas picture is kept.
#include "editor/text/tests/rtfedit_fixture.h"

#include "editor/text/rtfedit_ui.h"
#include "screens/itemchooser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

// Each test starts with the editor shown, loaded and holding the focus. A fatal failure in SetUp()
// keeps the test body from running, so the bodies use w without checking it again.
class RtfEditWindowTest : public RtfEditTest {
protected:
    // Found by SetUp() and not owned here: the fixture never deletes it.
    QM_Opt_ToolsRtf *w = nullptr;

    void SetUp() override
    {
        RtfEditTest::SetUp();
        // Exposure, activation and focus are asked of a real window system below, so another
        // platform plugin stops the test here.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        RtfEdit_Install();
        // Long enough to run over the page: the paging steps need at least two pages.
        item().FileText = rtfLines(12);
        // As the canvas opens the editor of the current item: the item drawn
        // with the reload flag up (the box is filled), the editor shown, loaded.
        screenRender(1).Screen_RtfReload = -1;
        canvas();
        screens::ItemEditorEntry &e = screens::ItemEditor_Entry(screens::ItemEditor::Rtf);
        ASSERT_TRUE(e.exists());
        e.move(1500, 1500);
        e.show();
        e.LIST_UpDn();
        w = qobject_cast<QM_Opt_ToolsRtf *>(ItemFrame_Window(screens::ItemEditor::Rtf, false));
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->RichTextWord()->setFocus();
        // Runs the event loop so that focus and paint events still queued are handled before
        // settle(), not in the middle of a test that counts draws.
        QTest::qWait(50);
        settle();
    }

    // The item's window on the canvas, drawn as it stands.
    QImage canvas()
    {
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        // A deep copy, so a picture kept from an earlier step stays as it was when the window is
        // drawn again.
        return Win_Controls(0, 1, 1).WinBox->image().copy();
    }
    // Presses the button that the toolbar made for the action, so the click takes the operator's
    // path instead of calling trigger(). The action's parent must be a QToolBar, as the cast does
    // not check it. A failed ASSERT leaves only this helper; the calling test goes on with the
    // failure recorded.
    void click(QAction *a)
    {
        QWidget *b =
            a->parentWidget() ? static_cast<QToolBar *>(a->parentWidget())->widgetForAction(a) : nullptr;
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Saves the editor on the left and the canvas picture on the right, 8 pixels apart, in an
    // image as high as the taller of the two.
    void shot(const QString &name, const QImage &canvasPicture)
    {
        QImage editor = w->grab().toImage();
        QImage out(editor.width() + canvasPicture.width() + 8,
                   std::max(editor.height(), canvasPicture.height()), QImage::Format_RGB32);
        // A new QImage has undefined pixels; the grey also shows in the gap and below the shorter
        // picture.
        out.fill(Qt::gray);
        QPainter p(&out);
        p.drawImage(0, 0, editor);
        p.drawImage(editor.width() + 8, 0, canvasPicture);
        p.end();
        // save() does not create directories. The macro must be a quoted string, since it is
        // joined to the slash at compile time.
        QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
        EXPECT_TRUE(out.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name));
    }
};

// One long scenario in which each step builds on the text, selection and page left by the one
// before. Each picture is compared with its predecessor, and the undo at the end must bring back
// the bold one, so steps cannot be reordered freely.
TEST_F(RtfEditWindowTest, TypingBoldSizePagingAndUndoReachTheItemAndTheCanvas)
{
    RtfBox *box = w->RichTextWord();
    EXPECT_EQ(box->toPlainText().left(6), QStringLiteral("Line 1"));
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(750));
    EXPECT_EQ(box->lineWrapColumnOrWidth(), 302); // the 300 pixels of window 0, plus 2
    const QImage first = canvas();

    // Typing.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("Hello "));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("Hello Line 1")));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    // Six characters were typed, which asks for at least one redraw per key.
    EXPECT_GE(draws, 6);
    const QImage typed = canvas();
    EXPECT_NE(typed, first);

    // Bold over the first line.
    settle();
    // The caret is still in the first line, so Home and Shift+End select just that line. The
    // settle() before it makes the later check of Screen_Modified speak for the bold alone.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    click(w->ToolbarOpt_Button(Opt_Bold));
    EXPECT_TRUE(w->ToolbarOpt_Button(Opt_Bold)->isChecked());
    EXPECT_EQ(box->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\b")));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    const QImage bold = canvas();
    EXPECT_NE(bold, typed);

    // A size typed into the size box.
    QLineEdit *size = w->ComboWordSize()->lineEdit();
    // Selecting the old number lets the typed digits replace it; Return then commits the size to
    // the line still selected in the text box.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("20"));
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_EQ(w->ComboWordSize()->currentText(), QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(box->document()->begin().begin().fragment().charFormat().fontPointSize(), 20);
    // RTF gives font sizes in half points, so 20 points are written as 40.
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\fs40")));
    const QImage sized = canvas();
    EXPECT_NE(sized, bold);

    // Paging.
    const int n = pages();
    // Fatal, because the steps below turn to page 2.
    ASSERT_GE(n, 2);
    EXPECT_EQ(w->SspSum()->text(), QStringLiteral("1/%1").arg(n));
    settle();
    click(w->ToolbarNext_Button(Next_PageNext));
    EXPECT_EQ(w->SspSum()->text(), QStringLiteral("2/%1").arg(n));
    // The window's state keeps the page as four digits from column 1, so page 2 reads 0002.
    EXPECT_EQ(columns(winState(), 1, 4), QStringLiteral("0002"));
    // Turning a page changes only what is shown, so the layout is not marked as modified.
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    const QImage paged = canvas();
    EXPECT_NE(paged, sized);
    // Back to page 1, where the bold picture was taken; the last comparison depends on it.
    click(w->ToolbarNext_Button(Next_PageBack));
    EXPECT_EQ(w->SspSum()->text(), QStringLiteral("1/%1").arg(n));
    shot(QStringLiteral("rtfedit_window.png"), canvas());

    // Ctrl+Z undoes the size in the box and stores it.
    const int stores = st().stores;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(st().stores, stores + 1);
    EXPECT_FALSE(item().FileText.contains(QStringLiteral("\\fs40")));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\b")));
    // Compares pixel for pixel: the undo must restore the drawing, not just the stored text.
    EXPECT_EQ(canvas(), bold);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(RtfEditWindowTest, TheSpacingBoxStoresOnceForTwoEntersAndKeepsTheFocus)
{
    click(w->ToolbarNext_Button(Next_Function));
    ASSERT_TRUE(w->FrameWork()->isVisible());
    QLineEdit *no = w->ComboNo()->lineEdit();
    no->setFocus();
    no->selectAll();
    QTest::keyClicks(no, QStringLiteral("2.5"));
    QTest::keyClick(no, Qt::Key_Return);
    // 2.5 is stored as the whole number 2, padded to the four columns from 47.
    EXPECT_EQ(columns(item().FileFont, 47, 4), QStringLiteral("0002"));
    EXPECT_EQ(draws, 1);
    QTest::keyClick(no, Qt::Key_Return);
    // The second Enter finds the value unchanged, so it causes no further redraw.
    EXPECT_EQ(draws, 1);
    // A combo box and its line edit can each be the one that reports the focus, so either is
    // accepted.
    EXPECT_TRUE(w->ComboNo()->hasFocus() || no->hasFocus());
    EXPECT_EQ(w->ComboNo()->currentText(), QStringLiteral("2"));
    // Leaving the box stores too.
    no->selectAll();
    QTest::keyClicks(no, QStringLiteral("-2000"));
    w->RichTextWord()->setFocus();
    QTest::qWait(20);
    // The field has four columns, sign included, so -2000 is held at -999.
    EXPECT_EQ(columns(item().FileFont, 47, 4), QStringLiteral("-999"));
    // The right button on the frame closes it.
    QTest::mouseClick(w->FrameWork(), Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_FALSE(w->FrameWork()->isVisible());
}

TEST_F(RtfEditWindowTest, WhileTheSystemPlaysTypingChangesNothing)
{
    RtfBox *box = w->RichTextWord();
    const QString text = box->toPlainText(), stored = item().FileText;
    sys().Play_State = 1;
    QTest::keyClicks(box, QStringLiteral("lost"));
    // These checks are not fatal, so Play_State is set back below even when one of them fails.
    EXPECT_EQ(box->toPlainText(), text);
    EXPECT_EQ(item().FileText, stored);
    EXPECT_TRUE(box->isReadOnly());
    sys().Play_State = 0;
    QTest::keyClicks(box, QStringLiteral("kept"));
    EXPECT_NE(item().FileText, stored);
    EXPECT_FALSE(box->isReadOnly());
}

TEST_F(RtfEditWindowTest, TheCloseBoxHidesAndAPictureItemShowsItsCaption)
{
    setColumns(item().FileInfo, 1, 2, QStringLiteral("03"));
    select(1, 0);
    // Loads the item again, so the caption follows the kind just written to columns 1 and 2.
    screens::ItemEditor_Entry(screens::ItemEditor::Rtf).LIST_UpDn();
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(749));
    w->close();
    QTest::qWait(20);
    EXPECT_FALSE(w->isVisible());
    // Closing hides the window without destroying it: the lookup still returns the same object.
    EXPECT_EQ(ItemFrame_Window(screens::ItemEditor::Rtf, false), w);
}

TEST_F(RtfEditWindowTest, ThePictureButtonsArrowShowsTheMainWindowsPictureModes)
{
    QMenu modes;
    modes.addAction(QStringLiteral("1"));
    modes.addAction(QStringLiteral("2"));
    // Both hooks capture locals by reference, so they may run only while this test body does.
    st().hooks.Pictures_Menu = [&] { return &modes; };
    auto *b =
        qobject_cast<QToolButton *>(w->ToolbarNext()->widgetForAction(w->ToolbarNext_Button(Next_Pictures)));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->menu(), nullptr);
    // Emitted by hand to run what is connected to the signal without opening a popup.
    emit b->menu()->aboutToShow();
    // Compares QAction pointers, so the button's menu must show the same actions, not copies.
    EXPECT_EQ(b->menu()->actions(), modes.actions());
    int chosen = 0;
    st().hooks.Pictures_Choose = [&] { ++chosen; };
    click(w->ToolbarNext_Button(Next_Pictures));
    EXPECT_EQ(chosen, 1);
}

TEST_F(RtfEditWindowTest, TheItemAdderOpensItOnANewItemWithTheFirstWords)
{
    // Hidden first, so that the visibility check below proves that the adder opened it.
    w->hide();
    QString kindShown;
    int32_t left = 0, top = 0;
    screens::ItemEditor_OpenAdded(QStringLiteral("02"), 2, QM_ProPlay_Lang_Text(1007), 23, 16777215,
                                  {kindShown, left, top});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(kindShown, QStringLiteral("02"));
    RtfBox *box = w->RichTextWord();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Enter the word"));
    EXPECT_TRUE(box->textCursor().hasSelection());
    EXPECT_EQ(w->ComboWordSize()->currentText(), QStringLiteral("23"));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\fs46")));
    // 16777215 is 0xFFFFFF, so each of the three channels is 255.
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\red255\\green255\\blue255")));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    // Typing replaces the selected words in their size and colour.
    QTest::keyClicks(box, QStringLiteral("Open"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Open"));
    EXPECT_TRUE(item().FileText.contains(QStringLiteral("\\fs46")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
