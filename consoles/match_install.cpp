#include "consoles/install.h"

#include "consoles/matchconsole_ui.h"
#include "consoles/matchmodel.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <cstring>

namespace qm::consoles {

// Wires the sports-match console into the program: the tools menu's entry 5
// opens it; in work mode 7 the system menu's "play all" is its play toggle,
// the play menu's show-or-hide entry minimises or restores it, its settings
// are written at the exit and it is minimised when playing starts with the
// hide-player option; the main window's stop after the play
// bar's close clears its play flag.
void Match_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> m(&mdi);
    // The tools menu's entry 5 is a blank hidden entry of the menu table:
    // outside work mode 7 (where the console is the start window) it shows
    // under the console's name whenever the menu opens, so that the console
    // is reachable from the editor.
    if (QMenu *tools = mdi.menus().menu(QStringLiteral("I_TOOLS"))) {
        QObject::connect(tools, &QMenu::aboutToShow, &mdi, [m] {
            if (!m || sys().Sys_WorkMode == 7)
                return;
            if (QAction *a = m->menus().entry(QStringLiteral("I_TOOLS"), 5)) {
                a->setText(QM_ProPlay_Lang_Text(3340));
                a->setVisible(true);
            }
        });
    }
    auto before = mdi.Command_Later;
    mdi.Command_Later = [m, before](const char *array, int16_t index) {
        if (std::strcmp(array, "I_TOOLS") == 0 && index == 5) {
            if (m)
                MatchConsole_Open(*m);
            return true;
        }
        if (std::strcmp(array, "I_SYS") == 0 && index == 0 && sys().Sys_WorkMode == 7) {
            QM_Playing_Score();
            if (QM__PlayScore *w = MatchConsole_Window())
                w->raise();
            return true;
        }
        return before ? before(array, index) : false;
    };
    mainwin::LaterHooks &lh = mainwin::laterHooks();
    auto exitBefore = lh.Console_Exit;
    lh.Console_Exit = [exitBefore] {
        if (exitBefore)
            exitBefore();
        if (QM__PlayScore *w = MatchConsole_Window())
            w->Settings_Save();
    };
    mainwin::PlayControlHooks &ph = mainwin::playControlHooks();
    auto marksBefore = ph.Console_PlayMarks_Clear;
    ph.Console_PlayMarks_Clear = [marksBefore] {
        if (marksBefore)
            marksBefore();
        match().Score_Playing = 0;
    };
    // The play menu's show-or-hide entry: in work mode 7 the console
    // between minimised and shown.
    auto toggleBefore = ph.PlayBar_ShowHide;
    ph.PlayBar_ShowHide = [toggleBefore] {
        if (QM__PlayScore *w = MatchConsole_Window(); w && sys().Sys_WorkMode == 7) {
            w->Window_Toggle();
            return;
        }
        if (toggleBefore)
            toggleBefore();
    };
    auto minimiseBefore = ph.Console_Minimise;
    ph.Console_Minimise = [minimiseBefore] {
        if (minimiseBefore)
            minimiseBefore();
        if (QM__PlayScore *w = MatchConsole_Window(); w && sys().Sys_WorkMode == 7)
            w->showMinimized();
    };
}

} // namespace qm::consoles
