#pragma once
// The LED controller library (LedCtrl): its language and hardware settings.
// No such library exists here; an implementation can be installed, and without
// one the stand-in answers "not available" (non-zero results).

#include <cstdint>
#include <memory>

namespace qm {

class LedCtrl {
public:
    virtual ~LedCtrl() = default;
    // 0 Simplified Chinese, 1 English, 2 Traditional Chinese; 0 = success.
    virtual int32_t SetLanguage(int32_t code) = 0;
};

struct LedCtrlState {
    std::shared_ptr<LedCtrl> impl; // empty: the stand-in
    int32_t lastLanguage = -1;     // code of the last SetLanguage call (-1 none)
};

// SetLanguage through the installed library, or the stand-in's 1.
int32_t QM_LedCtrl_SetLanguage(int32_t code);

} // namespace qm
