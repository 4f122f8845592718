#pragma once
// The editor canvas of one display screen and the per-screen window tables.
//
// The canvas shows the screen's current page as the renderer built and drew
// it on the screen's canvas form (render/paint.h): the form's back colour and
// every visible window control, at the zoom the item drawing used; the
// current window is outlined on top. Placing and sizing windows by mouse
// belongs to the layout editor.
//
// The play-out window of a screen is the screens module's Form_Playing
// (screens/screens.h keeps its table).

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace qm::mainwin {

class CanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CanvasView(int16_t screen, QWidget *parent = nullptr);
    int16_t screen() const { return screen_; }

    // The rectangle of window slot w of the page as the canvas draws it.
    QRect windowRect(int page, int w) const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int16_t screen_;
};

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
