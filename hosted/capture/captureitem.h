#pragma once
// The handler of the capture and TV items (kind "12"): the live picture of
// the item's capture device in the window's video grabber, placed by the
// item's display mode. It acts on the close, the first show and the label;
// other modes leave the item as it is. The first show starts the device and
// returns; the item shows once the device's first picture is there. A
// failure is reported once for its window and device (and cause) until the
// device shows again.

#include <cstdint>

namespace qm::hosted::capture {

void QM_Program_Item_Capture(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                             int16_t &mode);

// Devices started whose first picture has not come yet (first shows not
// complete).
int Capture_Starting();
// Looks at them: one whose first picture is there is shown (the rest of its
// first show); one that failed, or whose picture did not come within the
// wait, fails and its item is closed. The module's timer calls it every
// 20 ms while there are any; the tests call it.
void Capture_Settle();

} // namespace qm::hosted::capture
