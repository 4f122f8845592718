/*
 * Lists the machine's capture devices, reads channel frequencies from a text file and puts an open
 * device on an input, standard and channel. A caller first lists the devices, then opens one and
 * passes its CapDevice with the descriptor to Cap_Tune, because the indexes in CapTune count into
 * that device's own lists. The channel table is read separately and handed in. Nothing is kept
 * between calls, and errors travel in return values, not in errno.
 */
#include "hosted/capture/v4l2.h"

#include "platform/files.h"
#include "platform/ini.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qm::hosted::capture {

namespace {

// Bounds every enumeration below, formats and frame sizes included, so a driver that never refuses
// an index cannot keep a loop going.
constexpr int MaxEntries = 64;
constexpr qint64 MaxChannelFile = 1 << 20;

class KernelOps final : public V4l2Ops {
public:
    QStringList nodes() override
    {
        QDir dev(QStringLiteral("/dev"));
        // Device nodes are not regular files, and QDir leaves them out unless System is asked for.
        const QStringList names = dev.entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
        std::vector<std::pair<int, QString>> numbered;
        for (const QString &n : names) {
            bool ok = false;
            // Drops the five letters of "video" and keeps names that end in a plain number.
            // Sorting by that number puts video2 before video10, which sorting by name would not.
            const int k = n.mid(5).toInt(&ok);
            if (ok)
                numbered.emplace_back(k, dev.filePath(n));
        }
        std::sort(numbered.begin(), numbered.end());
        QStringList out;
        for (const auto &[k, p] : numbered)
            out << p;
        return out;
    }
    int open(const QString &path) override
    {
        // Non-blocking, so later calls on the descriptor do not wait for a picture; close-on-exec,
        // so programs started from here do not inherit the device.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        return fd < 0 ? -errno : fd;
    }
    int ioctl(int fd, unsigned long request, void *arg) override
    {
        int r;
        // A signal can interrupt the call before it is done; it is then made again and not
        // reported as a failure.
        do {
            r = ::ioctl(fd, request, arg);
        } while (r < 0 && errno == EINTR);
        return r < 0 ? -errno : 0;
    }
    void close(int fd) override { ::close(fd); }
};

QString fixedText(const unsigned char *p, size_t n)
{
    size_t len = 0;
    // The kernel's text fields have a fixed size, so the length is bounded by n as well as by the
    // first zero byte.
    while (len < n && p[len])
        ++len;
    return QString::fromUtf8(reinterpret_cast<const char *>(p), qsizetype(len)).trimmed();
}

} // namespace

std::unique_ptr<V4l2Ops> Cap_KernelOps() { return std::make_unique<KernelOps>(); }

// The place in the result is the device index that items store. A node that is left out moves the
// later ones up: when video0 cannot be opened, video1 becomes index 0.
std::vector<CapDevice> Cap_ListDevices(V4l2Ops &ops)
{
    std::vector<CapDevice> out;
    for (const QString &path : ops.nodes()) {
        const int fd = ops.open(path);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        if (ops.ioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) {
            ops.close(fd);
            continue;
        }
        // The capabilities field covers the whole physical device, device_caps just this node.
        // Without the choice, a camera's metadata node would pass as a capture node.
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE))) {
            ops.close(fd);
            continue;
        }
        CapDevice d;
        d.path = path;
        d.name = fixedText(cap.card, sizeof cap.card);
        if (d.name.isEmpty())
            d.name = path;
        d.caps = caps;
        // The first refused index ends the list, so a driver without this call simply gives a
        // device with no inputs.
        for (uint32_t i = 0; i < MaxEntries; ++i) {
            v4l2_input in{};
            in.index = i;
            if (ops.ioctl(fd, VIDIOC_ENUMINPUT, &in) != 0)
                break;
            d.inputs.push_back({fixedText(in.name, sizeof in.name), in.type, in.tuner, uint64_t(in.std)});
        }
        for (uint32_t i = 0; i < MaxEntries; ++i) {
            v4l2_standard st{};
            st.index = i;
            if (ops.ioctl(fd, VIDIOC_ENUMSTD, &st) != 0)
                break;
            d.standards.push_back({fixedText(st.name, sizeof st.name), uint64_t(st.id)});
        }
        ops.close(fd);
        out.push_back(std::move(d));
    }
    return out;
}

QString Cap_ListText(const QStringList &entries)
{
    QString s;
    for (const QString &e : entries)
        s += e + QStringLiteral("\r\n");
    return s;
}

ChannelTable Cap_ReadChannels(const QString &file)
{
    ChannelTable t;
    QByteArray bytes;
    if (!qm::file::readRegular(file, MaxChannelFile, bytes).ok())
        return t;
    // Takes "5 175250", "5=175250" and "5 = 175250". The trailing blanks also cover the CR of a CR
    // LF line, and eight digits at most always fit 32 bits.
    const QRegularExpression pair(QStringLiteral("^\\s*(\\d{1,4})\\s*[=\\s]\\s*(\\d{1,8})\\s*$"));
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        // Cuts the line at whichever comment sign comes first; without either, the whole line
        // stays.
        const qsizetype c = std::min(line.indexOf('#') < 0 ? line.size() : line.indexOf('#'),
                                     line.indexOf(';') < 0 ? line.size() : line.indexOf(';'));
        line.truncate(c);
        const auto m = pair.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const uint32_t khz = m.captured(2).toUInt();
        // A frequency of 0 is dropped as no entry. A channel given twice keeps its last value.
        if (khz > 0)
            t[m.captured(1).toInt()] = khz;
    }
    return t;
}

ChannelTable Cap_ChannelTable()
{
    const QString ini = Lang_IniPlayPath();
    QString name = ini::getString(ini, QStringLiteral("Linux"), QStringLiteral("TVChannels")).trimmed();
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isRelative())
        name = QFileInfo(ini).dir().filePath(name);
    return Cap_ReadChannels(name);
}

// The steps run in order and stop at the first failure, which the result names. Settings made
// before it stay on the device.
CapTuneResult Cap_Tune(V4l2Ops &ops, int fd, const CapDevice &dev, const CapTune &tune,
                       const ChannelTable &channels)
{
    CapTuneResult r;
    auto call = [&](unsigned long req, void *arg, const char *name) {
        const int e = ops.ioctl(fd, req, arg);
        if (e != 0) {
            r.error = -e;
            r.failed = QString::fromLatin1(name);
        }
        return e == 0;
    };
    auto fail = [&](const char *name) {
        r.error = EINVAL;
        r.failed = QString::fromLatin1(name);
        return r;
    };
    if (dev.inputs.empty())
        return r; // a device without inputs to choose
    if (tune.input < 0 || size_t(tune.input) >= dev.inputs.size())
        return fail("VIDIOC_S_INPUT");
    // The request takes a pointer to an int, so a local copy is passed and the caller's settings
    // stay as they are.
    int index = tune.input;
    if (!call(VIDIOC_S_INPUT, &index, "VIDIOC_S_INPUT"))
        return r;
    const CapInput &in = dev.inputs[size_t(tune.input)];
    if (in.std != 0 && !dev.standards.empty()) {
        if (tune.standard < 0 || size_t(tune.standard) >= dev.standards.size())
            return fail("VIDIOC_S_STD");
        v4l2_std_id id = dev.standards[size_t(tune.standard)].id;
        if (!call(VIDIOC_S_STD, &id, "VIDIOC_S_STD"))
            return r;
    }
    if (in.type == V4L2_INPUT_TYPE_TUNER) {
        const auto it = channels.find(tune.channel);
        // A channel missing from the table is no error: input and standard stand, and the tuner
        // keeps its frequency.
        if (it == channels.end())
            return r;
        v4l2_tuner tuner{};
        tuner.index = in.tuner;
        if (!call(VIDIOC_G_TUNER, &tuner, "VIDIOC_G_TUNER"))
            return r;
        v4l2_frequency f{};
        f.tuner = in.tuner;
        f.type = V4L2_TUNER_ANALOG_TV;
        // Units of 62.5 Hz for a low tuner, else of 62.5 kHz.
        const uint64_t units = (tuner.capability & V4L2_TUNER_CAP_LOW) ? uint64_t(it->second) * 16
                                                                        : (uint64_t(it->second) * 16 + 500) / 1000;
        // For 175250 kHz a low tuner gets 175250 * 16 = 2804000, any other 2804. The 500 rounds to
        // the nearest step: 175300 kHz is 2804.8 steps and gives 2805.
        f.frequency = uint32_t(units);
        call(VIDIOC_S_FREQUENCY, &f, "VIDIOC_S_FREQUENCY");
    }
    return r;
}

QList<QSize> Cap_FrameSizes(V4l2Ops &ops, int fd)
{
    QList<QSize> sizes;
    // Goes on to the next format only while no size has been found, so sizes of different formats
    // are never mixed.
    for (uint32_t i = 0; i < MaxEntries && sizes.isEmpty(); ++i) {
        v4l2_fmtdesc fmt{};
        fmt.index = i;
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (ops.ioctl(fd, VIDIOC_ENUM_FMT, &fmt) != 0)
            break;
        for (uint32_t k = 0; k < MaxEntries; ++k) {
            v4l2_frmsizeenum fs{};
            fs.index = k;
            fs.pixel_format = fmt.pixelformat;
            // A range in place of discrete sizes ends this format, and the outer loop tries the
            // next.
            if (ops.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) != 0 || fs.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
            const QSize s(int(fs.discrete.width), int(fs.discrete.height));
            if (!sizes.contains(s))
                sizes << s;
        }
    }
    return sizes;
}

} // namespace qm::hosted::capture
