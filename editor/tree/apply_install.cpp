/*
 * Wires the apply dialog and a main window together: the dialog gets hooks that call into the
 * window, and the window's command and close callbacks are wrapped so that the dialog is asked
 * first and the callback set before stays reachable.
 */
#include "editor/tree/apply_install.h"

#include "editor/tree/apply.h"
#include "mainwin/mainwindow.h"
#include "mainwin/screenlist.h"

#include <QPointer>

#include <cstring>
#include <functional>
#include <utility>

namespace qm::editor {

void Apply_Install(QM__MDI &mdi)
{
    // The hooks are stored outside the window, so they hold a QPointer, which turns null when the
    // window is destroyed; the refresh is then skipped.
    QPointer<QM__MDI> window(&mdi);
    ApplyHooks &h = apply().hooks;
    h.Parent_Window = [window]() -> QWidget * { return window.data(); };
    h.Win_PageList = [window](int16_t screen) {
        if (window)
            window->Win_PageList(screen);
    };
    h.View_Changed = [] {
        if (QM_Opt_Apply *w = apply().window)
            w->View_Show();
    };

    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before = std::move(before)](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_Apply") == 0 && index == 0) {
            IDD_QM_Apply();
            return true;
        }
        return before ? before(array, index) : false;
    };

    mainwin::ViewState &v = mainwin::view();
    auto close = std::move(v.Page_Dialogs_Close);
    v.Page_Dialogs_Close = [close = std::move(close)] {
        Apply_Close();
        if (close)
            close();
    };
}

} // namespace qm::editor
