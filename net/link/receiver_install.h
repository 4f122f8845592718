#pragma once
// The receiver program's wiring: the main window's commands that the
// receiver menu calls (system settings, about box), the main window's play
// menu items 5 and 6 in work mode 5, and the link's modules behind the
// receiver's hooks.

class QM__MDI;

namespace qm::net {

void Receiver_Install(QM__MDI &mdi);

} // namespace qm::net
