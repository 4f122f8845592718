/*
 * Turns down what a page asks for beyond its own area and keeps its view in step with a window's
 * container. The page's constructor answers the request signals, while the overrides in the header
 * answer the calls that return a value. The clip function suits repeated calls: it compares before
 * it sets, so an unchanged container moves and resizes nothing.
 */
#include "hosted/web/quietpage.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWidget>

namespace qm::hosted::web {

QuietPage::QuietPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature f) { setFeaturePermission(origin, f, PermissionDeniedByUser); });
    connect(this, &QWebEnginePage::fullScreenRequested, this, [](QWebEngineFullScreenRequest r) { r.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest r) { r.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest r) { r.reject(); });
}

void Web_QuietSettings(QWebEngineSettings *s)
{
    using A = QWebEngineSettings;
    s->setAttribute(A::JavascriptCanOpenWindows, false);
    s->setAttribute(A::JavascriptCanAccessClipboard, false);
    s->setAttribute(A::JavascriptCanPaste, false);
    s->setAttribute(A::LocalContentCanAccessFileUrls, false);
    s->setAttribute(A::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(A::PluginsEnabled, false);
    s->setAttribute(A::FullScreenSupportEnabled, false);
    s->setAttribute(A::ScreenCaptureEnabled, false);
    s->setAttribute(A::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(A::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(A::NavigateOnDropEnabled, false);
    s->setAttribute(A::PdfViewerEnabled, false);
    s->setAttribute(A::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(A::FocusOnNavigationEnabled, false);
    s->setAttribute(A::PlaybackRequiresUserGesture, false); // a screen plays its pages' sound by itself
    // A link with a scheme the engine does not know, mailto: for instance, goes nowhere instead of
    // being handed to the desktop.
    s->setUnknownUrlSchemePolicy(A::DisallowUnknownUrlSchemes);
}

void Web_ClipResync(QWidget *parent, QWidget *clip, QWidget *view, const WinContainer *container,
                    const QRect &place, bool visible)
{
    if (!clip)
        return;
    // The clip is hidden, not deleted, so a later call with all three can show it again.
    if (!parent || !container || !view) {
        clip->hide();
        return;
    }
    // A new parent leaves the clip hidden, so the test at the end sees it as not visible and shows
    // and raises it on the new form.
    if (clip->parentWidget() != parent) {
        clip->setParent(parent);
        clip->hide();
    }
    const WinContainer &c = *container;
    const QRect box(c.left(), c.top(), c.width(), c.height());
    if (clip->geometry() != box)
        clip->setGeometry(box);
    // `place` counts from the clip's corner, as the view is its child; what reaches beyond the
    // box, such as a negative left, is cut off.
    if (view->geometry() != place)
        view->setGeometry(place);
    if (clip->isEnabled() != c.enabled)
        clip->setEnabled(c.enabled);
    const bool shown = visible && c.visible();
    // Raised only on the way from hidden to shown. isVisible also depends on the ancestors, so
    // under a hidden form this branch runs on each call.
    if (shown && !clip->isVisible()) {
        clip->show();
        clip->raise();
    } else if (!shown && clip->isVisible()) {
        clip->hide();
    }
}

} // namespace qm::hosted::web
