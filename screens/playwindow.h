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

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>

class QLabel;

namespace qm::screens {

// The cover box: a picture at the window's full client size, shown in front
// of everything else on the window; mouse presses go through to the window.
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
    QLabel *SspShow() const { return sspShow_; } // power-off countdown panel (261 x 45)

    // Gives the window's texts the current language's font.
    void StatusBarList_Info();
    void LIST_UpDn() {}

    // Key handling of the window (key preview): true when the key was used
    // and goes no further.
    bool Form_KeyDown(int key, int16_t shift);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    int16_t screen_;
    QColor back_ = Qt::black;
    bool idle_ = false;
    PlayingCover *cover_ = nullptr;
    QLabel *sspShow_ = nullptr;
};

} // namespace qm::screens
