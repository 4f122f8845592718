#pragma once
// The daily time slots of the media item editor: the timing switch (FileInfo
// 30), the weekdays (107-109, bit 0 Monday), the first and last day (110-114,
// 115-119, "MM-dd", five blanks for none) and five slots of "HH:mm" start and
// end (120-169, ten columns a slot). The handlers are declared with the
// editor (aviedit.h).

#include "editor/media/aviedit.h"

namespace qm::editor::media {

// Row k (0 .. 4) of the slot list: "k+1." start "-" end.
QString Slot_Row(int k, const QString &start, const QString &end);

} // namespace qm::editor::media
