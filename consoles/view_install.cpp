#include "consoles/install.h"
#include "consoles/viewconsole.h"
#include "consoles/viewconsole_ui.h"

#include "editor/tree/opttools.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "services/globals.h"

#include <QLabel>
#include <QPointer>
#include <QToolBar>

#include <cstring>

namespace qm::consoles {

namespace {

bool liveMode()
{
    return sys().Sys_WorkMode == 8;
}

} // namespace

// Wires the live-broadcast console into the program: its exit, its
// minimise, the play marks that the main window clears, the play-all
// command of work mode 8 and the main window's page turns and level.
void ViewConsole_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> m(&mdi);
    ViewConsoleHooks &h = viewConsoleHooks();
    ViewConsole_Frame().hooks.Page_Spin = [m](int16_t screen, bool down) {
        if (!m)
            return;
        if (down)
            m->SpinWordPage_SpinDown(screen);
        else
            m->SpinWordPage_SpinUp(screen);
    };
    h.Level_Apply = [m](const ViewLevelControls &c) {
        if (m)
            ViewConsole_Level_Apply(*m, c);
    };
    h.TreeBar_Show = [](bool shown) {
        if (editor::QM_Opt_Tools *t = editor::Opt_Tools_Window())
            if (t->ToolbarOpt())
                t->ToolbarOpt()->setVisible(shown);
    };

    mainwin::LaterHooks &later = mainwin::laterHooks();
    auto exitBefore = later.Console_Exit;
    later.Console_Exit = [exitBefore] {
        if (liveMode() && viewConsole().Loaded == 1)
            QM__PlayView_IDD_EXIT_Click();
        if (exitBefore)
            exitBefore();
    };

    mainwin::PlayControlHooks &pc = mainwin::playControlHooks();
    auto minBefore = pc.Console_Minimise;
    pc.Console_Minimise = [minBefore] {
        if (liveMode() && viewConsoleHooks().Window_Minimise) {
            viewConsoleHooks().Window_Minimise();
            return;
        }
        if (minBefore)
            minBefore();
    };
    // The play menu's entry 5 minimises or restores the console.
    pc.PlayBar_ShowHide = [toggleBefore = pc.PlayBar_ShowHide] {
        if (liveMode() && viewConsoleHooks().Window_Toggle) {
            viewConsoleHooks().Window_Toggle();
            return;
        }
        if (toggleBefore)
            toggleBefore();
    };
    auto marksBefore = pc.Console_PlayMarks_Clear;
    // The main window left play-out after the play bar's close: the live
    // state ends, and the tool bar says so at once.
    pc.Console_PlayMarks_Clear = [marksBefore] {
        if (!liveMode()) {
            if (marksBefore)
                marksBefore();
            return;
        }
        consolePlay().Play_Console = 0;
        QM__PlayView_Follow();
    };

    // The main window's page counter copied into the console's.
    mainwin::ViewState &v = mainwin::view();
    v.PagePanel_Copy = [before = v.PagePanel_Copy](const QString &page) {
        if (!liveMode()) {
            if (before)
                before(page);
            return;
        }
        if (QM__PlayView *w = ViewConsole_Window())
            if (QLabel *l = w->SSpPageNo())
                l->setText(page);
    };

    auto before = mdi.Command_Later;
    mdi.Command_Later = [before](const char *array, int16_t index) {
        if (liveMode() && std::strcmp(array, "I_SYS") == 0 && index == 0) {
            QM__PlayView_QM_Playing();
            return true;
        }
        return before ? before(array, index) : false;
    };
}

} // namespace qm::consoles
