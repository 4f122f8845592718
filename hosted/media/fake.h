#pragma once
// A scripted media back-end for the tests of the players' users. Each file
// (by URI) has a script: its length, its picture size, whether it fails to
// open. A player's position advances with the platform clock
// (qm::clock::tick64, virtual in tests) while it plays, times its rate; it
// reaches the end of the stream at the length, or wraps around when it
// repeats. Every command a player is given is logged as a short text:
//
//   open <uri>            window <x>,<y> <w>x<h> | window none
//   place <x>,<y> <w>x<h> visible 1|0
//   play  pause  close    seek <ms>
//   loop 1|0  rate <r>  volume <v>  mute 1|0
//   destroy               (the player object was deleted)
//
// Queries (state, position, ...) are not logged. The back-end keeps every
// player it made, deleted ones too, until the process state is reset, so a
// test may look at a player after its user let go of it.

#include "hosted/media/mediaplayer.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace qm::media {

struct FakeScript {
    int64_t duration = 10000;  // ms; -1: the length is never known (no end)
    QSize videoSize = QSize(320, 240); // empty: sound only
    bool failsToOpen = false;
    QString failReason = QStringLiteral("cannot decode the file");
    // How long an open takes on the platform clock (it is done, or fails,
    // when openState() is asked at or after that); 0: done at once.
    int64_t openMs = 0;
};

// What the back-end and its players share; it lives as long as either, so
// that a player deleted after its back-end (at a reset) does no harm.
struct FakeShared {
    QHash<QUrl, FakeScript> scripts;
    FakeScript defaultScript;
    QStringList log;
};

class FakePlayer final : public MediaPlayer {
public:
    FakePlayer(std::shared_ptr<FakeShared> shared, int id) : shared_(std::move(shared)), id_(id) {}

    bool startOpen(const QUrl &uri) override;
    OpenState openState() const override;
    QString openError() const override;
    bool open(const QUrl &uri, QString *error) override;
    QSize videoSize() const override;
    bool hasVideo() const override;
    void setVideoWindow(QWidget *parent, const QRect &place) override;
    void setVideoPlace(const QRect &place) override;
    void setVideoVisible(bool on) override;
    void play() override;
    void pause() override;
    void close() override;
    void seek(int64_t ms) override;
    PlayerState state() const override;
    bool atEnd() const override;
    int64_t position() const override;
    int64_t duration() const override;
    void setLooping(bool on) override;
    void setRate(double rate) override;
    void setVolume(double volume) override;
    void setMuted(bool on) override;

    // What a test may look at.
    int id() const { return id_; } // 1 for the first player made
    QUrl uri() const { return uri_; }
    bool isOpen() const { return open_; }
    bool destroyed() const { return destroyed_; }
    QStringList calls() const { return calls_; }
    QWidget *videoParent() const { return parent_; }
    QRect videoPlace() const { return place_; }
    bool videoVisible() const { return visible_; }
    bool looping() const { return looping_; }
    double rate() const { return rate_; }
    double volume() const { return volume_; }
    bool muted() const { return muted_; }
    int loops() const; // times it started again by itself

    // Lets the stream end now, as if the file stopped early (a broken tail).
    void endNow();
    void markDestroyed();

private:
    void log(const QString &call);
    void settle() const; // brings position and state up to the clock
    void settleOpen() const; // ends an open whose time has come
    int64_t length() const;

    std::shared_ptr<FakeShared> shared_;
    int id_;
    QUrl uri_;
    FakeScript script_;
    mutable bool open_ = false;
    mutable OpenState openState_ = OpenState::Closed;
    uint64_t openDone_ = 0; // clock reading at which an open under way is done
    bool destroyed_ = false;
    QStringList calls_;
    QWidget *parent_ = nullptr;
    QRect place_;
    bool visible_ = true;
    bool looping_ = false;
    double rate_ = 1.0;
    double volume_ = 1.0;
    bool muted_ = false;
    // Settled state: position at tick `since_`.
    mutable PlayerState state_ = PlayerState::Stopped;
    mutable bool atEnd_ = false;
    mutable int64_t pos_ = 0;
    mutable uint64_t since_ = 0;
    mutable int loops_ = 0;
};

class FakeBackend final : public MediaBackend {
public:
    QString name() const override { return QStringLiteral("fake"); }
    std::unique_ptr<MediaPlayer> createPlayer() override;

    // The script of a file; files without one play by defaultScript.
    void setScript(const QUrl &uri, const FakeScript &script) { shared_->scripts.insert(uri, script); }
    void setScript(const QString &path, const FakeScript &script);
    FakeScript &defaultScript() { return shared_->defaultScript; }

    // Every call of every player in order, each as "<id> <call>".
    QStringList log() const { return shared_->log; }
    void clearLog() { shared_->log.clear(); }
    // The players made, first first (deleted ones too).
    const std::vector<std::shared_ptr<FakePlayer>> &players() const { return players_; }
    FakePlayer *last() const { return players_.empty() ? nullptr : players_.back().get(); }
    // The last player that opened uri (or a path), null when none did.
    FakePlayer *byUri(const QUrl &uri) const;
    FakePlayer *byPath(const QString &path) const;
    // The players not yet deleted.
    int alive() const;

private:
    std::shared_ptr<FakeShared> shared_ = std::make_shared<FakeShared>();
    std::vector<std::shared_ptr<FakePlayer>> players_;
};

// Installs a new fake back-end for this process state and returns it.
FakeBackend &installFakeBackend();

} // namespace qm::media
