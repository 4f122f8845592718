/*
 * Calls the console installers in a fixed order; where two wrap the same hook, the later is
 * entered first.
 */
#include "consoles/install.h"

namespace qm::consoles {

void Consoles_Install(QM__MDI &mdi)
{
    PlayBar_Install(mdi);
    FileList_Install(mdi);
    MediaWin_Install(mdi);
    TextConsole_Install(mdi);
    TextPlay_Install(mdi);
    ViewConsole_Install(mdi);
    QueueCall_Install(mdi);
    Match_Install(mdi);
    Notice_Install(mdi);
}

} // namespace qm::consoles
