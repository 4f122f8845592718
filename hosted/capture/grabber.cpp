/*
 * Runs a camera or TV card's live picture inside a form: it lists the devices, builds a GStreamer
 * pipeline for the chosen one, tunes it and reports its loss. Pictures take one of two ways,
 * either straight into the view's X window or through an application sink to the interface thread,
 * which hands them to the view. Streaming threads only leave data under frameLock_ or in atomics
 * and post queued calls; pipeline and widgets are changed from the interface thread. A changed
 * setting restarts a running preview, and every start begins with a full stop. The test devices
 * answer the same ioctl interface as real ones.
 */
#include "hosted/capture/grabber.h"

#include "hosted/media/gstbackend.h"
#include "hosted/media/videoview.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/lang.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QWidget>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstring>

namespace qm::hosted::capture {

namespace {

enum : int32_t {
    Text_NoDevice = 30751,
    Text_Busy = 30752,
    Text_NotStarted = 30753,
    Text_Lost = 30755,
    Text_FormatTitle = 30756,
    Text_FormatSize = 30757,
    Text_SourceTitle = 30758,
    Text_SourceInput = 30759,
    Text_SourceStandard = 30760,
};

// A test descriptor is this base plus the device's index, so 101 is the second device and byFd can
// turn it back.
constexpr int TestFdBase = 100;
constexpr int TestWidth = 640, TestHeight = 480;

struct TestStd {
    const char *name;
    uint64_t id;
};
constexpr TestStd TestStds[] = {{"PAL", V4L2_STD_PAL}, {"NTSC", V4L2_STD_NTSC}, {"SECAM", V4L2_STD_SECAM}};
constexpr int TestSizes[][2] = {{320, 240}, {640, 480}, {1280, 720}};

void initGst()
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

void copyName(unsigned char *to, size_t n, const QString &name)
{
    // Cut to n - 1 bytes, so the zeros written next always leave a terminator. The cut counts
    // UTF-8 bytes, not characters.
    const QByteArray b = name.toUtf8().left(qsizetype(n) - 1);
    std::memset(to, 0, n);
    std::memcpy(to, b.constData(), size_t(b.size()));
}

QString entries(const std::vector<CapInput> &v)
{
    QStringList l;
    for (const CapInput &i : v)
        l << i.name;
    return Cap_ListText(l);
}

QString text(int32_t n, const QString &arg = QString())
{
    QString t = QM_ProPlay_Lang_Text(n);
    // Only a null arg leaves the text as it is; an empty but non-null one still replaces the
    // placeholder.
    return arg.isNull() ? t : t.arg(arg);
}

GstFlowReturn onSample(GstAppSink *sink, gpointer self)
{
    GstSample *s = gst_app_sink_pull_sample(sink);
    if (!s)
        return GST_FLOW_OK;
    QImage img = media::gstSampleImage(s);
    gst_sample_unref(s);
    if (!img.isNull())
        static_cast<CaptureGrabber *>(self)->offerFrame(std::move(img));
    return GST_FLOW_OK;
}

// Sees each buffer about to enter the X sink and lets it pass unchanged; it is there to count
// pictures and to notice the first.
GstPadProbeReturn onPut(GstPad *, GstPadProbeInfo *, gpointer self)
{
    static_cast<CaptureGrabber *>(self)->offerPut();
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn onSource(GstPad *pad, GstPadProbeInfo *info, gpointer self)
{
    static_cast<CaptureGrabber *>(self)->offerSource(pad, info);
    return GST_PAD_PROBE_OK;
}

// Runs in whichever thread posts the message, often a streaming thread, so it must not touch the
// pipeline or the widgets. It only extracts the reason and queues the rest for the interface
// thread.
GstBusSyncReply onBus(GstBus *, GstMessage *msg, gpointer self)
{
    if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS) {
        QString why = QStringLiteral("end of stream");
        if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
            GError *err = nullptr;
            gst_message_parse_error(msg, &err, nullptr);
            why = QString::fromUtf8(err ? err->message : "error");
            if (err)
                g_error_free(err);
        }
        auto *g = static_cast<CaptureGrabber *>(self);
        // Taken now rather than in the queued call: if start 4 fails and start 5 has begun by the
        // time the call runs, 4 != 5 and the error is ignored.
        const uint32_t start = g->startNumber();
        QMetaObject::invokeMethod(
            g, [g, why, start] {
                if (g->startNumber() == start) // not an error of a pipeline since replaced
                    g->busError(why);
            },
            Qt::QueuedConnection);
    }
    // Everything is dropped, since nothing reads the bus once this handler is set; kept messages
    // would pile up there.
    return GST_BUS_DROP;
}

// The first error message on the bus, or empty.
QString popError(GstElement *pipe)
{
    // Works only while onBus is not installed, because that handler drops messages before they are
    // queued. startPreview therefore uses it for the step to READY alone.
    QString why;
    GstBus *bus = gst_element_get_bus(pipe);
    if (GstMessage *m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        GError *err = nullptr;
        gst_message_parse_error(m, &err, nullptr);
        why = QString::fromUtf8(err ? err->message : "error");
        if (err)
            g_error_free(err);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    return why;
}

QStringList monitorAudio()
{
    initGst();
    QStringList names;
    GstDeviceMonitor *mon = gst_device_monitor_new();
    gst_device_monitor_add_filter(mon, "Audio/Source", nullptr);
    if (gst_device_monitor_start(mon)) {
        GList *devs = gst_device_monitor_get_devices(mon);
        for (GList *l = devs; l; l = l->next) {
            auto *d = GST_DEVICE(l->data);
            gchar *n = gst_device_get_display_name(d);
            names << QString::fromUtf8(n ? n : "");
            g_free(n);
            // The returned list owns a reference to each device, so each is released here and the
            // list itself afterwards.
            gst_object_unref(d);
        }
        g_list_free(devs);
        gst_device_monitor_stop(mon);
    }
    gst_object_unref(mon);
    return names;
}

} // namespace

// ---- the test switch's devices ----------------------------------------------------------

TestOps::TestOps()
{
    devices.push_back({QStringLiteral("QM Test Camera"), QColor(0xE0, 0x30, 0x20), false, 0, 0, 0});
    devices.push_back({QStringLiteral("QM Test TV Card"), QColor(0x20, 0x50, 0xE0), true, 0, 0, 0});
}

QStringList TestOps::nodes()
{
    QStringList out;
    for (size_t i = 0; i < devices.size(); ++i)
        out << QStringLiteral("/dev/video%1").arg(i);
    return out;
}

const TestOps::Device *TestOps::deviceOf(const QString &path) const
{
    // The position of a path among the nodes is the device's index, so nodes() must keep yielding
    // one path per device in the same order.
    const QStringList n = const_cast<TestOps *>(this)->nodes();
    const qsizetype i = n.indexOf(path);
    return i < 0 ? nullptr : &devices[size_t(i)];
}

const TestOps::Device *TestOps::byFd(int fd) const
{
    const int i = fd - TestFdBase;
    return i >= 0 && size_t(i) < devices.size() ? &devices[size_t(i)] : nullptr;
}

int TestOps::open(const QString &path)
{
    const Device *d = deviceOf(path);
    if (!d)
        return -ENOENT;
    if (d->openError)
        return -d->openError;
    // Failures are negative errno values, as in V4l2Ops use elsewhere: an openError of EBUSY comes
    // back as -EBUSY, which startPreview turns into the busy text.
    return TestFdBase + int(d - devices.data());
}

int TestOps::ioctl(int fd, unsigned long request, void *arg)
{
    const Device *d = byFd(fd);
    if (!d)
        return -EBADF;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto *c = static_cast<v4l2_capability *>(arg);
        *c = {};
        copyName(c->card, sizeof c->card, d->name);
        copyName(c->driver, sizeof c->driver, QStringLiteral("qmtest"));
        c->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | (d->tuner ? V4L2_CAP_TUNER : 0);
        c->capabilities = c->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUMINPUT: {
        auto *in = static_cast<v4l2_input *>(arg);
        const uint32_t n = d->tuner ? 2 : 1;
        if (in->index >= n)
            return -EINVAL;
        // The index is the caller's input in the same structure that is about to be cleared, so it
        // is saved and put back. The standards below do the same.
        const uint32_t i = in->index;
        *in = {};
        in->index = i;
        if (!d->tuner) {
            copyName(in->name, sizeof in->name, QStringLiteral("Camera"));
            in->type = V4L2_INPUT_TYPE_CAMERA;
        } else {
            copyName(in->name, sizeof in->name, i == 0 ? QStringLiteral("Television") : QStringLiteral("Composite"));
            in->type = i == 0 ? V4L2_INPUT_TYPE_TUNER : V4L2_INPUT_TYPE_CAMERA;
            in->std = V4L2_STD_ALL;
        }
        return 0;
    }
    case VIDIOC_ENUMSTD: {
        auto *st = static_cast<v4l2_standard *>(arg);
        // A camera without a tuner ends the enumeration at index 0 and so has no standards at all.
        if (!d->tuner || st->index >= std::size(TestStds))
            return -EINVAL;
        const uint32_t i = st->index;
        *st = {};
        st->index = i;
        st->id = TestStds[i].id;
        copyName(st->name, sizeof st->name, QString::fromLatin1(TestStds[i].name));
        return 0;
    }
    case VIDIOC_S_INPUT:
        // Logged before the result is chosen, so a refused input still appears in the calls.
        calls << QStringLiteral("S_INPUT %1").arg(*static_cast<int *>(arg));
        return d->inputError ? -d->inputError : 0;
    case VIDIOC_S_STD: {
        const uint64_t id = *static_cast<v4l2_std_id *>(arg);
        // A standard outside the table is logged by its hexadecimal id, so the log still shows
        // what was asked for.
        QString name = QString::number(id, 16);
        for (const TestStd &t : TestStds)
            if (t.id == id)
                name = QString::fromLatin1(t.name);
        calls << QStringLiteral("S_STD ") + name;
        return d->tuner ? 0 : -ENODATA;
    }
    case VIDIOC_G_TUNER: {
        auto *t = static_cast<v4l2_tuner *>(arg);
        if (!d->tuner || t->index != 0)
            return -EINVAL;
        calls << QStringLiteral("G_TUNER %1").arg(t->index);
        t->type = V4L2_TUNER_ANALOG_TV;
        t->capability = d->tunerCapability;
        return 0;
    }
    case VIDIOC_S_FREQUENCY: {
        auto *f = static_cast<v4l2_frequency *>(arg);
        calls << QStringLiteral("S_FREQUENCY %1").arg(f->frequency);
        return d->tuner ? 0 : -EINVAL;
    }
    case VIDIOC_ENUM_FMT: {
        auto *f = static_cast<v4l2_fmtdesc *>(arg);
        if (f->index > 0)
            return -EINVAL;
        f->pixelformat = V4L2_PIX_FMT_YUYV;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto *s = static_cast<v4l2_frmsizeenum *>(arg);
        if (s->index >= 3)
            return -EINVAL;
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        s->discrete.width = uint32_t(TestSizes[s->index][0]);
        s->discrete.height = uint32_t(TestSizes[s->index][1]);
        return 0;
    }
    default:
        return -ENOTTY;
    }
}

// ---- module state -------------------------------------------------------------------------

CaptureState &captureState()
{
    CaptureState &st = ctx().get<CaptureState>();
    return st;
}

V4l2Ops &Cap_Ops()
{
    CaptureState &st = captureState();
    // Once seen, the variable latches testSource on, so device list, tuning and picture source
    // agree for the rest of the state's life.
    if (!st.testSource && qgetenv("QM_CAPTURE_TEST") == "1")
        st.testSource = true;
    if (st.testSource) {
        if (!st.testOps)
            st.testOps = std::make_shared<TestOps>();
        return *st.testOps;
    }
    if (!st.ops)
        st.ops = Cap_KernelOps();
    return *st.ops;
}

// ---- the grabber ----------------------------------------------------------------------------

CaptureGrabber::CaptureGrabber(QWidget *parent, HostSlot *slot) : slot_(slot), parent_(parent)
{
    // Without a parent there is no host widget and no view. The grabber then still runs through
    // the application sink, which is why host_ is checked wherever it is used.
    if (parent) {
        host_ = new QWidget(parent);
        host_->setObjectName(QStringLiteral("captureHost"));
        host_->setAutoFillBackground(true);
        host_->setAttribute(Qt::WA_TransparentForMouseEvents);
        host_->hide();
    }
    captureState().grabbers.push_back(this);
}

CaptureGrabber::~CaptureGrabber()
{
    // First, while host_ still exists: stopping ends the streaming threads that call back into
    // this object and detaches it from the view.
    stopPreview();
    auto &g = captureState().grabbers;
    g.erase(std::remove(g.begin(), g.end(), this), g.end());
    delete host_.data();
}

void CaptureGrabber::setVisible(bool on)
{
    visible_ = on;
    resync();
}

void CaptureGrabber::setPlace(const QRect &place)
{
    place_ = place;
    resync();
}

void CaptureGrabber::setBackColor(ColorRef c)
{
    back_ = c;
    if (host_) {
        QPalette p = host_->palette();
        // The lowest byte is red, so 0x0000FF gives pure red and 0xFF0000 pure blue.
        p.setColor(QPalette::Window, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        host_->setPalette(p);
    }
}

// Works out where the host widget belongs from the stored place and the slot's container, and
// touches only what differs, so it can run at every form update. A container at (100, 50) moves a
// place at (10, 10) to (110, 60). Without a container the place counts from the parent's corner.
void CaptureGrabber::resync()
{
    if (!host_)
        return;
    QPoint origin;
    bool shown = visible_;
    if (slot_ && slot_->container) {
        origin = QPoint(slot_->container->left(), slot_->container->top());
        // The grabber's own wish is kept in visible_, so a container that is hidden and shown
        // again brings the picture back without another setVisible.
        shown = shown && slot_->container->visible();
    }
    const QRect r = place_.translated(origin);
    if (host_->geometry() != r)
        host_->setGeometry(r);
    if (auto *v = media::VideoView::of(host_); v->geometry() != host_->rect())
        v->setGeometry(host_->rect());
    // After the geometry is set, because the pipeline is scaled to the host's new size.
    fitDirect();
    if (host_->isVisible() != shown) {
        host_->setVisible(shown);
        if (shown)
            host_->raise();
    }
}

void CaptureGrabber::relist()
{
    // Before testSource is read below, since this call may be what turns it on.
    V4l2Ops &ops = Cap_Ops();
    devices_ = Cap_ListDevices(ops);
    audioNames_ = captureState().testSource ? captureState().testAudio : monitorAudio();
    listed_ = true;
}

const CapDevice *CaptureGrabber::device() const
{
    // The list is made on first need, and the const methods that need it do so through this cast.
    // Making it again replaces devices_, so a pointer returned earlier must not be kept across
    // relist.
    if (!listed_)
        const_cast<CaptureGrabber *>(this)->relist();
    return video_ >= 0 && size_t(video_) < devices_.size() ? &devices_[size_t(video_)] : nullptr;
}

QString CaptureGrabber::VideoDevices() const
{
    if (!listed_)
        const_cast<CaptureGrabber *>(this)->relist();
    QStringList l;
    for (const CapDevice &d : devices_)
        l << d.name;
    return Cap_ListText(l);
}

QString CaptureGrabber::AudioDevices() const
{
    if (!listed_)
        const_cast<CaptureGrabber *>(this)->relist();
    return Cap_ListText(audioNames_);
}

QString CaptureGrabber::VideoInputs() const
{
    const CapDevice *d = device();
    return d ? entries(d->inputs) : QString();
}

QString CaptureGrabber::AnalogVideoStandards() const
{
    const CapDevice *d = device();
    QStringList l;
    if (d)
        for (const CapStandard &s : d->standards)
            l << s.name;
    return Cap_ListText(l);
}

void CaptureGrabber::setVideoDevice(int32_t index)
{
    if (index == video_)
        return;
    video_ = index;
    // Input and standard are indices into the old device's lists, so they start again at 0. A
    // caller setting everything must set the device first, as firstShow does, or its input and
    // standard are lost.
    input_ = standard_ = 0;
    restartIfRunning();
}

void CaptureGrabber::setVideoInput(int32_t index)
{
    if (index == input_)
        return;
    input_ = index;
    restartIfRunning();
}

void CaptureGrabber::setAnalogVideoStandard(int32_t index)
{
    if (index == standard_)
        return;
    standard_ = index;
    restartIfRunning();
}

void CaptureGrabber::setTVChannel(int32_t channel)
{
    if (channel == channel_)
        return;
    channel_ = channel;
    restartIfRunning();
}

// Unlike the other setters this one does not compare: the same size given again still restarts a
// running preview.
void CaptureGrabber::setFormatSize(const QSize &s)
{
    size_ = s;
    restartIfRunning();
}

void CaptureGrabber::restartIfRunning()
{
    if (!running())
        return;
    QString why;
    // No caller waits for this result, so a failed restart goes to the lost handler. startPreview
    // has cleared lostPosted_, so the report is not swallowed by an earlier one.
    if (!startPreview(&why))
        reportLost(why);
}

// Goes through the pipeline states in turn: build and link, READY to open the device, tune it,
// then PLAYING. True means the stream was started, not that a picture has come; later failures
// arrive over the bus. Each failure leaves the grabber stopped, with the reason in error_ and in
// *error if given.
bool CaptureGrabber::startPreview(QString *error)
{
    stopPreview();
    error_.clear();
    lostPosted_ = false;
    // Makes errors still queued from the previous pipeline recognisable as old.
    ++start_;
    // Capture_Settle takes a count above 0 as the sign that the first picture is there, so
    // pictures of an earlier start must not count.
    frames_ = 0; // the pictures of this start
    puts_ = 0;
    putTold_ = false;
    last_ = QImage();
    // Usable at any stage below, because stopPreview releases only what exists by then.
    auto failWith = [&](const QString &why) {
        stopPreview();
        error_ = why;
        if (error)
            *error = why;
        return false;
    };
    const CapDevice *dev = device();
    if (!dev)
        return failWith(text(Text_NoDevice));
    initGst();
    const bool test = captureState().testSource;
    // Must precede the use of testOps further down, which this call creates when it is missing.
    V4l2Ops &ops = Cap_Ops();

    pipe_ = gst_pipeline_new(nullptr);
    // Turns the new pipeline's floating reference into one owned here; stopPreview gives it back.
    gst_object_ref_sink(pipe_);
    src_ = gst_element_factory_make(test ? "videotestsrc" : "v4l2src", nullptr);
    GstElement *filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement *convert = gst_element_factory_make("videoconvert", nullptr);
    // On X11 the pictures go straight to the view's window from the X
    // sink's shared memory, scaled to the view by the pipeline: no copy of
    // a picture through the window's backing store. Elsewhere (and without
    // a view) an application sink hands them to the view.
    media::VideoView *view = host_ ? media::VideoView::of(host_) : nullptr;
    GstElement *scale = nullptr;
    if (view && !captureState().throughQt) {
        xsink_ = gst_element_factory_make("ximagesink", nullptr);
        // Ready: it reached the display (else the view draws them).
        if (xsink_ && gst_element_set_state(xsink_, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(xsink_, GST_STATE_NULL);
            // The sink is in no bin yet and its reference is floating, so it is sunk and then
            // released, which frees it. It has to be in the NULL state before that.
            gst_object_unref(gst_object_ref_sink(xsink_));
            xsink_ = nullptr;
        }
        // The view may ask for a redraw after the preview has stopped, hence the check of xsink_
        // inside. When the view refuses direct drawing, the sink is given up and the application
        // sink takes over.
        if (xsink_ && !view->setDirect([this] {
                if (xsink_)
                    gst_video_overlay_expose(GST_VIDEO_OVERLAY(xsink_));
            })) {
            gst_element_set_state(xsink_, GST_STATE_NULL);
            gst_object_unref(gst_object_ref_sink(xsink_));
            xsink_ = nullptr;
        }
        if (xsink_) {
            scale = gst_element_factory_make("videoscale", nullptr);
            fit_ = gst_element_factory_make("capsfilter", nullptr);
            // The view's size changes from this thread while the stream may
            // be negotiating: the filter keeps taking its earlier size until
            // the new one is through (else a query caught between the two
            // finds no common format and the stream stops, not negotiated).
            if (fit_)
                gst_util_set_object_arg(G_OBJECT(fit_), "caps-change-mode", "delayed");
        }
    }
    GstElement *sink = xsink_ ? xsink_ : gst_element_factory_make("appsink", nullptr);
    if (!src_ || !filter || !convert || !sink || (xsink_ && (!scale || !fit_))) {
        if (xsink_)
            gst_element_set_state(xsink_, GST_STATE_NULL);
        // Nothing has been added to the pipeline yet, so each element is freed by hand. sink
        // already stands for xsink_ when there is one; naming both would free it twice. The
        // members are then cleared so that stopPreview and fitDirect find no dead pointers.
        for (GstElement *e : {src_, filter, convert, sink, scale, fit_})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        src_ = nullptr;
        xsink_ = fit_ = nullptr;
        return failWith(
            text(Text_NotStarted, QStringLiteral("v4l2src, videotestsrc, videoconvert, videoscale, appsink")));
    }
    QSize size = size_;
    if (test) {
        const TestOps::Device *td = captureState().testOps->deviceOf(dev->path);
        // Makes the test source deliver at the pace of its frame rate, as a camera would, instead
        // of as fast as it can.
        g_object_set(src_, "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(src_), "pattern", "solid-color");
        g_object_set(src_, "foreground-color", guint(td ? td->colour.rgb() : 0xFF808080u), nullptr);
        if (!size.isValid())
            size = QSize(TestWidth, TestHeight);
    } else {
        const QByteArray path = dev->path.toLocal8Bit();
        g_object_set(src_, "device", path.constData(), nullptr);
    }
    GstCaps *fc = gst_caps_new_empty_simple("video/x-raw");
    // With no valid size the filter names none, and the size is left to what the elements
    // negotiate.
    if (size.isValid())
        gst_caps_set_simple(fc, "width", G_TYPE_INT, size.width(), "height", G_TYPE_INT, size.height(), nullptr);
    if (test)
        gst_caps_set_simple(fc, "format", G_TYPE_STRING, captureState().testFormat.toLatin1().constData(), "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
    g_object_set(filter, "caps", fc, nullptr);
    // The filter holds its own reference to the caps, so this one is given back.
    gst_caps_unref(fc);
    if (xsink_) {
        // The view's window takes the pictures, its input stays the form's.
        g_object_set(xsink_, "handle-events", FALSE, "force-aspect-ratio", FALSE, "sync", FALSE, "qos", FALSE,
                     "enable-last-sample", FALSE, nullptr);
        // Together with force-aspect-ratio off, the picture is stretched over the whole view, with
        // no bars added.
        g_object_set(scale, "add-borders", FALSE, nullptr);
        // Has to be set before the stream starts, or the sink opens a top-level window of its own.
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(xsink_), guintptr(view->directWindow()));
        // Forgets the size given to the previous filter. Otherwise an unchanged view, say 640x360
        // again, would make fitDirect return early and leave the new filter without a size.
        fitSize_ = QSize();
        fitDirect();
        // From here the pipeline owns the elements; src_, fit_ and xsink_ are borrowed and end
        // with it. Scaling comes before conversion, so a 1280x720 picture in a 640x360 view has
        // only a quarter of its pixels converted.
        gst_bin_add_many(GST_BIN(pipe_), src_, filter, scale, convert, fit_, xsink_, nullptr);
        if (!gst_element_link_many(src_, filter, scale, convert, fit_, xsink_, nullptr))
            return failWith(text(Text_NotStarted, QStringLiteral("link")));
        if (GstPad *pad = gst_element_get_static_pad(xsink_, "sink")) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &onPut, this, nullptr);
            gst_object_unref(pad);
        }
        // This probe sits before the scaler, so it sees the device's own picture size and not the
        // view's.
        if (GstPad *pad = gst_element_get_static_pad(filter, "src")) {
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                              &onSource, this, nullptr);
            gst_object_unref(pad);
        }
    } else {
        GstCaps *sc = gst_caps_from_string("video/x-raw,format=BGRx");
        // At most two pictures wait in the sink and the older is dropped for a newer one, so a
        // slow reader gets recent pictures and does not hold up the device.
        g_object_set(sink, "caps", sc, "sync", FALSE, "max-buffers", 2, "drop", TRUE, "enable-last-sample", FALSE,
                     nullptr);
        gst_caps_unref(sc);
        GstAppSinkCallbacks cb{};
        cb.new_sample = &onSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &cb, this, nullptr);
        gst_bin_add_many(GST_BIN(pipe_), src_, filter, convert, sink, nullptr);
        if (!gst_element_link_many(src_, filter, convert, sink, nullptr))
            return failWith(text(Text_NotStarted, QStringLiteral("link")));
    }

    // Open the device, not yet streaming: its settings go to its descriptor.
    if (gst_element_set_state(pipe_, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        // onBus is installed only further down, so the reason is still on the bus for popError to
        // find.
        const QString why = popError(pipe_);
        return failWith(why.contains(QStringLiteral("busy"), Qt::CaseInsensitive)
                            ? text(Text_Busy)
                            : text(Text_NotStarted, why.isEmpty() ? dev->path : why));
    }
    int fd = -1;
    if (test) {
        // The test source has no device file, so the descriptor comes from the test devices. It is
        // remembered so that stopPreview can close it; a real one belongs to v4l2src.
        fd = ops.open(dev->path);
        testFd_ = fd;
    } else {
        g_object_get(src_, "device-fd", &fd, nullptr);
    }
    if (fd < 0)
        return failWith(-fd == EBUSY ? text(Text_Busy) : text(Text_NotStarted, QString::fromLocal8Bit(strerror(-fd))));
    // Input, standard and channel are set while the device is open but not yet streaming, as a
    // driver may refuse to change them once buffers are in use.
    CapTune tune;
    tune.input = input_;
    tune.standard = standard_;
    tune.channel = channel_;
    const CapTuneResult r = Cap_Tune(ops, fd, *dev, tune, Cap_ChannelTable());
    if (!r.ok())
        return failWith(r.error == EBUSY ? text(Text_Busy)
                                         : text(Text_NotStarted, r.failed + QStringLiteral(": ") +
                                                                     QString::fromLocal8Bit(strerror(r.error))));

    GstBus *bus = gst_element_get_bus(pipe_);
    gst_bus_set_sync_handler(bus, &onBus, this, nullptr);
    gst_object_unref(bus);
    // Only an outright failure counts. A live source normally answers that it has no preroll, and
    // a change may also complete later; neither is an error.
    if (gst_element_set_state(pipe_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return failWith(text(Text_NotStarted, dev->path));
    if (host_) {
        auto *v = media::VideoView::of(host_);
        v->attach(this);
        v->setWanted(true);
    }
    resync();
    return true;
}

// May be called at any time and repeatedly: each part checks whether there is something to
// release. It leaves error_, last_ and the picture counts alone, so they can still be read after
// the stop.
void CaptureGrabber::stopPreview()
{
    if (pipe_) {
        // Returns only when the streaming threads have ended. No callback or probe can then run,
        // so what follows may release what they use.
        gst_element_set_state(pipe_, GST_STATE_NULL);
        GstBus *bus = gst_element_get_bus(pipe_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipe_);
        pipe_ = nullptr;
        src_ = nullptr;
        xsink_ = fit_ = nullptr;
    }
    {
        // posted_ is left as it is: if a takeFrame call is still queued, it will clear the flag
        // itself. Clearing it here would allow a second call beside the queued one.
        QMutexLocker lock(&frameLock_);
        pending_ = QImage();
        putPending_ = false;
        if (snap_)
            gst_sample_unref(snap_);
        snap_ = nullptr;
    }
    srcWidth_ = srcHeight_ = 0;
    if (testFd_ >= 0) {
        Cap_Ops().close(testFd_);
        testFd_ = -1;
    }
    if (host_)
        if (auto *v = host_->findChild<media::VideoView *>())
            v->detach(this);
}

// Streaming thread: keep the newest picture and wake the interface thread
// once for it, so that pictures never pile up behind a busy interface.
void CaptureGrabber::offerFrame(QImage img)
{
    bool post = false;
    {
        QMutexLocker lock(&frameLock_);
        pending_ = std::move(img);
        // If three pictures arrive while the interface is busy, the first posts the call, the
        // other two only replace pending_, and the third is the one shown.
        post = !posted_;
        posted_ = true;
    }
    // Posted after the lock is released, so the interface thread does not wake only to wait for
    // it.
    if (post)
        QMetaObject::invokeMethod(this, [this] { takeFrame(); }, Qt::QueuedConnection);
}

// Streaming thread: a picture went straight to the view's window. The count
// is taken here; the interface thread is woken only for the first picture of
// a start (it shows the view), not thirty times a second for nothing.
void CaptureGrabber::offerPut()
{
    puts_.fetch_add(1, std::memory_order_relaxed);
    // True from the first picture until startPreview resets it, so later pictures of the same
    // start cost only the count.
    if (putTold_.exchange(true))
        return;
    bool post = false;
    {
        QMutexLocker lock(&frameLock_);
        putPending_ = true;
        post = !posted_;
        posted_ = true;
    }
    if (post)
        QMetaObject::invokeMethod(this, [this] { takeFrame(); }, Qt::QueuedConnection);
}

// Streaming thread, before the pictures are scaled: the device's format,
// and the copy of a picture that lastFrame asked for.
void CaptureGrabber::offerSource(GstPad *pad, GstPadProbeInfo *info)
{
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *ev = GST_PAD_PROBE_INFO_EVENT(info);
        GstCaps *caps = nullptr;
        GstVideoInfo vi;
        // The caps event comes ahead of the first buffer and again whenever the format changes,
        // which keeps the size given by status() current.
        if (GST_EVENT_TYPE(ev) == GST_EVENT_CAPS) {
            gst_event_parse_caps(ev, &caps);
            if (caps && gst_video_info_from_caps(&vi, caps)) {
                srcWidth_ = GST_VIDEO_INFO_WIDTH(&vi);
                srcHeight_ = GST_VIDEO_INFO_HEIGHT(&vi);
            }
        }
        return;
    }
    // Takes the request and clears it in one step, so each request copies one picture and other
    // pictures pass without cost.
    if (!snapWanted_.exchange(false))
        return;
    GstBuffer *buf = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!buf || !caps) {
        if (caps)
            gst_caps_unref(caps);
        return;
    }
    // A deep copy, because merely holding the buffer could keep one of the device's few capture
    // buffers out of use until the snapshot is replaced.
    GstBuffer *copy = gst_buffer_copy_deep(buf);
    GstSample *sample = gst_sample_new(copy, caps, nullptr, nullptr);
    gst_buffer_unref(copy);
    gst_caps_unref(caps);
    // Locked only for the exchange; the copying above is done without holding up the interface
    // thread.
    QMutexLocker lock(&frameLock_);
    if (snap_)
        gst_sample_unref(snap_);
    snap_ = sample;
}

// With the X sink no picture passes through this object, so each call orders a copy of the next
// one and returns the copy already there. The first call of a start therefore usually gives a null
// image, and a caller that wants a picture has to ask again. Through the application sink it is
// simply the last picture taken.
QImage CaptureGrabber::lastFrame() const
{
    if (!xsink_)
        return last_;
    snapWanted_ = true;
    GstSample *sample = nullptr;
    {
        QMutexLocker lock(&frameLock_);
        // A reference of its own, since the streaming thread may replace and release snap_ as soon
        // as the lock is gone.
        if (snap_)
            sample = gst_sample_ref(snap_);
    }
    if (!sample)
        return QImage();
    QImage img;
    GstVideoInfo vi;
    if (GstCaps *from = gst_sample_get_caps(sample); from && gst_video_info_from_caps(&vi, from)) {
        GstCaps *to = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                          GST_VIDEO_INFO_WIDTH(&vi), "height", G_TYPE_INT,
                                          GST_VIDEO_INFO_HEIGHT(&vi), nullptr);
        GError *err = nullptr;
        // Converts to the 32-bit layout at the device's size, waiting five seconds at most. On
        // failure img stays null and that is what the caller gets.
        if (GstSample *bgrx = gst_video_convert_sample(sample, to, 5 * GST_SECOND, &err)) {
            img = media::gstSampleImage(bgrx).copy();
            gst_sample_unref(bgrx);
        }
        g_clear_error(&err);
        gst_caps_unref(to);
    }
    gst_sample_unref(sample);
    return img;
}

// The view's size for the pictures of the X sink.
void CaptureGrabber::fitDirect()
{
    if (!fit_ || !host_)
        return;
    const QSize want = host_->size();
    if (want == fitSize_)
        return;
    fitSize_ = want;
    GstCaps *caps = gst_caps_new_empty_simple("video/x-raw");
    // An empty view sets no size at all, as no picture could be negotiated to a width or height of
    // 0. The 1:1 pixel shape keeps the scaler from expressing a stretch as odd-shaped pixels:
    // 1280x720 in a 400x400 view becomes 400x400 square ones.
    if (!want.isEmpty())
        gst_caps_set_simple(caps, "width", G_TYPE_INT, want.width(), "height", G_TYPE_INT, want.height(),
                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(fit_, "caps", caps, nullptr);
    gst_caps_unref(caps);
}

void CaptureGrabber::takeFrame()
{
    QImage img;
    bool put = false;
    {
        QMutexLocker lock(&frameLock_);
        img = std::move(pending_);
        pending_ = QImage();
        put = putPending_;
        putPending_ = false;
        // Cleared under the same lock that empties pending_, so a picture arriving right
        // afterwards posts a new call and is not left waiting.
        posted_ = false;
    }
    // Pictures put by the X sink were counted in offerPut already; the view is only told that one
    // is there.
    if (pipe_ && put && xsink_) {
        if (host_)
            media::VideoView::of(host_)->framePut(this);
        return;
    }
    if (!pipe_ || img.isNull())
        return; // a picture queued before the stop
    ++frames_;
    last_ = img;
    if (host_)
        media::VideoView::of(host_)->setFrame(this, img);
}

void CaptureGrabber::busError(const QString &why)
{
    // The start number stays the same after a plain stop, so onBus's comparison lets such a late
    // error through; the missing pipeline stops it here.
    if (pipe_)
        reportLost(why.contains(QStringLiteral("busy"), Qt::CaseInsensitive) ? text(Text_Busy) : text(Text_Lost, why));
}

void CaptureGrabber::reportLost(const QString &why)
{
    // One report for each start: an error followed by an end of stream, or several errors in a
    // row, reach the handler once.
    if (lostPosted_)
        return;
    lostPosted_ = true;
    stopPreview();
    error_ = why;
    if (lost_) {
        // Called through a copy because the handler may replace lost_ while it runs: closing the
        // item calls onLost(nullptr), which would destroy the function being executed.
        auto cb = lost_;
        cb(error_);
    }
}

CapDriverCaps CaptureGrabber::driverCaps() const
{
    CapDriverCaps c;
    // A negative device index is reported as 0, because the field is unsigned.
    c.deviceIndex = uint32_t(std::max(0, video_));
    c.hasSourceDialog = 1;
    c.hasFormatDialog = 1;
    c.hasDisplayDialog = 0;
    c.captureInitialised = running() ? 1 : 0;
    return c;
}

CapStatus CaptureGrabber::status() const
{
    CapStatus s;
    // last_ is not filled when the X sink draws, so the size comes from the caps seen before
    // scaling. Until a size is known, or when stopped, the requested one stands in; an invalid -1
    // x -1 ends as 0 x 0.
    QSize size = xsink_ ? QSize(srcWidth_, srcHeight_) : last_.size();
    if (!running() || size.isEmpty())
        size = size_;
    s.imageWidth = uint32_t(std::max(0, size.width()));
    s.imageHeight = uint32_t(std::max(0, size.height()));
    s.liveWindow = running() ? 1 : 0;
    s.scale = 1;
    s.audioHardware = audioNames_.isEmpty() ? 0 : 1;
    s.currentVideoFrame = uint32_t(frames());
    return s;
}

bool CaptureGrabber::formatDialog()
{
    const CapDevice *dev = device();
    QList<QSize> sizes;
    if (dev) {
        V4l2Ops &ops = Cap_Ops();
        const int fd = ops.open(dev->path);
        if (fd >= 0) {
            sizes = Cap_FrameSizes(ops, fd);
            ops.close(fd);
        }
    }
    // No device, a failed open or a driver that lists no sizes still leaves something to choose
    // from.
    if (sizes.isEmpty())
        sizes = {QSize(320, 240), QSize(640, 480), QSize(1280, 720)};
    QDialog d(host_ ? host_->window() : nullptr);
    d.setObjectName(QStringLiteral("captureFormat"));
    d.setWindowTitle(text(Text_FormatTitle));
    auto *form = new QFormLayout(&d);
    auto *combo = new QComboBox(&d);
    combo->setObjectName(QStringLiteral("size"));
    const QSize now = status().imageWidth ? QSize(int(status().imageWidth), int(status().imageHeight)) : QSize();
    for (const QSize &s : sizes) {
        combo->addItem(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()), s);
        // If the current size is not in the list, the first entry stays selected, and OK then
        // applies that one.
        if (s == now)
            combo->setCurrentIndex(combo->count() - 1);
    }
    form->addRow(text(Text_FormatSize), combo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() == QDialog::Accepted)
        setFormatSize(combo->currentData().toSize());
    // True also after Cancel: the answer tells that the dialog was shown, not that anything
    // changed.
    return true;
}

bool CaptureGrabber::sourceDialog()
{
    QDialog d(host_ ? host_->window() : nullptr);
    d.setObjectName(QStringLiteral("captureSource"));
    d.setWindowTitle(text(Text_SourceTitle));
    auto *form = new QFormLayout(&d);
    auto *inputs = new QComboBox(&d);
    inputs->setObjectName(QStringLiteral("input"));
    QM_Cap_Combo_Fill(inputs, VideoInputs(), input_, 0);
    form->addRow(text(Text_SourceInput), inputs);
    auto *stds = new QComboBox(&d);
    stds->setObjectName(QStringLiteral("standard"));
    QM_Cap_Combo_Fill(stds, AnalogVideoStandards(), standard_, 0);
    // A device without standards gives an empty, disabled box. Its index is then -1, which is
    // stored below as 0.
    stds->setEnabled(stds->count() > 0);
    form->addRow(text(Text_SourceStandard), stds);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() == QDialog::Accepted) {
        const int32_t in = std::max(0, inputs->currentIndex());
        const int32_t st = std::max(0, stds->currentIndex());
        // Both fields are written before one restart; going through the two setters could restart
        // the device twice.
        if (in != input_ || st != standard_) {
            input_ = in;
            standard_ = st;
            restartIfRunning();
        }
    }
    return true;
}

// ---- install ------------------------------------------------------------------------------

void Capture_Resync()
{
    const std::vector<CaptureGrabber *> all = captureState().grabbers;
    for (CaptureGrabber *g : all)
        g->resync();
}

// Each hook keeps the one installed before it and calls it, so other modules' controls and updates
// go on working. Calling this twice would chain it to itself and resync twice at every update.
void Capture_Install()
{
    RenderHooks &h = renderState().hooks;
    h.Host_Create = [before = h.Host_Create](HostKind kind, ControlForm &form,
                                             const QString &name) -> std::unique_ptr<HostedControl> {
        if (kind != HostKind::VideoGrabber)
            return before ? before(kind, form, name) : nullptr;
        // A form whose widget is not a QWidget yields a null parent, and so a grabber without a
        // view.
        return std::make_unique<CaptureGrabber>(qobject_cast<QWidget *>(form.widget), form.findHost(name));
    };
    h.Form_Update = [before = h.Form_Update](ControlForm &form) {
        if (before)
            before(form);
        // After the earlier hooks, so that container positions changed by them are already in
        // place.
        Capture_Resync();
    };
}

} // namespace qm::hosted::capture
