#pragma once
// What the system room gives the programs that play: the serial slots closed
// by the play stop and the shut-down, and the LED controller link as the main
// window's link. Once a run, at start.

namespace qm::system {

void Sys_Serial_Install();

} // namespace qm::system
