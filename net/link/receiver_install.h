#pragma once
// The receiver program's wiring: the main window's commands that the
// receiver menu calls (system settings, about box), the main window's play
// menu items 5 and 6 in work mode 5, and the link's modules behind the
// receiver's hooks.

class QM__MDI;

namespace qm::net {

// The link behind the receiver's hooks: the slots (Net_Link_Dim), the log
// (Net_Info), the verification and command rows, the settings file, the list file and
// group 1's listening sockets.
void Receiver_Link_Install();
// The main window's part and the link's (Receiver_Link_Install).
void Receiver_Install(QM__MDI &mdi);

} // namespace qm::net
