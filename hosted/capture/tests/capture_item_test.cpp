// The capture item's handler on the test switch's devices (a test source
// for the picture, the device calls answered and recorded).
#include "hosted/capture/tests/capture_fixture.h"

#include "hosted/capture/capwindow.h"
#include "hosted/hostwindow.h"
#include "platform/ini.h"

#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

using namespace qm;
using namespace qm::test;
using namespace qm::play;
using namespace qm::hosted::capture;

namespace {

// Device 1, input 0, channel 5, standard 1 and a stay of 10 seconds go in through the item's
// FileInfo and FileMove. The test then follows one full life of the item: shown by mode 0, checked
// while pictures arrive, closed by mode -1.
TEST_F(CaptureTest, FirstShowSelectsTheDeviceAndRuns)
{
    playing(true);
    capture(1, 0, 0, 5, 1, QStringLiteral("1"), 10);
    EXPECT_EQ(call(0), 0);
    ASSERT_NE(grabber(), nullptr);
    EXPECT_TRUE(grabber()->running());
    EXPECT_GT(grabber()->frames(), 0);
    EXPECT_EQ(grabber()->VideoDevice(), 1);
    EXPECT_EQ(grabber()->TVChannel(), 5);
    // The fixture stored another text as path and left the title empty, so both values must come
    // from the card that the device index selected.
    EXPECT_EQ(item().FilePath, QStringLiteral("QM Test TV Card"));
    EXPECT_EQ(item().FileTitle, QStringLiteral("QM Test TV Card"));
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
    // A stay of 10 seconds is held as 20.0, two units for each second.
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 20.0f);
    EXPECT_TRUE(slot().visible());
    EXPECT_EQ(slot().backColor(), ColorRef(0x00FF0000));
    EXPECT_EQ(errorBoxes(), 0);
    // Without a channel table the tuner gets no frequency.
    EXPECT_EQ(ops->calls, QStringList({QStringLiteral("S_INPUT 0"), QStringLiteral("S_STD NTSC")}));

    // The value -1 is also the mode handed in, so it alone does not prove the close. The checks
    // that follow do: grabber stopped, slot hidden, state and start time back at -1.
    EXPECT_EQ(call(-1), -1);
    EXPECT_FALSE(grabber()->running());
    EXPECT_FALSE(slot().visible());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
}

TEST_F(CaptureTest, ChannelTableOfTheSettingsTunes)
{
    // The table is named in the ini by a bare file name, which is looked up in the folder of the
    // ini. Both files therefore have to lie in this one directory.
    QTemporaryDir dir;
    lang().Sys_IniPlay = dir.filePath(QStringLiteral("qmplay.ini"));
    QFile f(dir.filePath(QStringLiteral("tv.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("5 175250\n");
    // Closing writes out the buffered line before the handler reads the table.
    f.close();
    ASSERT_TRUE(ini::writeString(lang().Sys_IniPlay, QStringLiteral("Linux"), QStringLiteral("TVChannels"),
                                 QStringLiteral("tv.txt")));
    playing(true);
    capture(1, 0, 0, 5, 0);
    EXPECT_EQ(call(0), 0);
    // The tuner is asked before the frequency is set because its capability decides the unit. For
    // 175250 kHz in steps of 62.5 kHz the sum is (175250 * 16 + 500) / 1000 = 2804.
    EXPECT_EQ(ops->calls, QStringList({QStringLiteral("S_INPUT 0"), QStringLiteral("S_STD PAL"),
                                       QStringLiteral("G_TUNER 0"), QStringLiteral("S_FREQUENCY 2804")}));
    // The temporary folder goes away with this test, so the global path must not keep pointing
    // into it.
    lang().Sys_IniPlay.clear();
}

TEST_F(CaptureTest, PlacementByDisplayMode)
{
    playing(true);
    const QRect r = drawRect();
    ASSERT_EQ(r.size(), QSize(320, 180));
    struct Case {
        const char *mode;
        QRect place;
    };
    // The window is 320 x 180. Mode 5 keeps the height and takes 180 * 4 / 3 = 240 as width, which
    // leaves (320 - 240) / 2 = 40 on each side. Mode 2 keeps size and left edge but moves the top
    // to 0.
    const Case cases[] = {
        {"1", r},
        {"3", r},
        {"4", r},
        {"2", QRect(r.left(), 0, r.width(), r.height())},
        {"5", QRect(r.left() + 40, r.top(), 240, 180)},
        {"6", r},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        capture(0, 0, 0, 0, 0, QString::fromLatin1(c.mode));
        EXPECT_EQ(call(0), 0);
        EXPECT_EQ(slot().place(), c.place);
        // Closing after each mode makes the next one a first show, with its place worked out
        // afresh.
        EXPECT_EQ(call(-1), -1);
    }
}

// Each case must end the same way: one message box, the load error set, the stored path kept and
// the window closed. Only the text differs, 30751 when the index finds no listed device and 30752
// when the device is busy.
TEST_F(CaptureTest, FailingDevicesGetTheTrapOnce)
{
    playing(true);
    struct Case {
        const char *name;
        int device;
        int openError, inputError;
        bool noDevices;
        int32_t text;
        QString path; // the FilePath after
    };
    const Case cases[] = {
        {"index past the list", 5, 0, 0, false, 30751, QStringLiteral("Stored device")},
        {"empty list keeps the path", 0, 0, 0, true, 30751, QStringLiteral("Stored device")},
        {"busy device", 1, 0, EBUSY, false, 30752, QStringLiteral("Stored device")},
        {"device that cannot be opened is not listed", 0, EACCES, 0, false, 30751, QStringLiteral("Stored device")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        msgBox().MsgBox_Count = 0;
        captureState().reported.clear(); // each case a play of its own
        Item_LoadError() = 0;
        *ops = TestOps();
        if (c.noDevices)
            ops->devices.clear();
        // The errors go onto every test device, so a failing open leaves no device to list, and
        // index 0 then fails like an index past the end.
        for (auto &d : ops->devices) {
            d.openError = c.openError;
            d.inputError = c.inputError;
        }
        // The grabber may exist from an earlier case; it has to list the devices again to see the
        // changed ones. In the first case there may be none yet.
        if (grabber())
            grabber()->relist();
        capture(c.device);
        EXPECT_EQ(call(0), -1);
        EXPECT_EQ(Item_LoadError(), 1);
        // This check is fatal because boxes[0] is read right after it.
        ASSERT_EQ(errorBoxes(), 1);
        // The language text holds a placeholder that the message fills in, so only the part before
        // the first % sign can be compared.
        const QString first = QM_ProPlay_Lang_Text(c.text).section(u'%', 0, 0);
        EXPECT_TRUE(boxes[0].contains(first)) << boxes[0].toStdString();
        EXPECT_EQ(item().FilePath, c.path);
        EXPECT_FALSE(grabber() && grabber()->running());
        EXPECT_FALSE(slot().visible());
        EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    }
}

TEST_F(CaptureTest, LostDeviceIsReportedOnceAndClosed)
{
    playing(true);
    capture(0);
    ASSERT_EQ(call(0), 0);
    // The second report of the same loss must add no box, since the first one has already closed
    // the item.
    grabber()->busError(QStringLiteral("unplugged"));
    grabber()->busError(QStringLiteral("unplugged"));
    EXPECT_EQ(errorBoxes(), 1);
    // value(0) gives an empty string when no box came, so a failed count above does not turn into
    // an access past the end.
    EXPECT_TRUE(boxes.value(0).contains(QStringLiteral("unplugged")));
    EXPECT_EQ(Item_LoadError(), 1);
    EXPECT_FALSE(grabber()->running());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);

    // A device that another program holds says so when it starts streaming.
    boxes.clear();
    msgBox().MsgBox_Count = 0;
    ASSERT_EQ(call(0), 0);
    grabber()->busError(QStringLiteral("Device '/dev/video0' is busy"));
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(boxes[0].contains(QM_ProPlay_Lang_Text(30752)));
}

TEST_F(CaptureTest, NoPictureInTimeAndAFailedRestart)
{
    playing(true);
    capture(0);
    // With no time allowed for the first picture, the start fails although the device itself
    // answers without error.
    captureState().pictureWaitMs = 0;
    EXPECT_EQ(call(0), -1);
    ASSERT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(boxes[0].contains(QM_ProPlay_Lang_Text(30754)));
    EXPECT_FALSE(grabber()->running());

    // A setting written while it runs restarts it; a restart that fails is
    // reported once and closes the item.
    captureState().pictureWaitMs = 3000;
    boxes.clear();
    capture(1);
    ASSERT_EQ(call(0), 0);
    // The error is set only after the item runs, so the first start succeeds and the restart
    // caused by the new input is what meets it.
    ops->devices[1].inputError = EBUSY;
    grabber()->setVideoInput(1);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(boxes.value(0).contains(QM_ProPlay_Lang_Text(30752)));
    EXPECT_FALSE(grabber()->running());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
}

TEST_F(CaptureTest, StayAndOtherModes)
{
    playing(true);
    capture(0, 0, 0, 0, 0, QStringLiteral("1"), 0);
    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), -1.0f); // until the page changes
    // These modes must leave a running capture alone: the mode comes back unchanged, the grabber
    // runs on and the state stays 3.
    for (int16_t m : {int16_t(1), int16_t(3), int16_t(4), int16_t(12)}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(call(m), m);
        EXPECT_TRUE(grabber()->running());
        EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    }
    call(-1);
}

TEST_F(CaptureTest, CaptureWindowOfTheWindowHandle)
{
    playing(true);
    capture(1);
    ASSERT_EQ(call(0), 0);
    const hosted::HostHandle h = hosted::Host_WindowHandle(Win_Controls(0, 1, 1).WinBox);
    ASSERT_NE(h, 0);

    // The caps structure is 11 fields of 4 bytes, 44 in all. The 4 bytes beyond it keep the filler
    // 0xAB and show any write past the end.
    unsigned char caps[48];
    std::memset(caps, 0xAB, sizeof caps);
    EXPECT_FALSE(QM_Cap_Driver_Caps(h, caps, 43)); // too small: refused, untouched
    EXPECT_EQ(caps[0], 0xAB);
    ASSERT_TRUE(QM_Cap_Driver_Caps(h, caps, 48));
    // Copies field i out of the byte buffer, which need not be aligned for a 32-bit read.
    auto u32 = [](const unsigned char *p, int i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    };
    // index, overlay, source, format, display, initialised, palettes, four handles
    const uint32_t wantCaps[11] = {1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(u32(caps, i), wantCaps[i]) << "field " << i;
    EXPECT_EQ(caps[44], 0xAB); // only the structure's own bytes

    // The status is 19 fields of 4 bytes, 76 in all, so a size of 75 is one byte short and must be
    // refused without a write.
    unsigned char st[76];
    std::memset(st, 0xAB, sizeof st);
    EXPECT_FALSE(QM_Cap_Get_Status(h, st, 75));
    EXPECT_EQ(st[0], 0xAB);
    ASSERT_TRUE(QM_Cap_Get_Status(h, st, 76));
    EXPECT_EQ(u32(st, 0), 640u);
    EXPECT_EQ(u32(st, 1), 480u);
    EXPECT_EQ(u32(st, 2), 1u); // live
    EXPECT_GE(u32(st, 10), 1u); // pictures so far
    // Fields 4 and 8 are missing from this list, so their values are not checked.
    for (int i : {3, 5, 6, 7, 9, 11, 12, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(u32(st, i), 0u) << "field " << i;
    // There is no display dialog, which agrees with the 0 in the display field of the caps above.
    EXPECT_FALSE(QM_Cap_Dlg_VideoDisplay(h));

    // The editor's kind of grabber is no capture window.
    EXPECT_FALSE(QM_Cap_Driver_Caps(h + 1, caps, 44));
    call(-1);
}

} // namespace
