#pragma once
// The capture devices of this machine as the grabber sees them: the video
// nodes (/dev/video*) named by their driver's card name, their inputs and
// analog standards, and the settings made on an open device before its
// pictures flow (input, standard, tuner frequency).
//
// Every device call goes through V4l2Ops, so that tests answer the ioctls
// themselves and see the order in which they were made.

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qm::hosted::capture {

class V4l2Ops {
public:
    virtual ~V4l2Ops() = default;
    // The video nodes, by their number (/dev/video0, /dev/video1, ...).
    virtual QStringList nodes() = 0;
    // A descriptor, or -errno.
    virtual int open(const QString &path) = 0;
    // 0, or -errno.
    virtual int ioctl(int fd, unsigned long request, void *arg) = 0;
    virtual void close(int fd) = 0;
};

// The ops of the kernel.
std::unique_ptr<V4l2Ops> Cap_KernelOps();

struct CapInput {
    QString name;
    uint32_t type = 0;  // tuner or camera
    uint32_t tuner = 0; // the tuner of a tuner input
    uint64_t std = 0;   // the standards the input takes (none for a camera)
};

struct CapStandard {
    QString name;
    uint64_t id = 0;
};

struct CapDevice {
    QString path;
    QString name; // the card name
    uint32_t caps = 0;
    std::vector<CapInput> inputs;
    std::vector<CapStandard> standards;
};

// The nodes that capture video, each with its inputs and standards. Nodes
// that cannot be opened or are no capture nodes (metadata, output) are left
// out. A list is bounded: at most 64 inputs and 64 standards are asked for.
std::vector<CapDevice> Cap_ListDevices(V4l2Ops &ops);

// A list text: every entry followed by CR LF.
QString Cap_ListText(const QStringList &entries);

// Channel numbers to frequencies in kHz.
using ChannelTable = std::map<int32_t, uint32_t>;

// Reads a channel table: one "channel kHz" or "channel=kHz" pair a line,
// "#" or ";" starting a comment. Lines that are no such pair are left out;
// a file larger than 1 MiB is not read.
ChannelTable Cap_ReadChannels(const QString &file);
// The table named by key TVChannels of section Linux in qmplay.ini (a
// relative name is taken from the folder of qmplay.ini); empty without one.
ChannelTable Cap_ChannelTable();

struct CapTune {
    int32_t input = 0;
    int32_t standard = 0;
    int32_t channel = -1;
};

// How a tune ended.
struct CapTuneResult {
    int error = 0;    // 0, or the errno of the call that failed
    QString failed;   // the call that failed
    bool ok() const { return error == 0; }
};

// Settings of an open device that is not yet streaming: the input, then for
// an input that takes standards the standard, then for a tuner input the
// frequency of the channel (when the channel table has it). A camera input
// (no standards, no tuner) takes the input only: channel and standard are
// ignored. An input or standard index that the device does not have fails
// with EINVAL.
CapTuneResult Cap_Tune(V4l2Ops &ops, int fd, const CapDevice &dev, const CapTune &tune,
                       const ChannelTable &channels);

// The frame sizes the device offers for its first format that has discrete
// sizes; none when it gives only ranges.
QList<QSize> Cap_FrameSizes(V4l2Ops &ops, int fd);

} // namespace qm::hosted::capture
