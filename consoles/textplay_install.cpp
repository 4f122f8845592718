#include "consoles/install.h"

#include "consoles/playbar.h"
#include "consoles/textplay.h"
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
        if (!m.PassUser_Ask)
            return m.PassUser_NoPassword ? 1 : 0;
        auto ask = m.PassUser_Ask;
        return ask(level, action) != 0 ? 1 : 0;
    };
    layoutHooks().LIST_UpDn_Refresh = [] { LIST_UpDn_Refresh(); };
    play::playState().hooks.Text_PauseKey = [] { ImageKey_Click(1); };
}

// Wires the stage-text grid and its play into the program.
void TextPlay_Install(QM__MDI &mdi)
{
    (void)mdi;
    TextPlay_Wire();
}

} // namespace qm::consoles
