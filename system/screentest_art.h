#pragma once
// The screen test's pictures, drawn by code: the tool bar's buttons, the
// pictures of its image list (1 and 2 the blinking window icon of a running
// test, 3 the start picture, 4 the stop picture) and those of the mode and
// sequence buttons.

#include <QImage>

namespace qm::system {

inline constexpr int SysTest_PictureSize = 24;

// Tool bar button 1 .. 8 (button 8 shows image 3 or 4 of the list).
QImage SysTest_ToolPicture(int button);
// Image 1 .. 4 of the list.
QImage SysTest_ListImage(int image);
// The mode buttons 0 .. 4 (plain, horizontal bands, vertical bands, circles,
// ellipses) and the sequence buttons 0 .. 4 (the colour stops of each).
QImage SysTest_ModePicture(int mode);
QImage SysTest_SequencePicture(int sequence);

} // namespace qm::system
