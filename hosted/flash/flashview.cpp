/*
 * Shows a movie page in a web view and keeps what that page reports through its title. An address
 * stored by load() goes to the page through open(); a title that Flash_ParseTitle accepts replaces
 * the values meta() returns, while play, pause and reload go the other way as scripts. The widgets
 * are built by make() once the form has a widget, and resync() fits them to the container. Between
 * two movies a picture of the old one covers the view, so unload() has to come before load(),
 * which clears the values that picture depends on.
 */
#include "hosted/flash/flashview.h"

#include "hosted/web/quietpage.h"
#include "hosted/web/webview.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWidget>

namespace qm::hosted::flash {

// For example "qmflash:550:400:12:30:shown" splits into six parts and gives 550 x 400, 12 frames a
// second, 30 frames, shown. Another count of parts, another first word or a bad number returns the
// default values, with ready false.
FlashMeta Flash_ParseTitle(const QString &title)
{
    FlashMeta m;
    const QStringList parts = title.split(u':');
    const bool shown = parts.size() == 6 && parts[5] == u"shown";
    if ((parts.size() != 5 && !shown) || parts[0] != u"qmflash")
        return m;
    bool ok[4] = {};
    const double w = parts[1].toDouble(&ok[0]);
    const double h = parts[2].toDouble(&ok[1]);
    const double rate = parts[3].toDouble(&ok[2]);
    const qlonglong frames = parts[4].toLongLong(&ok[3]);
    // The ranges are written as negated tests so that a NaN, which compares false with everything,
    // is refused too. The upper limits keep the int32_t conversions below in range.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !(w >= 0 && w < 1e6) || !(h >= 0 && h < 1e6) ||
        !(rate >= 0 && rate < 1e4) || frames < 0 || frames > 0x7FFFFFFF)
        return m;
    m.ready = true;
    // Sizes may be fractions; adding 0.5 rounds them to the nearest pixel, so 549.6 becomes 550.
    m.width = int32_t(w + 0.5);
    m.height = int32_t(h + 0.5);
    m.rate = rate;
    m.frames = int32_t(frames);
    m.shown = shown;
    return m;
}

namespace {

// A page that stays on our page of the loopback server.
class FlashPage : public web::QuietPage {
public:
    using QuietPage::QuietPage;
    QUrl allowed; // our page, without its query

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        // unload() opens this address, so it has to pass although it is not the allowed page.
        if (url == QUrl(QStringLiteral("about:blank")))
            return true;
        // The query carries the movie and differs from load to load, so it is cut off before
        // comparing. With allowed empty, nothing but the blank page opens.
        return isMainFrame && !allowed.isEmpty() &&
               url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == allowed;
    }
};

class FlashView : public FlashControl {
public:
    FlashView(ControlForm &form, WinContainer *container) : form_(form), container_(container)
    {
        stop_.setSingleShot(true);
        QObject::connect(&stop_, &QTimer::timeout, [this] { pause(); });
        lift_.setSingleShot(true);
        QObject::connect(&lift_, &QTimer::timeout, [this] { dropCurtain(); });
    }
    ~FlashView() override
    {
        // Both are children of the form's widget, which may have deleted them already; the
        // QPointers are then null and the deletes do nothing. The clip takes the view and its page
        // with it.
        delete curtain_.data();
        delete clip_.data();
    }

    void setVisible(bool on) override
    {
        visible_ = on;
        if (!on)
            dropCurtain();
        resync();
    }
    void setPlace(const QRect &place) override
    {
        place_ = place;
        resync();
    }
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef) override {}
    QObject *object() override
    {
        // Builds the view on demand; the result is null while the form has no widget.
        make();
        return view_.data();
    }

    void load(const QUrl &page) override
    {
        // Cleared at once, so that meta() does not report the movie before as ready while this one
        // loads.
        meta_ = FlashMeta();
        // Kept even when no view can be built yet: make() opens it once the form has its widget.
        url_ = page;
        if (make())
            open();
    }
    void unload() override
    {
        // Has to come before the values are cleared, since a curtain goes up only while
        // meta_.ready holds.
        raiseCurtain();
        meta_ = FlashMeta();
        url_ = QUrl(QStringLiteral("about:blank"));
        if (view_)
            open();
    }
    void reload() override { run("qmFlash.reload()"); }
    void play() override { run("qmFlash.play()"); }
    void pause() override { run("qmFlash.pause()"); }
    void stopIn(int64_t ms) override
    {
        // A new time replaces the one pending. QTimer takes an int, so longer times are cut to
        // 0x7FFFFFFF ms.
        if (ms < 0)
            stop_.stop();
        else
            stop_.start(int(std::min<int64_t>(ms, 0x7FFFFFFF)));
    }
    FlashMeta meta() const override { return meta_; }

    void resync() override
    {
        QWidget *parent = qobject_cast<QWidget *>(form_.widget);
        if (parent && container_ && !make())
            return;
        web::Web_ClipResync(parent, clip_, view_, container_, place_, visible_);
        if (curtain_ && (!clip_ || !clip_->isVisible()))
            dropCurtain(); // the window went: its last picture with it
    }

private:
    void open()
    {
        // Set before setUrl(), because the navigation is checked against it. An address that is
        // not http, such as about:blank, leaves it empty.
        page_->allowed =
            url_.scheme() == u"http" ? url_.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) : QUrl();
        page_->setUrl(url_);
    }
    void run(const char *script)
    {
        // Before the page exists a command is dropped, not queued.
        if (page_)
            page_->runJavaScript(QString::fromLatin1(script));
    }
    bool make()
    {
        // view_ turns null if the form's widget deletes the view, and the next call then builds a
        // new one.
        if (view_)
            return true;
        QWidget *parent = qobject_cast<QWidget *>(form_.widget);
        if (!parent)
            return false;
        auto *clip = new QWidget(parent);
        clip->setObjectName(QStringLiteral("FlashClip"));
        clip->hide();
        auto *view = new QWebEngineView(clip);
        auto *page = new FlashPage(web::Web_Profile(), view);
        web::Web_QuietSettings(page->settings());
        page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        page->setBackgroundColor(Qt::black);
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setFocusPolicy(Qt::NoFocus);
        view->setGeometry(place_);
        // The view is the connection's context, so no title reaches this object after the view is
        // gone.
        QObject::connect(page, &QWebEnginePage::titleChanged, view, [this](const QString &title) {
            const FlashMeta m = Flash_ParseTitle(title);
            // A title in another form, such as a blank page's, leaves the cached values as they
            // are.
            if (m.ready)
                meta_ = m;
            if (m.shown && curtain_)
                lift_.start(kLiftMs); // once the view has put that picture up
        });
        clip_ = clip;
        view_ = view;
        page_ = page;
        if (!url_.isEmpty())
            open();
        return true;
    }

    // The last picture of a movie that goes, over the view while the next
    // one loads: the page between two movies is blank, and the view white
    // while it loads.
    void raiseCurtain()
    {
        lift_.stop();
        if (curtain_ || !clip_ || !view_ || !clip_->isVisible() || !meta_.ready)
            return; // one up already, or nothing to keep
        QWidget *parent = clip_->parentWidget();
        const QPixmap picture = clip_->grab();
        if (!parent || picture.isNull())
            return;
        auto *curtain = new QLabel(parent);
        curtain->setObjectName(QStringLiteral("FlashCurtain"));
        curtain->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The curtain is a sibling of the clip, so the clip's geometry fits it unchanged.
        curtain->setGeometry(clip_->geometry());
        curtain->setPixmap(picture);
        curtain->show();
        curtain->raise();
        curtain_ = curtain;
        lift_.start(kCurtainMs);
    }
    void dropCurtain()
    {
        lift_.stop();
        // The QPointer clears itself, so a second call does nothing.
        delete curtain_.data();
    }

    // After the next movie's first picture, before the curtain goes.
    static constexpr int kLiftMs = 60;
    // The longest a curtain stays without a next picture.
    static constexpr int kCurtainMs = 10000;

    // Held by reference: the form has to outlive this control.
    ControlForm &form_;
    WinContainer *container_ = nullptr; // owns the slot that owns this control
    QPointer<QLabel> curtain_;
    QTimer lift_;
    QPointer<QWidget> clip_;
    QPointer<QWebEngineView> view_;
    QPointer<FlashPage> page_;
    QTimer stop_;
    QRect place_;
    QUrl url_;
    FlashMeta meta_;
    bool visible_ = false;
};

} // namespace

std::unique_ptr<FlashControl> Flash_View_Create(ControlForm &form, const QString &name)
{
    // Without a slot of that name the container is null, and resync() then builds no view.
    HostSlot *slot = form.findHost(name);
    return std::make_unique<FlashView>(form, slot ? slot->container : nullptr);
}

void Flash_View_Install()
{
    RenderHooks &h = renderState().hooks;
    // The capture copies the earlier maker before the assignment replaces it, which chains the
    // two.
    h.Host_Create = [before = h.Host_Create](HostKind kind, ControlForm &form,
                                             const QString &name) -> std::unique_ptr<HostedControl> {
        if (kind == HostKind::Flash)
            return Flash_View_Create(form, name);
        return before ? before(kind, form, name) : nullptr;
    };
}

} // namespace qm::hosted::flash
