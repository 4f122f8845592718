#pragma once
// The video grabber of a window (its WinTVBox slot) as the capture editor
// and the capture handler see it: four device lists, each a text in which
// every entry is followed by CR LF, four index properties, and the TV
// channel. A written value takes effect on the running picture.
//
// The real grabber is the hosted control that the capture handler makes in
// the window's WinTVBox slot; it implements this interface beside
// HostedControl. A slot without a control, or whose control is no grabber,
// has no grabber (Grabber_Of gives null).

#include "render/controls.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm::hosted {

class VideoGrabber {
public:
    virtual ~VideoGrabber() = default;

    virtual QString VideoDevices() const = 0;
    virtual QString AudioDevices() const = 0;
    virtual QString VideoInputs() const = 0;
    virtual QString AnalogVideoStandards() const = 0;

    virtual int32_t VideoDevice() const = 0;
    virtual void setVideoDevice(int32_t index) = 0;
    virtual int32_t AudioDevice() const = 0;
    virtual void setAudioDevice(int32_t index) = 0;
    virtual int32_t VideoInput() const = 0;
    virtual void setVideoInput(int32_t index) = 0;
    virtual int32_t AnalogVideoStandard() const = 0;
    virtual void setAnalogVideoStandard(int32_t index) = 0;

    virtual void setTVChannel(int32_t channel) = 0;
};

// The grabber of a slot; null when the slot has no grabber.
inline VideoGrabber *Grabber_Of(HostSlot *slot)
{
    return slot ? dynamic_cast<VideoGrabber *>(slot->existing()) : nullptr;
}

// A grabber for tests: lists and indexes as set, every write recorded. A
// video device choice gives the lists and indexes of that device when
// `perDevice` holds them.
class FakeGrabber : public HostedControl, public VideoGrabber {
public:
    struct Lists {
        QString audio, inputs, standards;
        int32_t audioIndex = 0, inputIndex = 0, standardIndex = 0;
    };

    QString videoDevices, audioDevices, videoInputs, standards;
    int32_t videoDevice = 0, audioDevice = 0, videoInput = 0, standard = 0, channel = -1;
    std::vector<Lists> perDevice; // by video device index
    int writes = 0;               // property writes
    QString lastWrite;            // "VideoDevice=1"

    // Back to a grabber without devices.
    void reset()
    {
        videoDevices = audioDevices = videoInputs = standards = QString();
        videoDevice = audioDevice = videoInput = standard = 0;
        channel = -1;
        perDevice.clear();
        writes = 0;
        lastWrite.clear();
    }

    QString VideoDevices() const override { return videoDevices; }
    QString AudioDevices() const override { return audioDevices; }
    QString VideoInputs() const override { return videoInputs; }
    QString AnalogVideoStandards() const override { return standards; }
    int32_t VideoDevice() const override { return videoDevice; }
    void setVideoDevice(int32_t i) override
    {
        note(QStringLiteral("VideoDevice"), i);
        videoDevice = i;
        if (i >= 0 && size_t(i) < perDevice.size()) {
            const Lists &l = perDevice[size_t(i)];
            audioDevices = l.audio;
            videoInputs = l.inputs;
            standards = l.standards;
            audioDevice = l.audioIndex;
            videoInput = l.inputIndex;
            standard = l.standardIndex;
        }
    }
    int32_t AudioDevice() const override { return audioDevice; }
    void setAudioDevice(int32_t i) override
    {
        note(QStringLiteral("AudioDevice"), i);
        audioDevice = i;
    }
    int32_t VideoInput() const override { return videoInput; }
    void setVideoInput(int32_t i) override
    {
        note(QStringLiteral("VideoInput"), i);
        videoInput = i;
    }
    int32_t AnalogVideoStandard() const override { return standard; }
    void setAnalogVideoStandard(int32_t i) override
    {
        note(QStringLiteral("AnalogVideoStandard"), i);
        standard = i;
    }
    void setTVChannel(int32_t c) override
    {
        note(QStringLiteral("TVChannel"), c);
        channel = c;
    }

    void setVisible(bool) override {}
    void setPlace(const QRect &) override {}
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef) override {}
    QObject *object() override { return &obj_; }

private:
    void note(const QString &what, int32_t v)
    {
        ++writes;
        lastWrite = what + QLatin1Char('=') + QString::number(v);
    }
    QObject obj_;
};

} // namespace qm::hosted
