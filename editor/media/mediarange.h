#pragma once
// The play range, volume, display and options of the media item editor: the
// handlers are declared with the editor (aviedit.h). This header names the
// slider geometry the window paints.

#include "editor/media/aviedit.h"

namespace qm::editor::media {

// A knob's left edge within its box for a value 0 .. 100 (the volume knob).
int Volume_KnobLeft(int32_t volume);

} // namespace qm::editor::media
