#pragma once
// The Flash control of the Flash items: our emulator page in a Qt WebEngine
// view on the web items' off-the-record profile, made as a child of the
// form's widget inside a clip widget at the container's place (the
// container clips it). It keeps to our page: no other address, pop-up
// window, download, permission or script dialog; the movie's values are
// taken from the page's title as they come and kept.

#include "hosted/flash/flashitem.h"

#include <memory>

namespace qm::hosted::flash {

// The values of a title of our page ("qmflash:w:h:rate:frames", with
// ":shown" once the first picture is drawn); not ready for any other title.
FlashMeta Flash_ParseTitle(const QString &title);

// A Flash control for the slot of that name on the form.
std::unique_ptr<FlashControl> Flash_View_Create(ControlForm &form, const QString &name);
// Installs the making of the Flash controls (RenderHooks::Host_Create for
// the Flash kind; other kinds go to the maker before).
void Flash_View_Install();

} // namespace qm::hosted::flash
