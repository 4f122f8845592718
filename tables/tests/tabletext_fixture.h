#pragma once
// Shared by the table-text tests: the layout's store of an item definition
// (the program installs the renderer's at start-up), and the source string.
#include "layout/layoutmodel.h"
#include "services/textfields.h"

#include <QString>

namespace qm::test {

// Stores definitions as the FilePath of the layout's current item.
inline void installItemStore()
{
    textFields().Store_Definition = [](int16_t screen, const QString &definition) {
        LayoutState &lay = layout();
        lay.Page_Rec(lay.Cur_Page, screen).FilePath(itemSlot(lay.Cur_File, lay.Cur_Win)) = definition;
    };
}

// A table-text source as an item stores it.
inline QString tableTextSource(const QString &file, const QString &separator, const QString &settings,
                               const QString &reserved = QString())
{
    return file + QChar(1) + separator + QChar(2) + settings + QChar(3) + reserved + QChar(4);
}

} // namespace qm::test
