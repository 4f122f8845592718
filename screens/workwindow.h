#pragma once
// Form_Play_Use: the one hidden work window of the program. It owns the
// program's message box and carries the timer TimerMsgBox that closes the box
// by itself; the off-screen picture buffers of the renderer and the colour
// view of the screen test come to it with their subsystems.
//
// The message box (services/msgbox.h) decides whether a box is shown and
// arms the closing timer; this window presents the box and closes it:
// - a box is a message box owned by this window, with the text as plain
//   text, the title and the icon of the style (16 stop, 32 question, 48
//   warning, 64 information, anything else none) and one OK button;
// - while the screens play (Play_State above 0) it is shown and the call
//   returns at once: a box never holds the play back. Otherwise it is modal
//   and the call returns when it closes; it runs its own event loop, so
//   timers and handlers go on under it and may open further boxes on top;
// - every box closes itself MsgBox_Seconds after it was shown, as if its
//   button were pressed, by a timer of its own: boxes opened over it or
//   closed before it do not change its time. A modal box closed under a
//   newer one has gone from the screen; its call returns after the newer
//   one's;
// - when TimerMsgBox fires, the newest open box whose title equals
//   MsgBox_Caption is closed as well (at most at its own time, since every
//   box arms that timer anew). Only this window's boxes are looked at.
//
// The colour view of the screen test: the window covers the primary screen
// with a still picture of the desktop; a white cross-hair (drawn inverting)
// follows the pointer and the label LabShow(0) gives the pointer's position
// and the colour of the picture's pixel under it. A press with any button
// ends the view (ScreensState::Sys_MouseColor back to 0) and hides the window.

#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QTimer;

namespace qm::screens {

// The icon of a message-box style number (its icon bits, 16 to 64).
QMessageBox::Icon MsgBox_Icon(int32_t style);

// The colour view's text at a point: "(120,45)", a line break (carriage
// return and line feed), "RGB(255,0,0)".
QString ColorView_Text(QPoint at, QRgb colour);
// The label's place: 5 pixels right of and below the point, or left of and
// above it where the label would pass the client's right or bottom edge.
QPoint ColorView_LabelPlace(QPoint at, QSize label, QSize client);

class Form_Play_Use : public QWidget {
    Q_OBJECT
public:
    // Loads the window hidden. It does not install itself as the presenter:
    // workWindow() (screens/screens.h) creates the one window and does.
    explicit Form_Play_Use(QWidget *parent = nullptr);
    ~Form_Play_Use() override;

    // The closing timer (off while its interval is 0).
    QTimer *TimerMsgBox() const { return timerMsgBox_; }

    // Shows a box: while the screens play it returns at once, otherwise
    // when the (modal) box is closed.
    void MsgBox_Show(const QString &text, const QString &title, int32_t style);
    // Closes the newest open box carrying that title as if its button were
    // pressed; false when there is none.
    bool MsgBox_Close(const QString &title);
    // Starts the closing timer with the interval in ms (a running timer starts
    // afresh); 0 or less stops it.
    void TimerMsgBox_Arm(int32_t intervalMs);
    // The open boxes, oldest first.
    QList<QMessageBox *> MsgBox_Open() const;

    // Makes this window the message box's presenter and closing timer.
    void MsgBox_Install();

    // ---- the colour view ----
    // Starts the view over `place` with the desktop's picture: the window is
    // shown with the cross-hair and the label.
    void ColorView_Start(const QRect &place, const QImage &desktop);
    // Takes a fresh picture of the desktop (the view stays as it is).
    void ColorView_Renew(const QImage &desktop);
    // What a move and a press to a point of the window do (pixels).
    void ColorView_MouseMove(QPoint at);
    void ColorView_MouseDown();
    bool LineTest_Visible() const { return lineTest_; }
    QPoint LineTest_At() const { return crossAt_; }
    QLabel *LabShow() const { return labShow_; }
    const QImage &ColorView_Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QTimer *timerMsgBox_ = nullptr;
    QList<QPointer<QMessageBox>> boxes_; // open boxes, oldest first
    QImage picture_;                     // the still picture of the colour view
    QLabel *labShow_ = nullptr;
    bool lineTest_ = false;              // the cross-hair shown
    QPoint crossAt_;
};

} // namespace qm::screens
