/*
 * Connects the play model to the rest of the program in both directions. Calls from the model go
 * out to the play commands, the item drawing, the password box and the console window; the hooks
 * bring the console's clicks and the reading of a document back to the model. The lambdas look up
 * the window's hooks when they run, so the window may fill them after the wiring.
 */
#include "consoles/install.h"

#include "consoles/consoleframe.h"
#include "consoles/playbar.h"
#include "consoles/textconsole.h"
#include "consoles/textgrid_ui.h"
#include "consoles/textplay.h"
#include "editor/tree/adder.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "render/itemdraw.h"
#include "services/msgbox.h"

namespace qm::consoles {

void TextPlay_Wire()
{
    TextPlayCalls &c = textPlay().calls;
    // The neighbours.
    c.Screen_Play_Key = [](int16_t code, int16_t screen) { QM_ProPlay_Screen_Play_Key(code, screen); };
    c.Screen_Black = [](int16_t screen) { mainwin::Screen_Black(screen); };
    c.Main_Playing = [](int16_t mode) { mainwin::QM_Playing(mode); };
    c.PlayBar_Key = [](int16_t code) { ImageKey_Click(code); };
    c.Item_Draw = [](int16_t screen, int16_t page, int16_t window, int16_t item) {
        int16_t mode = 0;
        QM_Program_Item_Draw(screen, page, window, item, mode);
    };
    c.PassUser_Ask = [](int16_t level, int16_t action) -> int16_t {
        MsgBoxState &m = msgBox();
        // With no password box installed PassUser_NoPassword decides alone. Any non-zero answer
        // becomes 1, the one value TextPlay_Playing accepts.
        if (!m.PassUser_Ask)
            return m.PassUser_NoPassword ? 1 : 0;
        // The copy keeps the function alive if the hook is replaced while the question is open.
        auto ask = m.PassUser_Ask;
        return ask(level, action) != 0 ? 1 : 0;
    };
    c.Tools_AddFile = [](int16_t kind) { editor::Tools_AddFile(kind); };
    c.Help_Info = [](int32_t text) {
        if (auto help = consoleHooks().Help_Info)
            help(text);
    };
    c.Play_Console = []() -> int16_t & { return consolePlay().Play_Console; };

    // The stage-text console's window: its counter, tool bar, frames and place.
    c.Counter_Refresh = [] {
        if (auto show = textConsoleWindowHooks().SSpGridNo_Text)
            show(textPlay().Grid_Counter);
    };
    c.Tools_Refresh = [] {
        TextConsole_Mode_Show(TextPlay_Mode());
        if (auto image = textConsoleWindowHooks().Toolbar_Image)
            image(TextTool_Play, textPlay().Play_Image ? TextConsole_ImageStop : TextConsole_ImagePlay);
    };
    c.Frame_Settings_Hide = [] { TextConsole_Frame().Frame_Hide(0); };
    c.Console_TopMost = [] {
        if (auto again = textConsoleWindowHooks().TopMost_Again)
            again();
    };

    // What the console asks of the play.
    TextPlayHooks &h = textPlayHooks();
    // The calls hold one grid: attach points them at the newest, so an earlier grid would no
    // longer be refreshed.
    h.Grid_Create = [](QWidget *parent) -> QWidget * {
        auto *grid = new TextGrid(parent);
        grid->attach();
        return grid;
    };
    h.ToolbarMenu_ButtonClick = [](int button) { ToolbarMenu_ButtonClick(int16_t(button)); };
    h.OptWork_Click = [](int16_t index) { OptWork_Click(index); };
    h.ComboWork_Click = [](const QString &text) { ComboWork_Click(text); };
    h.LIST_UpDn_Refresh = [] { LIST_UpDn_Refresh(); };
    h.QM_Playing = [] { TextPlay_Playing(); };
    h.TextConsole_New = [] { TextPlay_New(); };
    h.SSpGridNo_Click = [] { SSpGridNo_Click(); };
    // Changes the flag alone; the button's picture follows at the next Tools_Refresh.
    h.Play_Stopped = [] { textPlay().Play_Image = false; };

    // After a document was read (work mode 9): the grid reloads; what was
    // there before runs first.
    LayoutHooks &lh = layoutHooks();
    // Wire once: a second run would take this wrapper as the earlier hook and reload the grid
    // twice for each document.
    lh.LIST_UpDn_Refresh = [before = lh.LIST_UpDn_Refresh] {
        if (before)
            before();
        LIST_UpDn_Refresh();
    };
    play::playState().hooks.Text_PauseKey = [] { ImageKey_Click(1); };
}

// Wires the stage-text grid and its play into the program.
void TextPlay_Install(QM__MDI &mdi)
{
    (void)mdi;
    TextPlay_Wire();
}

} // namespace qm::consoles
