// The capture and TV item editor without its window, on a fake grabber: the
// device lists filled from its CR LF texts, a video device choice that lists
// the other devices anew and writes what the grabber reports, the loading of
// stored indexes, the display mode, stay seconds and colour, and which event
// draws what.
#include "editor/media/captureedit.h"
#include "editor/media/tests/webprog_fixture.h"
#include "hosted/grabber.h"

#include <functional>
#include <memory>

using namespace qm;
using namespace qm::editor;
using namespace webprog_test;

namespace {

// Sets up one capture item, its window container and a fake grabber for each test. The tests then
// call the editor's free functions and read the outcome from captureEdit(), the item's columns and
// the fake.
class CaptureEdit : public EditorFixture {
protected:
    void SetUp() override { Start(true, true); }
    // The control table outlives the test, and its entry may point into spare, which goes away
    // with the fixture, so the entry is emptied here.
    void TearDown() override { Win_Controls(0, 1, 1) = WinControlSet{}; }

    // SetUp runs this with everything present; a test that needs the handler or the grabber absent
    // calls it again with other arguments. Containers and grabber must be in place before the
    // editor's load calls at the end.
    void Start(bool installed, bool withGrabber)
    {
        Prepare("12", ItemHook::Capture, installed);
        grabber = nullptr;
        ControlForm &form = Screen_Form(1, Form_Canvas);
        // The container may still exist from an earlier test or Start, so it is looked up before
        // one is added.
        WinContainer *box = form.findContainer(Control_Name_Box(1, 0));
        if (!box)
            box = form.addContainer(1, 0);
        WinControlSet &set = Win_Controls(0, 1, 1);
        set = WinControlSet{};
        set.WinBox = box;
        // Without a grabber: a container whose video slot holds no control.
        set.WinTVBox = withGrabber ? &box->WinTVBox : &spare.WinTVBox;
        if (withGrabber) {
            // The fake is created once per container and reused afterwards, which is why it is
            // reset and given its data anew below.
            if (!box->WinTVBox.existing()) {
                // The hook is set just around the control() call, which creates the hosted control
                // through it.
                renderState().hooks.Host_Create = [](HostKind, ControlForm &, const QString &) {
                    return std::unique_ptr<HostedControl>(new hosted::FakeGrabber);
                };
                box->WinTVBox.control();
                renderState().hooks.Host_Create = nullptr;
            }
            grabber = dynamic_cast<hosted::FakeGrabber *>(box->WinTVBox.existing());
            grabber->reset();
            grabber->videoDevices = s("Cam A\r\nTV Card\r\nnot ended");
            grabber->videoDevice = 1;
            // One row per video device: the audio, input and standard texts, then the index the
            // device reports for each in the same order. Device 1 thus reports audio 1, input 2
            // and standard 1.
            grabber->perDevice = {
                {s("Mic\r\n"), s("Camera\r\n"), s("PAL\r\n"), 0, 0, 0},
                {s("Line\r\nTuner audio\r\n"), s("Composite\r\nS-Video\r\nTuner\r\n"),
                 s("NTSC_M\r\nPAL_B\r\nSECAM_L\r\n"), 1, 2, 1},
            };
            // Chosen after the table is filled, so that device 1 has its row; the write count is
            // zeroed afterwards to leave this setup step out.
            grabber->setVideoDevice(1);
            grabber->writes = 0;
        }
        capture::Form_Load();
        // Filling the display modes drops their selection, so LIST_UpDn has to come after it to
        // select the stored one.
        capture::StatusBarList_Info();
        capture::LIST_UpDn();
        // Comes last, so that draws, messages and the modified flag left by the setup do not count
        // in a test.
        Reset_Counts();
    }

    static const capture::ComboShow &list(int i) { return capture::captureEdit().show.lists[size_t(i)]; }

    // Borrowed from the container's video slot, which holds the control; null when Start ran
    // without a grabber.
    hosted::FakeGrabber *grabber = nullptr;
    WinContainer spare;
};

TEST_F(CaptureEdit, PreviewFillsTheListsAndWritesWhatTheGrabberReports)
{
    ASSERT_NE(grabber, nullptr);
    // Loading an item does not ask the grabber for devices; the lists stay empty until the first
    // preview.
    EXPECT_TRUE(list(capture::List_Video).entries.isEmpty());
    capture::Button_Click(1);
    EXPECT_EQ(previews, 1);
    // The entry without CR LF is lost.
    EXPECT_EQ(list(capture::List_Video).entries, (QStringList{s("Cam A"), s("TV Card")}));
    EXPECT_EQ(list(capture::List_Video).selected, 1);
    EXPECT_EQ(list(capture::List_Audio).entries, (QStringList{s("Line"), s("Tuner audio")}));
    EXPECT_EQ(list(capture::List_Input).selected, 2);
    EXPECT_EQ(list(capture::List_Standard).selected, 1);
    // Two digits each for video 1, audio 1 and input 2; the standard follows at column 50, after
    // the three channel columns.
    EXPECT_EQ(info(41, 6), s("010102"));
    EXPECT_EQ(info(50, 2), s("01"));
    // The video device was chosen by the filling: the next preview lists again.
    EXPECT_EQ(capture::captureEdit().Grab_Relist, -1);
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(CaptureEdit, VideoDeviceChoiceRelistsAndWritesTheOtherDevices)
{
    capture::Button_Click(1);
    Reset_Counts();
    // Set to another value first, so that the -1 expected below must come from the device choice
    // itself.
    capture::captureEdit().Grab_Relist = 0;
    capture::Combo_Click(capture::List_Video, 0);
    EXPECT_EQ(grabber->videoDevice, 0);
    EXPECT_EQ(list(capture::List_Audio).entries, (QStringList{s("Mic")}));
    EXPECT_EQ(list(capture::List_Input).entries, (QStringList{s("Camera")}));
    EXPECT_EQ(list(capture::List_Standard).entries, (QStringList{s("PAL")}));
    // 41-46 and 50-51 hold the indexes the grabber reports for device 0.
    EXPECT_EQ(info(41, 6), s("000000"));
    EXPECT_EQ(info(50, 2), s("00"));
    EXPECT_EQ(capture::captureEdit().Grab_Relist, -1);
    // A device choice marks the layout modified and draws nothing.
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(previews + redraws, 0);
}

TEST_F(CaptureEdit, DeviceChoicesGoToTheirColumnsAndTheGrabber)
{
    capture::Button_Click(1);
    // Device indexes are stored with two digits and the channel with three, so channel 42 becomes
    // 042 in columns 47 to 49, while the grabber gets the plain number 42.
    const struct {
        int list, index;
        int col, width;
        const char *stored, *write;
    } cases[] = {
        {capture::List_Audio, 0, 43, 2, "00", "AudioDevice=0"},
        {capture::List_Input, 1, 45, 2, "01", "VideoInput=1"},
        {capture::List_Channel, 42, 47, 3, "042", "TVChannel=42"},
        {capture::List_Standard, 2, 50, 2, "02", "AnalogVideoStandard=2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write);
        Reset_Counts();
        capture::Combo_Click(c.list, c.index);
        EXPECT_EQ(info(c.col, c.width), s(c.stored));
        EXPECT_EQ(grabber->lastWrite, s(c.write));
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(previews + redraws, 0);
    }
}

TEST_F(CaptureEdit, LoadingSelectsStoredIndexesOrTheFirstAndWritesNothing)
{
    capture::Button_Click(1); // lists: video 2, audio 2, input 3, standard 3 entries
    // The eleven columns split as 2, 2, 2, 3 and 2 digits: 01010200501 is video 1, audio 1, input
    // 2, channel 5 and standard 1. An index with no entry in its list, such as channel 150 where
    // the list ends at 100, selects entry 0, as blanks do.
    const struct {
        const char *name;
        const char *cols41to51;
        const char *col60;
        int video, audio, input, channel, standard, mode;
    } cases[] = {
        {"stored", "01010200501", "6", 1, 1, 2, 5, 1, 6},
        {"channel 150 loads 0", "00000015000", "0", 0, 0, 0, 0, 0, 0},
        {"indexes beyond the lists", "09990999909", "9", 0, 0, 0, 0, 0, 0},
        {"blanks", "           ", " ", 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setColumns(item().FileInfo, 41, 11, s(c.cols41to51));
        setColumns(item().FileInfo, 60, 1, s(c.col60));
        const QString before = item().FileInfo;
        const int writes = grabber->writes;
        Reset_Counts();
        capture::LIST_UpDn();
        EXPECT_EQ(list(capture::List_Video).selected, c.video);
        EXPECT_EQ(list(capture::List_Audio).selected, c.audio);
        EXPECT_EQ(list(capture::List_Input).selected, c.input);
        EXPECT_EQ(list(capture::List_Channel).selected, c.channel);
        EXPECT_EQ(list(capture::List_Standard).selected, c.standard);
        EXPECT_EQ(capture::captureEdit().show.modes.selected, c.mode);
        // Falling back to entry 0 changes the display alone: the stored text stays as it was, out
        // of range or not, and the grabber is not written to.
        EXPECT_EQ(item().FileInfo, before);
        EXPECT_EQ(grabber->writes, writes);
        EXPECT_EQ(modified(), 0);
        EXPECT_EQ(previews + redraws, 0);
        // Prepare starts from -1, and loading must return the flag to that value when it is done.
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
}

TEST_F(CaptureEdit, AListOfOneEntryKeepsItsSelectionWhenLoading)
{
    capture::Button_Click(1);
    capture::Combo_Click(capture::List_Video, 0); // audio, input, standard: one entry each
    ASSERT_EQ(list(capture::List_Audio).entries.size(), 1);
    // Unselected by hand: if loading treated a list of one entry like a longer one, the stored 00
    // would set this to 0.
    capture::captureEdit().show.lists[capture::List_Audio].selected = -1;
    setColumns(item().FileInfo, 43, 2, s("00"));
    capture::LIST_UpDn();
    EXPECT_EQ(list(capture::List_Audio).selected, -1);
}

TEST_F(CaptureEdit, WithoutAGrabberTheListsStayEmptyAndTheStatusLineSaysSo)
{
    // The container from SetUp still holds its fake, but the window's control entry now points to
    // the empty slot in spare.
    Start(true, false);
    capture::Button_Click(1);
    EXPECT_EQ(previews, 1);
    for (int i : {capture::List_Video, capture::List_Audio, capture::List_Input, capture::List_Standard})
        EXPECT_TRUE(list(i).entries.isEmpty()) << i;
    // Channels 0 to 100 do not come from the grabber, so this list is filled without one.
    EXPECT_EQ(list(capture::List_Channel).entries.size(), 101);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], QM_ProPlay_Lang_Text(hostedit::Text_NoGrabber));
    EXPECT_TRUE(errors.empty());
    // A channel choice is stored all the same.
    capture::Combo_Click(capture::List_Channel, 7);
    EXPECT_EQ(info(47, 3), s("007"));
    EXPECT_EQ(modified(), 1);
}

TEST_F(CaptureEdit, WithoutThePlayerTheItemIsLeftAlone)
{
    Start(false, false);
    capture::Button_Click(1);
    // A preview draws with an empty title, so an untouched title together with zero draws shows
    // that the click stopped before that step.
    EXPECT_EQ(item().FileTitle, s("opened"));
    EXPECT_EQ(previews + redraws, 0);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front(), QM_ProPlay_Lang_Text(hostedit::Text_CaptureNotInstalled));
    EXPECT_EQ(status.back(), QM_ProPlay_Lang_Text(hostedit::Text_CaptureNotInstalled));
}

TEST_F(CaptureEdit, EventsDrawAsTheyShould)
{
    int picks = 0;
    // Fills in a colour on both openings but returns true just for the first, so the second shows
    // that the values are ignored when nothing was chosen.
    hostedit::hostEdit().hooks.Color_Pick = [&](int32_t &v, int32_t &m, int32_t &sh, int32_t &ch, int32_t) {
        ++picks;
        v = 0xFF;
        m = 2;
        sh = 3;
        ch = 1;
        return picks == 1; // the second opening is left without a choice
    };
    struct Case {
        const char *name;
        std::function<void()> act;
        int previews, redraws;
        int16_t modified;
    };
    // The order matters: the cases run on one item, the colour that is chosen must come before the
    // one that is left, and the columns checked after the loop hold what the cases wrote together.
    const Case cases[] = {
        {"display mode", [] { capture::Mode_Click(5); }, 0, 0, 1},
        {"stay typed", [] { capture::Stay_Change(s("60(1m)")); }, 0, 0, 1},
        {"colour chosen", [] { capture::Colour_Click(); }, 0, 1, 1},
        {"colour left", [] { capture::Colour_Click(); }, 0, 0, 0},
        {"channel", [] { capture::Combo_Click(capture::List_Channel, 3); }, 0, 0, 1},
        {"preview", [] { capture::Button_Click(1); }, 1, 0, 1}, // the filling writes the devices
        {"stop", [] { capture::Button_Click(2); }, 0, 0, 0},
        {"help", [] { capture::Button_Click(5); }, 0, 0, 0},
        {"loading", [] { capture::LIST_UpDn(); }, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset_Counts();
        c.act();
        EXPECT_EQ(previews, c.previews);
        EXPECT_EQ(redraws, c.redraws);
        EXPECT_EQ(modified(), c.modified);
    }
    EXPECT_EQ(info(60, 1), s("5"));
    // mid counts from 0, so these are columns 21 to 26; of the typed 60(1m) the leading 60 is
    // stored.
    EXPECT_EQ(item().FileMove.mid(20, 6), s("000060"));
    // The colour is stored as hexadecimal text padded with blanks to eight columns.
    EXPECT_EQ(info(4, 8), s("FF      "));
    // The picker's other values follow as 02, 03 and 1, in two, two and one digits.
    EXPECT_EQ(info(13, 5), s("02031"));
    // Reset_Counts does not clear plays and helps, so both lists cover the whole loop.
    EXPECT_EQ(plays, (std::vector<int16_t>{1}));
    EXPECT_EQ(helps, (std::vector<int32_t>{10015}));
}

TEST_F(CaptureEdit, LanguageSwitchRefillsTheModesAndLoadingSelectsTheStoredOne)
{
    setColumns(item().FileInfo, 60, 1, s("4"));
    capture::LIST_UpDn();
    EXPECT_EQ(capture::captureEdit().show.modes.selected, 4);
    capture::StatusBarList_Info();
    EXPECT_EQ(capture::captureEdit().show.modes.entries.size(), 7);
    // Refilling the texts leaves no mode selected, though column 60 still holds 4; the next
    // loading selects it again.
    EXPECT_EQ(capture::captureEdit().show.modes.selected, -1);
    capture::LIST_UpDn();
    EXPECT_EQ(capture::captureEdit().show.modes.selected, 4);
    EXPECT_EQ(modified(), 0);
}

TEST_F(CaptureEdit, StaySecondsAreHeld)
{
    // The leading number is taken and held between 0 and 999999, and text without a number counts
    // as 0.
    const struct {
        const char *typed, *stored;
    } cases[] = {{"1000000", "999999"}, {"-3", "000000"}, {"60(1m)", "000060"}, {"abc", "000000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        capture::Stay_Change(s(c.typed));
        EXPECT_EQ(item().FileMove.mid(20, 6), s(c.stored));
    }
    Reset_Counts();
    // Too large for a 32-bit integer, unlike 1000000 above, which is merely cut to the limit: this
    // one brings up an error box.
    capture::Stay_Change(s("99999999999"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(item().FileMove.mid(20, 6), s("000000"));
    EXPECT_EQ(capture::captureEdit().show.stayEntries.size(), 144);
}

} // namespace
