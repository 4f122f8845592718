// The page template gallery driven as an operator drives it, in the editor
// as the program starts it (its modules installed as the program installs
// them, on a virtual X display): the gallery from the page menu, template 10
// picked with the keys and applied, the vertical division line dragged on
// the canvas with the pointer, the document saved and read back, the number
// labels on a screenshot of the canvas, and Undo through the three copies.
#include "editor/templates/gallery.h"
#include "editor/templates/gallery_window.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "programs/qmplay/tests/inprocess.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace qm;
using namespace qm::mainwin;
using namespace qm::editor::templates;

namespace {

using test::settle;

ScreenLayout readBack(const QString &file)
{
    ScreenLayout out;
    DocScreenFields fields;
    const doc::ReadResult r = doc::readDocument(test::readFile(file), doc::ReadOptions{}, out, fields);
    EXPECT_TRUE(r.ok()) << r.errText.toStdString();
    return out;
}

std::vector<QRect> rectsOf(const ScreenLayout &s, int page)
{
    std::vector<QRect> out;
    const PageRecord &p = s.page(page);
    for (int w = 0; w < s.Page_WinCount[size_t(page)]; ++w)
        out.emplace_back(p.WinLeft(w), p.WinTop(w), p.WinWidth(w), p.WinHeight(w));
    return out;
}

class TemplateByHand : public test::EditorByHandTest {
protected:
    void answers() override
    {
        fileHooks().Dialog = [this](const FileDialog &) -> std::optional<QString> { return saveAs; };
        gallery().hooks.Error_Box = [this](const QString &text) { boxes << text; };
    }

    std::vector<QRect> pageRects() const { return rectsOf(layout().screen(1), layout().Cur_Page); }
    // The pointer has reached the canvas position p (the X server moves it
    // and reports the move a little later).
    static void pointerAt(QPoint p)
    {
        QElapsedTimer t;
        t.start();
        const CanvasState &cs = canvasState();
        while ((cs.Edit_MouseX != p.x() || cs.Edit_MouseY != p.y()) && t.elapsed() < 5000)
            QTest::qWait(10);
        EXPECT_EQ(QPoint(cs.Edit_MouseX, cs.Edit_MouseY), p);
    }
    void undo()
    {
        QM_Opt_ModePage *w = gallery().window;
        QAction *a = w->ToolbarPlay_Button(2);
        ASSERT_TRUE(a->isEnabled());
        QWidget *button = w->findChild<QToolBar *>()->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QString saveAs;
};

TEST_F(TemplateByHand, TemplateTenAppliedDraggedSavedAndUndone)
{
    LayoutState &st = layout();
    saveAs = folder + QStringLiteral("templates.zpp");
    const std::vector<QRect> opened = pageRects();

    // The gallery from the page menu; template 10 is two steps down from 0.
    menu("I_OPT_MODE", 7);
    QM_Opt_ModePage *w = gallery().window;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->size(), QSize(Gallery_Width, Gallery_Height));
    EXPECT_EQ(view().ModePage_Shown, 1);
    QTest::keyClick(w->Preview(0), Qt::Key_Down);
    QTest::keyClick(w->Preview(5), Qt::Key_Down);
    EXPECT_EQ(gallery().ModePage_Index, 10);
    QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
    w->grab().save(QStringLiteral(QM_SHOT_DIR "/template_gallery.png"));
    QTest::keyClick(w->Preview(10), Qt::Key_Return);
    settle();

    // Single border, no gap: the windows overlap by the border's two pixels.
    const std::vector<QRect> applied{QRect(0, 0, 320, 180), QRect(318, 0, 322, 180), QRect(0, 178, 320, 182),
                                     QRect(318, 178, 322, 182)};
    ASSERT_EQ(pageRects(), applied);
    EXPECT_EQ(renderState().Template_Editing, 1);
    EXPECT_EQ(st.Screen_Modified[1], 1);

    // The vertical line taken at the right edge of window 0 and put at x 200.
    CanvasView *canvas = mdi->Form_Play(1);
    ASSERT_NE(canvas, nullptr);
    const double z = sys().Play_Zoom;
    const QPoint from(int(319 * z), int(90 * z));
    const QPoint to(int(200 * z), int(90 * z));
    // The gallery moves out of the way of the line.
    const QRect desk = w->QWidget::screen()->geometry();
    w->move(desk.right() - w->frameGeometry().width(), desk.bottom() - w->frameGeometry().height());
    settle();
    QTest::mouseMove(canvas, from);
    pointerAt(from);
    EXPECT_EQ(canvasState().Edit_DragHit, 4);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    settle();
    QTest::mouseMove(canvas, (from + to) / 2);
    pointerAt((from + to) / 2);
    QTest::mouseMove(canvas, to);
    pointerAt(to);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    settle();
    const int X = int(qRound(to.x() / z));
    const std::vector<QRect> dragged{QRect(0, 0, X, 180), QRect(X, 0, 640 - X, 180), QRect(0, 178, X, 182),
                                     QRect(X, 178, 640 - X, 182)};
    ASSERT_EQ(pageRects(), dragged);

    // The number labels on the canvas as the screen shows it: navy boxes in
    // the middle of each window.
    QTest::qWait(100);
    settle();
    const QRect area(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    const QImage shot =
        canvas->QWidget::screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(QM_SHOT_DIR));
    shot.save(QStringLiteral(QM_SHOT_DIR "/template_labels.png"));
    for (int i = 0; i < 4; ++i) {
        const QRect r = canvas->windowRect(st.Cur_Page, i);
        const QPoint corner = r.center() - QPoint(int(14 * z), int(14 * z));
        EXPECT_EQ(QColor(shot.pixel(corner)), QColor(0, 0, 128)) << "label of window " << i;
    }

    // Saved and read back.
    menu("I_FILE", 2);
    EXPECT_EQ(st.Screen_Modified[1], 0);
    EXPECT_EQ(rectsOf(readBack(saveAs), st.Cur_Page), dragged);

    // Undo: the page as the gallery opened, as applied, as dragged.
    undo();
    EXPECT_EQ(pageRects(), opened);
    undo();
    EXPECT_EQ(pageRects(), applied);
    undo();
    EXPECT_EQ(pageRects(), dragged);
    EXPECT_EQ(st.Screen_Modified[1], 0) << "Undo marks nothing modified";

    // The menu entry again closes the gallery and ends the editing.
    menu("I_OPT_MODE", 7);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(renderState().Template_Editing, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
