#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the media player window into the program.
void MediaWin_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
