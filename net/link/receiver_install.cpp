#include "net/link/receiver_install.h"

#include "mainwin/mainwindow.h"
#include "net/link/receiver.h"

#include <QPointer>

#include <cstring>

namespace qm::net {

void Receiver_Install(QM__MDI &mdi)
{
    ReceiverHooks &h = receiver().hooks;
    QPointer<QM__MDI> m(&mdi);
    h.Sys_Show = [m] {
        if (m)
            m->IDD_QM_Sys();
    };
    h.About_Show = [m] {
        if (m)
            m->IDD_QM_About();
    };
    // The main window's play menu items 5 and 6 come here in work mode 5
    // as the receiver menu's items 6 and 0.
    auto before = mdi.Command_Later;
    mdi.Command_Later = [before](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_FILE_NetNet") == 0) {
            Receiver_MenuClick(index);
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::net
