#include "hosted/install.h"

#include "hosted/filtergraph.h"
#include "hosted/mediaitem.h"
#include "layout/screentables.h"
#include "render/itemdraw.h"

namespace qm::hosted {

void Hosted_Install()
{
    ItemDrawState &d = itemDraw();
    d.kinds[ItemHook::Media] = QM_Program_Item_Media;
    screenTables().Resize_Tables.push_back(Win_MediaControl_Redim);
}

} // namespace qm::hosted
