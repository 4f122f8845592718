#include "hosted/media/gstbackend.h"

#include "hosted/media/realbackend.h"
#include "hosted/media/videoview.h"
#include "platform/clock.h"
#include "platform/context.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace qm::media {

namespace {

constexpr int kOpenTimeoutMs = 15000;
// A file also ends by its position, should its end-of-stream be late or
// lost: at its length, or when its position has stood within the last
// second of its length for a second while it plays.
constexpr int64_t kTailMs = 1000;
constexpr qint64 kStillMs = 1000;
// How long after a flushing seek, and how far from where it went, a position
// counts as one from before the seek.
constexpr qint64 kSeekMs = 2000;
constexpr int64_t kSeekSlackMs = 500;

constexpr gint64 kMs = GST_MSECOND;

// The back-end's module state.
struct GstBackendState {
    bool loseEndOfStream = false; // players opened now drop their end-of-stream (tests)
};

GstBackendState &gstState()
{
    return ctx().get<GstBackendState>();
}

// The playbin flags we keep: video, audio, software volume (no subtitles,
// no visualisation).
constexpr guint kPlayFlags = 0x1 | 0x2 | 0x10;

void initGst()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

// Decoded pictures are large blocks allocated and freed on the streaming
// threads, a new set with every file. Left to the allocator's defaults they
// come from per-thread heaps, which keep them when a file closes and grow
// with every player: the process grew by tens of megabytes at every video
// page and gave nothing back at the stop. A fixed threshold sends blocks of
// a quarter megabyte and more straight to the system and back, and a few
// heaps serve all threads.
void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_ARENA_MAX, 4);
}

// What a closed player freed goes back to the system.
void returnFreedMemory()
{
    malloc_trim(0);
}

// A decoder of the libav family decodes with a thread per processor by
// default, each with pictures of its own; four are ample for the pictures
// of a screen.
constexpr int kDecoderThreads = 4;

void setupElement(GstElement *, GstElement *element, gpointer)
{
    GstElementFactory *f = gst_element_get_factory(element);
    const gchar *name = f ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f)) : nullptr;
    if (!name || !g_str_has_prefix(name, "avdec_"))
        return;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads")) {
        const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
        g_object_set(element, "max-threads", std::min(cores, kDecoderThreads), nullptr);
    }
}

// The first sound sink of the list that can be made ready, else a silent one.
QString findAudioSink()
{
    const QByteArray forced = qgetenv("QM_MEDIA_AUDIO");
    if (!forced.isEmpty())
        return QString::fromLatin1(forced);
    for (const char *name : {"pulsesink", "alsasink"}) {
        GstElement *sink = gst_element_factory_make(name, nullptr);
        if (!sink)
            continue;
        gst_object_ref_sink(sink);
        const bool ok = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        if (ok)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("fakeaudiosink");
}

GstElement *makeAudioSink(const QString &name)
{
    GstElement *sink = gst_element_factory_make(name.toLatin1().constData(), nullptr);
    if (!sink)
        sink = gst_element_factory_make("fakesink", nullptr);
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
        g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

class GstPlayer final : public MediaPlayer {
public:
    explicit GstPlayer(QString audioSink) : audioSink_(std::move(audioSink)) {}
    ~GstPlayer() override { teardown(); }

    bool startOpen(const QUrl &uri) override;
    OpenState openState() const override;
    QString openError() const override { return openState() == OpenState::Failed ? error_ : QString(); }
    bool open(const QUrl &uri, QString *error) override;
    QSize videoSize() const override { return videoSize_; }
    bool hasVideo() const override { return hasVideo_; }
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

    void drainBus(); // handles what the pipeline posted
    void poll();     // drainBus, and the end by position
    void showPending(); // draws the newest picture
    void attachView();

private:
    static GstFlowReturn onSample(GstAppSink *sink, gpointer self);
    static GstFlowReturn onPreroll(GstAppSink *sink, gpointer self);
    static GstBusSyncReply onBusSync(GstBus *bus, GstMessage *msg, gpointer self);
    void takeSample(GstSample *sample);
    void settleOpen(int waitMs); // takes up an open under way (waiting up to waitMs for it)
    void openFailed(const QString &why);
    void teardown(); // close() without regard to a wait of open()
    void handle(GstMessage *msg);
    bool doSeek(gint64 ms, bool flush);
    void finish();
    void fail(const QString &why);

    QString audioSink_;
    // The player's end on the user-interface thread: the streaming threads
    // hand it pictures and bus wake-ups through queued calls, which go with it.
    QObject relay_;
    GstElement *pipe_ = nullptr;
    GstElement *vsink_ = nullptr; // held by pipe_
    GstElement *asink_ = nullptr;
    GstBus *bus_ = nullptr;
    QPointer<QWidget> parent_; // the window given, kept across files
    QPointer<VideoView> view_;
    QPointer<VideoView> shownIn_; // the last view, kept after a close
    QRect place_;
    bool wantVisible_ = true;
    QSize videoSize_;
    bool hasVideo_ = false;
    bool open_ = false;       // ready to play
    bool opening_ = false;    // an open is under way: the pipeline prerolls its first picture
    OpenState openState_ = OpenState::Closed;
    QElapsedTimer openFor_;   // since the open under way started
    bool waiting_ = false;    // open() waits for the open under way
    bool closeAsked_ = false; // close() while open() waited
    mutable PlayerState state_ = PlayerState::Stopped;
    mutable bool atEnd_ = false;
    mutable int64_t duration_ = -1;
    mutable int64_t lastPos_ = 0;
    int64_t stillAt_ = -1;   // the position last seen while playing
    QElapsedTimer stillFor_; // since it stands there
    bool loseEos_ = false;   // read by the bus handler (set before the pipeline runs)
    // Read by the bus handler on the streaming threads too.
    std::atomic<bool> looping_{false};
    bool inSegment_ = false; // the last seek asked for a segment end
    // A flushing seek under way (until a position near where it went is
    // seen, kSeekMs at most): the pipeline may still report the position
    // from before it, such as the end of a file that plays again from its
    // start, which would end it once more.
    bool seeking_ = false;
    int64_t seekTo_ = 0;
    QElapsedTimer seekFor_;
    std::atomic<double> rate_{1.0};
    double volume_ = 1.0;
    bool muted_ = false;
    QString error_;

    QMutex frameLock_;
    QImage pending_;         // newest picture, taken by showPending
    bool pendingPosted_ = false;
    std::atomic<bool> busPosted_{false};
};

GstFlowReturn GstPlayer::onSample(GstAppSink *sink, gpointer self)
{
    if (GstSample *s = gst_app_sink_pull_sample(sink)) {
        static_cast<GstPlayer *>(self)->takeSample(s);
        gst_sample_unref(s);
    }
    return GST_FLOW_OK;
}

GstFlowReturn GstPlayer::onPreroll(GstAppSink *sink, gpointer self)
{
    if (GstSample *s = gst_app_sink_pull_preroll(sink)) {
        static_cast<GstPlayer *>(self)->takeSample(s);
        gst_sample_unref(s);
    }
    return GST_FLOW_OK;
}

// Streaming thread: keep the newest picture and wake the interface thread
// once for it.
void GstPlayer::takeSample(GstSample *sample)
{
    QImage img = gstSampleImage(sample);
    if (img.isNull())
        return;
    bool post = false;
    {
        QMutexLocker lock(&frameLock_);
        pending_ = std::move(img);
        post = !pendingPosted_;
        pendingPosted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(&relay_, [p = this] { p->showPending(); }, Qt::QueuedConnection);
}

// The next round of a repeating file, started where the last one ended: a
// seek without a flush, so the sound and pictures already queued play on.
// It goes upstream from a sink's input rather than to the pipeline, which
// would hold its state lock while the demuxer finishes its queued output
// (and so block a close); and it runs on a thread of GStreamer's own, as it
// may wait for the demuxer.
struct Round {
    double rate;
    GstPad *pad;
};

void restartRound(GstElement *, gpointer data)
{
    auto *r = static_cast<Round *>(data);
    gst_pad_push_event(r->pad, gst_event_new_seek(r->rate, GST_FORMAT_TIME,
                                                  GstSeekFlags(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE),
                                                  GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE));
}

void freeRound(gpointer data)
{
    auto *r = static_cast<Round *>(data);
    gst_object_unref(r->pad);
    delete r;
}

// The input of a sink that a stream reaches, or null.
GstPad *linkedSinkPad(GstElement *sink)
{
    if (!sink)
        return nullptr;
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    if (pad && gst_pad_is_linked(pad))
        return pad;
    if (pad)
        gst_object_unref(pad);
    return nullptr;
}

GstBusSyncReply GstPlayer::onBusSync(GstBus *, GstMessage *msg, gpointer self)
{
    auto *p = static_cast<GstPlayer *>(self);
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_SEGMENT_DONE:
        if (p->looping_) {
            GstPad *pad = linkedSinkPad(p->asink_);
            if (!pad)
                pad = linkedSinkPad(p->vsink_);
            if (pad) {
                gst_element_call_async(p->pipe_, &restartRound, new Round{p->rate_, pad}, &freeRound);
                gst_message_unref(msg);
                return GST_BUS_DROP;
            }
        }
        [[fallthrough]];
    case GST_MESSAGE_EOS:
        if (p->loseEos_ && GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            gst_message_unref(msg);
            return GST_BUS_DROP;
        }
        [[fallthrough]];
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_DURATION_CHANGED:
        if (!p->busPosted_.exchange(true))
            QMetaObject::invokeMethod(&p->relay_, [p] { p->drainBus(); }, Qt::QueuedConnection);
        return GST_BUS_PASS;
    case GST_MESSAGE_ASYNC_DONE: // what open() waits for
        return GST_BUS_PASS;
    default:
        break;
    }
    // Nothing else is read: left on the bus it would pile up (a message for
    // every late picture) while nobody asks the player anything.
    gst_message_unref(msg);
    return GST_BUS_DROP;
}

void GstPlayer::showPending()
{
    QImage img;
    {
        QMutexLocker lock(&frameLock_);
        img = std::move(pending_);
        pending_ = QImage();
        pendingPosted_ = false;
    }
    if (view_ && !img.isNull())
        view_->setFrame(this, img);
    else if (!img.isNull()) {
        // No view yet: keep it for the view to come.
        QMutexLocker lock(&frameLock_);
        if (pending_.isNull())
            pending_ = std::move(img);
    }
}

bool GstPlayer::startOpen(const QUrl &uri)
{
    if (waiting_) // asked from the event loop that open() runs while it waits
        return false;
    close();
    initGst();
    error_.clear();
    openState_ = OpenState::Opening;
    pipe_ = gst_element_factory_make("playbin", nullptr);
    GstElement *vsink = gst_element_factory_make("appsink", nullptr);
    GstElement *asink = makeAudioSink(audioSink_);
    if (!pipe_ || !vsink || !asink) {
        if (vsink)
            gst_object_unref(gst_object_ref_sink(vsink));
        if (asink)
            gst_object_unref(gst_object_ref_sink(asink));
        if (pipe_)
            gst_object_unref(gst_object_ref_sink(pipe_));
        pipe_ = nullptr;
        fail(QStringLiteral("the media framework lacks playbin, appsink or a sound sink"));
        openState_ = OpenState::Failed;
        return false;
    }
    gst_object_ref_sink(pipe_);
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx");
    g_object_set(vsink, "caps", caps, "sync", TRUE, "max-buffers", 2, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks cb{};
    cb.new_sample = &GstPlayer::onSample;
    cb.new_preroll = &GstPlayer::onPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(vsink), &cb, this, nullptr);

    const QByteArray encoded = uri.toEncoded();
    g_object_set(pipe_, "uri", encoded.constData(), "video-sink", vsink, "audio-sink", asink, "flags", kPlayFlags,
                 "volume", volume_, "mute", gboolean(muted_), nullptr);
    vsink_ = vsink;
    asink_ = asink;
    loseEos_ = gstState().loseEndOfStream;
    g_signal_connect(pipe_, "element-setup", G_CALLBACK(&setupElement), nullptr);
    bus_ = gst_element_get_bus(pipe_);
    gst_bus_set_sync_handler(bus_, &GstPlayer::onBusSync, this, nullptr);

    state_ = PlayerState::Stopped;
    atEnd_ = false;
    lastPos_ = 0;
    duration_ = -1;
    inSegment_ = false;
    opening_ = true;
    openFor_.start();
    if (gst_element_set_state(pipe_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        openFailed(QStringLiteral("the file cannot be opened"));
        return false;
    }
    return true;
}

// The open ends badly: the pipeline goes, the reason stays.
void GstPlayer::openFailed(const QString &why)
{
    opening_ = false;
    teardown();
    error_ = why;
    openState_ = OpenState::Failed;
}

void GstPlayer::settleOpen(int waitMs)
{
    if (!opening_ || !bus_)
        return;
    // The pipeline tells when its first picture is decoded (the state change
    // to paused is done), when it cannot decode the file, or that the file
    // ended before a first picture.
    GstMessage *msg = gst_bus_timed_pop_filtered(
        bus_, GstClockTime(std::max(0, waitMs)) * GST_MSECOND,
        GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    QString why;
    bool ready = false;
    if (msg) {
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ASYNC_DONE) {
            ready = true;
        } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
            why = QStringLiteral("the file holds nothing to play"); // ended before a first picture
        } else {
            GError *err = nullptr;
            gst_message_parse_error(msg, &err, nullptr);
            why = err ? QString::fromUtf8(err->message) : QStringLiteral("the file cannot be decoded");
            g_clear_error(&err);
        }
        gst_message_unref(msg);
    } else if (openFor_.elapsed() > kOpenTimeoutMs) {
        why = QStringLiteral("the file did not become ready to play");
    } else {
        return; // still opening
    }
    gint nVideo = 0, nAudio = 0;
    if (ready) {
        g_object_get(pipe_, "n-video", &nVideo, "n-audio", &nAudio, nullptr);
        if (nVideo == 0 && nAudio == 0)
            why = QStringLiteral("the file holds neither pictures nor sound");
    }
    if (!why.isEmpty()) {
        openFailed(why);
        return;
    }
    opening_ = false;
    open_ = true;
    openState_ = OpenState::Open;
    state_ = PlayerState::Paused;
    hasVideo_ = nVideo > 0;
    if (hasVideo_) {
        GstPad *pad = gst_element_get_static_pad(vsink_, "sink");
        if (GstCaps *c = pad ? gst_pad_get_current_caps(pad) : nullptr) {
            GstVideoInfo info;
            if (gst_video_info_from_caps(&info, c)) {
                int w = GST_VIDEO_INFO_WIDTH(&info);
                const int h = GST_VIDEO_INFO_HEIGHT(&info);
                if (GST_VIDEO_INFO_PAR_D(&info) > 0)
                    w = int(gint64(w) * GST_VIDEO_INFO_PAR_N(&info) / GST_VIDEO_INFO_PAR_D(&info));
                videoSize_ = QSize(w, h);
            }
            gst_caps_unref(c);
        }
        if (pad)
            gst_object_unref(pad);
    }
    duration();
    if (looping_ || rate_ != 1.0)
        doSeek(0, true);
    attachView();
    showPending();
}

OpenState GstPlayer::openState() const
{
    const_cast<GstPlayer *>(this)->settleOpen(0);
    return openState_;
}

bool GstPlayer::open(const QUrl &uri, QString *error)
{
    if (waiting_) { // called again from the event loop while it waits
        if (error)
            *error = QStringLiteral("the player is opening another file");
        return false;
    }
    if (startOpen(uri)) {
        // While it waits, the event loop runs: a close() then only asks it
        // to stop waiting, and the bus is left to this loop.
        waiting_ = true;
        closeAsked_ = false;
        while (opening_) {
            settleOpen(5);
            if (!opening_)
                break;
            clock::yieldEvents();
            if (closeAsked_)
                openFailed(QStringLiteral("closed while it was being opened"));
        }
        waiting_ = false;
    }
    if (openState_ != OpenState::Open) {
        if (error)
            *error = error_;
        return false;
    }
    return true;
}

void GstPlayer::setVideoWindow(QWidget *parent, const QRect &place)
{
    parent_ = parent;
    place_ = place;
    attachView();
}

// Shows the pictures in the view of the window given, once the file is open
// and has pictures (sound only leaves the window's view to the others).
void GstPlayer::attachView()
{
    if (view_ && (!open_ || !hasVideo_ || view_->parentWidget() != parent_)) {
        view_->detach(this);
        view_ = nullptr;
    }
    if (!open_ || !hasVideo_ || !parent_)
        return;
    view_ = VideoView::of(parent_);
    shownIn_ = view_;
    view_->setGeometry(place_);
    view_->attach(this);
    view_->setWanted(wantVisible_);
    showPending();
}

void GstPlayer::setVideoPlace(const QRect &place)
{
    place_ = place;
    if (view_ && view_->ownedBy(this))
        view_->setGeometry(place);
}

void GstPlayer::setVideoVisible(bool on)
{
    wantVisible_ = on;
    if (view_ && view_->ownedBy(this))
        view_->setWanted(on);
    else if (!on && shownIn_ && shownIn_->ownedBy(nullptr))
        shownIn_->setWanted(false); // after close: the picture left behind
}

bool GstPlayer::doSeek(gint64 ms, bool flush)
{
    if (!pipe_)
        return false;
    int flags = GST_SEEK_FLAG_ACCURATE;
    if (flush)
        flags |= GST_SEEK_FLAG_FLUSH;
    if (looping_)
        flags |= GST_SEEK_FLAG_SEGMENT;
    inSegment_ = looping_;
    seeking_ = flush;
    seekTo_ = std::max<gint64>(0, ms);
    seekFor_.start();
    return gst_element_seek(pipe_, rate_, GST_FORMAT_TIME, GstSeekFlags(flags), GST_SEEK_TYPE_SET,
                            std::max<gint64>(0, ms) * kMs, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

void GstPlayer::play()
{
    if (!open_)
        return;
    drainBus();
    if (atEnd_) {
        atEnd_ = false;
        lastPos_ = 0;
        doSeek(0, true);
    }
    state_ = PlayerState::Playing;
    stillAt_ = -1;
    gst_element_set_state(pipe_, GST_STATE_PLAYING);
}

void GstPlayer::pause()
{
    if (!open_)
        return;
    drainBus();
    if (state_ != PlayerState::Playing)
        return;
    lastPos_ = position();
    state_ = PlayerState::Paused;
    gst_element_set_state(pipe_, GST_STATE_PAUSED);
}

void GstPlayer::close()
{
    if (waiting_) {
        closeAsked_ = true;
        return;
    }
    teardown();
}

void GstPlayer::teardown()
{
    if (view_)
        view_->detach(this);
    view_ = nullptr;
    if (pipe_) {
        gst_element_set_state(pipe_, GST_STATE_NULL); // joins the streaming threads
        gst_bus_set_flushing(bus_, TRUE);
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
        gst_object_unref(bus_);
        gst_object_unref(pipe_);
        bus_ = nullptr;
        pipe_ = nullptr;
        vsink_ = nullptr;
        asink_ = nullptr;
    }
    bool freed = false;
    {
        QMutexLocker lock(&frameLock_);
        pending_ = QImage();
        freed = open_ || opening_;
    }
    open_ = false;
    opening_ = false;
    openState_ = OpenState::Closed;
    state_ = PlayerState::Stopped;
    atEnd_ = false;
    hasVideo_ = false;
    videoSize_ = QSize();
    duration_ = -1;
    lastPos_ = 0;
    if (freed)
        returnFreedMemory();
}

void GstPlayer::seek(int64_t ms)
{
    if (!open_)
        return;
    drainBus();
    if (duration_ >= 0)
        ms = std::min<int64_t>(ms, duration_);
    ms = std::max<int64_t>(ms, 0);
    if (atEnd_) {
        atEnd_ = false;
        state_ = PlayerState::Paused;
        gst_element_set_state(pipe_, GST_STATE_PAUSED);
    }
    doSeek(ms, true);
    lastPos_ = ms;
    stillAt_ = -1;
}

void GstPlayer::finish()
{
    atEnd_ = true;
    state_ = PlayerState::Stopped;
    if (duration_ >= 0)
        lastPos_ = duration_;
    if (pipe_)
        gst_element_set_state(pipe_, GST_STATE_PAUSED);
}

void GstPlayer::fail(const QString &why)
{
    error_ = why;
    qWarning("media: %s", qPrintable(why));
}

void GstPlayer::handle(GstMessage *msg)
{
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_SEGMENT_DONE: // the end of a round after repeat was switched off
        finish();
        break;
    case GST_MESSAGE_EOS:
        if (looping_ && state_ == PlayerState::Playing) {
            doSeek(0, true);
        } else {
            finish();
        }
        break;
    case GST_MESSAGE_ERROR: {
        // A file that breaks while it plays ends where it broke.
        GError *err = nullptr;
        gst_message_parse_error(msg, &err, nullptr);
        fail(err ? QString::fromUtf8(err->message) : QStringLiteral("decoding failed"));
        g_clear_error(&err);
        finish();
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED:
        duration_ = -1;
        break;
    default:
        break;
    }
}

void GstPlayer::drainBus()
{
    busPosted_ = false;
    if (!bus_ || opening_)
        return;
    while (GstMessage *msg = gst_bus_pop_filtered(
               bus_, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_SEGMENT_DONE |
                                    GST_MESSAGE_DURATION_CHANGED))) {
        handle(msg);
        gst_message_unref(msg);
        if (!bus_)
            return;
    }
    // The completions of seeks are of no use here.
    while (GstMessage *msg = gst_bus_pop(bus_))
        gst_message_unref(msg);
}

// The end-of-stream is the usual end; a file that has played to its
// length ends there as well.
void GstPlayer::poll()
{
    drainBus();
    if (!pipe_ || opening_ || atEnd_)
        return;
    if (duration_ < 0)
        duration();
    gint64 pos = 0;
    if (!gst_element_query_position(pipe_, GST_FORMAT_TIME, &pos) || pos < 0)
        return;
    if (seeking_) {
        // A position far from where the seek went is from before it.
        const qint64 since = seekFor_.elapsed();
        const int64_t at = pos / kMs;
        if (since < kSeekMs &&
            (at < seekTo_ - kSeekSlackMs || at > seekTo_ + int64_t(double(since) * rate_) + kSeekSlackMs))
            return;
        seeking_ = false;
    }
    lastPos_ = pos / kMs;
    if (duration_ >= 0 && lastPos_ > duration_)
        lastPos_ = duration_;
    if (state_ != PlayerState::Playing || looping_ || duration_ <= 0) {
        stillAt_ = -1;
        return;
    }
    if (lastPos_ != stillAt_) {
        stillAt_ = lastPos_;
        stillFor_.start();
    }
    if (lastPos_ >= duration_ || (lastPos_ >= duration_ - kTailMs && stillFor_.elapsed() >= kStillMs))
        finish();
}

PlayerState GstPlayer::state() const
{
    const_cast<GstPlayer *>(this)->poll();
    return state_;
}

bool GstPlayer::atEnd() const
{
    const_cast<GstPlayer *>(this)->poll();
    return atEnd_;
}

int64_t GstPlayer::position() const
{
    const_cast<GstPlayer *>(this)->poll();
    return lastPos_;
}

int64_t GstPlayer::duration() const
{
    if (!pipe_)
        return -1;
    if (duration_ < 0) {
        gint64 d = 0;
        if (gst_element_query_duration(pipe_, GST_FORMAT_TIME, &d) && d >= 0)
            duration_ = d / kMs;
    }
    return duration_;
}

void GstPlayer::setLooping(bool on)
{
    if (looping_ == on)
        return;
    looping_ = on;
    if (open_ && !atEnd_)
        doSeek(position(), true);
}

void GstPlayer::setRate(double rate)
{
    if (!(rate > 0.0) || rate == rate_)
        return;
    rate_ = rate;
    if (open_ && !atEnd_)
        doSeek(position(), true);
}

void GstPlayer::setVolume(double volume)
{
    volume_ = std::clamp(volume, 0.0, 1.0);
    if (pipe_)
        g_object_set(pipe_, "volume", volume_, nullptr);
}

void GstPlayer::setMuted(bool on)
{
    muted_ = on;
    if (pipe_)
        g_object_set(pipe_, "mute", gboolean(on), nullptr);
}

class GstBackend final : public MediaBackend {
public:
    GstBackend()
    {
        tuneAllocator();
        initGst();
        audioSink_ = findAudioSink();
    }
    QString name() const override { return QStringLiteral("gstreamer"); }
    std::unique_ptr<MediaPlayer> createPlayer() override { return std::make_unique<GstPlayer>(audioSink_); }
    QString audioSink() const { return audioSink_; }

private:
    QString audioSink_;
};

} // namespace

namespace {

// A decoded picture kept mapped while a QImage shows it.
struct MappedFrame {
    GstVideoFrame frame;
};

void unmapFrame(void *info)
{
    auto *m = static_cast<MappedFrame *>(info);
    gst_video_frame_unmap(&m->frame);
    delete m;
}

} // namespace

QImage gstSampleImage(GstSample *sample)
{
    GstCaps *caps = gst_sample_get_caps(sample);
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return QImage();
    auto *m = new MappedFrame;
    if (!gst_video_frame_map(&m->frame, &info, buffer, GST_MAP_READ)) {
        delete m;
        return QImage();
    }
    return QImage(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&m->frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(&m->frame), GST_VIDEO_FRAME_HEIGHT(&m->frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(&m->frame, 0), QImage::Format_RGB32, unmapFrame, m);
}

std::shared_ptr<MediaBackend> createGstBackend()
{
    return std::make_shared<GstBackend>();
}

std::shared_ptr<MediaBackend> createRealBackend()
{
    return createGstBackend();
}

void gstSetLoseEndOfStream(bool on)
{
    gstState().loseEndOfStream = on;
}

QString gstAudioSinkName()
{
    initGst();
    return findAudioSink();
}

} // namespace qm::media
