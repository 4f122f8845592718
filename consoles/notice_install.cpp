#include "consoles/install.h"

namespace qm::consoles {

// Wires the notice manager into the program.
void Notice_Install(QM__MDI &)
{
}

} // namespace qm::consoles
