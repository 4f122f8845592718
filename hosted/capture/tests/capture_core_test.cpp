// The capture core without a picture: device lists over answered ioctls,
// the order of the settings made on an open device, the channel table, the
// combo fill and the capture window's structures.
#include "hosted/capture/capwindow.h"
#include "hosted/capture/grabber.h"
#include "hosted/capture/v4l2.h"
#include "platform/context.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

using namespace qm::hosted::capture;

namespace {

// Most tests run the capture code against devices answered by TestOps and compare what comes back,
// or the order of the recorded calls, with a table of expected values. The CaptureCore fixture
// resets the shared context around each test. The core functions take the fixture's own ops as an
// argument, whereas the grabber finds its devices through captureState(), so that test installs a
// TestOps there first. The last test goes to the kernel's devices instead and skips itself where
// no loopback device exists.
const QString CRLF = QStringLiteral("\r\n");

class CaptureCore : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a device added or altered in one test is
    // gone in the next.
    TestOps ops;
    void SetUp() override { qm::ctx().reset(); }
    void TearDown() override { qm::ctx().reset(); }
    // Lists the devices afresh on each call, so changes just made to ops show up. The index counts
    // listed devices; it matches the index in ops.devices only while every earlier device can be
    // opened.
    CapDevice dev(int i) { return Cap_ListDevices(ops).at(size_t(i)); }
};

TEST_F(CaptureCore, ListsCaptureNodesByCardName)
{
    ops.devices.push_back({QStringLiteral("Unplugged"), Qt::black, false, ENOENT, 0, 0});
    const auto devs = Cap_ListDevices(ops);
    ASSERT_EQ(devs.size(), 2u); // the node that cannot be opened is left out
    EXPECT_EQ(devs[0].name, QStringLiteral("QM Test Camera"));
    EXPECT_EQ(devs[0].path, QStringLiteral("/dev/video0"));
    ASSERT_EQ(devs[0].inputs.size(), 1u);
    EXPECT_EQ(devs[0].inputs[0].type, uint32_t(V4L2_INPUT_TYPE_CAMERA));
    EXPECT_TRUE(devs[0].standards.empty());
    EXPECT_EQ(devs[1].name, QStringLiteral("QM Test TV Card"));
    ASSERT_EQ(devs[1].standards.size(), 3u);
    EXPECT_EQ(devs[1].standards[1].name, QStringLiteral("NTSC"));
    // The last entry ends in CR LF as well; the combo fill depends on it, as it drops text after
    // the last CR.
    EXPECT_EQ(Cap_ListText({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a\r\nb\r\n"));
}

TEST_F(CaptureCore, GrabberListsFollowTheChosenDevice)
{
    CaptureState &st = captureState();
    // Set before the grabber is asked for its lists, which must come from these devices and not
    // from the machine's.
    st.testSource = true;
    st.testOps = std::make_shared<TestOps>();
    CaptureGrabber g(nullptr, nullptr);
    EXPECT_EQ(g.VideoDevices(), QStringLiteral("QM Test Camera") + CRLF + QStringLiteral("QM Test TV Card") + CRLF);
    EXPECT_EQ(g.AudioDevices(), QStringLiteral("Test microphone") + CRLF);
    EXPECT_EQ(g.VideoInputs(), QStringLiteral("Camera") + CRLF);
    EXPECT_EQ(g.AnalogVideoStandards(), QString());
    g.setVideoDevice(1);
    EXPECT_EQ(g.VideoInputs(), QStringLiteral("Television") + CRLF + QStringLiteral("Composite") + CRLF);
    EXPECT_EQ(g.AnalogVideoStandards(), QStringLiteral("PAL\r\nNTSC\r\nSECAM\r\n"));
    // There are only two devices, so index 7 names none, and the inputs must become empty instead
    // of staying those of the TV card.
    g.setVideoDevice(7);
    EXPECT_EQ(g.VideoInputs(), QString());
}

TEST_F(CaptureCore, TuneOrderOnTheOpenDevice)
{
    // Channel number to frequency in kHz. Tuners count in 62.5 kHz steps, or in 62.5 Hz steps with
    // V4L2_TUNER_CAP_LOW: 175250 / 62.5 = 2804, and 175250000 / 62.5 = 2804000.
    const ChannelTable channels{{5, 175250}};
    struct Case {
        const char *name;
        int device;
        CapTune tune;
        uint32_t tunerCapability;
        int inputError;
        QStringList calls;
        int error;
    };
    // Each tune reads input, standard, channel: {0, 1, 5} is the tuner input, NTSC and channel 5.
    // A step that fails ends the sequence, so a busy input leaves S_INPUT as the sole call.
    const Case cases[] = {
        {"tv tuner input: input, standard, tuner, frequency", 1, {0, 1, 5}, 0, 0,
         {"S_INPUT 0", "S_STD NTSC", "G_TUNER 0", "S_FREQUENCY 2804"}, 0},
        {"low tuner counts in 62.5 Hz", 1, {0, 0, 5}, V4L2_TUNER_CAP_LOW, 0,
         {"S_INPUT 0", "S_STD PAL", "G_TUNER 0", "S_FREQUENCY 2804000"}, 0},
        {"composite input takes no frequency", 1, {1, 2, 5}, 0, 0, {"S_INPUT 1", "S_STD SECAM"}, 0},
        {"channel not in the table", 1, {0, 0, 9}, 0, 0, {"S_INPUT 0", "S_STD PAL"}, 0},
        {"camera ignores channel and standard", 0, {0, 2, 5}, 0, 0, {"S_INPUT 0"}, 0},
        {"input the device lacks", 0, {3, 0, 5}, 0, 0, {}, EINVAL},
        {"standard the device lacks", 1, {0, 9, 5}, 0, 0, {"S_INPUT 0"}, EINVAL},
        {"device in use", 1, {0, 0, 5}, 0, EBUSY, {"S_INPUT 0"}, EBUSY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before dev() lists the devices, so the expected calls hold only if the listing's
        // queries stay out of ops.calls.
        ops.calls.clear();
        ops.devices[size_t(c.device)].tunerCapability = c.tunerCapability;
        ops.devices[size_t(c.device)].inputError = c.inputError;
        const CapDevice d = dev(c.device);
        const int fd = ops.open(d.path);
        const CapTuneResult r = Cap_Tune(ops, fd, d, c.tune, channels);
        EXPECT_EQ(ops.calls, c.calls);
        EXPECT_EQ(r.error, c.error);
        // A fresh TestOps supplies the device's initial values, undoing this case's capability and
        // error.
        ops.devices[size_t(c.device)] = TestOps().devices[size_t(c.device)];
    }
}

TEST_F(CaptureCore, ChannelFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channels.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Blanks or an equals sign may separate the two numbers, and a comment or CR may follow. The
    // lines from "x 1" to "12345 1" must each be dropped without ending the read, since channel 10
    // after them is still expected.
    f.write("# channel kHz\n"
            "5 175250\n"
            "6=182250 ; comment\n"
            "  7 =  189250  \n"
            "x 1\n"
            "8\n"
            "9 0\n"
            "12345 1\n"
            "10 471250\r\n");
    // Closing flushes the buffered text to disk before Cap_ReadChannels opens the path itself.
    f.close();
    const ChannelTable t = Cap_ReadChannels(path);
    const ChannelTable want{{5, 175250}, {6, 182250}, {7, 189250}, {10, 471250}};
    EXPECT_EQ(t, want);
    EXPECT_TRUE(Cap_ReadChannels(dir.filePath(QStringLiteral("none"))).empty());
}

TEST_F(CaptureCore, ComboFill)
{
    struct Case {
        const char *name;
        QString list;
        int32_t index, count;
        QStringList items;
        int selected;
    };
    // A count of 0 sets no limit, and a selection of -1 is the combo's "nothing selected".
    const Case cases[] = {
        {"text after the last CR is no item", QStringLiteral("a\r\nb\r\nc"), 1, 0, {"a", "b"}, 1},
        {"index past the items selects nothing", QStringLiteral("a\r\nb\r\n"), 5, 0, {"a", "b"}, -1},
        {"negative index selects nothing", QStringLiteral("a\r\nb\r\n"), -1, 0, {"a", "b"}, -1},
        {"count limits the items", QStringLiteral("a\r\nb\r\nc\r\n"), 0, 2, {"a", "b"}, 0},
        {"empty pieces are items", QStringLiteral("\r\nx\r\n"), 0, 0, {"", "x"}, 0},
        {"empty list", QString(), 0, 0, {}, -1},
        {"a last CR without LF", QStringLiteral("a\r"), 0, 0, {"a"}, 0},
    };
    QComboBox combo;
    // The stale item, and later the items of the case before, must be gone after each fill.
    combo.addItems({QStringLiteral("old")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QM_Cap_Combo_Fill(&combo, c.list, c.index, c.count);
        QStringList got;
        for (int i = 0; i < combo.count(); ++i)
            got << combo.itemText(i);
        EXPECT_EQ(got, c.items);
        EXPECT_EQ(combo.currentIndex(), c.selected);
    }
}

TEST_F(CaptureCore, StructureLayout)
{
    // Byte offsets of the fields callers read.
    EXPECT_EQ(sizeof(CapDriverCaps), 44u);
    EXPECT_EQ(offsetof(CapDriverCaps, hasFormatDialog), 12u);
    EXPECT_EQ(offsetof(CapDriverCaps, hasDisplayDialog), 16u);
    EXPECT_EQ(offsetof(CapDriverCaps, videoExtOut), 40u);
    EXPECT_EQ(sizeof(CapStatus), 76u);
    EXPECT_EQ(offsetof(CapStatus, imageWidth), 0u);
    EXPECT_EQ(offsetof(CapStatus, imageHeight), 4u);
    EXPECT_EQ(offsetof(CapStatus, currentVideoFrame), 40u);
    EXPECT_EQ(offsetof(CapStatus, audioAllocated), 72u);
    // A handle that names nothing answers nothing.
    unsigned char buf[76];
    // A non-zero pattern reveals a refused call that clears the start of the buffer, which zeroes
    // would hide.
    std::memset(buf, 0xAB, sizeof buf);
    EXPECT_FALSE(QM_Cap_Driver_Caps(0, buf, 44));
    EXPECT_FALSE(QM_Cap_Get_Status(12345678, buf, 76));
    EXPECT_FALSE(QM_Cap_Dlg_VideoFormat(0));
    EXPECT_EQ(buf[0], 0xAB);
}

} // namespace

namespace {

// The kernel's own devices: a v4l2loopback node is listed by its card name.
TEST(CaptureKernel, LoopbackDeviceIsListed)
{
    if (!QFile::exists(QStringLiteral("/proc/modules")))
        GTEST_SKIP() << "this kernel loads no modules (no /proc/modules): no v4l2loopback device";
    const auto ops = Cap_KernelOps();
    bool loopback = false;
    for (const QString &node : ops->nodes()) {
        const int fd = ops->open(node);
        if (fd < 0)
            continue;
        v4l2_capability cap{};
        // The prefix is looked for in the driver field, as the card name can differ from one
        // loopback device to another.
        if (ops->ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 &&
            QByteArray(reinterpret_cast<const char *>(cap.driver)).startsWith("v4l2 loopback"))
            loopback = true;
        // These are real descriptors, unlike those of TestOps, whose close does nothing.
        ops->close(fd);
    }
    if (!loopback)
        GTEST_SKIP() << "the v4l2loopback module is not loaded";
    // The loop above found the device without Cap_ListDevices, so an empty list here is a failure
    // of the listing and not a lack of devices.
    const auto devs = Cap_ListDevices(*ops);
    EXPECT_FALSE(devs.empty());
    for (const CapDevice &d : devs)
        EXPECT_FALSE(d.name.isEmpty()) << d.path.toStdString();
}

} // namespace
