/*
 * Supplies createRealBackend() with a back-end named "none" whose players refuse every file.
 * mediaBackend() turns to it when no other back-end is installed, so callers keep using the
 * ordinary interface and learn of the lack only through a failed open(). The players hold no
 * state: the setters do nothing and the getters answer as for a player without a file.
 */
#include "hosted/media/realbackend.h"

namespace qm::media {

namespace {

// Stands in for the real back-end while the build has none: every file fails
// to open, with the reason.
class StandInPlayer final : public MediaPlayer {
public:
    bool open(const QUrl &, QString *error) override
    {
        // The reason is optional: a caller that wants only the result passes null.
        if (error)
            *error = QStringLiteral("no media back-end in this build");
        return false;
    }
    QSize videoSize() const override { return QSize(); }
    bool hasVideo() const override { return false; }
    void setVideoWindow(QWidget *, const QRect &) override {}
    void setVideoPlace(const QRect &) override {}
    void setVideoVisible(bool) override {}
    void play() override {}
    void pause() override {}
    void close() override {}
    void seek(int64_t) override {}
    PlayerState state() const override { return PlayerState::Stopped; }
    bool atEnd() const override { return false; }
    int64_t position() const override { return 0; }
    int64_t duration() const override { return -1; }
    void setLooping(bool) override {}
    void setRate(double) override {}
    void setVolume(double) override {}
    void setMuted(bool) override {}
};

class StandInBackend final : public MediaBackend {
public:
    QString name() const override { return QStringLiteral("none"); }
    std::unique_ptr<MediaPlayer> createPlayer() override { return std::make_unique<StandInPlayer>(); }
};

} // namespace

std::shared_ptr<MediaBackend> createRealBackend()
{
    return std::make_shared<StandInBackend>();
}

} // namespace qm::media
