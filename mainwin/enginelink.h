#pragma once
// What the play engine asks of the main window's headless part, handed to it
// through its hook table: the page list's moves, the "no insert area"
// option, the timed power-off at the end of a play step; and the engine's
// layer reset behind the page list's stop. Installs the engine itself too
// (QM_Engine_Install). Every program, tool and test that plays pages calls
// it once before playing.

namespace qm::mainwin {

void Engine_Link_Install();

} // namespace qm::mainwin
