#pragma once
// The editor canvas of one display screen and the per-screen window tables.
//
// The canvas shows the screen's current page as the renderer built and drew
// it on the screen's canvas form (render/paint.h): the form's back colour and
// every visible window control, at the zoom the item drawing used; the
// current window is outlined on top.
//
// On the canvas the operator selects a window by a press, moves it by a
// second press and a drag, sizes it by its eight handles, drags the division
// lines of a page template while the template gallery edits them, opens the
// item editor of the current item (double click, Enter) and turns pages and
// starts play with keys. The geometry of all this is screens/canvasgeom.h;
// the handlers here read the layout, call it and write the record, the
// containers and the pointer. Every change of the record marks the screen
// modified. All handlers act on the shared selection (Cur_Screen, Cur_Page,
// Cur_Win, Cur_File), whichever canvas receives the event.
//
// The play-out window of a screen is the screens module's Form_Playing
// (screens/screens.h keeps its table).

#include "screens/canvasgeom.h"
#include "screens/itemchooser.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm::mainwin {

// The canvas state (one for all canvases: the handlers act on the current screen).
struct CanvasState {
    int16_t Edit_DragHit = 0;  // handle found on the current window (screens::Hit_*); template
                               // editing: the edge 2, 4, 6 or 8 of window Edit_DragWin
    int16_t Edit_DragDown = 0; // 1 from an arming press until the release or a move over no handle
    int32_t Edit_MouseX = 0;   // canvas position of the previous move, rounded
    int32_t Edit_MouseY = 0;
    int16_t Edit_DragWin = 0;       // window whose edge the template line editing found
    int16_t Edit_LineDrag = 0;      // 1 while a template division line is dragged
    int16_t Edit_WinStateReset = 0; // 1: the next refresh blanks the current window's play status
    int16_t Win_AlignLast = -1;     // last alignment command of the window menu; -1 none
    screens::CanvasPointer Edit_Pointer = screens::CanvasPointer::Default; // pointer shown on the canvas
    // The guide lines of a template line drag: horizontal at Guide_Top,
    // vertical at Guide_Left (canvas pixels), each 2 pixels thick, white.
    bool Guide_HShown = false;
    bool Guide_VShown = false;
    int32_t Guide_Top = 0;
    int32_t Guide_Left = 0;
    // A Ctrl+left drag moves the canvas inside the main window.
    bool Ctrl_Drag = false;
    QPoint Ctrl_DragGlobal; // pointer at the press (global pixels)
    QPoint Ctrl_DragPlace;  // the canvas's place at the press
};

CanvasState &canvasState();

// What the canvas calls of the rooms above it; without a hook its step is
// left out.
struct CanvasHooks {
    // The size flags of the current window's live media (1 width, 2 height),
    // held by the hosted items (their Win_ResizeMark). A release with a flag
    // set re-places the media through MenuCmdHooks::Mci_Window_Put.
    std::function<int16_t &()> Win_ResizeMark;
    // The play control: SSCmdPlay_Click (0 play, 1 stop, 2 preview the page)
    // and QM_Playing (0 play every enabled screen).
    std::function<void(int16_t index)> SSCmdPlay_Click;
    std::function<void(int16_t mode)> QM_Playing;
    // The page template gallery: whether a template is chosen, the applying
    // of a dragged division line (PicPage_WinInit mode 2) and the gallery's
    // close request.
    std::function<bool()> ModePage_Chosen;
    std::function<void(int16_t mode)> PicPage_WinInit;
    std::function<void()> ModePage_Close;
    // The workspace background goes behind the canvas.
    std::function<void()> Play_Back_ToBack;
    // Shows a trapped error in the platform's modal box (text 1 as title,
    // warning icon). Unset: a QMessageBox.
    std::function<void(const QString &text)> Error_Box;
};

CanvasHooks &canvasHooks();

class CanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasView(int16_t screen, QWidget *parent = nullptr);
    int16_t screen() const { return screen_; }

    // The rectangle of window slot w of the page as the canvas draws it.
    QRect windowRect(int page, int w) const;

    // The handlers, in the codes of the form: buttons 1 left, 2 right, 4
    // middle; shift 2 Ctrl; positions in canvas pixels; global the pointer
    // on the display (pop-up menus, the canvas drag).
    void Form_MouseDown(int16_t button, int16_t shift, double x, double y, const QPoint &global);
    void Form_MouseMove(int16_t button, int16_t shift, double x, double y, const QPoint &global);
    void Form_MouseUp(int16_t button, int16_t shift, double x, double y);
    void Form_DblClick();
    // True when the key was taken (the others pass on).
    bool Form_KeyDown(int key, int16_t shift);
    // The canvas has no captions.
    void StatusBarList_Info() {}
    // The refresh after every selection (Form_Play_LIST_UpDn).
    void LIST_UpDn();
    // Opens (1) or closes (0) the item editor of the current item.
    void Win_Opt_Tools(int16_t mode);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void pointer(screens::CanvasPointer p);
    void toBack();
    void moveBranch(double x, double y);
    void templateBranch(double x, double y);

    int16_t screen_;
};

// The refresh after a selection, for the trees, the page list and the
// menus as for the canvas itself: the current item's kind, its redraw, the
// main window's status panels 2 and 3, the tree and the property window, and
// the open item editor following the selection.
void Form_Play_LIST_UpDn();
// Win_Opt_Tools of the canvas form: the item-editor chooser with the main
// window's shown kind and editor place (screens/itemchooser.h).
void Form_Play_Win_Opt_Tools(int16_t mode);
// The main window's side of the chooser: the kind shown and the place where
// item editors open.
screens::ChooserPlace Form_Play_ChooserPlace();

// The editor canvases (index = screen; index 0 has none).
struct ScreenWindows {
    std::vector<QPointer<CanvasView>> Screen_FormPlay; // editor canvas of each screen
    bool Resize_Installed = false;                     // the screen tables' re-size drops the surplus
};

ScreenWindows &screenWindows();

// Drops the canvases of the screens above n (hidden at once, deleted once
// the event loop runs again: the caller may run under one of their events).
void Screen_FormPlay_Redim(int16_t n);

// The window that shows the renderer's form of a screen: its canvas (form
// kind 0) or its play-out window (1); nullptr when it has none (none is made).
QWidget *Form_Window(int16_t screen, int16_t kind);

} // namespace qm::mainwin
