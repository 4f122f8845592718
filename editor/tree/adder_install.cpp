/*
 * Puts the item adder behind the main window's commands by wrapping the Command_Later handler
 * found there, and supplies Qt's file dialog where no Files_Open hook is set.
 */
#include "editor/tree/adder_install.h"

#include "editor/tree/adder.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"

#include <QFileDialog>
#include <QPointer>

#include <cstring>
#include <utility>

namespace qm::editor {

void Adder_Install(QM__MDI &mdi)
{
    auto before = std::move(mdi.Command_Later);
    mdi.Command_Later = [before = std::move(before)](const char *array, int16_t index) {
        if (array && std::strcmp(array, "ToolbarTools") == 0 && index >= 1 && index <= 20) {
            Tools_AddFile(index);
            return true;
        }
        if (array && std::strcmp(array, "I_EDIT_TOOLS") == 0 && index >= 0 && index <= 19) {
            // Menu entries count from 0 and kinds from 1, so entry 2 adds kind 3.
            Tools_AddFile(int16_t(index + 1));
            return true;
        }
        return before ? before(array, index) : false;
    };

    AdderHooks &h = adder().hooks;
    if (!h.Files_Open) {
        // The hook outlives this call, so it holds a QPointer: once the window is destroyed, the
        // dialog opens without a parent.
        QPointer<QM__MDI> parent(&mdi);
        h.Files_Open = [parent](const AddFileDialog &d) -> std::optional<QStringList> {
            const QStringList files = QFileDialog::getOpenFileNames(parent.data(), d.title, d.initDir,
                                                                    mainwin::File_FilterToQt(d.filter));
            if (files.isEmpty())
                return std::nullopt;
            return files;
        };
    }
}

} // namespace qm::editor
