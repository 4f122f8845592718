#include "services/ledctrl.h"

#include "platform/context.h"

namespace qm {

int32_t QM_LedCtrl_SetLanguage(int32_t code)
{
    LedCtrlState &s = ctx().get<LedCtrlState>();
    s.lastLanguage = code;
    if (auto impl = s.impl)
        return impl->SetLanguage(code);
    return 1; // no controller library here
}

} // namespace qm
