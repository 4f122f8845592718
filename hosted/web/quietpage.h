#pragma once
// What the browser controls of the web and Flash items share: a page that
// keeps to itself (no pop-up windows, permissions, full screen, protocol
// handlers, file system access, file choosers, script dialogs or console
// output), the quiet settings of their pages, and the clip widget that puts a
// view at its container's place.

#include "hosted/hostframe.h"

#include <QRect>
#include <QWebEnginePage>

class QWebEngineSettings;
class QWidget;

namespace qm::hosted::web {

// The pages decide themselves where they may go: acceptNavigationRequest.
class QuietPage : public QWebEnginePage {
public:
    QuietPage(QWebEngineProfile *profile, QObject *parent);

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override
    {
        return {};
    }
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }
};

// Nothing a page may do beyond showing itself and playing its sound.
void Web_QuietSettings(QWebEngineSettings *s);

// The clip widget and its view (a child of the clip at the item's place) on
// the form's widget `parent`, at the container's box with its input switch,
// shown while `visible` and the container is visible. Without a parent or a
// container the clip hides.
void Web_ClipResync(QWidget *parent, QWidget *clip, QWidget *view, const WinContainer *container,
                    const QRect &place, bool visible);

} // namespace qm::hosted::web
