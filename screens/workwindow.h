#pragma once
// Form_Play_Use: the one hidden work window of the program. It owns the
// program's message box and carries the timer TimerMsgBox that closes the box
// by itself; the off-screen picture buffers of the renderer and the colour
// view of the screen test come to it with their subsystems.
//
// The message box (services/msgbox.h) decides whether a box is shown and
// arms the closing timer; this window presents the box and closes it:
// - a box is a modal message box owned by this window, with the text as
//   plain text, the title and the icon of the style (16 stop, 32 question,
//   48 warning, 64 information, anything else none) and one OK button. It
//   runs its own event loop, so timers and handlers go on under it and may
//   open further boxes on top of it;
// - when TimerMsgBox fires, the newest open box whose title equals
//   MsgBox_Caption is closed as if its button were pressed; older boxes stay
//   until their button is pressed. Only this window's boxes are looked at.

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QTimer;

namespace qm::screens {

// The icon of a message-box style number (its icon bits, 16 to 64).
QMessageBox::Icon MsgBox_Icon(int32_t style);

class Form_Play_Use : public QWidget {
    Q_OBJECT
public:
    // Loads the window hidden. It does not install itself as the presenter:
    // workWindow() (screens/screens.h) creates the one window and does.
    explicit Form_Play_Use(QWidget *parent = nullptr);
    ~Form_Play_Use() override;

    // The closing timer (off while its interval is 0).
    QTimer *TimerMsgBox() const { return timerMsgBox_; }

    // Shows a modal box and returns when it is closed.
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

private:
    QTimer *timerMsgBox_ = nullptr;
    QList<QPointer<QMessageBox>> boxes_; // open boxes, oldest first
};

} // namespace qm::screens
