/*
 * Turns mouse and key input on a screen's canvas into selecting, moving and resizing windows and
 * dragging template lines, and paints the canvas with its guide lines and selection frame. The Qt
 * events are translated to button and shift numbers for the Form_ handlers, which share their drag
 * state in CanvasState. A hover finds the handle, a press arms the drag, moves apply the distance
 * from the last pointer position to the page record and the window's container, and the release
 * clears the drag and refreshes the item, status panels and tool pages.
 */
#include "mainwin/canvasview.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/pagelist.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/paint.h"
#include "screens/events.h"
#include "screens/itemchooser.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <exception>
#include <utility>

namespace qm::mainwin {

using namespace qm::screens;

ScreenWindows &screenWindows()
{
    return ctx().get<ScreenWindows>();
}

CanvasState &canvasState()
{
    return ctx().get<CanvasState>();
}

CanvasHooks &canvasHooks()
{
    return ctx().get<CanvasHooks>();
}

namespace {

// The main window, when there is one.
QM__MDI *mdiWindow()
{
    // Top-level widgets exist only under a QApplication. The cast also gives null when there is no
    // application object or just a QCoreApplication.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QM__MDI *>(w))
            return m;
    return nullptr;
}

// The canvas of a screen when it exists.
CanvasView *canvasOf(int16_t s)
{
    const auto &v = screenWindows().Screen_FormPlay;
    // The sign is tested before the cast, as a negative number would turn into a huge unsigned
    // index.
    return s >= 0 && size_t(s) < v.size() ? v[size_t(s)].data() : nullptr;
}

void errorBox(const QString &text)
{
    // A hook replaces the modal box, so with one set nothing blocks in exec().
    if (auto &box = canvasHooks().Error_Box) {
        box(text);
        return;
    }
    QMessageBox(QMessageBox::Warning, QM_ProPlay_Lang_Text(1), text, QMessageBox::Ok, mdiWindow()).exec();
}

void errorBox(const std::exception &e)
{
    errorBox(QString::fromLocal8Bit(e.what()));
}

bool validSelection(const LayoutState &st)
{
    // Screens count from 1, whereas 0 is a valid page and window here. The ranges are tested
    // first, so hasScreen is asked only about a screen number within the slots.
    return st.Cur_Screen >= 1 && st.Cur_Screen < ScreenSlots && st.Cur_Page >= 0 && st.Cur_Page < PageSlots &&
           st.Cur_Win >= 0 && st.Cur_Win < WinSlots && st.hasScreen(st.Cur_Screen);
}

// Windows of the current page (0 when the selection lies outside the layout).
int winCount(const LayoutState &st)
{
    if (!validSelection(st))
        return 0;
    // The clamp keeps callers inside the window slots even when the stored count is negative or
    // too large.
    return std::clamp<int>(st.Page_WinCount(st.Cur_Page, st.Cur_Screen), 0, WinSlots);
}

// The current page as the geometry sees it.
CanvasPage currentPage()
{
    const LayoutState &st = qm::layout();
    const ConfigState &c = cfg();
    return Canvas_PageOf(st, st.Cur_Screen, st.Cur_Page, sys().Play_Zoom, c.Cur_ScreenWidth,
                         c.Cur_ScreenHeight);
}

// The container of window w on the current screen's canvas, null when it
// was not built.
WinContainer *containerOf(int w)
{
    const LayoutState &st = qm::layout();
    // The bound is the size of the control table and not the page's window count, so a result does
    // not prove that the page has window w.
    if (w < 0 || w >= WinTableSlots || st.Cur_Layer < 0 || st.Cur_Layer >= LayerCount)
        return nullptr;
    return Win_Controls(w, st.Cur_Layer, st.Cur_Screen).WinBox;
}

// The current screen's canvas and the form of a container repaint.
void repaintCurrent(WinContainer *box)
{
    // Without a container only the canvas is updated.
    if (box)
        Form_Changed(box->form);
    if (CanvasView *c = canvasOf(qm::layout().Cur_Screen))
        c->update();
}

void markModified()
{
    LayoutState &st = qm::layout();
    st.Screen_Modified.at(size_t(st.Cur_Screen)) = 1;
}

void sizeFlag(int16_t flag)
{
    // mark() hands out a reference, so the bits gather over a whole drag: a width change adds 1, a
    // height change adds 2, and a corner drag that changed both leaves 3 for Form_MouseUp.
    if (auto &mark = canvasHooks().Win_ResizeMark)
        mark() |= flag;
}

bool isResizeArrow(CanvasPointer p)
{
    // These four pointers mean that the last hover found a resize handle of the current window.
    // Form_MouseDown relies on this to skip picking a window.
    return p == CanvasPointer::SizeFDiag || p == CanvasPointer::SizeBDiag || p == CanvasPointer::SizeHor ||
           p == CanvasPointer::SizeVer;
}

Qt::CursorShape cursorOf(CanvasPointer p)
{
    switch (p) {
    case CanvasPointer::SizeFDiag:
        return Qt::SizeFDiagCursor;
    case CanvasPointer::SizeBDiag:
        return Qt::SizeBDiagCursor;
    case CanvasPointer::SizeHor:
        return Qt::SizeHorCursor;
    case CanvasPointer::SizeVer:
        return Qt::SizeVerCursor;
    case CanvasPointer::SizeAll:
        return Qt::SizeAllCursor;
    case CanvasPointer::LineHor:
        // A horizontal line is dragged up and down, and the Qt shape for that direction is SplitV;
        // the vertical line takes SplitH in the same way.
        return Qt::SplitVCursor;
    case CanvasPointer::LineVer:
        return Qt::SplitHCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

CanvasView::CanvasView(int16_t screen, QWidget *parent) : QWidget(parent), screen_(screen)
{
    setObjectName(QStringLiteral("Form_Play"));
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the
    // exposed area itself and starts with a black fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the handles show while the pointer hovers
    setFocusPolicy(Qt::ClickFocus);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10.5);
    setFont(f);
}

QRect CanvasView::windowRect(int page, int w) const
{
    const PageRecord &p = qm::layout().Page_Rec(page, screen_);
    const double z = sys().Play_Zoom;
    // Rectangles come from documents: kept within what a widget can be.
    auto sc = [z](int32_t v) {
        // The clamp has to come before the cast, because converting a double outside the range of
        // int is undefined. At zoom 0.5 a stored left of 200 becomes 100.
        return int(std::clamp(roundHalfEven(z * double(v)), -16777215.0, 16777215.0));
    };
    return QRect(sc(p.WinLeft(w)), sc(p.WinTop(w)), sc(p.WinWidth(w)), sc(p.WinHeight(w)));
}

void CanvasView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const QRect exposed = e->rect();
    p.fillRect(exposed, Qt::black);
    // A failed control stays unpainted: a repaint reports nothing.
    try {
        // restore() is called on both ways out, because the painter is still needed below for the
        // guide lines and the frame.
        p.save();
        QM_Render_Paint_Canvas(screen_, p, exposed);
        p.restore();
    } catch (...) {
        p.restore();
    }
    const LayoutState &st = qm::layout();
    // Guide lines and frame belong to the selection, so canvases of other screens stop after their
    // content.
    if (!st.hasScreen(screen_) || screen_ != st.Cur_Screen)
        return;
    // The guide lines of a template line drag.
    const CanvasState &cs = canvasState();
    if (cs.Guide_HShown)
        p.fillRect(QRect(0, int(std::clamp(cs.Guide_Top, -16777215, 16777215)), width(), 2), Qt::white);
    if (cs.Guide_VShown)
        p.fillRect(QRect(int(std::clamp(cs.Guide_Left, -16777215, 16777215)), 0, 2, height()), Qt::white);
    // The current window's selection frame on top.
    const int page = st.Screen_CurPage.at(screen_);
    // The frame is taken from the window rectangles of the edited page. While the screen shows
    // another page it would surround the wrong place, so it is left out.
    if (page < 0 || page >= PageSlots || page != st.Cur_Page)
        return;
    const int w = st.Cur_Win;
    if (w < 0 || w >= std::min<int>(st.Page_WinCount(page, screen_), WinSlots))
        return;
    p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    // With a one pixel pen drawRect covers one pixel more than the rectangle's width and height.
    // For a window 100 wide at 0 the rectangle is cut to 99, and the frame fills columns 0 to 99.
    p.drawRect(windowRect(page, w).adjusted(0, 0, -1, -1));
}

void CanvasView::pointer(CanvasPointer ptr)
{
    // Form_MouseDown reads Edit_Pointer back to tell a handle from the inside of a window. Setting
    // the cursor without this field would let the two disagree.
    canvasState().Edit_Pointer = ptr;
    setCursor(cursorOf(ptr));
}

void CanvasView::toBack()
{
    // Acts on the canvas of the current screen, which need not be this widget.
    if (CanvasView *c = canvasOf(qm::layout().Cur_Screen))
        c->lower();
    if (auto &back = canvasHooks().Play_Back_ToBack)
        back();
}

// ---- press ------------------------------------------------------------------------

void CanvasView::Form_MouseDown(int16_t button, int16_t shift, double x, double y, const QPoint &global)
{
    if (view().Sys_Ready == 0)
        return;
    try {
        CanvasState &cs = canvasState();
        LayoutState &st = qm::layout();
        RenderState &rs = renderState();
        toBack();

        // Right button: the window operations, with the lock's check mark.
        if (button == 2) {
            QM__MDI *mdi = mdiWindow();
            if (mdi && validSelection(st)) {
                const QString &info =
                    std::as_const(st).Page_Rec(st.Cur_Page, st.Cur_Screen).WinInfo(st.Cur_Win);
                mdi->menus().setChecked(QStringLiteral("I_WIN_Place"), 0,
                                        textValue(columns(info, 4, 1)) != 0);
            }
            // Below edit level 1 the menu stays closed, though its check mark has already been
            // brought up to date.
            if (sys().Sys_EditLevel[0] < 1)
                return;
            if (mdi)
                mdi->menus().menu(QStringLiteral("I_WIN_LIST"))->popup(global);
            return;
        }

        // Ctrl and the left button: the canvas follows the pointer inside the main window.
        if (button == 1 && shift == 2) {
            pointer(CanvasPointer::SizeAll);
            releaseMouse();
            cs.Ctrl_Drag = true;
            // The drag is measured in global coordinates, because local ones shift along with the
            // widget. A press at (100, 100) with the canvas at (10, 20) and a pointer now at (130,
            // 90) puts the canvas at (40, 10).
            cs.Ctrl_DragGlobal = global;
            cs.Ctrl_DragPlace = pos();
            return;
        }

        // Template line editing: a press on an edge starts the line drag.
        if (rs.Template_Editing == 1) {
            // The edge is not looked up here: templateBranch stored it, and the guide's position,
            // at the last hover. A left or right edge moves sideways and shows the vertical guide;
            // a top or bottom edge shows the horizontal one.
            if (cs.Edit_DragHit != Hit_None) {
                cs.Edit_LineDrag = 1;
                if (cs.Edit_DragHit == Hit_Right || cs.Edit_DragHit == Hit_Left)
                    cs.Guide_VShown = true;
                else if (cs.Edit_DragHit == Hit_Top || cs.Edit_DragHit == Hit_Bottom)
                    cs.Guide_HShown = true;
                update();
            }
            return;
        }

        // On a resize handle the window is already known. Picking again could select another
        // window that lies under the same point, so only the drag is armed.
        if (!isResizeArrow(cs.Edit_Pointer)) {
            const CanvasPage pg = currentPage();
            const bool curWinOnly = rs.Edit_CurWinOnly == 1 && sys().Play_State == 0;
            const int hit = Canvas_PressHit(pg, x, y, curWinOnly);
            // Tells a press that missed the windows from one that had no window to test. The
            // option tab goes back to 0 only in the first case.
            const bool tried =
                curWinOnly ? (pg.curWin >= 0 && size_t(pg.curWin) < pg.wins.size()) : !pg.wins.empty();
            if (hit < 0) {
                if (tried)
                    rs.Cur_OptTab = 0;
                if (sys().Play_State == 0) {
                    if (auto &show = view().QM_Program_Screen_Show)
                        show(st.Cur_Screen);
                }
                update();
            } else {
                WinContainer *box = containerOf(hit);
                if (box && box->form && Canvas_PressToFront(pg, hit))
                    box->form->toFront(box);
                rs.Cur_OptTab = view().Cur_FileKindShown.isEmpty() ? 1 : 2;
                if (hit != st.Cur_Win) {
                    // Another window: selected, not dragged.
                    st.Cur_Win = int16_t(hit);
                    const int16_t n = st.Win_FileCount(hit, st.Cur_Page, st.Cur_Screen);
                    // The item number is carried over to the new window and cut to what it holds:
                    // with Cur_File 5 and three items it becomes 2, and with one item or none it
                    // becomes 0.
                    if (n <= 1)
                        st.Cur_File = 0;
                    else if (st.Cur_File > n - 1)
                        st.Cur_File = int16_t(std::min<int>(n - 1, ItemsPerWin - 1));
                    if (st.Cur_File < 0)
                        st.Cur_File = 0;
                    cs.Win_AlignLast = -1;
                    // Read by Form_Play_LIST_UpDn, which blanks the window's state text once while
                    // nothing is playing.
                    cs.Edit_WinStateReset = 1;
                    if (sys().Play_State == 0)
                        Win_Play(st.Cur_Win, st.Cur_Layer, st.Cur_Screen).Win_CurFile = st.Cur_File;
                    repaintCurrent(box);
                    // Returns before Edit_DragDown is set, so dragging the newly selected window
                    // takes another press.
                    return;
                }
                repaintCurrent(box);
            }
        }
        // This only arms the drag. Whether it moves or resizes is decided in moveBranch by
        // Edit_DragHit, the result of the last hover.
        cs.Edit_DragDown = 1;
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// ---- move -------------------------------------------------------------------------

void CanvasView::Form_MouseMove(int16_t button, int16_t shift, double x, double y, const QPoint &global)
{
    (void)shift;
    CanvasState &cs = canvasState();
    // Comes before the ready, lock and window checks, so the canvas can be dragged even with
    // editing locked or on a page without windows. Without the left button held it stays where it
    // is until the release ends the drag.
    if (cs.Ctrl_Drag) {
        if (button & 1)
            move(cs.Ctrl_DragPlace + (global - cs.Ctrl_DragGlobal));
        return;
    }
    if (view().Sys_Ready == 0 || itemDraw().Item_DrawError == 1 || cfg().Opt_EditLock == 1)
        return;
    const LayoutState &st = qm::layout();
    const int n = winCount(st);
    if (n == 0)
        return;
    // A locked current window gets neither a drag nor hover handles.
    if (readField(st.Page_Rec(st.Cur_Page, st.Cur_Screen).WinInfo(st.Cur_Win), WinInfoCol::Locked))
        return;
    const CanvasPos at = Canvas_Clamp(x, y, width(), height());
    double px = at.x, py = at.y;
    try {
        if (renderState().Template_Editing != 1) {
            moveBranch(px, py);
        } else if (Canvas_R(px) != cs.Edit_MouseX || Canvas_R(py) != cs.Edit_MouseY) {
            if (cs.Edit_LineDrag == 1) {
                // The adjusted point replaces px and py, so it also becomes the last position
                // stored below. With the last x at 100 and the line put at 108, Guide_Left grows
                // by 8 and the next move counts from 108.
                const CanvasPos j = Canvas_LineJump(currentPage(), cs.Edit_DragWin, cs.Edit_DragHit, px, py);
                px = j.x;
                py = j.y;
                if (cs.Edit_DragHit == Hit_Right || cs.Edit_DragHit == Hit_Left)
                    cs.Guide_Left += Canvas_R(px) - cs.Edit_MouseX;
                else if (cs.Edit_DragHit == Hit_Top || cs.Edit_DragHit == Hit_Bottom)
                    cs.Guide_Top += Canvas_R(py) - cs.Edit_MouseY;
                update();
            } else {
                templateBranch(px, py);
            }
        }
    } catch (const std::exception &e) {
        cs.Edit_DragHit = 0;
        // Stops further moves at the check above until Form_Play_LIST_UpDn clears it, so a failing
        // drag does not raise a box for each pointer move.
        itemDraw().Item_DrawError = 1;
        cs.Edit_MouseX = Canvas_R(px);
        cs.Edit_MouseY = Canvas_R(py);
        errorBox(e);
        return;
    }
    // Stored after the branches, which need the previous position to measure the distance. The
    // early returns inside moveBranch come through here as well.
    cs.Edit_MouseX = Canvas_R(px);
    cs.Edit_MouseY = Canvas_R(py);
}

void CanvasView::moveBranch(double x, double y)
{
    CanvasState &cs = canvasState();
    LayoutState &st = qm::layout();
    // Without a selection at window level there are no handles, and a drag still armed is dropped
    // along with its pointer. Form_MouseUp sets the level to 1, which brings the handles back.
    if (st.Cur_SelLevel == 0) {
        if (cs.Edit_Pointer != CanvasPointer::Default) {
            cs.Edit_DragDown = 0;
            pointer(CanvasPointer::Default);
        }
        return;
    }
    const CanvasPage pg = currentPage();
    const int w = st.Cur_Win;
    PageRecord &rec = st.Page_Rec(st.Cur_Page, st.Cur_Screen);
    if (cs.Edit_DragDown == 1 && cs.Edit_DragHit == Hit_Inside) {
        // The result carries two sets of numbers: nl and nt for the container, recLeft and recTop
        // for the page record. The record holds values before Play_Zoom, as windowRect shows, so
        // the two must not be mixed up.
        const MoveResult m = Canvas_Move(pg, x, y, cs.Edit_MouseX, cs.Edit_MouseY);
        // An unchanged place returns here, so it does not mark the screen as modified.
        if (!m.changed)
            return;
        WinContainer *box = containerOf(w);
        if (box)
            box->move(m.nl, m.nt);
        rec.WinLeft(w) = m.recLeft;
        rec.WinTop(w) = m.recTop;
        markModified();
        repaintCurrent(box);
        return;
    }
    // The range test relies on the eight directions of Hit_ values lying together from Hit_TopLeft
    // to Hit_Left, with Hit_Inside outside of them.
    if (cs.Edit_DragDown == 1 && cs.Edit_DragHit >= Hit_TopLeft && cs.Edit_DragHit <= Hit_Left) {
        const ResizeResult r = Canvas_Resize(pg, cs.Edit_DragHit, x, y, cs.Edit_MouseX, cs.Edit_MouseY);
        WinContainer *box = containerOf(w);
        // Each side is applied on its own and takes the other coordinate from the container as it
        // stands. When a corner sets both, the second move already sees the new left.
        if (r.leftSet) {
            if (box)
                box->move(r.contLeft, box->top());
            rec.WinLeft(w) = r.recLeft;
        }
        if (r.topSet) {
            if (box)
                box->move(box->left(), r.contTop);
            rec.WinTop(w) = r.recTop;
        }
        if (r.widthChanged) {
            if (box)
                box->resize(r.nw, box->height());
            rec.WinWidth(w) = r.recWidth;
            sizeFlag(1);
        }
        if (r.heightChanged) {
            if (box)
                box->resize(box->width(), r.nh);
            rec.WinHeight(w) = r.recHeight;
            sizeFlag(2);
        }
        if (r.recordChanged) {
            markModified();
            repaintCurrent(box);
        }
        return;
    }
    // Hover: the handle under the pointer.
    cs.Edit_DragHit = Canvas_HoverHit(pg.rect(w), x, y);
    pointer(Canvas_HoverPointer(cs.Edit_DragHit));
    // Disarms a drag that has no handle under the pointer. Otherwise a press on bare canvas,
    // carried onto the window with the button held, would start to move it.
    if (cs.Edit_DragHit == Hit_None)
        cs.Edit_DragDown = 0;
}

void CanvasView::templateBranch(double x, double y)
{
    CanvasState &cs = canvasState();
    const EdgeHit e = Canvas_TemplateEdge(currentPage(), x, y);
    cs.Edit_DragHit = e.hit;
    // When no edge is found Edit_DragWin keeps the last window; Edit_DragHit alone says whether it
    // counts.
    if (e.win >= 0)
        cs.Edit_DragWin = int16_t(e.win);
    if (e.hit == Hit_Top || e.hit == Hit_Bottom) {
        // Places the guide while it is still hidden. The press then only has to show it, and later
        // moves add their distance to this start.
        cs.Guide_Top = Canvas_R(y);
        pointer(CanvasPointer::LineHor);
    } else if (e.hit == Hit_Left || e.hit == Hit_Right) {
        cs.Guide_Left = Canvas_R(x);
        pointer(CanvasPointer::LineVer);
    } else {
        pointer(CanvasPointer::Default);
    }
}

// ---- release ----------------------------------------------------------------------

void CanvasView::Form_MouseUp(int16_t button, int16_t shift, double x, double y)
{
    (void)shift;
    (void)x;
    (void)y;
    CanvasState &cs = canvasState();
    // Tested before Sys_Ready, so the flag cannot outlast the button. Moving the canvas changes no
    // window, so the refresh below is left out.
    if (cs.Ctrl_Drag) {
        cs.Ctrl_Drag = false;
        return;
    }
    if (view().Sys_Ready == 0)
        return;
    try {
        if (renderState().Template_Editing == 1) {
            // The release ends the line drag completely; the next hover has to find an edge again
            // before another press can start one.
            cs.Guide_HShown = false;
            cs.Guide_VShown = false;
            CanvasHooks &h = canvasHooks();
            if (h.ModePage_Chosen && h.ModePage_Chosen() && h.PicPage_WinInit)
                h.PicPage_WinInit(2);
            cs.Edit_LineDrag = 0;
            cs.Edit_DragHit = 0;
            pointer(CanvasPointer::Default);
            update();
            return;
        }
        LayoutState &st = qm::layout();
        // The right button only opens the menu on the press, so its release leaves drag and
        // selection alone.
        if (button == 2 || winCount(st) == 0)
            return;
        cs.Edit_DragDown = 0;
        cs.Edit_DragHit = 0;
        // Set before the refresh, which reads it: source 2 makes Form_Play_LIST_UpDn call
        // Opt_Tools_LIST_UpDn too.
        st.Cur_SelSource = 2;
        st.Cur_SelLevel = 1;
        LIST_UpDn();
        CanvasHooks &h = canvasHooks();
        if (h.Win_ResizeMark) {
            // A reference, so clearing it clears the gathered size bits. With a handler set the
            // mark is left to that handler; without one it is cleared here, or the bits would
            // still be there at the next release.
            int16_t &mark = h.Win_ResizeMark();
            if (mark > 0) {
                if (auto &put = menuCmdHooks().Mci_Window_Put)
                    put(mark);
                else
                    mark = 0;
            }
        }
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// ---- double click and keys ---------------------------------------------------------

void CanvasView::Form_DblClick()
{
    try {
        // Template editing is closed first; the item tools open in either case.
        if (renderState().Template_Editing == 1) {
            if (auto &close = canvasHooks().ModePage_Close)
                close();
        }
        toBack();
        Win_Opt_Tools(1);
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// Returns true when the key is used up, which includes keys whose action was refused or failed.
// Only false lets keyPressEvent hand the key on.
bool CanvasView::Form_KeyDown(int key, int16_t shift)
{
    (void)shift;
    try {
        const int16_t s = qm::layout().Cur_Screen;
        QM__MDI *mdi = mdiWindow();
        CanvasHooks &h = canvasHooks();
        const bool playing = sys().Play_State != 0;
        switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            checkScreen(s);
            if (!PageList_Stop_Check(s))
                return true;
            LayoutState &st = qm::layout();
            // These keys jump to the ends and do not step: with 7 pages, PageUp gives 1 and
            // PageDown gives 7. The new page is stored before PageList_Select is called.
            st.Screen_CurPage.at(size_t(s)) = key == Qt::Key_PageUp ? int16_t(1) : st.Screen_PageCount(s);
            PageList_Select(s);
            if (mdi)
                mdi->Win_PageList(s);
            return true;
        }
        case Qt::Key_Left:
            if (mdi)
                mdi->SpinWordPage_SpinDown(s);
            return true;
        case Qt::Key_Right:
            if (mdi)
                mdi->SpinWordPage_SpinUp(s);
            return true;
        case Qt::Key_F7:
            // While playing, F7 and F8 both pass 1. They differ only when stopped, where F7 passes
            // 2 and F8 passes 0.
            if (h.SSCmdPlay_Click)
                h.SSCmdPlay_Click(playing ? 1 : 2);
            return true;
        case Qt::Key_F8:
            if (h.SSCmdPlay_Click)
                h.SSCmdPlay_Click(playing ? 1 : 0);
            return true;
        case Qt::Key_F9:
            if (h.QM_Playing)
                h.QM_Playing(0);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With the edit lock on, Enter does nothing but still counts as handled.
            if (cfg().Opt_EditLock != 1)
                Form_DblClick();
            return true;
        default:
            return false;
        }
    } catch (const std::exception &e) {
        errorBox(e);
        return true;
    }
}

// ---- refresh and the item editor ---------------------------------------------------

void CanvasView::LIST_UpDn()
{
    Form_Play_LIST_UpDn();
}

void CanvasView::Win_Opt_Tools(int16_t mode)
{
    Form_Play_Win_Opt_Tools(mode);
}

// Redraws whatever the Cur_ fields select and needs no canvas to do so: canvas, main window,
// panels and hooks are tested before use. A caller therefore sets the selection first and then
// calls this.
void Form_Play_LIST_UpDn()
{
    try {
        LayoutState &st = qm::layout();
        CanvasState &cs = canvasState();
        const int16_t s = st.Cur_Screen, p = st.Cur_Page, w = st.Cur_Win, f = st.Cur_File;
        // The checks stand ahead of the first table access made with these numbers, and the window
        // is checked before it goes into itemSlot.
        checkScreen(s);
        checkPage(p);
        checkWin(w);
        checkItem(itemSlot(f, w));
        const PageRecord &rec = std::as_const(st).Page_Rec(p, s);
        st.Cur_FileKind = rec.FileInfo(itemSlot(f, w)).left(2);
        screenRender(s).Screen_RtfReload = -1;
        // On an empty page w can be 0 while the count is 0 too; then nothing is drawn but the
        // panels are still updated.
        const bool hasWin = w < winCount(st);
        if (sys().Play_State != 0) {
            if (hasWin) {
                int16_t mode = 3;
                QM_Program_Item_Draw(s, p, w, f, mode);
            }
        } else {
            if (cs.Edit_WinStateReset == 1) {
                QString &state =
                    screenTables().Win_State.at(size_t(s)).at(size_t(st.Cur_Layer)).at(size_t(w));
                // The character in column 17 outlives the reset. A text too short to have one gets
                // a blank there.
                const QChar keep = state.size() >= 17 ? state.at(16) : QChar(u' ');
                state = QString(100, u' ');
                state[16] = keep;
                cs.Edit_WinStateReset = 0;
            }
            ItemDrawState &d = itemDraw();
            // An error left by a failed drag is used up here: this refresh leaves the drawing out,
            // and the next one draws again.
            if (d.Item_DrawError != 0) {
                d.Item_DrawError = 0;
            } else if (hasWin) {
                int16_t mode = 0;
                QM_Program_Item_Draw(s, p, w, f, mode);
            }
        }
        if (QM__MDI *mdi = mdiWindow()) {
            if (QLabel *panel = mdi->StatusPanel(2))
                panel->setText(Canvas_FilePanel(f, st.Win_FileCount(w, p, s), p, st.Screen_PageCount(s)));
            if (QLabel *panel = mdi->StatusPanel(3))
                panel->setText(Canvas_WinPanel(w, st.Page_WinCount(p, s), rec.WinLeft(w), rec.WinTop(w),
                                               rec.WinWidth(w), rec.WinHeight(w)));
        }
        if (CanvasView *c = canvasOf(s))
            c->update();
        ViewState &v = view();
        // Source 2 is what Form_MouseUp stores for a selection made on the canvas.
        if (st.Cur_SelSource == 2 && v.Opt_Tools_LIST_UpDn)
            v.Opt_Tools_LIST_UpDn();
        if (v.Opt_Mode_Visible && v.Opt_Mode_Visible() && v.Opt_Mode_LIST_UpDn)
            v.Opt_Mode_LIST_UpDn();
        // The item tools follow the selection only while they already show a kind; a plain refresh
        // does not open them.
        if (!v.Cur_FileKindShown.isEmpty())
            Form_Play_Win_Opt_Tools(1);
    } catch (const std::exception &e) {
        errorBox(e);
    }
    // Stands outside the try block, so it is set after a failed refresh as well.
    sys().Sys_Loading = -1;
}

ChooserPlace Form_Play_ChooserPlace()
{
    ItemChooserState &ch = itemChooser();
    // Filled only when empty, so a handler set earlier stays in place. Otherwise the chooser's
    // errors go the same way as the canvas's own.
    if (!ch.Error_Box)
        ch.Error_Box = [](const QString &text) { errorBox(text); };
    ConfigState &c = cfg();
    return ChooserPlace{view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop};
}

void Form_Play_Win_Opt_Tools(int16_t mode)
{
    screens::Win_Opt_Tools(mode, Form_Play_ChooserPlace());
}

// ---- Qt events --------------------------------------------------------------------

void CanvasView::mousePressEvent(QMouseEvent *e)
{
    Form_MouseDown(Event_Button(e->button()), Event_ShiftState(e->modifiers()), e->position().x(),
                   e->position().y(), e->globalPosition().toPoint());
}

void CanvasView::mouseMoveEvent(QMouseEvent *e)
{
    // A move reports the buttons held and not one that changed, so they are added up as bits: left
    // and middle together give 5. Form_MouseMove tests only bit 1, so a further button does not
    // interrupt a canvas drag.
    int16_t buttons = 0;
    if (e->buttons() & Qt::LeftButton)
        buttons |= 1;
    if (e->buttons() & Qt::RightButton)
        buttons |= 2;
    if (e->buttons() & Qt::MiddleButton)
        buttons |= 4;
    Form_MouseMove(buttons, Event_ShiftState(e->modifiers()), e->position().x(), e->position().y(),
                   e->globalPosition().toPoint());
}

void CanvasView::mouseReleaseEvent(QMouseEvent *e)
{
    Form_MouseUp(Event_Button(e->button()), Event_ShiftState(e->modifiers()), e->position().x(),
                 e->position().y());
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The base class would treat a double click as another press. It is not called, so the second
    // click arms no drag, while its release still goes through Form_MouseUp.
    if (e->button() == Qt::LeftButton)
        Form_DblClick();
}

void CanvasView::keyPressEvent(QKeyEvent *e)
{
    // The base class ignores keys it does not use, which passes them on to the parent widget.
    if (!Form_KeyDown(e->key(), Event_ShiftState(e->modifiers())))
        QWidget::keyPressEvent(e);
}

// ---- the canvases of the screens ---------------------------------------------------

void Screen_FormPlay_Redim(int16_t n)
{
    auto &v = screenWindows().Screen_FormPlay;
    // Screens count from 1, so 4 screens need the slots 0 to 4. A negative n is taken as 0 and
    // leaves one slot.
    const size_t size = size_t(std::max<int16_t>(n, 0)) + 1;
    for (size_t s = size; s < v.size(); ++s) {
        if (CanvasView *c = v[s].data()) {
            c->hide();
            // Deletion waits for the event loop, so a canvas can be dropped even from within one
            // of its own event handlers. Hiding it first takes it out of sight at once.
            c->deleteLater();
        }
    }
    // This only shrinks the list; a larger n adds no slots here.
    if (v.size() > size)
        v.resize(size);
}

QWidget *Form_Window(int16_t screen, int16_t kind)
{
    if (kind == Form_Canvas) {
        const auto &v = screenWindows().Screen_FormPlay;
        return screen >= 0 && size_t(screen) < v.size() ? v[size_t(screen)].data() : nullptr;
    }
    // A kind other than Form_Canvas is answered with the screen's play-out window.
    return screens::Screen_FormPlaying_Find(screen);
}

} // namespace qm::mainwin
