#pragma once
// A switch for the tests that run the program: with QM_TEST_PLAYKEY set to
// "code,screen" (for example "3,0": black screen on every screen), each
// SIGUSR1 makes the program carry out that play command, as a play control
// of another front end would. Without the variable nothing is installed and
// SIGUSR1 keeps its default action.

namespace qmplay {

void TestHooks_Install();

} // namespace qmplay
