/*
 * Walks the widgets below the active modal dialog once and writes a text line for each place
 * found, in global screen coordinates. Tool bar buttons, tab heads and tree rows need passes of
 * their own, because they carry no widget name to go by. Each pass takes a rectangle in some
 * widget's own coordinates and maps it through that same widget.
 */
#include "net/link/dialogplaces.h"

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

namespace qm::net {

namespace {

QString place(const QString &name, const QRect &r)
{
    return QStringLiteral("Dlg_%1 %2 %3 %4 %5").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Only the corner is mapped; the size is carried over unchanged.
QRect global(const QWidget *w, const QRect &local)
{
    return QRect(w->mapToGlobal(local.topLeft()), local.size());
}

} // namespace

QStringList Net_ModalPlaces()
{
    const QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog)
        return {};
    QStringList lines{QStringLiteral("Modal ") + dialog->windowTitle()};
    for (const QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        // Qt gives its own inner widgets names beginning with "qt_", so these are left out.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            lines << place(w->objectName(), global(w, w->rect()));
        if (const auto *bar = qobject_cast<const QToolBar *>(w))
            for (QAction *a : bar->actions())
                if (QWidget *b = bar->widgetForAction(a); b && b->isVisible() && !a->objectName().isEmpty())
                    lines << place(a->objectName(), global(b, b->rect()));
        // Tab numbers count from 0, and tabRect is relative to the tab bar, not the panel.
        if (const auto *tabs = qobject_cast<const QTabWidget *>(w); tabs && !tabs->objectName().isEmpty())
            for (int i = 0; i < tabs->count(); ++i)
                lines << place(tabs->objectName() + QStringLiteral("_Tab_%1").arg(i),
                               global(tabs->tabBar(), tabs->tabBar()->tabRect(i)));
        if (const auto *tree = qobject_cast<const QTreeWidget *>(w))
            for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
                // The iterator also visits children of collapsed rows; their rectangle is invalid,
                // which drops them below.
                const QRect r = tree->visualItemRect(*it);
                if (r.isValid())
                    lines << place(QStringLiteral("Item_") + (*it)->text(0).trimmed().replace(u' ', u'_'),
                                   global(tree->viewport(), r));
            }
    }
    return lines;
}

} // namespace qm::net
