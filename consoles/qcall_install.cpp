#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the queue-calling console into the program.
void QueueCall_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
