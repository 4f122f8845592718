#include "hosted/install.h"

#include "hosted/filtergraph.h"
#include "hosted/hoststate.h"
#include "hosted/mci.h"
#include "hosted/mediaitem.h"
#include "layout/screentables.h"
#include "render/controls.h"
#include "render/itemdraw.h"

namespace qm::hosted {

void Hosted_Install()
{
    ItemDrawState &d = itemDraw();
    d.kinds[ItemHook::Media] = QM_Program_Item_Media;
    screenTables().Resize_Tables.push_back(Win_MediaControl_Redim);
    RenderHooks &h = renderState().hooks;
    h.Form_Update = [before = h.Form_Update](ControlForm &form) {
        if (before)
            before(form);
        Hosted_Resync();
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
}

} // namespace qm::hosted
