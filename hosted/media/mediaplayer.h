#pragma once
// The media layer: one player per opened file, in place of the filter graph
// and the media control interface. A player opens a file by its URI (never
// through a pipeline text built from a path), shows its picture in a video
// view that belongs to the window, plays, pauses, seeks and reports where it
// stands. The hosted handlers speak only to this interface; the back-end
// behind it is chosen once per process (the real one in the programs, a
// scripted fake in the tests).
//
// Times are milliseconds. Every call runs on the user-interface thread and
// returns at once, except open(), which waits (running the event loop)
// until the file is ready to play or has failed. The play path never calls
// open(): it starts the open with startOpen() and asks openState() at later
// ticks. A close() from the event loop during open()'s wait makes open()
// fail; the player must not be deleted during it.

#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace qm::media {

enum class PlayerState : int16_t {
    Stopped = 0, // not opened, failed, or played to its end
    Paused = 1,
    Playing = 2,
};

// How far an open has come.
enum class OpenState : int16_t {
    Closed = 0,  // no open asked for, or closed since
    Opening = 1, // started, the file not ready yet
    Open = 2,    // ready to play
    Failed = 3,  // it cannot be played (openError() says why)
};

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Starts opening the file (a file open before is closed first) and
    // returns at once. The file is ready to play once its first picture is
    // decoded and its length known where the container tells it: then
    // openState() says Open. One that cannot be decoded, or is not ready
    // within the back-end's time, fails: Failed, the reason in openError(),
    // and the player stays Stopped. False (Failed at once) when the open
    // cannot even start.
    virtual bool startOpen(const QUrl &uri) = 0;
    // Where the open stands; asking takes up what the back-end has done
    // meanwhile (nothing waits).
    virtual OpenState openState() const = 0;
    virtual QString openError() const = 0;
    // startOpen() and a wait until the open is done, running the event loop
    // meanwhile: for tools, tests and windows of their own, never for the
    // play path. False with the reason in error when it failed.
    virtual bool open(const QUrl &uri, QString *error) = 0;

    // The file's own picture size; empty for sound only.
    virtual QSize videoSize() const = 0;
    virtual bool hasVideo() const = 0;

    // Where the picture is shown: a child view of parent (the widget that
    // shows the window's container), at place in parent's coordinates. A
    // null parent shows nothing (sound only, or no window in a test). The
    // view keeps the last picture shown until a new one arrives, so that a
    // player that follows another in the same window starts without a blank
    // picture in between. After close() (or the player's deletion) the view
    // stays up with that picture for a few seconds, for the next player of
    // the window; setVideoVisible(false) hides it at once.
    virtual void setVideoWindow(QWidget *parent, const QRect &place) = 0;
    virtual void setVideoPlace(const QRect &place) = 0;
    virtual void setVideoVisible(bool on) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops and lets go of the file (the view keeps its last picture).
    virtual void close() = 0;
    virtual void seek(int64_t ms) = 0;

    virtual PlayerState state() const = 0;
    // True once the file has played to its end (state() is then Stopped),
    // until the next play() or seek().
    virtual bool atEnd() const = 0;
    virtual int64_t position() const = 0;
    virtual int64_t duration() const = 0; // -1 while unknown

    // Start again at the beginning by itself at every end ("repeat").
    virtual void setLooping(bool on) = 0;
    // 1.0 normal speed; above 1 faster.
    virtual void setRate(double rate) = 0;
    // Linear volume 0.0 (silence) to 1.0 (full).
    virtual void setVolume(double volume) = 0;
    virtual void setMuted(bool on) = 0;
};

// Makes the players of the process.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual QString name() const = 0;
    virtual std::unique_ptr<MediaPlayer> createPlayer() = 0;
};

// The back-end in use: the one installed, else the real one of this build.
MediaBackend &mediaBackend();
// Installs a back-end (tests install the fake); null returns to the real one.
void setMediaBackend(std::shared_ptr<MediaBackend> backend);

} // namespace qm::media
