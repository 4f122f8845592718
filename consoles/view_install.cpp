#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the live-broadcast console into the program.
void ViewConsole_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
