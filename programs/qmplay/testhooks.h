#pragma once
// Two switches for the tests that run the program:
// - QM_TEST_PLAYKEY "code,screen" (for example "3,0": black screen on every
//   screen): each SIGUSR1 makes the program carry out that play command, as
//   a play control of another front end would.
// - QM_TEST_STATE <file>: each SIGUSR2 makes the program write into <file>
//   (whole, replacing it) what its windows are doing, one fact a line:
//     main <visible> <x> <y> <width> <height>
//     play <Play_State> <Play_Showing> <Cur_Screen> <Play_BarScreen>
//     playout <screen> <visible> <x> <y> <width> <height>
//     popup <menu name> <x> <y> <width> <height>          (a pop-up menu is open)
//     entry <entry name> <visible> <enabled> <x> <y> <width> <height>   (its entries)
//     end
//   with places in global pixels.
// Without a variable its signal keeps its default action.

namespace qmplay {

void TestHooks_Install();

} // namespace qmplay
