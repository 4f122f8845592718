#pragma once
// The video grabber of a window: the hosted control of its WinTVBox slot.
// It lists the capture devices (video nodes by their card name, sound
// sources of the media framework's device monitor, the inputs and analog
// standards of the chosen video device), and shows the chosen device's live
// picture in a VideoView of its own. On X11 the pictures of v4l2src,
// scaled to the view and converted, go straight to the view's window from
// the X sink's shared memory (nothing of them passes through the form's
// backing store: a copy of every picture there cost as much again as the
// whole preview otherwise); elsewhere, and with CaptureState::throughQt,
// an application sink hands them to the view, which draws them. Before the
// pictures flow, the device (open, not streaming) takes the input, the
// standard and the TV channel's frequency.
//
// Test switch: with CaptureState::testSource (or QM_CAPTURE_TEST=1 in the
// environment), the devices are those of Cap_TestOps, their ioctls answered
// by it, and each device's picture is a test source in the device's colour.

#include "hosted/capture/capwindow.h"
#include "hosted/capture/v4l2.h"
#include "hosted/grabber.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

class QTimer;

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPadProbeInfo GstPadProbeInfo;
typedef struct _GstSample GstSample;

namespace qm::hosted::capture {

class CaptureGrabber;

// What the test switch answers: devices with their inputs and standards and
// the colour of their picture, every call recorded.
class TestOps final : public V4l2Ops {
public:
    struct Device {
        QString name;
        QColor colour;
        bool tuner = false; // a TV card: a tuner input, a composite input, standards
        int openError = 0;  // errno of an open, 0 to open
        int inputError = 0; // errno of S_INPUT (EBUSY: in use)
        uint32_t tunerCapability = 0;
    };
    std::vector<Device> devices;
    QStringList calls; // "S_INPUT 1", "S_STD 0x...", "S_FREQUENCY 3860", ...

    TestOps();
    QStringList nodes() override;
    int open(const QString &path) override;
    int ioctl(int fd, unsigned long request, void *arg) override;
    void close(int) override {}
    // The device of a node, or null.
    const Device *deviceOf(const QString &path) const;

private:
    const Device *byFd(int fd) const;
};

// A device started for a first show, its first picture still to come.
struct CaptureStart {
    int16_t page = 0, item = 0;
    QString path;       // the device's name (the item's FilePath once shown)
    uint64_t from = 0;  // clock reading of the start
    QElapsedTimer wall; // and by the wall clock (a clock that tests hold still cannot hang it)
};

struct CaptureState {
    bool testSource = false;
    std::shared_ptr<V4l2Ops> ops;     // the device calls; the kernel's unless set
    std::shared_ptr<TestOps> testOps; // the test switch's devices
    QStringList testAudio{QStringLiteral("Test microphone")};
    QString testFormat = QStringLiteral("YUY2"); // the test source's pictures, as a camera gives them
    int32_t pictureWaitMs = 3000;          // a first show fails when its first picture takes longer
    bool throughQt = false; // the view draws the pictures even on X11 (measurements)
    std::vector<CaptureGrabber *> grabbers; // live grabbers, for the resync
    // First shows waiting for their device's first picture, by (screen, layer, window).
    std::map<std::tuple<int16_t, int16_t, int16_t>, CaptureStart> starting;
    std::unique_ptr<QTimer> poll; // looks at them (Capture_Settle) while there are any
    std::set<QString> reported;   // failures reported (the same one is not reported again)
};
CaptureState &captureState();
// The ops in use (the test switch's, the set ones, else the kernel's).
V4l2Ops &Cap_Ops();

// What the handler starts and stops.
class CapturePreview {
public:
    virtual ~CapturePreview() = default;
    // False with a description when the device is missing, busy or fails.
    virtual bool startPreview(QString *error) = 0;
    virtual void stopPreview() = 0;
    virtual bool running() const = 0;
    virtual qint64 frames() const = 0;
    // The error that stopped the running device; empty while it runs well.
    virtual QString lastError() const = 0;
    // Called once (queued) when a running device stops with an error.
    virtual void onLost(std::function<void(const QString &)> lost) = 0;
};

class CaptureGrabber final : public QObject,
                             public HostedControl,
                             public VideoGrabber,
                             public CaptureWindow,
                             public CapturePreview {
    Q_OBJECT
public:
    // The grabber of slot on form widget parent (none: headless, no view).
    CaptureGrabber(QWidget *parent, HostSlot *slot);
    ~CaptureGrabber() override;

    // HostedControl
    void setVisible(bool on) override;
    void setPlace(const QRect &place) override;
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef c) override;
    QObject *object() override { return this; }

    // VideoGrabber
    QString VideoDevices() const override;
    QString AudioDevices() const override;
    QString VideoInputs() const override;
    QString AnalogVideoStandards() const override;
    int32_t VideoDevice() const override { return video_; }
    void setVideoDevice(int32_t index) override;
    int32_t AudioDevice() const override { return audio_; }
    void setAudioDevice(int32_t index) override { audio_ = index; }
    int32_t VideoInput() const override { return input_; }
    void setVideoInput(int32_t index) override;
    int32_t AnalogVideoStandard() const override { return standard_; }
    void setAnalogVideoStandard(int32_t index) override;
    void setTVChannel(int32_t channel) override;
    int32_t TVChannel() const { return channel_; }

    // CaptureWindow
    CapDriverCaps driverCaps() const override;
    CapStatus status() const override;
    bool formatDialog() override;
    bool sourceDialog() override;
    bool displayDialog() override { return false; }

    // CapturePreview
    bool startPreview(QString *error) override;
    void stopPreview() override;
    bool running() const override { return pipe_ != nullptr; }
    qint64 frames() const override { return frames_ + puts_.load(std::memory_order_relaxed); }
    QString lastError() const override { return error_; }
    void onLost(std::function<void(const QString &)> lost) override { lost_ = std::move(lost); }

    // The picture size the format dialog chose (invalid: the device's own).
    QSize formatSize() const { return size_; }
    void setFormatSize(const QSize &s);
    // The device's last picture (RGB32, at the device's size). While the
    // pictures go straight to the view's window, a call asks the stream for
    // a copy of its next picture, and the answer is the one asked for
    // before (null until one came).
    QImage lastFrame() const;
    QWidget *host() const { return host_; }
    // Lists the devices again.
    void relist();
    // Follows the container's place and visibility.
    void resync();

    // The streaming side (public for the media framework's callbacks).
    void offerFrame(QImage img);
    void offerPut();                       // a picture went straight to the view's window
    void offerSource(GstPad *pad, GstPadProbeInfo *info); // the device's picture or format
    void takeFrame();
    void busError(const QString &text);
    uint32_t startNumber() const { return start_.load(); }

private:
    void restartIfRunning();
    void reportLost(const QString &why);
    const CapDevice *device() const;

    HostSlot *slot_ = nullptr;
    QPointer<QWidget> parent_;
    QPointer<QWidget> host_; // the grabber's own child of the form's widget
    QRect place_;
    bool visible_ = false;
    ColorRef back_ = 0;

    std::vector<CapDevice> devices_;
    QStringList audioNames_;
    bool listed_ = false;
    int32_t video_ = 0, audio_ = 0, input_ = 0, standard_ = 0, channel_ = -1;
    QSize size_;

    void fitDirect();

    GstElement *pipe_ = nullptr;
    GstElement *src_ = nullptr;
    // The pictures go straight to the view's window (the X sink): the sink,
    // and the size filter that scales them to the view.
    GstElement *xsink_ = nullptr;
    GstElement *fit_ = nullptr;
    QSize fitSize_;
    std::atomic<int> srcWidth_{0}, srcHeight_{0}; // the device's pictures
    mutable std::atomic<bool> snapWanted_{false};
    GstSample *snap_ = nullptr; // under frameLock_: the copy asked for by lastFrame
    int testFd_ = -1;
    QString error_;
    qint64 frames_ = 0;                // pictures the interface thread drew
    std::atomic<qint64> puts_{0};      // pictures the X sink put, counted as they go
    std::atomic<bool> putTold_{false}; // the view knows its sink puts pictures
    QImage last_;
    std::function<void(const QString &)> lost_;
    bool lostPosted_ = false;
    mutable QMutex frameLock_;
    QImage pending_;
    bool posted_ = false;
    bool putPending_ = false; // a picture went to the view's window
    std::atomic<uint32_t> start_{0};
};

// Installs the video grabber's factory (RenderHooks::Host_Create for the
// video grabber kind, other kinds to the factory installed before) and the
// resync of the grabbers.
void Capture_Install();
void Capture_Resync();

} // namespace qm::hosted::capture
