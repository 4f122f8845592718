#pragma once
// The stay of a window after its entry effect (phase 1: plain, blinking or
// held until the page ends) and the end of the stay (phase 2: the item's next
// part, the exit move of a move-family item, or the end of the item).

#include <QString>

#include <cstdint>

namespace qm::play {

// Stay modes of FileMove columns 9-12.
enum : int32_t { Stay_Blink = 1, Stay_Hold = 10 };

} // namespace qm::play

void QM_ZPlaying_Window_Stay(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);
void QM_ZPlaying_Window_End(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);
