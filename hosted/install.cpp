#include "hosted/install.h"

#include "hosted/capture/captureitem.h"
#include "hosted/capture/grabber.h"
#include "hosted/filtergraph.h"
#include "hosted/flash/flashitem.h"
#include "hosted/hoststate.h"
#include "hosted/mci.h"
#include "hosted/mediahelpers.h"
#include "hosted/mediaitem.h"
#include "hosted/office/excelplay.h"
#include "hosted/office/pointplay.h"
#include "hosted/office/wordplay.h"
#include "hosted/program/programitem.h"
#include "hosted/web/webitem.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "render/controls.h"
#include "render/itemdraw.h"

namespace qm::hosted {

void Hosted_Install()
{
    ItemDrawState &d = itemDraw();
    d.kinds[ItemHook::Media] = QM_Program_Item_Media;
    d.kinds[ItemHook::Word] = QM_Program_Item_Word;
    d.kinds[ItemHook::Excel] = QM_Program_Item_Excel;
    d.kinds[ItemHook::PowerPoint] = QM_Program_Item_PowerPoint;
    d.kinds[ItemHook::Program] = QM_Program_Item_Program;
    d.kinds[ItemHook::Web] = web::QM_Program_Item_Web;
    d.kinds[ItemHook::Capture] = capture::QM_Program_Item_Capture;
    d.kinds[ItemHook::Flash] = flash::QM_Program_Item_Flash;
    flash::Flash_Install();
    capture::Capture_Install();
    screenTables().Resize_Tables.push_back(Win_MediaControl_Redim);
    RenderHooks &h = renderState().hooks;
    h.Form_Update = [before = h.Form_Update](ControlForm &form) {
        if (before)
            before(form);
        Hosted_Resync();
    };
    // The size menu of the main window tells the current window's live media.
    mainwin::menuCmdHooks().Mci_Window_Put = [](int16_t resizeMark) {
        hostedState().Win_ResizeMark = resizeMark;
        QM_ProPlay_Mci_Window_Put();
    };
}

void Hosted_Resync()
{
    std::vector<std::shared_ptr<FilterGraph>> graphs;
    for (const auto &[key, g] : hostedState().graphs)
        graphs.push_back(g);
    for (const auto &g : graphs)
        g->Resync();
    Mci_Resync();
    Program_Resync();
    web::Web_Resync();
    flash::Flash_Resync();
}

} // namespace qm::hosted
