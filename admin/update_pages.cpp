/*
 * Fills the page hooks of the update windows with a web view: one hook creates it, the other loads
 * an address into it and can report the outcome once. Remote addresses are loaded directly, while
 * local files are read here and handed over as text, because the page class accepts no file
 * addresses.
 */
#include "admin/update_pages.h"

#include "admin/updatewin.h"
#include "hosted/web/quietpage.h"
#include "hosted/web/webview.h"
#include "platform/files.h"

#include <QFile>
#include <QWebEngineView>

#include <memory>

namespace qm::admin {

namespace {

constexpr qint64 kLocalPageMax = 1024 * 1024;

// Goes only to https pages and to the blank page.
class SitePage : public hosted::web::QuietPage {
public:
    using QuietPage::QuietPage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // setHtml loads its text as a data address, so refusing that scheme would keep the local
        // page from showing.
        return url.scheme() == QLatin1String("https") || url == QUrl(QStringLiteral("about:blank"))
            || url.scheme() == QLatin1String("data");
    }
};

} // namespace

void Update_Pages_Install()
{
    UpdatePageHooks &p = updateWin().pages;
    p.Page_Create = [](QWidget *parent) -> QWidget * {
        auto *view = new QWebEngineView(parent);
        auto *page = new SitePage(hosted::web::Web_Profile(), view);
        hosted::web::Web_QuietSettings(page->settings());
        view->setPage(page);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        return view;
    };
    p.Page_Go = [](QWidget *w, const QUrl &url, std::function<void(bool)> done) {
        auto *view = qobject_cast<QWebEngineView *>(w);
        if (!view)
            return;
        if (done) {
            // loadFinished fires for each load of the view, so the connection removes itself at
            // the first one. The shared pointer lets the lambda reach its own connection.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(view, &QWebEngineView::loadFinished, view, [once, done](bool ok) {
                QObject::disconnect(*once);
                done(ok);
            });
        }
        if (url.isLocalFile()) {
            // The profile loads no file addresses: the page's text is shown as it stands.
            QByteArray page;
            if (!file::readRegular(url.toLocalFile(), kLocalPageMax, page).ok()) {
                view->setUrl(QUrl(QStringLiteral("about:blank")));
                return;
            }
            view->setHtml(QString::fromUtf8(page));
            return;
        }
        view->setUrl(url);
    };
}

} // namespace qm::admin
