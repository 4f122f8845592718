#pragma once
// User texts by number and the language switch.

#include <QString>
#include <cstdint>

// The text with that number in the current language: from the loaded language
// library, else from the program's own table. A number that neither has gives
// an empty text and is reported once in the run log.
QString QM_ProPlay_Lang_Text(int32_t number);
// Switches the language (0 automatic, 1 English, 2 Simplified Chinese,
// 3 Traditional Chinese, 4 Japanese).
void QM_ProPlay_Lang_Set(int16_t number);
