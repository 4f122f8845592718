#include "hosted/media/videoview.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

namespace qm::media {

namespace {
const char *const kViewName = "qm-media-view";
// How long a view without a player keeps its last picture up: long enough
// for the next file of a play list to open.
constexpr int kOrphanMs = 3000;
// The longest a window's painting is held for a first picture: a loaded
// machine takes more than a second to decode it.
constexpr int kHoldMs = 3000;
} // namespace

VideoView *VideoView::of(QWidget *parent)
{
    if (auto *v = parent->findChild<VideoView *>(QLatin1String(kViewName), Qt::FindDirectChildrenOnly))
        return v;
    return new VideoView(parent);
}

VideoView::VideoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(kViewName));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    orphan_.setSingleShot(true);
    orphan_.setInterval(kOrphanMs);
    connect(&orphan_, &QTimer::timeout, this, [this] {
        if (!owner_)
            hide();
    });
    holdCap_.setSingleShot(true);
    holdCap_.setInterval(kHoldMs);
    connect(&holdCap_, &QTimer::timeout, this, [this] {
        held_ = 0;
        paintWindowAgain();
    });
}

VideoView::~VideoView()
{
    held_ = 0;
    paintWindowAgain();
}

void VideoView::holdWindow()
{
    QWidget *w = parentWidget();
    if (held_++ > 0 || !w || !w->isWindow() || isVisible())
        return;
    if (!w->updatesEnabled()) {
        // A play-out window just shown is held until its first step has
        // drawn (kFirstShowHeld): this view takes that hold over.
        if (!w->property(kFirstShowHeld).toBool())
            return;
        w->setProperty(kFirstShowHeld, false);
    } else if (!w->isVisible()) {
        return;
    } else {
        w->setUpdatesEnabled(false);
    }
    heldOff_ = true;
    holdCap_.start();
}

void VideoView::releaseWindow(bool onceShown)
{
    if (held_ == 0 || --held_ > 0)
        return;
    if (onceShown && heldOff_ && !isVisible() && wanted_) {
        releaseShown_ = true; // updateShown paints it, or the cap
        return;
    }
    paintWindowAgain();
}

void VideoView::paintWindowAgain()
{
    holdCap_.stop();
    releaseShown_ = false;
    if (heldOff_) {
        heldOff_ = false;
        if (QWidget *w = parentWidget()) {
            w->setUpdatesEnabled(true);
            // An exposure that came while held was dropped: the update that
            // the line above asks for would never reach the screen.
            w->repaint();
        }
    }
}

void VideoView::attach(const void *owner)
{
    owner_ = owner;
    wanted_ = true;
    orphan_.stop();
    raise();
    updateShown();
}

void VideoView::detach(const void *owner)
{
    if (owner_ != owner)
        return;
    owner_ = nullptr;
    // The picture may live in the player's decoder memory: keep a copy.
    if (!frame_.isNull())
        frame_ = frame_.copy();
    orphan_.start();
}

void VideoView::setFrame(const void *owner, const QImage &frame)
{
    if (owner_ != owner || frame.isNull())
        return;
    frame_ = frame;
    ++frames_;
    updateShown();
    update();
    emit frameShown();
}

bool VideoView::setDirect(std::function<void()> expose)
{
    if (!direct_) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        // Its own window only: the form and its other children stay drawn
        // through the backing store.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        direct_ = true;
    }
    expose_ = std::move(expose);
    return true;
}

quintptr VideoView::directWindow()
{
    if (!direct_)
        return 0;
    const quintptr id = quintptr(winId());
    // Clicks go through to the form, as they do through a drawn view.
    if (QWindow *w = windowHandle())
        w->setFlag(Qt::WindowTransparentForInput, testAttribute(Qt::WA_TransparentForMouseEvents));
    return id;
}

void VideoView::framePut(const void *owner)
{
    if (owner_ != owner || !direct_)
        return;
    put_ = true;
    ++frames_;
    updateShown();
    emit frameShown();
}

QPaintEngine *VideoView::paintEngine() const
{
    // Nothing of Qt's paints a direct view: its sink does.
    return direct_ ? nullptr : QWidget::paintEngine();
}

void VideoView::setWanted(bool on)
{
    wanted_ = on;
    updateShown();
}

void VideoView::updateShown()
{
    setVisible(wanted_ && (!frame_.isNull() || put_));
    if (releaseShown_ && held_ == 0 && (isVisible() || !wanted_))
        paintWindowAgain();
}

void VideoView::paintEvent(QPaintEvent *)
{
    if (direct_) {
        if (expose_)
            expose_();
        return;
    }
    QPainter p(this);
    if (frame_.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    if (frame_.size() != size())
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), frame_);
}

} // namespace qm::media
