/*
 * Wraps the handlers already set on a window and its view state: each is moved into a new closure,
 * which does its own part first and then, unless it took the command itself, calls the old one if
 * there was one.
 */
#include "editor/tree/modetime_install.h"

#include "editor/tree/modetime.h"
#include "mainwin/mainwindow.h"
#include "mainwin/screenlist.h"

#include <QPointer>

#include <cstring>
#include <functional>
#include <utility>

namespace qm::editor {

void ModeTime_Install(QM__MDI &mdi)
{
    // The hooks may be called after the window is gone; the guarded pointer is null by then.
    QPointer<QM__MDI> window(&mdi);
    ModeTimeHooks &h = modeTime().hooks;
    h.Parent_Window = [window]() -> QWidget * { return window.data(); };
    h.Tools_DateTime = [window] {
        if (window)
            window->I_TOOLS_Click(13);
    };

    // Moved out before the assignment below, which would otherwise destroy the handler still to be
    // called.
    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before = std::move(before)](const char *array, int16_t index) {
        const bool ours = (std::strcmp(array, "I_EDIT") == 0 && index == 12) ||
                          (std::strcmp(array, "I_OPT_MODE") == 0 && index == 8);
        if (ours) {
            IDD_ModeTime(0);
            return true;
        }
        return before ? before(array, index) : false;
    };

    mainwin::ViewState &v = mainwin::view();
    auto close = std::move(v.Page_Dialogs_Close);
    v.Page_Dialogs_Close = [close = std::move(close)] {
        ModeTime_Close();
        if (close)
            close();
    };
    auto reset = std::move(v.Opt_Caches_Reset);
    v.Opt_Caches_Reset = [reset = std::move(reset)] {
        ModeTime_Caches_Reset();
        if (reset)
            reset();
    };
}

} // namespace qm::editor
