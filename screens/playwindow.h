#pragma once
// Form_Playing: the window in which one display screen plays. It has no
// border, caption or task-bar button and is placed exactly on the screen's
// rectangle of the virtual desktop, so that its client area is the picture of
// the LED screen. Placement needs X11 (or XWayland): a native Wayland session
// does not let a window choose its place.
//
// Rectangles are in display pixels; the program runs its windows at a device
// pixel ratio of 1 so that window pixels are display pixels.
//
// Painting, back to front: the back colour, the window controls of the layers
// (ScreensState::Playing_PaintControls, layer 0 first), the hosted controls
// (real child widgets that the renderer adds), then the cover box
// WinBoxPlaying when shown (black screen, the screen-setting frame, the
// background of the screen test).
//
// Keys are previewed: a key pressed in any control of the window reaches the
// window's own key handling first.
//
// A press finds the window's screen, gives it the default pointer, makes it
// the current screen and then, by mode, button and shift state
// (screens/events.h): in the screen setting drags the window to a new place
// for the settings dialog; while playing opens the pop-up menu of the work
// mode (right button), toggles play (Shift), drags the window (Ctrl), leaves
// the play-out display (Shift and Ctrl) or sets the stacking order (a plain
// press). The drag is the program's own: the window follows the pointer
// until the button is released, with or without a window manager, and what
// follows a drag runs at the release.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;

namespace qm::screens {

// The cover box: a picture at the window's full client size, shown in front
// of everything else on the window; mouse presses on it go on to the window
// (the colour label of the screen test on it takes its own). The network
// controller's remote-monitoring view PicLook is a picture of the same kind.
class PlayingCover : public QWidget {
    Q_OBJECT
public:
    explicit PlayingCover(QWidget *parent);
    // Clears the picture to a colour (it becomes the back colour).
    void setBackColor(const QColor &c);
    QColor backColor() const { return back_; }
    // The retained picture; drawn into by its users, shown on the next repaint.
    QImage &picture() { return picture_; }
    const QImage &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QColor back_;
    QImage picture_;
};

class Form_Playing : public QWidget {
    Q_OBJECT
public:
    // Loads the window of screen index `screen`, hidden.
    explicit Form_Playing(int16_t screen, QWidget *parent = nullptr);
    ~Form_Playing() override;

    int16_t screenIndex() const { return screen_; }

    // Places the window on a rectangle of the virtual desktop.
    void placeOn(const QRect &rect);
    // Top-most (in front of other programs' windows) or not.
    void setTopMost(bool on);
    bool topMost() const;

    // Back colour under the window controls (black at load).
    QColor backColor() const { return back_; }
    void setBackColor(const QColor &c);

    // The idle pointer (fully transparent) or the default pointer.
    void setIdlePointer(bool idle);
    bool idlePointer() const { return idle_; }

    // The window's own controls.
    PlayingCover *WinBoxPlaying() const { return cover_; }
    QLabel *SspShow() const { return sspShow_; }       // power-off countdown panel (261 x 45)
    QLabel *LabTest() const { return labTest_; }       // LabTest(0): colour values of the screen test
    PlayingCover *PicLook() const { return picLook_; } // network controller: the monitoring view
    QLabel *LabLook() const { return labLook_; }       // its text, kept at the top right

    // Gives the window's texts the current language's font.
    void StatusBarList_Info();
    void LIST_UpDn() {}

    // Key handling of the window (key preview): true when the key was used
    // and goes no further.
    bool Form_KeyDown(int key, int16_t shift);
    // A press on the window (button and shift codes of screens/events.h,
    // global position in pixels): what mousePressEvent does.
    void Form_MouseDown(int16_t button, int16_t shift, QPoint global);
    // A double click: the play options of the work mode.
    void Form_DblClick(QPoint global);
    // A press on the remote-monitoring view.
    void PicLook_MouseDown(int16_t button, int16_t shift, QPoint global);
    // A click on the colour label: black text becomes white, any other black.
    void LabTest_Click(int16_t index);

    // The screen-setting frame, drawn only while nothing plays and the
    // settings dialog or the screen test is open: mark 1 draws the frame and
    // text of `screen` from its entry of the settings dialog's working copy
    // on that screen's window; mark 0 first takes this window's place as the
    // entry's new place (nothing at all when the window did not move).
    void Form_Draw(int16_t mark, int16_t screen);

    // True while the window follows the pointer.
    bool dragging() const { return drag_.on; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The window follows the pointer from `global` until the button is
    // released; then `after` runs.
    void Drag_Start(QPoint global, std::function<void()> after);
    void Drag_End(bool released);
    // The stacking order after a plain press on the window of screen s.
    void Stacking(int16_t s);
    // Draws the frame and text of a screen's entry on this window's cover box.
    void Frame_Draw(int16_t screen, const QRect &place);

    struct Drag {
        bool on = false;
        QPoint pointerFrom; // global pointer position at the press
        QPoint placeFrom;   // the window's place then
        std::function<void()> after;
    };

    int16_t screen_;
    QColor back_ = Qt::black;
    bool idle_ = false;
    PlayingCover *cover_ = nullptr;
    QLabel *sspShow_ = nullptr;
    QLabel *labTest_ = nullptr;
    PlayingCover *picLook_ = nullptr;
    QLabel *labLook_ = nullptr;
    Drag drag_;
};

} // namespace qm::screens
