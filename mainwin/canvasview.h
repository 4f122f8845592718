#pragma once
// The editor canvas of one display screen and the per-screen window tables.
//
// The canvas shows the screen's current page: every window of the page as a
// rectangle in its background colour (WinInfo columns 16-23), scaled by the
// zoom, the current window outlined. Placing and sizing windows by mouse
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
    // The colour in which window slot w of the page is filled.
    static QColor windowColour(int16_t screen, int page, int w);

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

} // namespace qm::mainwin
