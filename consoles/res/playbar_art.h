#pragma once
// The play bar's pictures, drawn by code: its skin (the key colour outside
// the bar's outline), the normal and hover pictures of its nine keys, the two
// frames of the play animation and the two window icons of the blink.

#include <QImage>
#include <QPixmap>

#include <cstdint>

namespace qm::consoles {

// The key colour (red 128, green 64, blue 0) as a Windows colour value.
inline constexpr int32_t PlayBar_KeyColor = 0x004080;

// The skin: 250 x 40, every pixel outside the bar's rounded outline in the
// key colour, none inside it.
QImage PlayBar_Skin();
// Key i (0 .. 8) as 16 x 16, normal or hover.
QPixmap PlayBar_KeyPicture(int key, bool hover);
// Frame 0 or 1 of the play animation, 40 x 40 (the key colour outside its disc).
QPixmap PlayBar_MovePicture(int frame);
// Window icon 0 or 1 of the blink.
QPixmap PlayBar_Icon(int phase);

} // namespace qm::consoles
