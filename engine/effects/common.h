#pragma once
// Small helpers the effect frame and the effect families share (internal to
// the engine).

#include "engine/effectframe.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace qm::effects {

inline constexpr ColorRef Black = 0x000000;
inline constexpr ColorRef White = 0xFFFFFF;

// A fraction as a 32-bit integer, halves to even, held to the 32-bit range.
inline int32_t toInt32(double v)
{
    if (std::isnan(v))
        return 0;
    v = std::nearbyint(v);
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int32_t(v);
}

// n · P / d as an integer; a drawing rectangle without extent along d has
// nothing to follow (0).
inline int32_t proportional(int32_t n, double P, int32_t d)
{
    return d == 0 ? 0 : toInt32(double(n) * P / double(d));
}

// The table entry of a family.
inline EffectFamily family(int32_t code, int32_t variantCount,
                           std::function<double(const EffectStart &start)> endValue,
                           std::function<void(EffectStep &step)> step,
                           std::function<void(const EffectStep &step, EffectPlan &plan)> plan = nullptr)
{
    EffectFamily f;
    f.code = code;
    f.variantCount = variantCount;
    f.endValue = std::move(endValue);
    f.step = std::move(step);
    f.plan = std::move(plan);
    return f;
}

} // namespace qm::effects
