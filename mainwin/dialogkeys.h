#pragma once
// Enter in a box of one of our dialogs does what the box does with it
// (validates, goes on to the next box), and nothing more: Qt makes every
// push button of a dialog an "auto default" button that Enter presses (the
// first one when none has the focus), so that Enter in a place box would
// also press, say, the screen table's "Add". A dialog calls this once its
// buttons are made.

#include <QDialog>
#include <QPushButton>

namespace qm::mainwin {

inline void Dialog_EnterPressesNoButton(QDialog &dialog)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

} // namespace qm::mainwin
