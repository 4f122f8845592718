#include "consoles/install.h"

#include "consoles/mediawin_ui.h"
#include "mainwin/mainwindow.h"

#include <cstring>

namespace qm::consoles {

// Wires the media player window into the program: entry 3 of the tools menu
// and entry 2 of the play menu's tools submenu open it.
void MediaWin_Install(QM__MDI &mdi)
{
    MediaWinHooks &h = mediaWin().hooks;
    if (!h.Files_Choose)
        h.Files_Choose = MediaWin_FileDialog;
    QPointer<QM__MDI> m(&mdi);
    auto before = mdi.Command_Later;
    mdi.Command_Later = [m, before](const char *array, int16_t index) {
        if ((std::strcmp(array, "I_TOOLS") == 0 && index == 3) ||
            (std::strcmp(array, "I_PLAY_Show") == 0 && index == 2)) {
            MediaWin_Open(m);
            return true;
        }
        return before && before(array, index);
    };
}

} // namespace qm::consoles
