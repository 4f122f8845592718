/*
 * Gives the network controller two ways to open the advertising window: a status hook, and a menu
 * hook that takes one name and passes others on.
 */
#include "admin/update_ctl.h"

#include "admin/updatewin.h"
#include "mainwin/menus.h"
#include "net/controller/menus.h"
#include "net/controller/status.h"

#include <cstring>

namespace qm::admin {

void Update_Controller_Install()
{
    netctl::netStatus().hooks.Update_Demo = [] { QM_UpdateDemo_Show(); };
    netctl::NetMenuHooks &h = netctl::netMenuHooks();
    auto before = std::move(h.NotYet);
    h.NotYet = [before](const char *array, int16_t index) {
        if (std::strcmp(array, "QM_UpdateDemo") == 0) {
            QM_UpdateDemo_Show();
            return;
        }
        // NotYet_Seen is looked up at call time, so it may be set after installation.
        if (before)
            before(array, index);
        else if (const auto &seen = mainwin::menuHooks().NotYet_Seen)
            seen(array, index);
    };
}

} // namespace qm::admin
