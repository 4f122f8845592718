// The editor canvas driven as an operator drives it: mouse events on the
// canvas of the main window select windows, drag and size them at zoom 1 and
// 0.5, leave a locked window where it is, open the window menu by the right
// button only at an editing level above 0, and turn pages and start play by
// keys. The record values, the modified flag and the status panels are
// checked after each step; a screenshot of the canvas is kept.
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "screens/itemchooser.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::mainwin;
using qm::screens::CanvasPointer;

namespace {

class CanvasViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        msgBox().show = [this](const QString &text, const QString &, int32_t) { errors.push_back(text); };
        canvasHooks().Error_Box = [this](const QString &text) { errors.push_back(text); };
        canvasHooks().Win_ResizeMark = [this]() -> int16_t & { return resizeMark; };
        canvasHooks().SSCmdPlay_Click = [this](int16_t i) { play.push_back(i); };
        canvasHooks().QM_Playing = [this](int16_t m) { play.push_back(int16_t(100 + m)); };
        menuCmdHooks().Mci_Window_Put = [this](int16_t mark) {
            puts.push_back(mark);
            resizeMark = 0;
        };

        ScreenRecord &r = cfg().Screen_Rec[1];
        r.Name = QStringLiteral("A");
        r.Width = 800;
        r.Height = 600;
        LayoutState &st = layout();
        st.Screen_Count = 1;
        st.Cur_Screen = 1;
        st.Screen_PageCount(1) = 2;
        st.Screen_CurPage[1] = 1;
        st.Cur_Page = 1;
        // Window 0 with two items, window 1 with one, window 2 locked.
        st.Page_WinCount(1, 1) = 3;
        PageRecord &p = st.Page_Rec(1, 1);
        place(p, 0, 10, 20, 100, 50, "000000FF");
        place(p, 1, 300, 200, 200, 100, "0000FF00");
        place(p, 2, 600, 400, 100, 100, "00FF0000");
        setColumns(p.WinInfo(2), 4, 1, QStringLiteral("1"));
        st.Win_FileCount(0, 1, 1) = 2;
        st.Win_FileCount(1, 1, 1) = 1;
        st.Win_FileCount(2, 1, 1) = 1;
        for (int k : {itemSlot(0, 0), itemSlot(1, 0), itemSlot(0, 1), itemSlot(0, 2)})
            p.FileInfo(k) = QStringLiteral("01 1") + QString(196, u' '); // no colour of its own
        st.Page_WinCount(2, 1) = 1;
        place(st.Page_Rec(2, 1), 0, 0, 0, 800, 600, "00FFFFFF");

        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
        w->InitMode();
        w->Screen_Add(0);
        w->Screen_List();
        w->Win_PageList(1);
        view().Sys_Ready = -1;
        w->show();
        canvas = w->Form_Play(1);
        canvas->show();
    }
    void TearDown() override
    {
        for (QWidget *m : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(m))
                menu->hide();
        w.reset();
    }

    static void place(PageRecord &p, int win, int32_t l, int32_t t, int32_t wd, int32_t h, const char *colour)
    {
        p.WinLeft(win) = l;
        p.WinTop(win) = t;
        p.WinWidth(win) = wd;
        p.WinHeight(win) = h;
        p.WinInfo(win) =
            QStringLiteral("00000000") + QString(7, u' ') + QString::fromLatin1(colour) + QString(27, u' ');
    }

    // Mouse events as the window system delivers them to the canvas.
    void mouse(QEvent::Type type, Qt::MouseButton b, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Qt::MouseButtons held = buttons;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= b;
        if (type == QEvent::MouseButtonRelease)
            held &= ~b;
        buttons = held;
        QMouseEvent e(type, at, canvas->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : b, held,
                      mods);
        QApplication::sendEvent(canvas, &e);
    }
    void press(QPointF at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, b, at, m);
    }
    void release(QPointF at, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, b, at); }
    void moveTo(QPointF at) { mouse(QEvent::MouseMove, Qt::NoButton, at); }
    // A press and a release at one place.
    void click(QPointF at)
    {
        press(at);
        release(at);
    }
    // Hover, press, drag through the points, release.
    void drag(QPointF from, std::initializer_list<QPointF> through)
    {
        moveTo(from);
        press(from);
        QPointF last = from;
        for (QPointF p : through) {
            moveTo(p);
            last = p;
        }
        release(last);
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }

    const PageRecord &rec() const { return std::as_const(layout()).Page_Rec(1, 1); }
    QRect recRect(int win) const
    {
        return QRect(rec().WinLeft(win), rec().WinTop(win), rec().WinWidth(win), rec().WinHeight(win));
    }
    QString panel(int n) const { return w->StatusPanel(n)->text(); }

    std::unique_ptr<QM__MDI> w;
    CanvasView *canvas = nullptr;
    Qt::MouseButtons buttons;
    std::vector<QString> errors;
    std::vector<int16_t> play, puts;
    int16_t resizeMark = 0;
};

} // namespace

TEST_F(CanvasViewTest, OperatorSelectsDragsAndSizesWindows)
{
    LayoutState &st = layout();
    CanvasState &cs = canvasState();
    ASSERT_EQ(canvas->size(), QSize(800, 600));

    // A press inside window 1 selects it and does not drag.
    press(QPointF(400, 250));
    EXPECT_EQ(st.Cur_Win, 1);
    EXPECT_EQ(st.Cur_File, 0);
    EXPECT_EQ(cs.Edit_DragDown, 0);
    EXPECT_EQ(cs.Edit_WinStateReset, 1);
    moveTo(QPointF(450, 280)); // level 0 until the release: no drag, no handle
    EXPECT_EQ(recRect(1), QRect(300, 200, 200, 100));
    release(QPointF(450, 280));
    EXPECT_EQ(st.Cur_SelSource, 2);
    EXPECT_EQ(st.Cur_SelLevel, 1);
    EXPECT_EQ(cs.Edit_WinStateReset, 0);
    EXPECT_EQ(panel(2), QStringLiteral("File 1/1 ,Page 1/2"));
    EXPECT_EQ(panel(3), QStringLiteral("Window 2/3, 300, 200, 200, 100"));
    EXPECT_EQ(st.Screen_Modified[1], 0);

    // A second press drags it by the pointer's steps.
    drag(QPointF(400, 250), {QPointF(410, 255), QPointF(420, 260)});
    EXPECT_EQ(recRect(1), QRect(320, 210, 200, 100));
    EXPECT_EQ(st.Screen_Modified[1], 1);
    EXPECT_EQ(panel(3), QStringLiteral("Window 2/3, 320, 210, 200, 100"));
    // Held inside the screen.
    drag(QPointF(420, 260), {QPointF(790, 590), QPointF(800, 600)});
    EXPECT_EQ(recRect(1), QRect(600, 500, 200, 100));
    drag(QPointF(700, 550), {QPointF(420, 260)});
    EXPECT_EQ(recRect(1), QRect(320, 210, 200, 100));

    // The right edge sizes it; the live media hear of the new width.
    moveTo(QPointF(520, 260));
    EXPECT_EQ(cs.Edit_DragHit, screens::Hit_Right);
    EXPECT_EQ(cs.Edit_Pointer, CanvasPointer::SizeHor);
    EXPECT_EQ(canvas->cursor().shape(), Qt::SizeHorCursor);
    press(QPointF(520, 260));
    moveTo(QPointF(540, 260));
    release(QPointF(540, 260));
    EXPECT_EQ(recRect(1), QRect(320, 210, 220, 100));
    EXPECT_EQ(puts, (std::vector<int16_t>{1}));
    // The bottom-left corner moves the left edge and sizes both ways.
    moveTo(QPointF(320, 310));
    EXPECT_EQ(cs.Edit_DragHit, screens::Hit_BottomLeft);
    press(QPointF(320, 310));
    moveTo(QPointF(300, 330));
    release(QPointF(300, 330));
    EXPECT_EQ(recRect(1), QRect(300, 210, 240, 120));
    EXPECT_EQ(puts, (std::vector<int16_t>{1, 3}));

    // Zoom 0.5 through the zoom list: the canvas is 400 x 300 and writes display pixels.
    w->ComboPlay()->setCurrentIndex(w->ComboPlay()->findText(QStringLiteral("50%")));
    w->ComboPlay_Click();
    ASSERT_EQ(canvas->size(), QSize(400, 300));
    // Window 1 is 150, 105, 120, 60 on the canvas: its right edge at 270.
    moveTo(QPointF(270, 130));
    ASSERT_EQ(cs.Edit_DragHit, screens::Hit_Right);
    press(QPointF(270, 130));
    moveTo(QPointF(200, 130)); // 120 - 70 = 50 canvas pixels: 100 display pixels
    EXPECT_EQ(rec().WinWidth(1), 100);
    moveTo(QPointF(100, 130)); // below 8 canvas pixels: 8, that is 16 display pixels
    release(QPointF(100, 130));
    EXPECT_EQ(recRect(1), QRect(300, 210, 16, 120));
    EXPECT_EQ(panel(3), QStringLiteral("Window 2/3, 300, 210, 016, 120"));
    // A drag at zoom 0.5: the canvas step 10 is 20 display pixels.
    drag(QPointF(154, 135), {QPointF(164, 145)});
    EXPECT_EQ(recRect(1), QRect(320, 230, 16, 120));

    // A locked window is selected, not brought to the front, and never moves.
    WinContainer *box1 = Win_Controls(1, st.Cur_Layer, 1).WinBox;
    WinContainer *box2 = Win_Controls(2, st.Cur_Layer, 1).WinBox;
    ASSERT_NE(box1, nullptr);
    ASSERT_NE(box2, nullptr);
    box1->form->toFront(box1);
    ASSERT_GT(box1->form->stackIndex(box1), box1->form->stackIndex(box2));
    click(QPointF(325, 225));
    EXPECT_EQ(st.Cur_Win, 2);
    EXPECT_GT(box1->form->stackIndex(box1), box1->form->stackIndex(box2));
    drag(QPointF(325, 225), {QPointF(340, 240), QPointF(300, 200)});
    EXPECT_EQ(recRect(2), QRect(600, 400, 100, 100));
    moveTo(QPointF(350, 225)); // its right edge: no handle
    EXPECT_EQ(cs.Edit_Pointer, CanvasPointer::Default);

    // With the edit lock presses still select, but nothing drags.
    cfg().Opt_EditLock = 1;
    click(QPointF(30, 20)); // window 0 is 5, 10, 50, 25 on the canvas
    EXPECT_EQ(st.Cur_Win, 0);
    click(QPointF(162, 140));
    EXPECT_EQ(st.Cur_Win, 1);
    drag(QPointF(162, 140), {QPointF(180, 160)});
    EXPECT_EQ(recRect(1), QRect(320, 230, 16, 120));
    cfg().Opt_EditLock = 0;

    // A press on the empty canvas keeps the window and shows the page frame.
    renderState().Cur_OptTab = 1;
    click(QPointF(390, 10));
    EXPECT_EQ(st.Cur_Win, 1);
    EXPECT_EQ(renderState().Cur_OptTab, 0);

    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();

    // The screenshot of the canvas at 50 %.
    canvas->update();
    QApplication::processEvents();
    const QImage shot = canvas->grab().toImage();
    const QString dir = QStringLiteral(QM_SHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/canvas_drag_resize.png")));
    EXPECT_EQ(QColor(shot.pixel(300 + 25, 200 + 25)), QColor(0, 0, 0xFF)) << "the locked window, blue";
}

TEST_F(CanvasViewTest, RightButtonOpensTheWindowMenuOnlyAboveLevelZero)
{
    LayoutState &st = layout();
    QMenu *menu = w->menus().menu(QStringLiteral("I_WIN_LIST"));
    ASSERT_NE(menu, nullptr);
    click(QPointF(650, 450)); // the locked window 2
    ASSERT_EQ(st.Cur_Win, 2);

    sys().Sys_EditLevel[0] = 0;
    w->menus().setChecked(QStringLiteral("I_WIN_Place"), 0, false);
    press(QPointF(50, 40), Qt::RightButton);
    release(QPointF(50, 40), Qt::RightButton);
    EXPECT_TRUE(w->menus().isChecked(QStringLiteral("I_WIN_Place"), 0)) << "the lock's check mark";
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(st.Cur_Win, 2) << "the selection stays";

    sys().Sys_EditLevel[0] = 2;
    press(QPointF(50, 40), Qt::RightButton);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    release(QPointF(50, 40), Qt::RightButton);
    EXPECT_EQ(st.Cur_Win, 2);
    EXPECT_EQ(st.Cur_SelLevel, 1) << "the left release before set the level; the right one changes nothing";

    // An unlocked window clears the mark.
    click(QPointF(50, 40));
    ASSERT_EQ(st.Cur_Win, 0);
    press(QPointF(50, 40), Qt::RightButton);
    EXPECT_FALSE(w->menus().isChecked(QStringLiteral("I_WIN_Place"), 0));
    menu->hide();
    release(QPointF(50, 40), Qt::RightButton);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CanvasViewTest, KeysTurnPagesPlayAndOpenTheEditor)
{
    LayoutState &st = layout();
    // Enter opens the editor of the current item (a text: the text editor).
    QStringList shown;
    screens::ItemEditorEntry &font = screens::ItemEditor_Entry(screens::ItemEditor::Font);
    font.show = [&] { shown << QStringLiteral("show"); };
    font.LIST_UpDn = [&] { shown << QStringLiteral("load"); };
    click(QPointF(50, 40));
    key(Qt::Key_Return);
    EXPECT_EQ(view().Cur_FileKindShown, QStringLiteral("01"));
    EXPECT_EQ(shown, (QStringList{"show", "show", "load"}));
    // The editor follows the selection on the next release.
    click(QPointF(400, 250));
    EXPECT_EQ(shown.last(), QStringLiteral("load"));
    EXPECT_EQ(screens::itemChooser().Opt_DialogWin, 1);
    // With the edit lock Enter does nothing.
    cfg().Opt_EditLock = 1;
    view().Cur_FileKindShown.clear();
    key(Qt::Key_Enter);
    EXPECT_TRUE(view().Cur_FileKindShown.isEmpty());
    cfg().Opt_EditLock = 0;

    key(Qt::Key_F7);
    key(Qt::Key_F8);
    key(Qt::Key_F9);
    sys().Play_State = 1;
    key(Qt::Key_F7);
    key(Qt::Key_F8);
    sys().Play_State = 0;
    EXPECT_EQ(play, (std::vector<int16_t>{2, 0, 100, 1, 1}));

    key(Qt::Key_PageDown);
    EXPECT_EQ(st.Cur_Page, 2);
    EXPECT_EQ(st.Screen_CurPage[1], 2);
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("2/2"));
    // Page 2's window covers the screen: it cannot be moved.
    click(QPointF(400, 300));
    drag(QPointF(400, 300), {QPointF(420, 320)});
    EXPECT_EQ(std::as_const(st).Page_Rec(2, 1).WinLeft(0), 0);
    EXPECT_EQ(st.Screen_Modified[1], 0);
    key(Qt::Key_PageUp);
    EXPECT_EQ(st.Cur_Page, 1);
    key(Qt::Key_Right);
    EXPECT_EQ(st.Cur_Page, 2);
    key(Qt::Key_Left);
    EXPECT_EQ(st.Cur_Page, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CanvasViewTest, WildLayoutsNeverCrashTheCanvas)
{
    LayoutState &st = layout();
    PageRecord &p = st.Page_Rec(1, 1);
    p.WinLeft(1) = -2147483647;
    p.WinTop(1) = 2147483647;
    p.WinWidth(1) = 2147483647;
    p.WinHeight(1) = -5;
    st.Page_WinCount(1, 1) = 31;
    st.Win_FileCount(1, 1, 1) = 999;
    for (QPointF at : {QPointF(5, 5), QPointF(400, 300), QPointF(-10, 9999), QPointF(799, 599)}) {
        click(at);
        drag(at, {QPointF(at.x() + 7, at.y() + 3), QPointF(0, 0), QPointF(800, 600)});
        key(Qt::Key_Return);
    }
    st.Cur_Win = 77;
    st.Cur_File = -3;
    drag(QPointF(10, 10), {QPointF(20, 20)});
    st.Cur_Win = 1;
    st.Cur_File = 0;
    st.Page_WinCount(1, 1) = -4;
    drag(QPointF(10, 10), {QPointF(20, 20)});
    st.Page_WinCount(1, 1) = 3;
    st.Cur_Page = 999;
    drag(QPointF(10, 10), {QPointF(20, 20)});
    key(Qt::Key_Return);
    SUCCEED();
}

TEST_F(CanvasViewTest, TemplateLinesAreDraggedAndHandedToTheGallery)
{
    CanvasState &cs = canvasState();
    struct Applied {
        int16_t mode, hit, win;
        int32_t x, y;
    };
    std::vector<Applied> applied;
    int closes = 0;
    canvasHooks().ModePage_Chosen = [] { return true; };
    canvasHooks().PicPage_WinInit = [&](int16_t mode) {
        applied.push_back({mode, cs.Edit_DragHit, cs.Edit_DragWin, cs.Edit_MouseX, cs.Edit_MouseY});
    };
    canvasHooks().ModePage_Close = [&] { ++closes; };
    renderState().Template_Editing = 1;

    // Over window 1's left edge (300): the vertical line's pointer and guide.
    moveTo(QPointF(300, 250));
    EXPECT_EQ(cs.Edit_DragHit, screens::Hit_Left);
    EXPECT_EQ(cs.Edit_DragWin, 1);
    EXPECT_EQ(cs.Edit_Pointer, CanvasPointer::LineVer);
    EXPECT_EQ(cs.Guide_Left, 300);
    press(QPointF(300, 250));
    EXPECT_EQ(cs.Edit_LineDrag, 1);
    EXPECT_TRUE(cs.Guide_VShown);
    EXPECT_FALSE(cs.Guide_HShown);
    moveTo(QPointF(350, 250));
    EXPECT_EQ(cs.Guide_Left, 350);
    // Past the right edge (500) it jumps back 8 inside it.
    moveTo(QPointF(600, 250));
    EXPECT_EQ(cs.Guide_Left, 492);
    EXPECT_EQ(cs.Edit_MouseX, 492);
    const QImage during = canvas->grab().toImage();
    EXPECT_EQ(QColor(during.pixel(493, 100)), QColor(Qt::white)) << "the guide line";
    release(QPointF(600, 250));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].mode, 2);
    EXPECT_EQ(applied[0].hit, screens::Hit_Left);
    EXPECT_EQ(applied[0].win, 1);
    EXPECT_EQ(applied[0].x, 492);
    EXPECT_EQ(cs.Edit_LineDrag, 0);
    EXPECT_EQ(cs.Edit_DragHit, 0);
    EXPECT_FALSE(cs.Guide_VShown);
    EXPECT_EQ(cs.Edit_Pointer, CanvasPointer::Default);
    EXPECT_EQ(recRect(1), QRect(300, 200, 200, 100)) << "the gallery applies the line, not the canvas";

    // The top edge of window 0: the horizontal line.
    moveTo(QPointF(50, 21));
    EXPECT_EQ(cs.Edit_DragHit, screens::Hit_Top);
    EXPECT_EQ(cs.Edit_DragWin, 0);
    EXPECT_EQ(cs.Edit_Pointer, CanvasPointer::LineHor);
    press(QPointF(50, 21));
    EXPECT_TRUE(cs.Guide_HShown);
    moveTo(QPointF(50, 200)); // past the bottom (70): back to 62
    EXPECT_EQ(cs.Guide_Top, 62);
    release(QPointF(50, 200));
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1].y, 62);

    // A double click closes the gallery.
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPointF(50, 40));
    release(QPointF(50, 40));
    EXPECT_EQ(closes, 1);
    renderState().Template_Editing = 0;
    EXPECT_TRUE(errors.empty());
}

TEST_F(CanvasViewTest, CtrlDragMovesTheCanvasAndTheStateTextRestarts)
{
    LayoutState &st = layout();
    CanvasState &cs = canvasState();
    const QPoint before = canvas->pos();
    press(QPointF(50, 40), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(cs.Edit_Pointer, CanvasPointer::SizeAll);
    mouse(QEvent::MouseMove, Qt::NoButton, QPointF(80, 60), Qt::ControlModifier);
    EXPECT_EQ(canvas->pos(), before + QPoint(30, 20));
    release(QPointF(80, 60));
    EXPECT_EQ(recRect(0), QRect(10, 20, 100, 50)) << "the window stays";
    EXPECT_EQ(st.Cur_SelLevel, 0) << "a canvas drag selects nothing";

    // Selecting window 1 restarts its play status text but column 17.
    QString &state = screenTables().Win_State.at(1).at(size_t(st.Cur_Layer)).at(1);
    state = QStringLiteral("abcdefghijklmnopqrstuvwxyz").leftJustified(100, u'x');
    click(QPointF(400, 250));
    // (the redraw that follows writes its own columns, such as 13)
    EXPECT_EQ(state.size(), 100);
    EXPECT_EQ(state.left(12), QString(12, u' '));
    EXPECT_EQ(state.at(16), QLatin1Char('q'));
    EXPECT_EQ(state.mid(17, 10), QString(10, u' '));

    // After a failed item draw moves do nothing until the next release.
    itemDraw().Item_DrawError = 1;
    moveTo(QPointF(400, 250));
    EXPECT_EQ(cs.Edit_DragHit, 0);
    release(QPointF(400, 250));
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
    moveTo(QPointF(400, 250));
    EXPECT_EQ(cs.Edit_DragHit, screens::Hit_Inside);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CanvasViewTest, AHandleOfTheCurrentWindowWinsOverAWindowBelowThePointer)
{
    LayoutState &st = layout();
    PageRecord &p = st.Page_Rec(1, 1);
    p.WinLeft(1) = 100;
    p.WinTop(1) = 30;
    w->Win_PageList(1);
    click(QPointF(30, 30)); // window 0, already current: the level becomes 1
    ASSERT_EQ(st.Cur_Win, 0);
    moveTo(QPointF(110, 40));
    ASSERT_EQ(canvasState().Edit_DragHit, screens::Hit_Right);
    press(QPointF(110, 40)); // window 1 lies under the pointer too
    EXPECT_EQ(st.Cur_Win, 0);
    moveTo(QPointF(130, 40));
    release(QPointF(130, 40));
    EXPECT_EQ(recRect(0), QRect(10, 20, 120, 50));
    EXPECT_EQ(recRect(1), QRect(100, 30, 200, 100));
    // Without the handle the press selects the higher window.
    moveTo(QPointF(120, 45));
    click(QPointF(120, 45));
    EXPECT_EQ(st.Cur_Win, 1);
    EXPECT_TRUE(errors.empty());
}
