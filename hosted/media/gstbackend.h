#pragma once
// The GStreamer back-end: one playbin per player, its pictures taken by an
// application sink and drawn by the window's VideoView, its sound through
// the sound server or device, or a silent sink that keeps real time when the
// machine has neither.

#include "hosted/media/mediaplayer.h"

namespace qm::media {

std::shared_ptr<MediaBackend> createGstBackend();

// The sound sink the back-end found ("pulsesink", "alsasink", or the silent
// "fakeaudiosink"); QM_MEDIA_AUDIO names another element to use instead.
QString gstAudioSinkName();

} // namespace qm::media
