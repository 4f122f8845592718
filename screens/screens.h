#pragma once
// The screen windows of the program: one borderless play-out window per
// display screen (Form_Playing, screens/playwindow.h) and the one hidden work
// window (Form_Play_Use, screens/workwindow.h) that owns the program's message
// box and its closing timer.
//
// The windows are thin. What a play-out window shows comes from the window
// renderer through Playing_PaintControls; what its presses and menus do
// belongs to the main window, which installs the hooks below. Every hook is
// optional: unset, the event does nothing.
//
// The windows need a QApplication; without one (headless programs and
// tests) no window is created and the accessors give nullptr.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QWidget;

namespace qm::screens {

class Form_Playing;
class Form_Play_Use;

struct ScreensState {
    // Play-out window of each screen index (0 exists, screens use 1 upward),
    // created when first used; sized by the screen tables' re-size.
    std::vector<QPointer<Form_Playing>> Screen_FormPlaying;
    // The hidden work window, created when first used.
    QPointer<Form_Play_Use> workWindow;

    // ---- hooks of the main window ----------------------------------------
    // Play menu command by entry (0 play or stop, 6 screen show or exit).
    std::function<void(int16_t index)> I_PLAY_Click;
    // The exit command, the full shut-down.
    std::function<void()> IDD_EXIT_Click;
    // The rest of a press on a play-out window once its screen is known and
    // its pointer restored: the screen lists, the drag of the screen setting,
    // the pop-up menus and the stacking order (button and shift codes of
    // screens/events.h; global position in pixels).
    std::function<void(int16_t screen, int16_t button, int16_t shift, QPoint global)> Playing_MouseDown;
    // A double click on a play-out window: the play-options menu of the work mode.
    std::function<void(int16_t screen, QPoint global)> Playing_DblClick;

    // ---- hook of the window renderer -------------------------------------
    // Paints the window controls of a screen onto its play-out window, layer 0
    // first, over the back colour; exposed is the part to repaint.
    std::function<void(int16_t screen, QPainter &painter, const QRect &exposed)> Playing_PaintControls;

    // The platform's plain warning box of the windows' error traps (text,
    // title); unset: a modal box with the warning icon. Tests replace it.
    std::function<void(const QString &text, const QString &title)> plainWarning;

    ScreensState() = default;
    ScreensState(const ScreensState &) = delete;
    ScreensState &operator=(const ScreensState &) = delete;
    ~ScreensState(); // deletes the windows while the application still exists
};

ScreensState &screens();

// The play-out window of screen index s, created (hidden) when missing;
// nullptr for an index outside 0 .. Max_Screen or without a QApplication.
Form_Playing *Screen_FormPlaying(int16_t s);
// The same without creating it.
Form_Playing *Screen_FormPlaying_Find(int16_t s);
// Sizes the table for indexes 0 .. n: the windows up to n stay, those above
// are hidden and deleted once the event loop runs again (their screens no
// longer exist). Nothing is created here.
void Screen_FormPlaying_Redim(int16_t n);
// The screen a play-out window belongs to: the first index whose window it
// is; 1 when it is in none.
int16_t Playing_ScreenOf(const QWidget *window);

// The hidden work window, created on first use; creating it installs the
// message box's presenter and closing timer (services/msgbox.h). nullptr
// without a QApplication.
Form_Play_Use *workWindow();

// Shows an error of a window's trap in the plain warning box, text 1 as title.
void Screens_PlainWarning(QWidget *owner, const QString &text);
// Runs a handler body and traps its errors into the plain warning box.
void Screens_Trap(QWidget *owner, const std::function<void()> &body);

} // namespace qm::screens
