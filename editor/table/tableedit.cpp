/*
 * Gives access to the context's table editing state and each window's grid variables.
 */
#include "editor/table/tableedit.h"

#include "platform/context.h"

namespace qm::editor::table {

TableEditState &tableEdit()
{
    return ctx().get<TableEditState>();
}

GridWinVars &gridVars(GridWin w)
{
    return tableEdit().win[static_cast<size_t>(w)];
}

} // namespace qm::editor::table
