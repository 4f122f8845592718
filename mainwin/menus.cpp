#include "mainwin/menus.h"

#include "services/lang.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

namespace qm::mainwin {

const QList<MenuEntryDef> &Menu_Tree()
{
    static const QList<MenuEntryDef> tree;
    return tree;
}

Menus::Menus(QMenuBar *bar, QWidget *owner) : QObject(owner) { Q_UNUSED(bar); }

QAction *Menus::entry(const QString &array, int index) const
{
    auto it = arrays_.find(array);
    if (it == arrays_.end() || index < 0 || index >= it->size())
        throw std::out_of_range("menu entry");
    return it->at(index);
}

int Menus::count(const QString &array) const { return arrays_.value(array).size(); }

QMenu *Menus::menu(const QString &array) const { return menus_.value(array); }

void Menus::setHandler(const QString &array, std::function<void(int16_t)> handler)
{
    handlers_[array] = std::move(handler);
}

void Menus::click(const QString &array, int16_t index)
{
    auto it = handlers_.find(array);
    if (it != handlers_.end() && *it)
        (*it)(index);
}

void Menus::Texts_Apply(int32_t langNo) { Q_UNUSED(langNo); }

} // namespace qm::mainwin
