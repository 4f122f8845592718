#pragma once
// The video graph of one window: what the video items open, run, pause,
// place and ask where they stand, over one media player
// (hosted/media/mediaplayer.h). The members follow the old graph's media
// control, video window, basic audio and media position.
//
// States: 0 stopped, 1 paused, 2 running. As in the old graph, a graph that
// has played its file to the end stays running with its position at the
// length until it is stopped, paused, moved or run again; a player that has
// stopped for any other reason reads as stopped.
//
// Times are seconds; the volume is in hundredths of a decibel, -10000
// (silence) to 0 (full), and reaches the player as the linear amplitude
// 10^(volume / 2000).

#include "hosted/hostwindow.h"
#include "hosted/media/mediaplayer.h"
#include "hosted/media/videoview.h"

#include <QPointer>

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

namespace qm::hosted {

// Window styles of the video window.
enum : int32_t { WS_CHILD = 0x40000000, WS_CLIPCHILDREN = 0x02000000 };

enum : int32_t { Graph_Stopped = 0, Graph_Paused = 1, Graph_Running = 2 };

class FilterGraph {
public:
    FilterGraph();  // takes a new player of the back-end in use
    ~FilterGraph(); // stops and lets go of the file; the picture goes
    FilterGraph(const FilterGraph &) = delete;
    FilterGraph &operator=(const FilterGraph &) = delete;

    // ---- media control ----
    // Starts opening a local file (a path or a file URI) and returns at
    // once; Opened() tells when the file is ready. False, with the reason in
    // error, when it does not exist or its open cannot start.
    bool RenderFile(const QString &file, QString *error = nullptr);
    // Where the open of RenderFile stands: Pending while the file opens,
    // Done once it is ready (the graph stopped, placed at the file's own
    // size until SetWindowPosition), Failed (the reason in error) when it
    // cannot be decoded or was not ready in time. Asking takes up what the
    // player has done meanwhile; nothing waits.
    enum class Open { Pending, Done, Failed };
    Open Opened(QString *error = nullptr);
    void Run();
    void Pause();
    void Stop();
    int32_t GetState() const;

    // ---- video window ----
    int32_t WindowStyle() const { return style_; }
    void setWindowStyle(int32_t style) { style_ = style; }
    HostHandle Owner() const { return owner_; }
    void setOwner(HostHandle owner); // the picture goes into that window's container
    // The place in the owner's container; before one is set, the picture's
    // own size at (0, 0).
    int32_t Left() const { return place_.left(); }
    int32_t Top() const { return place_.top(); }
    int32_t Width() const { return place_.width(); }
    int32_t Height() const { return place_.height(); }
    void SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height);
    // The picture's own size (empty for sound only).
    QSize VideoSize() const;

    // ---- basic audio ----
    int32_t Volume() const { return volume_; }
    void setVolume(int32_t hundredthsDb); // held to -10000 .. 0

    // ---- media position ----
    double Duration() const; // 0 while unknown
    double CurrentPosition() const;
    void setCurrentPosition(double seconds);
    double Rate() const { return rate_; }
    // False (nothing changed) for a rate that is not above 0.
    bool setRate(double rate);

    // ---- our own ----
    // Start again by itself at every end (a repeating whole-file video).
    void setRepeat(bool on);
    // The file has played to its end (and does not repeat).
    bool AtEnd() const;
    media::MediaPlayer *player() const { return player_.get(); }
    // Follows the owner container's place and visibility.
    void Resync();
    // The play-out window of owner keeps what it shows while this graph
    // opens its file, until ReleaseWindow (media::VideoView::holdWindow):
    // the window's bare background never shows before the first picture.
    void HoldWindow(HostHandle owner);
    void ReleaseWindow(bool onceShown = false);

private:
    void applyWindow();

    std::unique_ptr<media::MediaPlayer> player_;
    bool opening_ = false; // RenderFile started an open that Opened() has not seen done
    QString why_;          // why the last open failed
    bool rendered_ = false;
    int32_t state_ = Graph_Stopped;
    int32_t style_ = 0;
    HostHandle owner_ = 0;
    QRect place_;
    bool placed_ = false;
    HostView view_;
    QPointer<media::VideoView> held_; // the view whose window this graph holds
    int32_t volume_ = 0;
    double rate_ = 1.0;
};

// The graph of window w of layer L of screen s, present while a video plays
// there (null otherwise). Bad indices throw std::out_of_range.
FilterGraph *Win_MediaControl(int w, int layer, int s);
// Puts a new graph into the window in place of the old one (which is
// released first) and returns it; the caller may hold it while it opens a
// file (the open lets the event loop run, where the window may let go of it).
std::shared_ptr<FilterGraph> Win_MediaControl_New(int w, int layer, int s);
// Releases the window's graph: the video stops and its picture goes.
void Win_MediaControl_Release(int w, int layer, int s);
// Takes the window's graph out of the window (null when it has none); the
// caller releases it.
std::shared_ptr<FilterGraph> Win_MediaControl_Take(int w, int layer, int s);
// Releases the graphs of the screens above n (the screen tables' re-size).
void Win_MediaControl_Redim(int16_t n);

} // namespace qm::hosted
