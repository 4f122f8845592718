#pragma once
// The editor canvas of one display screen and the per-screen window tables.
//
// The canvas shows the screen's current page: every window of the page as a
// rectangle in its background colour (WinInfo columns 16-23), scaled by the
// zoom, the current window outlined. Placing and sizing windows by mouse
// belongs to the layout editor.
//
// Until the play-out window of the screens module takes its place, the
// play-out window of a screen is a plain borderless black window with its
// cover panel "WinBoxPlaying".

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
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

// The per-screen windows (index = screen; index 0 has none).
struct ScreenWindows {
    std::vector<QPointer<CanvasView>> Screen_FormPlay;  // editor canvas of each screen
    std::vector<QPointer<QWidget>> Screen_FormPlaying; // play-out window of each screen
    // Makes the play-out window of a screen (the screens module installs its
    // own); without it the plain stand-in above. The owner is the main window.
    std::function<QWidget *(int16_t screen, QWidget *owner)> FormPlaying_Create;
};

ScreenWindows &screenWindows();

// The plain play-out window: borderless, black, hidden, owned by `owner`.
QWidget *Playout_StandIn(int16_t screen, QWidget *owner);

} // namespace qm::mainwin
