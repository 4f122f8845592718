#pragma once
// Puts the page template gallery into the program: the page menu's entry 7
// and the property dialog's button (IDD_ModePage 0), a new page or document
// (IDD_ModePage 1), the main window's close requests, the canvas's release
// and double click during template editing, the item adder, the page
// redraw and the page tree's refresh after an application.

#include <cstdint>
#include <functional>

class QM__MDI;

namespace qm::editor::templates {

using GalleryColorPick =
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>;

// The hooks that need no main window: the canvas, the adder, the close
// requests and the start-up's call after a new document.
void Gallery_Hooks_Install();
// All of it, with the help window and the colour picker of the program.
void ModePage_Install(QM__MDI &mdi, std::function<void(int32_t helpText)> helpInfo,
                      GalleryColorPick colorPick);

} // namespace qm::editor::templates
