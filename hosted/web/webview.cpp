/*
 * Gives the web items a Qt WebEngine view and restricts where its pages can go and what they can
 * load. The installed hook makes a control per slot; the control creates its widgets only when the
 * form has a widget, and until then it keeps the address, place, visibility and focus setting it
 * was given. Changes of place and visibility end in resync(), which passes the clip and the view
 * to Web_ClipResync(). The views share one profile, whose interceptor checks their requests, while
 * each page checks its own navigations.
 */
#include "hosted/web/webview.h"

#include "hosted/web/quietpage.h"

#include "platform/context.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

namespace qm::hosted::web {

bool WebEngine_SandboxOff(bool runsAsRoot, bool alreadySet)
{
    return runsAsRoot && !alreadySet;
}

QByteArray WebEngine_Flags(const QByteArray &given)
{
    // Flags that already mention the feature, whether to enable or to disable it, are left as they
    // are.
    if (given.contains("PaintHolding"))
        return given;
    return given.isEmpty() ? QByteArray("--disable-features=PaintHolding")
                           : given + " --disable-features=PaintHolding";
}

void WebEngine_Startup()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", WebEngine_Flags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    // Being set is what counts, not the value: a variable set to "0" is also left alone.
    if (WebEngine_SandboxOff(::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

namespace {

bool webScheme(const QString &scheme)
{
    // QUrl keeps schemes in lower case, so a plain comparison is enough.
    return scheme == u"http" || scheme == u"https";
}

// Requests of the pages for what they may load: never a file of this
// machine or another local scheme.
class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString s = info.requestUrl().scheme();
        // Wider than the rule for navigation: a page may use data, blob and WebSocket addresses
        // for its parts, though it cannot navigate to them.
        if (!webScheme(s) && s != u"data" && s != u"blob" && s != u"about" && s != u"ws" && s != u"wss")
            info.block(true);
    }
};

// The view's state: the profile, made on first use.
struct WebViewState {
    // Becomes null when the application object deletes the profile, so no dangling pointer stays
    // in the state.
    QPointer<QWebEngineProfile> profile;
};

// A page that goes only to the web, and to the blank page that empties the
// control.
class WebPage : public QuietPage {
public:
    using QuietPage::QuietPage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // The main-frame argument is ignored, so navigations inside frames follow the same rule.
        return webScheme(url.scheme()) || url == QUrl(QStringLiteral("about:blank"));
    }
};

class WebView : public WebControl {
public:
    WebView(ControlForm &form, WinContainer *container) : form_(form), container_(container) {}
    // Takes the view and its page along as children. If the form's widget was destroyed first, the
    // pointer is already null and nothing is deleted twice.
    ~WebView() override { delete clip_.data(); }

    void setVisible(bool on) override
    {
        // Stored before resync(), because the widgets may not exist yet.
        visible_ = on;
        resync();
    }
    void setPlace(const QRect &place) override
    {
        place_ = place;
        resync();
    }
    void setMenu(bool) override {}
    void setTabStop(bool on) override
    {
        tabStop_ = on;
        if (view_)
            view_->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    }
    void setBackColor(ColorRef) override {}
    QObject *object() override
    {
        // May leave the view unmade, so the result is null while the form has no widget.
        make();
        return view_.data();
    }

    void navigate(const QUrl &url) override
    {
        // Kept so that make() can load it if the form gets its widget only later.
        url_ = url;
        if (make())
            view_->page()->setUrl(url);
    }

    void onLoaded(std::function<void()> done) override { loaded_ = std::move(done); }

    void resync() override
    {
        QWidget *parent = qobject_cast<QWidget *>(form_.widget);
        // Makes the widgets once both the form's widget and the container exist. Otherwise the
        // call below gets what there is, which may be null pointers.
        if (parent && container_ && !make())
            return;
        Web_ClipResync(parent, clip_, view_, container_, place_, visible_);
    }

private:
    // The widgets, made on the form's widget once it has one; false without.
    bool make()
    {
        // Also null after the form's widget took the view down with it; a new set is then made on
        // the next widget.
        if (view_)
            return true;
        QWidget *parent = qobject_cast<QWidget *>(form_.widget);
        if (!parent)
            return false;
        auto *clip = new QWidget(parent);
        clip->setObjectName(QStringLiteral("WebClip"));
        clip->hide();
        auto *view = new QWebEngineView(clip);
        auto *page = new WebPage(Web_Profile(), view);
        Web_QuietSettings(page->settings());
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        view->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::NoFocus);
        view->setGeometry(place_);
        // The success flag is dropped, so a failed load is reported too. Capturing this is sound
        // because the destructor deletes the view, and the connection ends with it.
        QObject::connect(view, &QWebEngineView::loadFinished, view, [this](bool) {
            if (loaded_)
                loaded_();
        });
        clip_ = clip;
        view_ = view;
        // An address given before the widgets existed is loaded now.
        if (!url_.isEmpty())
            page->setUrl(url_);
        return true;
    }

    ControlForm &form_;
    WinContainer *container_ = nullptr; // owns the slot that owns this control
    QPointer<QWidget> clip_;
    QPointer<QWebEngineView> view_;
    QRect place_;
    QUrl url_;
    bool visible_ = false;
    bool tabStop_ = true;
    std::function<void()> loaded_;
};

} // namespace

QWebEngineProfile *Web_Profile()
{
    WebViewState &st = ctx().get<WebViewState>();
    if (!st.profile) {
        // Off the record: no storage name. Owned by the application so that
        // it outlives every page of it.
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setSpellCheckEnabled(false);
        p->setUrlRequestInterceptor(new Interceptor(p));
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest *d) { d->cancel(); });
        Web_QuietSettings(p->settings());
        st.profile = p;
    }
    return st.profile.data();
}

std::unique_ptr<WebControl> Web_View_Create(ControlForm &form, const QString &name)
{
    // An unknown name leaves the container null: resync() then makes no widgets, though navigate()
    // and object() still can.
    HostSlot *slot = form.findHost(name);
    return std::make_unique<WebView>(form, slot ? slot->container : nullptr);
}

void Web_View_Install()
{
    RenderHooks &h = renderState().hooks;
    // The maker installed so far is captured before the hook is overwritten, so that the other
    // kinds still reach it. If there was none, they get null.
    h.Host_Create = [before = h.Host_Create](HostKind kind, ControlForm &form,
                                             const QString &name) -> std::unique_ptr<HostedControl> {
        if (kind == HostKind::WebBrowser)
            return Web_View_Create(form, name);
        return before ? before(kind, form, name) : nullptr;
    };
}

} // namespace qm::hosted::web
