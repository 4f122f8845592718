/*
 * Simulates media players without decoding anything: the position is worked out from
 * clock::tick64() whenever a call needs it. A caller holds a thin handle while the backend keeps
 * the player itself, so its state and calls can still be read after the handle is gone. Requests
 * such as open, play and seek are logged first, even those that then do nothing because no file is
 * open. A file has to reach OpenState::Open before play, pause or seek change anything.
 */
#include "hosted/media/fake.h"

#include "platform/clock.h"

#include <cmath>

namespace qm::media {

namespace {

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// What the user holds: forwards to the player the back-end keeps, and marks it
// deleted when it goes.
class FakeHandle final : public MediaPlayer {
public:
    explicit FakeHandle(std::shared_ptr<FakePlayer> p) : p_(std::move(p)) {}
    ~FakeHandle() override { p_->markDestroyed(); }
    bool startOpen(const QUrl &uri) override { return p_->startOpen(uri); }
    OpenState openState() const override { return p_->openState(); }
    QString openError() const override { return p_->openError(); }
    bool open(const QUrl &uri, QString *error) override { return p_->open(uri, error); }
    QSize videoSize() const override { return p_->videoSize(); }
    bool hasVideo() const override { return p_->hasVideo(); }
    void setVideoWindow(QWidget *parent, const QRect &place) override { p_->setVideoWindow(parent, place); }
    void setVideoPlace(const QRect &place) override { p_->setVideoPlace(place); }
    void setVideoVisible(bool on) override { p_->setVideoVisible(on); }
    void play() override { p_->play(); }
    void pause() override { p_->pause(); }
    void close() override { p_->close(); }
    void seek(int64_t ms) override { p_->seek(ms); }
    PlayerState state() const override { return p_->state(); }
    bool atEnd() const override { return p_->atEnd(); }
    int64_t position() const override { return p_->position(); }
    int64_t duration() const override { return p_->duration(); }
    void setLooping(bool on) override { p_->setLooping(on); }
    void setRate(double rate) override { p_->setRate(rate); }
    void setVolume(double volume) override { p_->setVolume(volume); }
    void setMuted(bool on) override { p_->setMuted(on); }

private:
    std::shared_ptr<FakePlayer> p_;
};

} // namespace

void FakePlayer::log(const QString &call)
{
    calls_.append(call);
    // The shared log mixes the calls of several players in the order they came, so the id goes in
    // front: player 2 playing gives "2 play".
    shared_->log.append(QString::number(id_) + u' ' + call);
}

int64_t FakePlayer::length() const
{
    // A negative length means unknown, and settle() then lets the position run on without an end.
    return open_ ? script_.duration : -1;
}

// Brings position, state and loop count up to the present; methods that change how time counts
// call it first. At rate 2, 500 ms since the last call add 1000 ms.
void FakePlayer::settle() const
{
    const uint64_t now = clock::tick64();
    if (state_ != PlayerState::Playing) {
        // Moves the mark while not playing too, or the paused time would count as played after the
        // next play().
        since_ = now;
        return;
    }
    const int64_t step = int64_t(std::llround(double(now - since_) * rate_));
    since_ = now;
    pos_ += step;
    const int64_t len = length();
    if (len < 0 || pos_ < len)
        return;
    // One late call may cover several rounds: position 2500 in a 1000 ms file adds 2 loops and
    // leaves 500. A zero length takes the ending below instead, which also avoids dividing by
    // zero.
    if (looping_ && len > 0) {
        loops_ += int(pos_ / len);
        pos_ %= len;
        return;
    }
    pos_ = len;
    state_ = PlayerState::Stopped;
    atEnd_ = true;
}

bool FakePlayer::startOpen(const QUrl &uri)
{
    log(QStringLiteral("open ") + uri.toString());
    uri_ = uri;
    // The script is fixed here, so a later setScript() reaches this player only at its next open.
    script_ = shared_->scripts.value(uri, shared_->defaultScript);
    open_ = false;
    state_ = PlayerState::Stopped;
    atEnd_ = false;
    pos_ = 0;
    loops_ = 0;
    since_ = clock::tick64();
    openState_ = OpenState::Opening;
    openDone_ = since_ + uint64_t(std::max<int64_t>(0, script_.openMs));
    // With openMs of 0 or less the open finishes or fails within this call. Otherwise a script
    // that fails still returns true here, and the failure shows up later through openState().
    settleOpen();
    return openState_ != OpenState::Failed;
}

// Passing time alone does not finish an open: the change lands when openState(), openError() or
// open() next asks. Success leaves the player paused at 0.
void FakePlayer::settleOpen() const
{
    if (openState_ != OpenState::Opening || clock::tick64() < openDone_)
        return;
    if (script_.failsToOpen) {
        openState_ = OpenState::Failed;
        return;
    }
    openState_ = OpenState::Open;
    open_ = true;
    state_ = PlayerState::Paused;
    since_ = clock::tick64();
}

OpenState FakePlayer::openState() const
{
    settleOpen();
    return openState_;
}

QString FakePlayer::openError() const
{
    return openState() == OpenState::Failed ? script_.failReason : QString();
}

bool FakePlayer::open(const QUrl &uri, QString *error)
{
    startOpen(uri);
    // Events run while waiting, so other handlers may be called before open() returns.
    while (openState() == OpenState::Opening)
        clock::yieldEvents();
    if (openState_ == OpenState::Failed) {
        if (error)
            *error = script_.failReason;
        return false;
    }
    return true;
}

QSize FakePlayer::videoSize() const
{
    return open_ ? script_.videoSize : QSize();
}

bool FakePlayer::hasVideo() const
{
    return open_ && !script_.videoSize.isEmpty();
}

void FakePlayer::setVideoWindow(QWidget *parent, const QRect &place)
{
    log(parent ? QStringLiteral("window ") + rectText(place) : QStringLiteral("window none"));
    parent_ = parent;
    place_ = place;
}

void FakePlayer::setVideoPlace(const QRect &place)
{
    log(QStringLiteral("place ") + rectText(place));
    place_ = place;
}

void FakePlayer::setVideoVisible(bool on)
{
    log(QStringLiteral("visible ") + flag(on));
    visible_ = on;
}

void FakePlayer::play()
{
    log(QStringLiteral("play"));
    if (!open_)
        return;
    settle();
    // Playing after the end starts over from 0, while a paused player goes on from where it was.
    if (atEnd_) {
        pos_ = 0;
        atEnd_ = false;
    }
    state_ = PlayerState::Playing;
}

void FakePlayer::pause()
{
    log(QStringLiteral("pause"));
    if (!open_)
        return;
    settle();
    // settle() may just have reached the end, and a player stopped there must not turn into a
    // paused one.
    if (state_ == PlayerState::Playing)
        state_ = PlayerState::Paused;
}

void FakePlayer::close()
{
    log(QStringLiteral("close"));
    // Runs while length() still knows the duration, so loops up to this moment are counted; loops_
    // then stays readable until the next startOpen().
    settle();
    open_ = false;
    openState_ = OpenState::Closed;
    state_ = PlayerState::Stopped;
    atEnd_ = false;
    pos_ = 0;
}

void FakePlayer::seek(int64_t ms)
{
    log(QStringLiteral("seek ") + QString::number(ms));
    if (!open_)
        return;
    // Books the elapsed time before the jump, or it would be added to the new position.
    settle();
    const int64_t len = length();
    // In a 1000 ms file, 1500 becomes 1000 and -5 becomes 0; with an unknown length only the lower
    // bound holds.
    pos_ = std::max<int64_t>(0, len >= 0 ? std::min(ms, len) : ms);
    if (atEnd_) {
        atEnd_ = false;
        state_ = PlayerState::Paused;
    }
    // Makes a seek to the very end count at once when playing: the player stops at the end, or
    // with looping adds a loop and returns to 0.
    settle();
}

PlayerState FakePlayer::state() const
{
    settle();
    return state_;
}

bool FakePlayer::atEnd() const
{
    settle();
    return atEnd_;
}

int64_t FakePlayer::position() const
{
    settle();
    return pos_;
}

int64_t FakePlayer::duration() const
{
    return length();
}

int FakePlayer::loops() const
{
    settle();
    return loops_;
}

void FakePlayer::setLooping(bool on)
{
    log(QStringLiteral("loop ") + flag(on));
    // An end already passed is handled under the old setting before the new one applies.
    settle();
    looping_ = on;
}

void FakePlayer::setRate(double rate)
{
    log(QStringLiteral("rate ") + QString::number(rate));
    // Time up to now counts at the old rate; otherwise 100 ms played at rate 1 would become 200
    // after a change to 2.
    settle();
    rate_ = rate;
}

void FakePlayer::setVolume(double volume)
{
    log(QStringLiteral("volume ") + QString::number(volume));
    volume_ = volume;
}

void FakePlayer::setMuted(bool on)
{
    log(QStringLiteral("mute ") + flag(on));
    muted_ = on;
}

void FakePlayer::endNow()
{
    settle();
    if (!open_)
        return;
    // Ends the file even when looping, without counting a loop; an unknown length gives position
    // 0.
    pos_ = std::max<int64_t>(0, length());
    state_ = PlayerState::Stopped;
    atEnd_ = true;
}

void FakePlayer::markDestroyed()
{
    // No clock reading here: a player may go while the process state is reset.
    log(QStringLiteral("destroy"));
    destroyed_ = true;
    open_ = false;
    openState_ = OpenState::Closed;
    state_ = PlayerState::Stopped;
}

std::unique_ptr<MediaPlayer> FakeBackend::createPlayer()
{
    // Ids start at 1 and follow the order of creation.
    players_.push_back(std::make_shared<FakePlayer>(shared_, int(players_.size()) + 1));
    return std::make_unique<FakeHandle>(players_.back());
}

void FakeBackend::setScript(const QString &path, const FakeScript &script)
{
    setScript(QUrl::fromLocalFile(path), script);
}

FakePlayer *FakeBackend::byUri(const QUrl &uri) const
{
    // Searches from the newest player, so a file opened twice gives the later one. close() keeps
    // uri_, so a closed player can still match.
    for (auto it = players_.rbegin(); it != players_.rend(); ++it) {
        if ((*it)->uri() == uri)
            return it->get();
    }
    return nullptr;
}

FakePlayer *FakeBackend::byPath(const QString &path) const
{
    return byUri(QUrl::fromLocalFile(path));
}

int FakeBackend::alive() const
{
    int n = 0;
    for (const auto &p : players_)
        n += p->destroyed() ? 0 : 1;
    return n;
}

FakeBackend &installFakeBackend()
{
    auto backend = std::make_shared<FakeBackend>();
    // Taken before the move empties the pointer; the reference is good only as long as the
    // installed backend is kept.
    FakeBackend &b = *backend;
    setMediaBackend(std::move(backend));
    return b;
}

} // namespace qm::media
