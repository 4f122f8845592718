#pragma once
// Where the controls of the dialog that is open now lie on the desktop, for
// the tests that drive the real network programs (their report switches):
// "Modal <title>", then one line "Dlg_<object name> <left> <top> <width>
// <height>" for each shown named widget and named tool bar action of the
// active modal dialog, "Dlg_<tab panel>_Tab_<n> ..." for the heads of its
// named tab panels and "Dlg_Item_<text> ..." for each shown row of its
// trees (blanks in the text as "_"). Nothing while no modal dialog is open.

#include <QStringList>

namespace qm::net {

QStringList Net_ModalPlaces();

} // namespace qm::net
