#pragma once
// Puts the hosted item handlers into the renderer's kind table and the
// release of the video graphs into the screen tables' re-size.

namespace qm::hosted {

void Hosted_Install();

} // namespace qm::hosted
