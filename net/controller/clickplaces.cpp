/*
 * Lists the desktop rectangles of the window's visible parts as text lines, then the ids of the
 * play-out windows. A rectangle starts in the coordinates of the widget that draws the part, is
 * moved by onDesktop and written by place. Hidden bars, buttons and menus are skipped, so the
 * result depends on what is on show at the call.
 */
#include "net/controller/clickplaces.h"

#include "net/controller/netwin.h"

#include "layout/layoutmodel.h"
#include "screens/playwindow.h"
#include "screens/screens.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace qm::netctl {

namespace {

QString place(const QString &name, const QRect &r)
{
    return QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect onDesktop(const QWidget *w, const QRect &r)
{
    return QRect(w->mapToGlobal(r.topLeft()), r.size());
}

} // namespace

QStringList ZNet_ClickPlaces(const QM_ZNet &w)
{
    QStringList out;
    for (const QToolBar *bar : {w.ToolbarMenu, w.ToolbarNet, w.ToolbarLook, w.ToolbarLog}) {
        if (!bar || !bar->isVisible())
            continue;
        for (QAction *a : bar->actions()) {
            const QWidget *b = bar->widgetForAction(a);
            // An action without an objectName has nothing to be reported under, and
            // widgetForAction gives null where the bar has no widget for the action.
            if (a->objectName().isEmpty() || a->isSeparator() || !b || !b->isVisible())
                continue;
            out << place(a->objectName() + QStringLiteral("_Button"), onDesktop(b, b->rect()));
        }
    }
    if (const QTabBar *tabs = w.SSTabMode ? w.SSTabMode->tabBar() : nullptr; tabs && tabs->isVisible())
        for (int t = 0; t < tabs->count(); ++t)
            out << place(QStringLiteral("SSTabMode_Tab_%1_Head").arg(t), onDesktop(tabs, tabs->tabRect(t)));
    if (const QMenuBar *bar = w.menuBar(); bar && bar->isVisible())
        for (QAction *a : bar->actions())
            if (a->isVisible() && !a->objectName().isEmpty())
                out << place(a->objectName() + QStringLiteral("_Title"), onDesktop(bar, bar->actionGeometry(a)));
    // findChildren searches all levels, so open submenus are found too; a closed menu still exists
    // as a child but is not visible.
    for (const QMenu *m : w.findChildren<QMenu *>()) {
        if (!m->isVisible())
            continue;
        for (QAction *a : m->actions())
            if (a->isVisible() && !a->isSeparator() && !a->objectName().isEmpty())
                out << place(a->objectName() + QStringLiteral("_Item"), onDesktop(m, m->actionGeometry(a)));
    }
    // Screens count from 1. internalWinId() gives 0 while a window has no native handle, where
    // winId() would create one, so asking for the report does not change the windows.
    for (int16_t n = 1; n <= layout().Screen_Count; ++n)
        if (const QWidget *f = screens::Screen_FormPlaying_Find(n))
            if (const WId id = f->internalWinId())
                out << QStringLiteral("Screen_%1_WinId %2").arg(n).arg(id);
    return out;
}

} // namespace qm::netctl
