#include "consoles/install.h"

#include "consoles/consoleframe.h"
#include "consoles/consoleframe_ui.h"
#include "consoles/textconsole.h"
#include "consoles/textconsole_ui.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "layout/layoutmodel.h"
#include "services/globals.h"

#include <QLabel>
#include <QPointer>

#include <cstring>

namespace qm::consoles {

namespace {

bool stageText()
{
    return sys().Sys_WorkMode == 9;
}

} // namespace

// Wires the console frame and the stage-text console window into the program.
void TextConsole_Install(QM__MDI &mdi)
{
    namespace mw = qm::mainwin;
    QPointer<QM__MDI> m(&mdi);

    // The console's frame reaches the main window's page turns and menus.
    ConsoleFrameHooks &fh = TextConsole_Frame().hooks;
    fh.Page_Spin = [m](int16_t screen, bool down) {
        if (!m)
            return;
        if (down)
            m->SpinWordPage_SpinDown(screen);
        else
            m->SpinWordPage_SpinUp(screen);
    };
    // Level 2 alone shows the edit, tools and system menus; the common tool
    // band follows the view options again.
    fh.Level_Apply = [m](int16_t level) {
        if (!m)
            return;
        for (int i = 1; i <= 3; ++i)
            m->menus().setVisible(QStringLiteral("CM_MENU"), i, level == 2);
        m->InitMode_EditShow(0);
    };
    // A document opened from the list plays at once while the screens play out.
    fh.Opened = [](const QString &) {
        if (sys().Play_Showing == 1)
            ::QM_ProPlay_Screen_Play_Key(0, layout().Cur_Screen);
    };

    mw::LaterHooks &later = mw::laterHooks();
    later.TextConsole_New = [before = later.TextConsole_New] {
        if (const auto &fresh = textPlayHooks().TextConsole_New)
            fresh();
        else if (before)
            before();
    };
    later.TextConsole_FileList_Refresh = [] {
        if (QM__PlayText *w = TextConsole_Window())
            w->Frame().Files_Refresh();
    };
    later.Console_Exit = [before = later.Console_Exit] {
        if (stageText())
            QM__PlayText_IDD_EXIT_Click();
        else if (before)
            before();
    };

    mw::PlayControlHooks &pc = mw::playControlHooks();
    pc.Console_Minimise = [before = pc.Console_Minimise] {
        if (!stageText()) {
            if (before)
                before();
            return;
        }
        if (const auto &minimise = textConsoleWindowHooks().Window_Minimise)
            minimise();
    };
    // The main window left play-out after the play bar's close: the console
    // is no longer playing, and its play button says so.
    pc.Console_PlayMarks_Clear = [before = pc.Console_PlayMarks_Clear] {
        if (!stageText()) {
            if (before)
                before();
            return;
        }
        consolePlay().Play_Console = 0;
        if (const auto &stopped = textPlayHooks().Play_Stopped)
            stopped();
        if (const auto &image = textConsoleWindowHooks().Toolbar_Image)
            image(11, TextConsole_ImagePlay);
    };

    // The main window's page counter copied into the file frame's.
    mw::ViewState &v = mw::view();
    v.PagePanel_Copy = [before = v.PagePanel_Copy](const QString &page) {
        if (!stageText()) {
            if (before)
                before(page);
            return;
        }
        if (QM__PlayText *w = TextConsole_Window())
            if (QLabel *l = w->Frame().SSpPageNo())
                l->setText(page);
    };

    // The system menu's play-all starts or stops the stage-text play.
    mdi.Command_Later = [before = mdi.Command_Later](const char *a, int16_t i) {
        if (stageText() && std::strcmp(a, "I_SYS") == 0 && i == 0) {
            if (const auto &playing = textPlayHooks().QM_Playing)
                playing();
            return true;
        }
        return before && before(a, i);
    };
}

} // namespace qm::consoles
