/*
 * Hands EndSignals_Install a callback that runs the quiet exit, IDD_EXIT_Quiet.
 */
#include "programs/qmplay/signals.h"

#include "mainwin/endsignals.h"
#include "mainwin/shutdown.h"

namespace qmplay {

void Signals_Install()
{
    qm::mainwin::EndSignals_Install([] { qm::mainwin::IDD_EXIT_Quiet(); });
}

} // namespace qmplay
