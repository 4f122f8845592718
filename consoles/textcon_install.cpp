#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the console frame and the stage-text console window into the program.
void TextConsole_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
