#include "queue/entryedit.h"

#include "platform/context.h"

namespace qm::queue {

PlayFileState &playFile()
{
    return ctx().get<PlayFileState>();
}

} // namespace qm::queue
