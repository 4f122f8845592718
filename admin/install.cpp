#include "admin/install.h"

#include "admin/about_install.h"
#include "admin/filechoose.h"
#include "admin/help.h"
#include "admin/kanbanlog_ui.h"
#include "admin/userswin.h"
#include "admin/playlog_ui.h"
#include "admin/update_install.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/playback.h"

#include <QPointer>

namespace qm::admin {

void Admin_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> m(&mdi);
    mainwin::menuCmdHooks().QM_FileChoose = [m](const QString &filter, const QString &title,
                                                const QString &fileName) {
        return QM_FileChoose_Run(m, filter, title, fileName);
    };
    help().parent = &mdi;
    mainwin::PlayBack_Install(mdi);
    PlayLog_Install(mdi);
    About_Install(mdi);
    KanbanLog_Install(mdi);
    Update_Install(mdi);
    // The operators: the users file read at start, the password prompt
    // behind every operator check, and the users window behind it.
    users::Users_Install(mdi);
}

} // namespace qm::admin
