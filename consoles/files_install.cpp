#include "consoles/install.h"

#include "consoles/filelist.h"
#include "layout/docfile.h"
#include "mainwin/mainwindow.h"

#include <QPointer>

#include <cstring>

namespace qm::consoles {

// Wires the file panel and the layout file list into the program: the play
// menu's tools entry 1 (the play bar's tools popup shows the same submenu)
// opens the list, and a document read or saved shows in an open list.
void FileList_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> m(&mdi);
    auto before = mdi.Command_Later;
    mdi.Command_Later = [m, before](const char *array, int16_t index) {
        if (std::strcmp(array, "I_PLAY_Show") == 0 && index == 1) {
            if (m)
                FileList_Show(*m);
            return true;
        }
        return before ? before(array, index) : false;
    };
    LayoutHooks &lh = layoutHooks();
    auto refresh = lh.LIST_UpDn_Refresh;
    lh.LIST_UpDn_Refresh = [refresh] {
        if (refresh)
            refresh();
        FileList_Refresh();
    };
}

} // namespace qm::consoles
