// The clock editor in the program as it starts (its modules installed as the
// program installs them, on a virtual X display of the test's own), driven
// with QTest: a clock added from the item adder opens the editor; typing a
// template, bold, a size, a face shape, time-zone days, a direction and "no
// date" each reach the item's columns, mark the screen modified and change
// the canvas's pixels.
#include "editor/frame/itemframe.h"
#include "editor/text/timeedit.h"
#include "editor/text/timeedit_ui.h"
#include "editor/tree/adder.h"
#include "editor/tree/opttools.h"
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
#include "screens/itemchooser.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::mainwin;

namespace {

const QSize ScreenSize(640, 360);

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}


class ClockEditorByHand : public ::testing::Test {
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
        fileHooks().Dialog = [](const FileDialog &) -> std::optional<QString> { return std::nullopt; };
        fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        editor::itemFrame().hooks.Error_Box = [this](const QString &t) {
            boxes << QStringLiteral("error|") + t;
        };
        ASSERT_TRUE(test::editorStarted(*mdi));
        settle();
    }
    void TearDown() override
    {
        mdi.reset();
        settle();
    }

    void menu(const char *array, int index)
    {
        QAction *a = mdi->menus().entry(QString::fromLatin1(array), int16_t(index));
        ASSERT_NE(a, nullptr) << array << " " << index;
        a->trigger();
        settle();
    }
    QImage canvas()
    {
        settle();
        CanvasView *c = mdi->Form_Play(1);
        EXPECT_NE(c, nullptr);
        return c ? c->grab().toImage() : QImage();
    }
    static ItemTexts &item()
    {
        LayoutState &st = layout();
        return st.Page_Rec(st.Cur_Page, st.Cur_Screen).item(itemSlot(st.Cur_File, st.Cur_Win));
    }
    // A check box or option button clicked on its mark, once the frame it
    // lies in has been laid out (a frame just shown gets its places from
    // the next layout pass).
    static void clickMark(QAbstractButton *b)
    {
        ASSERT_NE(b, nullptr);
        QElapsedTimer t;
        t.start();
        while ((!b->isVisible() || b->width() < 12 || b->height() < 8) && t.elapsed() < 10000)
            QTest::qWait(10);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(7, b->height() / 2));
        settle();
    }
    static void clickTool(QToolBar *bar, QAction *a)
    {
        ASSERT_NE(a, nullptr);
        auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    // One step by the operator: the columns change, the screen is marked
    // modified, the canvas shows something else.
    template <class Step, class Check> void step(const char *name, Step act, Check check)
    {
        SCOPED_TRACE(name);
        layout().Screen_Modified[1] = 0;
        const QImage before = canvas();
        act();
        settle();
        check();
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        EXPECT_NE(canvas(), before);
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__MDI> mdi;
    QStringList boxes;
};

TEST_F(ClockEditorByHand, EveryEditIsStoredMarkedAndDrawn)
{
    lang().Sys_Lang[0] = 1033;
    menu("I_FILE", 0); // a new document: one page with its whole-screen window
    LayoutState &st = layout();
    ASSERT_EQ(st.Screen_PageCount(1), 1);
    editor::Tools_AddFile(10);
    settle();
    auto *ed = qobject_cast<editor::clock::QM_Opt_ToolsTime *>(
        editor::ItemFrame_Window(screens::ItemEditor::Time, false));
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ed));
    EXPECT_EQ(columns(item().FileInfo, 1, 2), QStringLiteral("10"));
    EXPECT_EQ(ed->windowTitle(), QStringLiteral("Clock"));
    // The new clock: a circle-less ellipse face, no template.
    EXPECT_EQ(ed->ComboWin(0)->currentIndex(), 1);
    EXPECT_TRUE(ed->TextWord()->toPlainText().isEmpty());

    step(
        "a template typed",
        [&] {
            ed->TextWord()->setFocus();
            QTest::keyClicks(ed->TextWord(), QStringLiteral("CLOCK #H:#N"));
            QTest::keyClick(ed->TextWord(), Qt::Key_Return);
            QTest::keyClicks(ed->TextWord(), QStringLiteral("#YYY"));
        },
        [&] { EXPECT_EQ(item().FileText, QStringLiteral("CLOCK #H:#N\r\n#YYY")); });
    step(
        "bold", [&] { clickTool(ed->ToolbarOpt(), ed->ToolbarOpt_Button(5)); },
        [&] { EXPECT_EQ(columns(item().FileFont, 24, 1), QStringLiteral("1")); });
    step(
        "a size typed and entered",
        [&] {
            QLineEdit *e = ed->ComboWordSize()->lineEdit();
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("36"));
            QTest::keyClick(e, Qt::Key_Return);
        },
        [&] { EXPECT_EQ(columns(item().FileFont, 21, 3), QStringLiteral("036")); });
    step(
        "face shape circle",
        [&] {
            ed->ComboWin(0)->setFocus();
            QTest::keyClick(ed->ComboWin(0), Qt::Key_Down);
        },
        [&] { EXPECT_EQ(columns(item().FileInfo, 31, 1), QStringLiteral("2")); });
    step(
        "the hand length typed",
        [&] {
            QLineEdit *e = ed->ComboNo(0)->lineEdit();
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("50"));
        },
        [&] { EXPECT_EQ(columns(item().FileInfo, 120, 3), QStringLiteral("050")); });
    ed->SSTabWork()->setCurrentIndex(1);
    settle();
    // Whole days of offset leave the hours and minutes drawn as they were:
    // the columns and the mark only.
    st.Screen_Modified[1] = 0;
    clickMark(ed->OptNo(1));
    ed->TextNo(0)->selectAll();
    QTest::keyClicks(ed->TextNo(0), QStringLiteral("1"));
    settle();
    EXPECT_EQ(columns(item().FileInfo, 80, 3), QStringLiteral("101"));
    EXPECT_EQ(st.Screen_Modified[1], 1);
    step(
        "time-zone hours",
        [&] {
            ed->ZonePicker()->setFocus();
            ed->ZonePicker()->setSelectedSection(QDateTimeEdit::HourSection);
            QTest::keyClicks(ed->ZonePicker(), QStringLiteral("05"));
        },
        [&] { EXPECT_EQ(columns(item().FileInfo, 83, 5), QStringLiteral("05:00")); });
    clickTool(ed->ToolbarNext(), ed->ToolbarNext_Button(10));
    ASSERT_TRUE(ed->FrameWork1()->isVisible());
    const QString hour = columns(item().FileInfo, 32, 8);
    step(
        "direction left-vertical", [&] { clickMark(ed->OptMode(1)); },
        [&] {
            EXPECT_EQ(columns(item().FileInfo, 88, 1), QStringLiteral("1"));
            EXPECT_EQ(columns(item().FileInfo, 32, 8), hour);
        });

    // "No date" keeps the old date; the count date is not drawn, so only the
    // columns and the mark are checked.
    ed->NoDateBox()->setChecked(false);
    settle();
    const QString date = columns(item().FileInfo, 94, 10);
    EXPECT_EQ(columns(item().FileInfo, 92, 1), QStringLiteral("1"));
    st.Screen_Modified[1] = 0;
    clickMark(ed->NoDateBox());
    settle();
    EXPECT_TRUE(ed->NoDateBox()->isChecked());
    EXPECT_EQ(columns(item().FileInfo, 92, 1), QStringLiteral("0"));
    EXPECT_EQ(columns(item().FileInfo, 94, 10), date);
    EXPECT_EQ(st.Screen_Modified[1], 1);

    // A new name goes into the item and the tree editor's item tree, and is
    // not drawn.
    st.Screen_Modified[1] = 0;
    ed->TextWordFile()->selectAll();
    QTest::keyClicks(ed->TextWordFile(), QStringLiteral("Lobby"));
    settle();
    EXPECT_EQ(item().FileTitle, QStringLiteral("Lobby"));
    EXPECT_EQ(st.Screen_Modified[1], 1);
    ASSERT_NE(editor::optTools().window, nullptr);
    QTreeWidget *files = editor::optTools().window->TreeViewFile();
    ASSERT_GT(files->topLevelItemCount(), st.Cur_File);
    EXPECT_EQ(files->topLevelItem(st.Cur_File)->text(0), QStringLiteral("Lobby"));

    // The drop-down arrow of the picture button offers the main window's
    // picture modes; entry 3 is mode 1 (stretch).
    QMenu *pictures = ed->ToolbarNext_Button(6)->menu();
    ASSERT_NE(pictures, nullptr);
    pictures->popup(ed->mapToGlobal(QPoint(10, 10)));
    settle();
    QMenu *modes = mdi->menus().menu(QStringLiteral("IDD_FILE_TABLE_Mode"));
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(pictures->actions(), modes->actions());
    ASSERT_GE(pictures->actions().size(), 4);
    st.Screen_Modified[1] = 0;
    pictures->actions().at(3)->trigger();
    pictures->hide();
    settle();
    EXPECT_EQ(columns(item().FileInfo, 3, 1), QStringLiteral("1"));
    EXPECT_EQ(st.Screen_Modified[1], 1);

    // Reloading shows what was stored.
    ed->LIST_UpDn();
    EXPECT_EQ(ed->ComboWin(0)->currentIndex(), 2);
    EXPECT_TRUE(ed->OptMode(1)->isChecked());
    EXPECT_EQ(ed->TextNo(0)->text(), QStringLiteral("1"));
    EXPECT_TRUE(ed->NoDateBox()->isChecked());

    // The editor beside the canvas, kept as a screenshot.
    const QImage c = canvas();
    const QImage e = ed->grab().toImage();
    QImage shot(c.width() + e.width() + 8, std::max(c.height(), e.height()), QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    {
        QPainter p(&shot);
        p.drawImage(0, 0, c);
        p.drawImage(c.width() + 8, 0, e);
    }
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(QM_XVFB_SHOT_DIR "/timeedit_clock_editor.png")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
