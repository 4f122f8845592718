#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the floating play bar and its command codes into the program.
void PlayBar_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
