/*
 * Hands out the one Context, built on the first call.
 */
#include "platform/context.h"

namespace qm {

Context &ctx()
{
    static Context context;
    return context;
}

} // namespace qm
