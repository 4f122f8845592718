#include "hosted/media/mediaplayer.h"

#include "hosted/media/realbackend.h"
#include "platform/context.h"

namespace qm::media {

namespace {

// Module state of the media layer: the back-end a test installed, and the
// real one, made on first use.
struct MediaState {
    std::shared_ptr<MediaBackend> installed;
    std::shared_ptr<MediaBackend> real;
};

MediaState &state()
{
    return ctx().get<MediaState>();
}

} // namespace

MediaBackend &mediaBackend()
{
    MediaState &s = state();
    if (s.installed)
        return *s.installed;
    if (!s.real)
        s.real = createRealBackend();
    return *s.real;
}

void setMediaBackend(std::shared_ptr<MediaBackend> backend)
{
    state().installed = std::move(backend);
}

} // namespace qm::media
