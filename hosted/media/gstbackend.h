#pragma once
// The GStreamer back-end: one playbin per player, its pictures taken by an
// application sink and drawn by the window's VideoView, its sound through
// the sound server or device, or a silent sink that keeps real time when the
// machine has neither.

#include "hosted/media/mediaplayer.h"

#include <QImage>

typedef struct _GstSample GstSample;

namespace qm::media {

std::shared_ptr<MediaBackend> createGstBackend();

// The sound sink the back-end found ("pulsesink", "alsasink", or the silent
// "fakeaudiosink"); QM_MEDIA_AUDIO names another element to use instead.
QString gstAudioSinkName();

// Tests: players opened from now on lose every end-of-stream message of
// their pipeline, as a late or lost one would; off unless a test sets it.
// Such a player still ends by its position.
void gstSetLoseEndOfStream(bool on);

// The picture of a sample (RGB32) without a copy of its pixels: the frame
// stays mapped while the image or a copy of it lives. Null when the sample
// has no video buffer or it cannot be mapped.
QImage gstSampleImage(GstSample *sample);

} // namespace qm::media
