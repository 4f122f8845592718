#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the stage-text grid and its play into the program.
void TextPlay_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
