#pragma once
// The network controller's openers of the advertising window of customer
// variant 2: its status panel 2 and its menu entry.

namespace qm::admin {

void Update_Controller_Install();

} // namespace qm::admin
