#pragma once
// The real back-end of this build, made once per process state by
// mediaBackend().

#include "hosted/media/mediaplayer.h"

namespace qm::media {

std::shared_ptr<MediaBackend> createRealBackend();

} // namespace qm::media
