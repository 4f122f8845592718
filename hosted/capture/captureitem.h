#pragma once
// The handler of the capture and TV items (kind "12"): the live picture of
// the item's capture device in the window's video grabber, placed by the
// item's display mode. It acts on the close, the first show and the label;
// other modes leave the item as it is.

#include <cstdint>

namespace qm::hosted::capture {

void QM_Program_Item_Capture(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                             int16_t &mode);

} // namespace qm::hosted::capture
