#include "consoles/install.h"

#include "consoles/queuecall_ui.h"
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"

#include <QPointer>

#include <cstring>

namespace qm::consoles {

// Wires the queue-calling console into the program: tools menu entry 4 opens
// it, the first system tick reopens it when it was open at the last exit, and
// the exit takes its place while it is shown.
void QueueCall_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> m(&mdi);
    const auto open = [m] { QueueCall_ShowForm(m); };
    mainwin::timerHooks().QueueCall_Open = open;
    mainwin::laterHooks().QueueCall_Place = [] { return QueueCall_WindowPlace(); };
    auto before = mdi.Command_Later;
    mdi.Command_Later = [open, before](const char *array, int16_t index) {
        if (std::strcmp(array, "I_TOOLS") == 0 && index == 4) {
            open();
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::consoles
