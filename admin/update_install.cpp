/*
 * Connects the update and advertising windows to the main window by filling hooks: opening a file,
 * ending the program, logging, the timer's advertising call and the menu commands.
 */
#include "admin/update_install.h"

#include "admin/updatewin.h"
#include "mainwin/mainwindow.h"
#include "mainwin/shutdown.h"
#include "mainwin/timers.h"
#include "services/runlog.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstring>

namespace qm::admin {

void Update_DesktopHooks()
{
    UpdateHooks &h = updateHooks();
    h.openFile = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    h.exitProgram = [](int cause) {
        // The cause is stored first, so that it is in place when IDD_EXIT_Click runs.
        mainwin::exitState().Sys_ExitAction = int16_t(cause);
        mainwin::IDD_EXIT_Click();
    };
    h.log = [](const QString &line) { QM_RunLog_Write(line); };
}

void Update_Install(QM__MDI &mdi)
{
    updateWin().parent = &mdi;
    Update_DesktopHooks();
    mainwin::timerHooks().Demo_Show = [] { QM_UpdateDemo_Show(); };
    // The earlier handler is kept: unmatched commands, such as "StatusBarList" with index 4, go on
    // to it, and without one the answer is false.
    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before](const char *array, int16_t index) {
        // Index 0 from the help menu (modal), 1 from the status bar.
        if (std::strcmp(array, "IDD_QM_Update") == 0 && (index == 0 || index == 1)) {
            IDD_QM_Update_Show(index == 0);
            return true;
        }
        if (std::strcmp(array, "StatusBarList") == 0 && index == 5) {
            QM_UpdateDemo_Show();
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::admin
