#pragma once
// Puts the hosted item handlers into the renderer's kind table, the
// release of the video graphs into the screen tables' re-size, and the
// pictures' following of their containers into the forms' repaint.

namespace qm::hosted {

void Hosted_Install();
// The hosted pictures follow the place and visibility of their containers
// (run whenever a form changed).
void Hosted_Resync();

} // namespace qm::hosted
