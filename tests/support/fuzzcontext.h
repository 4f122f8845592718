#pragma once
// For the fuzz targets: a clean process context before each input, as every
// test has, that keeps the program's own text table. The table comes from
// the program's resources and never changes; parsing it again after every
// reset would cost more than most inputs.
#include "platform/context.h"
#include "services/lang.h"
#include "services/texttable.h"

#include <memory>

namespace qm::fuzz {

inline void Fuzz_ResetContext()
{
    // Built once for the fuzzing process (fuzz targets only).
    static const std::shared_ptr<const texts::Table> own =
        std::make_shared<const texts::Table>(texts::loadOwnTable());
    ctx().reset();
    lang().own = own;
}

} // namespace qm::fuzz
