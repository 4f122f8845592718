#include "consoles/install.h"
#include "consoles/viewconsole.h"
#include "consoles/viewconsole_ui.h"

#include "editor/tree/opttools.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "services/globals.h"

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
    h.SpinWordPage_SpinDown = [m](int16_t s) {
        if (m)
            m->SpinWordPage_SpinDown(s);
    };
    h.SpinWordPage_SpinUp = [m](int16_t s) {
        if (m)
            m->SpinWordPage_SpinUp(s);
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
    auto marksBefore = pc.Console_PlayMarks_Clear;
    pc.Console_PlayMarks_Clear = [marksBefore] {
        if (marksBefore)
            marksBefore();
        consolePlay().Play_Console = 0;
        QM__PlayView_Follow();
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
