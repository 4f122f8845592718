#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the sports-match console into the program.
void Match_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
