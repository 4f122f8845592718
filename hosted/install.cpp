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
#include "mainwin/shutdown.h"
#include "render/controls.h"
#include "render/itemdraw.h"

#include <QCoreApplication>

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
    // The office kinds show once their conversion is done.
    d.ready[ItemHook::Word] = office::Word_Ready;
    d.ready[ItemHook::Excel] = office::Excel_Ready;
    d.ready[ItemHook::PowerPoint] = office::Point_Ready;
    flash::Flash_Install();
    capture::Capture_Install();
    screenTables().Resize_Tables.push_back(Win_MediaControl_Redim);
    RenderHooks &h = renderState().hooks;
    h.Form_Update = [before = h.Form_Update](ControlForm &form) {
        if (before)
            before(form);
        Hosted_Resync();
    };
    // A native child of a form (a program's host) must not make its
    // siblings native: a container made native under the web and Flash
    // views breaks their drawing for the rest of the run.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
    // What the items hold of a container that goes.
    h.Container_Removing = [before = h.Container_Removing](WinContainer &box) {
        if (before)
            before(box);
        Program_ContainerGone(box);
    };
    // The player's end ends the programs the items started.
    mainwin::exitHooks().Programs_End = Program_EndAll;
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
