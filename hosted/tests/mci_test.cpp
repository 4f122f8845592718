// The media string commands over the fake back-end, and the helpers that
// the media editor calls for the current window.
#include "hosted/install.h"
#include "hosted/mediahelpers.h"
#include "hosted/tests/media_fixture.h"
#include "mainwin/menucmds.h"
#include "render/textdraw.h"

using namespace qm;
using namespace qm::hosted;

namespace {

// Sends command strings straight to mciSendString, without going through an item handler. Each
// test starts with a sound file of 4000 ms that has no picture.
class MciTest : public qm::test::MediaTest {
protected:
    QString a;
    void SetUp() override
    {
        // The base comes first: file() needs the fake back-end and the folder's script table,
        // which are set up there.
        MediaTest::SetUp();
        a = file(QStringLiteral("a.mp3"), 4000, QSize());
    }
    int32_t send(const QString &c, QString *reply = nullptr) { return mciSendString(c, reply); }
    // The encoded URL has no blanks, so the path stays one word of the command.
    QString open(const QString &path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }
};

// The alias is "Moving", then screen, layer, window and a closing 0: screen 1, layer 1, window 12
// gives 1, 1, 12, 0.
TEST_F(MciTest, AliasNamesTheWindow)
{
    EXPECT_EQ(Mci_AliasOf(1, 1, 12), u"Moving11120");
    EXPECT_EQ(Mci_AliasOf(1, 3, 0), u"Moving1300");
    EXPECT_EQ(Mci_AliasOf(9, 4, 30), u"Moving94300");
    // From screen 10 on no two windows share an alias.
    EXPECT_NE(Mci_AliasOf(11, 1, 2), Mci_AliasOf(1, 1, 12));
    // Without the dash this would be Moving11120, the alias of screen 1, layer 1, window 12.
    EXPECT_EQ(Mci_AliasOf(11, 1, 2), u"Moving11-120");
}

// Walks one device through its life. The mixed spelling (Alias, m1, STATUS, Close) is deliberate:
// verbs, keywords and aliases are matched without regard to case.
TEST_F(MciTest, OpenPlayStatusClose)
{
    EXPECT_EQ(
        send(QStringLiteral("open ") + open(a) + QStringLiteral(" type MPEGVideo Alias M1 wait shareable")),
        Mci_Ok);
    QString r;
    EXPECT_EQ(send(QStringLiteral("where m1 destination"), &r), Mci_Ok);
    // A sound file has no picture, so its destination rectangle is empty.
    EXPECT_EQ(r, u"0 0 0 0");
    EXPECT_EQ(send(QStringLiteral("set M1 time format ms")), Mci_Ok);
    EXPECT_EQ(send(QStringLiteral("status M1 length"), &r), Mci_Ok);
    EXPECT_EQ(r, u"4000");
    EXPECT_EQ(send(QStringLiteral("play M1 from 1000 Repeat")), Mci_Ok);
    EXPECT_TRUE(fake->last()->looping());
    // The clock is moved by hand, so the position is exact: started from 1000, 500 ms later it is
    // 1500.
    clock::advance(500);
    EXPECT_EQ(send(QStringLiteral("STATUS M1 MODE"), &r), Mci_Ok);
    EXPECT_EQ(r, u"playing");
    EXPECT_EQ(send(QStringLiteral("status M1 position"), &r), Mci_Ok);
    EXPECT_EQ(r, u"1500");
    EXPECT_EQ(send(QStringLiteral("pause M1")), Mci_Ok);
    EXPECT_EQ(send(QStringLiteral("status M1 mode"), &r), Mci_Ok);
    EXPECT_EQ(r, u"paused");
    // A bare play resumes and keeps repeating.
    EXPECT_EQ(send(QStringLiteral("play M1")), Mci_Ok);
    EXPECT_TRUE(fake->last()->looping());
    EXPECT_EQ(send(QStringLiteral("set M1 speed 500")), Mci_Ok);
    // Speed is given in thousandths: 500 is half the normal rate.
    EXPECT_DOUBLE_EQ(fake->last()->rate(), 0.5);
    EXPECT_EQ(send(QStringLiteral("Close M1")), Mci_Ok);
    EXPECT_EQ(send(QStringLiteral("status M1 mode"), &r), Mci_Err_UnknownDevice);
    // r still held "paused" from the earlier query, so this shows that a failed command clears the
    // reply.
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(fake->alive(), 0);
}

TEST_F(MciTest, FileNamesAreOpenedAsTheyStand)
{
    // Blanks and shell characters are parts of the name, nothing more.
    const QString odd = file(QStringLiteral("my clip; $(touch x) `y` & z.mp3"), 1000, QSize());
    EXPECT_EQ(send(QStringLiteral("open ") + open(odd) + QStringLiteral(" type MPEGVideo alias U")), Mci_Ok);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(odd));
    // The quoted form takes the plain path, blanks included, and must lead to the same file as the
    // encoded URL above.
    EXPECT_EQ(send(QStringLiteral("open \"") + odd + QStringLiteral("\" type MPEGVideo alias Q")), Mci_Ok);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(odd));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/x")));
    // Only local files.
    EXPECT_EQ(send(QStringLiteral("open http://example.com/a.mp3 type MPEGVideo alias H")),
              Mci_Err_CannotOpen);
    // A file URL that names a host is refused like a web address.
    EXPECT_EQ(send(QStringLiteral("open file://example.com/a.mp3 type MPEGVideo alias H")),
              Mci_Err_CannotOpen);
}

// One command that must be refused, with the exact error code expected.
struct ErrorCase {
    const char *name;
    const char *command; // %1 = the URI of an existing file; alias A is open
    int32_t result;
};
// The rows tell apart kinds of refusal: a word that is absent (MissingValue), one that does not
// parse (BadNumber), one that is not known (BadKeyword), and a well-formed value that is not taken
// (Unsupported), such as speed 0. A negative size is a BadNumber. open_alias_in_use asks for "a"
// while "A" is open, so aliases clash without regard to case.
const ErrorCase Errors[] = {
    {"empty", "", Mci_Err_UnknownCommand},
    {"unknown_verb", "fly A", Mci_Err_UnknownCommand},
    {"unknown_alias", "status Nobody mode", Mci_Err_UnknownDevice},
    {"open_without_file", "open", Mci_Err_MissingValue},
    {"open_without_alias", "open %1 type MPEGVideo", Mci_Err_MissingValue},
    {"open_alias_without_name", "open %1 type MPEGVideo alias", Mci_Err_MissingValue},
    {"open_alias_in_use", "open %1 type MPEGVideo alias a", Mci_Err_AliasInUse},
    {"open_missing_file", "open /no/such/file.mp3 type MPEGVideo alias B", Mci_Err_CannotOpen},
    {"open_other_device", "open %1 type WaveAudio alias B", Mci_Err_Unsupported},
    {"open_bad_parent", "open %1 type MPEGVideo alias B parent x12", Mci_Err_BadNumber},
    {"open_unknown_word", "open %1 type MPEGVideo alias B loudly", Mci_Err_BadKeyword},
    {"status_unknown_item", "status A colour", Mci_Err_BadKeyword},
    {"put_three_numbers", "put A window at 1 2 3", Mci_Err_MissingValue},
    {"put_not_a_number", "put A window at a 2 3 4", Mci_Err_BadNumber},
    {"put_negative_size", "put A window at 0 0 -3 4", Mci_Err_BadNumber},
    {"volume_beyond", "setaudio A volume to 2000", Mci_Err_Unsupported},
    {"volume_without_to", "setaudio A volume 200", Mci_Err_MissingValue},
    {"speed_zero", "set A speed 0", Mci_Err_Unsupported},
    {"speed_negative", "set A speed -66", Mci_Err_Unsupported},
    {"time_format_frames", "set A time format frames", Mci_Err_Unsupported},
    {"play_from_negative", "play A from -5", Mci_Err_Unsupported},
    {"play_from_nothing", "play A from", Mci_Err_MissingValue},
    {"play_unknown_word", "play A backwards", Mci_Err_BadKeyword},
};

class MciErrorTest : public MciTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(MciErrorTest, Refused)
{
    // Asserted, since the rows that address A would otherwise fail with an unknown device and hide
    // the error meant.
    ASSERT_EQ(send(QStringLiteral("open ") + open(a) + QStringLiteral(" type MPEGVideo alias A")), Mci_Ok);
    // Rows without the %1 mark pass through unchanged.
    const QString command = QString::fromLatin1(GetParam().command).replace(QStringLiteral("%1"), open(a));
    EXPECT_EQ(send(command), GetParam().result);
    // The open device is left as it was.
    QString r;
    EXPECT_EQ(send(QStringLiteral("status A mode"), &r), Mci_Ok);
}

INSTANTIATE_TEST_SUITE_P(Commands, MciErrorTest, ::testing::ValuesIn(Errors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MciTest, PutPlacesInTheParentContainer)
{
    const QString v = file(QStringLiteral("v.mp4"), 1000, QSize(64, 48));
    // The handle travels inside the command as a decimal number and is what ties the picture to
    // the container.
    const HostHandle h = Host_WindowHandle(Win_Controls(0, 1, 1).WinBox);
    ASSERT_EQ(send(QStringLiteral("open ") + open(v) +
                   QStringLiteral(" type MPEGVideo alias V style child parent ") + QString::number(h)),
              Mci_Ok);
    // The doubled blanks are part of the test: they must not count as empty values. A negative
    // left is accepted, unlike a negative width or height.
    EXPECT_EQ(send(QStringLiteral("put V window at  -5  7  640  360")), Mci_Ok);
    EXPECT_EQ(Mci_Device(QStringLiteral("v"))->place, QRect(-5, 7, 640, 360));
    EXPECT_TRUE(fake->last()->videoVisible());
    // The container hidden: the picture is not shown.
    Win_Controls(0, 1, 1).WinBox->setVisible(false);
    // The put after hiding is what carries the container's state to the picture here.
    EXPECT_EQ(send(QStringLiteral("put V window at 0 0 10 10")), Mci_Ok);
    EXPECT_FALSE(fake->last()->videoVisible());
}

// Two devices on the same file, opened under different types, are both closed by one command; the
// device table and the fake's players must end up empty together.
TEST_F(MciTest, CloseAllLetsGoOfEveryDevice)
{
    ASSERT_EQ(send(QStringLiteral("open ") + open(a) + QStringLiteral(" type MPEGVideo alias One")), Mci_Ok);
    ASSERT_EQ(send(QStringLiteral("open ") + open(a) + QStringLiteral(" type Sequencer alias Two")), Mci_Ok);
    EXPECT_EQ(send(QStringLiteral("close all")), Mci_Ok);
    EXPECT_TRUE(mciState().devices.isEmpty());
    EXPECT_EQ(fake->alive(), 0);
}

// ---- the helpers of the media editor ----

class MciHelpersTest : public qm::test::MediaTest {
protected:
    // Makes the fixture's window the current one (screen 1, page 1, window 0, file 0), because the
    // helpers under test take no window as an argument.
    void SetUp() override
    {
        MediaTest::SetUp();
        LayoutState &lay = layout();
        lay.Cur_Screen = 1;
        lay.Cur_Page = 1;
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        playing(true);
    }
    // Shows an item of the given kind and makes that kind the current one. The draw rectangle is
    // overwritten after the show, so that the later fit has known numbers: 640 x 360 at 0, 0.
    void live(const QString &kind)
    {
        layout().Cur_FileKind = kind;
        media(kind, file(QStringLiteral("a.mp4")));
        call(0);
        play::Win_DrawLeft(0, 1, 1) = 0;
        play::Win_DrawTop(0, 1, 1) = 0;
        play::Win_DrawWidth(0, 1, 1) = 640;
        play::Win_DrawHeight(0, 1, 1) = 360;
    }
};

TEST_F(MciHelpersTest, WindowPutFitsLiveMusicAndVideo)
{
    live(QStringLiteral("09"));
    hostedState().Win_ResizeMark = 3;
    QM_ProPlay_Mci_Window_Put();
    // The text is compared exactly, with the two blanks after "at". Moving1100 is screen 1, layer
    // 1, window 0.
    EXPECT_EQ(mciState().Mci_Command, u"put Moving1100 window at  0 0 640 360");
    EXPECT_EQ(mciState().Mci_Result, Mci_Ok);
    EXPECT_EQ(Mci_Device(alias())->place, QRect(0, 0, 640, 360));
    EXPECT_EQ(hostedState().Win_ResizeMark, 0);
    EXPECT_EQ(textDraw().Text_PageTableState, 2);
    // The music is closed before the same window is used for a video.
    call(-1);

    // Mended: a video is fitted through its own graph.
    live(QStringLiteral("07"));
    // Set after live(), which puts the left back to 0.
    play::Win_DrawLeft(0, 1, 1) = -10;
    QM_ProPlay_Mci_Window_Put();
    EXPECT_EQ(QRect(graph()->Left(), graph()->Top(), graph()->Width(), graph()->Height()),
              QRect(-10, 0, 640, 360));
}

// No item is shown, so the helper has nothing to fit, yet it must still do the rest of its work:
// check the margins when the width changed, clear the mark and set the table state.
TEST_F(MciHelpersTest, WindowPutOfAWindowNotLive)
{
    layout().Cur_FileKind = QStringLiteral("02");
    int margins = 0;
    hostedState().Rtf_CheckPage = [&] { ++margins; };
    // A marker text: if it is still there at the end, no media command was built.
    mciState().Mci_Command = QStringLiteral("before");
    hostedState().Win_ResizeMark = 2; // taller only: no new margin
    QM_ProPlay_Mci_Window_Put();
    EXPECT_EQ(margins, 0);
    // The mark has to be set again because each put clears it.
    hostedState().Win_ResizeMark = 1;
    QM_ProPlay_Mci_Window_Put();
    EXPECT_EQ(margins, 1);
    EXPECT_EQ(mciState().Mci_Command, u"before");
    EXPECT_EQ(hostedState().Win_ResizeMark, 0);
    EXPECT_EQ(textDraw().Text_PageTableState, 2);
}

// The hook's argument takes the part of Win_ResizeMark in the test above: 2 leaves the margins
// alone, 1 has them checked once, and the mark is 0 again afterwards.
TEST_F(MciHelpersTest, TheSizeMenuHandsItsResizeMarkToTheMedia)
{
    Hosted_Install();
    layout().Cur_FileKind = QStringLiteral("02");
    int margins = 0;
    hostedState().Rtf_CheckPage = [&] { ++margins; };
    ASSERT_TRUE(mainwin::menuCmdHooks().Mci_Window_Put);
    mainwin::menuCmdHooks().Mci_Window_Put(2); // height only: no new margin
    EXPECT_EQ(margins, 0);
    mainwin::menuCmdHooks().Mci_Window_Put(1);
    EXPECT_EQ(margins, 1);
    EXPECT_EQ(hostedState().Win_ResizeMark, 0);
}

// graphVolume is compared for videos only, and a negative volume means that the player's volume is
// not compared.
struct AudioCase {
    const char *name;
    const char *kind;
    int32_t level;
    int32_t graphVolume;
    bool muted;
    double volume;
};
// For a video the graph's volume is 50 * level - 5000: level 1 gives -4950, 50 gives -2500, 100
// gives 0. Level 0 is an exception and goes to -10000, not -5000. Music at level 0 is muted and
// its volume stays 1.0, while a video is turned down to 0.0 without being muted.
const AudioCase Audio[] = {
    {"music_mute", "09", 0, 0, true, 1.0},       {"music_half", "09", 50, 0, false, 0.5},
    {"video_mute", "07", 0, -10000, false, 0.0}, {"video_one", "07", 1, -4950, false, -1},
    {"video_half", "07", 50, -2500, false, -1},  {"video_full", "07", 100, 0, false, 1.0},
};

class MciAudioTest : public MciHelpersTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(MciAudioTest, VolumeOfTheCurrentWindow)
{
    const AudioCase &c = GetParam();
    live(QString::fromLatin1(c.kind));
    int32_t level = c.level;
    QM_ProPlay_Mci_Audio_Set(level);
    // Music is played through a device string and has no graph to ask.
    if (QString::fromLatin1(c.kind) == u"07") {
        EXPECT_EQ(graph()->Volume(), c.graphVolume);
    }
    EXPECT_EQ(fake->last()->muted(), c.muted);
    if (c.volume >= 0) {
        EXPECT_NEAR(fake->last()->volume(), c.volume, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, MciAudioTest, ::testing::ValuesIn(Audio),
                         [](const auto &info) { return std::string(info.param.name); });

// The item is set up but not shown, so no player exists; the empty log proves that the back-end
// was not touched at all.
TEST_F(MciHelpersTest, AudioOfAWindowNotLiveDoesNothing)
{
    layout().Cur_FileKind = QStringLiteral("09");
    media(QStringLiteral("09"), file(QStringLiteral("a.mp3")));
    int32_t level = 0;
    QM_ProPlay_Mci_Audio_Set(level);
    EXPECT_TRUE(fake->log().isEmpty());
}

} // namespace
