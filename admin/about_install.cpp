/*
 * Connects the about box to the main window by filling the start-up hooks for the splash and
 * wrapping the window's command handler.
 */
#include "admin/about_install.h"

#include "admin/about.h"
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"

#include <cstring>

namespace qm::admin {

void About_Install(QM__MDI &mdi)
{
    about().parent = &mdi;
    mainwin::LaterHooks &later = mainwin::laterHooks();
    later.About_Show = [] { return About_Show(); };
    later.About_Unload = [] { About_Unload(); };
    // The previous handler is kept, so commands other than this one still reach it.
    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_About") == 0 && index == 0) {
            IDD_QM_About_Show();
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::admin
