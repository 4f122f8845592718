#pragma once
// The picture of the players of one window: a child of the window's widget
// that shows the last picture a player gave it, scaled to its place. It
// belongs to the parent, not to a player, so that a player that follows
// another in the same window draws into the same view, and the old picture
// stays until the new player's first one arrives.

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qm::media {

class VideoView final : public QWidget {
    Q_OBJECT
public:
    // The view of parent, made on first use.
    static VideoView *of(QWidget *parent);
    ~VideoView() override;

    // The player identified by owner now draws here; a previous owner's
    // later pictures and detach are ignored.
    void attach(const void *owner);
    // The owner lets go: the view keeps its picture (as its own copy) and
    // hides itself when no player has taken it over within a short time.
    void detach(const void *owner);
    bool ownedBy(const void *owner) const { return owner_ == owner; }

    // A new picture of owner; the first one shows the view.
    void setFrame(const void *owner, const QImage &frame);
    QImage frame() const { return frame_; }

    // The pictures go straight to the view's own native window: a video
    // sink of the media framework puts them there from its shared memory,
    // not through the window's backing store, and expose() puts the last
    // one again when the window system asks. Only on X11; false elsewhere
    // (and the view stays as it was). Once direct, the view stays so.
    bool setDirect(std::function<void()> expose);
    bool direct() const { return direct_; }
    // The window of a direct view.
    quintptr directWindow();
    // Owner's sink put a picture into the window: counted and shown as a
    // picture given by setFrame.
    void framePut(const void *owner);
    QPaintEngine *paintEngine() const override;
    // Frames shown since the view was made (tests and measurements).
    qint64 frameCount() const { return frames_; }

    // Shown by the owner's wish and only once it has a picture.
    void setWanted(bool on);

    // While a player of a window that shows no picture here opens its
    // file, the window (the view's parent, when it is a window of its own)
    // is not painted: the screen keeps what it showed, not the window's
    // bare background, until the first picture is in. Holds nest; the last
    // release, or kHoldMs after the first hold, paints the window again.
    // A release onceShown (the player has its first picture) paints it when
    // the view shows that picture: painting the window before would show its
    // background where the picture is to come.
    void holdWindow();
    // The property of a play-out window whose painting its showing holds
    // until its first play step has drawn; a view's hold takes it over.
    static constexpr const char *kFirstShowHeld = "qmFirstShowHeld";
    void releaseWindow(bool onceShown = false);
    bool holdingWindow() const { return held_ > 0; }

signals:
    void frameShown(); // after each new picture (measurements)

protected:
    void paintEvent(QPaintEvent *) override;

private:
    explicit VideoView(QWidget *parent);
    void updateShown();

    const void *owner_ = nullptr;
    QImage frame_;
    bool direct_ = false;
    bool put_ = false; // a direct picture is in the window
    std::function<void()> expose_;
    qint64 frames_ = 0;
    bool wanted_ = true;
    QTimer orphan_; // hides a view no player took over
    int held_ = 0;  // holds of the window's painting
    bool heldOff_ = false; // this view turned the window's painting off
    bool releaseShown_ = false; // the last release waits for the view to show
    void paintWindowAgain();
    QTimer holdCap_; // ends a hold that was not released
};

} // namespace qm::media
