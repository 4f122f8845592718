#pragma once
// The pages of the update and advertising windows in a web view on the
// programs' off-the-record profile: https pages of the maker's site, and the
// local advertising page read from its file.

namespace qm::admin {

void Update_Pages_Install();

} // namespace qm::admin
