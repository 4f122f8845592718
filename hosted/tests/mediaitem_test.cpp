// The video and music items through the handler, on the fake media back-end
// and the virtual clock: the modes, the play list with the write-back of the
// first file, volume, mute and speed, failures, and the timed music's hand-back.
#include "hosted/tests/media_fixture.h"

using namespace qm;
using namespace qm::hosted;
using qm::media::FakePlayer;
using qm::media::PlayerState;

namespace {

class MediaItemTest : public qm::test::MediaTest {};

struct KindCase {
    const char *name;
    const char *kind;
};
const KindCase Kinds[] = {{"video", "07"}, {"music", "09"}};

class MediaModesTest : public MediaItemTest, public ::testing::WithParamInterface<KindCase> {
protected:
    bool video() const { return QString::fromLatin1(GetParam().kind) == u"07"; }
    // Is the item playing, by the graph or the alias.
    QString mode() const
    {
        if (video()) {
            const FilterGraph *g = graph();
            if (!g)
                return QStringLiteral("none");
            static const char *const names[] = {"stopped", "paused", "playing"};
            return QString::fromLatin1(names[g->GetState()]);
        }
        return Mci_Device(alias()) ? status(QStringLiteral("mode")) : QStringLiteral("none");
    }
    int64_t positionMs() const
    {
        if (video())
            return graph() ? int64_t(std::llround(graph()->CurrentPosition() * 1000)) : -1;
        return status(QStringLiteral("position")).toLongLong();
    }
};

TEST_P(MediaModesTest, ShowPauseResumeAgainClose)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    const QString a = file(QStringLiteral("a.mp4"), 8000);
    media(kind, a, {{39, QStringLiteral("00000200")}}, 30);
    playing(true);

    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(mode(), u"playing");
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 200);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 60);
    EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)), a);
    EXPECT_EQ(positionMs(), 2000);
    // The music's container is hidden while it plays; the video's holds its picture.
    EXPECT_EQ(Win_Controls(0, 1, 1).WinBox->visible(), video());

    clock::advance(1000);
    EXPECT_EQ(call(3), 3);
    EXPECT_EQ(mode(), u"paused");
    EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 1);
    clock::advance(5000);
    EXPECT_EQ(positionMs(), 3000);
    EXPECT_EQ(call(1), 1);
    EXPECT_EQ(mode(), u"playing");
    EXPECT_EQ(play::Win_HostPaused(0, 1, 1), 0);

    // Played again from the start position, in the same player.
    const size_t players = fake->players().size();
    clock::advance(2000);
    EXPECT_EQ(call(4), 4);
    EXPECT_EQ(positionMs(), 2000);
    EXPECT_EQ(mode(), u"playing");
    EXPECT_EQ(fake->players().size(), players);

    // One file: the close ends the window.
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(mode(), u"none");
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    EXPECT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());
    EXPECT_EQ(fake->alive(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_P(MediaModesTest, EndOfFileIsSeenAndReplayedUnlikeClose)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    media(kind, file(QStringLiteral("a.mp4"), 3000), {}, 30);
    playing(true);
    call(0);
    EXPECT_EQ(state(47, 8), u"00000300");
    clock::advance(3500);
    // At its end: the graph stays running at the length, the alias stops.
    if (video()) {
        EXPECT_EQ(graph()->GetState(), Graph_Running);
        EXPECT_DOUBLE_EQ(graph()->CurrentPosition(), 3.0);
    } else {
        EXPECT_EQ(mode(), u"stopped");
        EXPECT_EQ(positionMs(), 3000);
    }
    call(4);
    EXPECT_EQ(mode(), u"playing");
    clock::advance(1000);
    EXPECT_EQ(positionMs(), 1000);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
}

TEST_P(MediaModesTest, EditorLabelInsteadOfContent)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    const QString a = file(QStringLiteral("a.mp4"));
    ItemTexts &it = media(kind, list({a, a, a}));
    sys().Play_Showing = 0;
    playing(false);
    WinContainer &box = *Win_Controls(0, 1, 1).WinBox;
    box.setBackColor(0);
    auto greenPixels = [&] {
        int n = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                n += box.point(x, y) == 0x00FF00;
        return n;
    };

    // A first show with a title only prints the label, in green.
    it.FileTitle = a;
    EXPECT_EQ(call(0), 2);
    EXPECT_TRUE(fake->players().empty());
    EXPECT_GT(greenPixels(), 0);

    // While the screens play out nothing is printed.
    box.setBackColor(0);
    sys().Play_Showing = 1;
    EXPECT_EQ(call(2), 2);
    EXPECT_EQ(greenPixels(), 0);

    // Without a title the editor plays the content; its close ends it at once.
    sys().Play_Showing = 0;
    it.FileTitle.clear();
    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(fake->alive(), 1);
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(state(28, 3), u"   ");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaModesTest, ::testing::ValuesIn(Kinds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MediaItemTest, LabelTextIsTheCurrentFileWithTheCount)
{
    EXPECT_EQ(Media_LabelText(QStringLiteral("003a\\x\\one.mp4") + QChar(1) + QStringLiteral("b/two.avi") +
                                  QChar(1) + QStringLiteral("three.mp3"),
                              2),
              u"two.avi(3)");
    EXPECT_EQ(Media_LabelText(QStringLiteral("C:\\media\\clip.mpg"), 1), u"clip.mpg");
}

TEST_F(MediaItemTest, EmptyPathClosesWithoutMessage)
{
    media(QStringLiteral("07"), QString());
    playing(true);
    EXPECT_EQ(call(0), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    EXPECT_TRUE(fake->players().empty());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(play::Item_LoadError(), 0);
}

TEST_F(MediaItemTest, ListOfThreePlaysInTurnAndWritesBackTheFirstOnly)
{
    const QString a = file(QStringLiteral("a.mp4"), 12340), b = file(QStringLiteral("b.mp4"), 5000),
                  c = file(QStringLiteral("c.mp4"), 7000);
    media(QStringLiteral("07"), list({a, b, c}),
          {{31, QStringLiteral("00000000")},
           {39, QStringLiteral("00000150")},
           {47, QStringLiteral("00000000")}});
    playing(true);

    call(0);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(a));
    EXPECT_EQ(info(31, 24), u"000012340000015000001234");
    EXPECT_EQ(state(28, 27), u"   000012340000015000001234");
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 150);

    EXPECT_EQ(call(-1), 0); // goes on with the next file
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(b));
    // The first file's picture stays until the second one plays.
    const QStringList log = fake->log();
    EXPECT_LT(log.indexOf(QStringLiteral("2 play")), log.indexOf(QStringLiteral("1 destroy")));
    EXPECT_GE(log.indexOf(QStringLiteral("1 pause")), 0);
    EXPECT_EQ(state(28, 27), u"002000005000000000000000500");
    EXPECT_EQ(info(31, 24), u"000012340000015000001234"); // the first file's values stay
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
    EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)), b);

    // Played again, the second file starts at its own beginning.
    clock::advance(2000);
    call(4);
    EXPECT_EQ(graph()->CurrentPosition(), 0.0);

    EXPECT_EQ(call(-1), 0);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(c));
    EXPECT_EQ(state(28, 3), u"003");
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(fake->alive(), 0);
}

struct RangeCase {
    const char *name;
    const char *start, *end; // stored
    const char *startAfter, *endAfter;
};
const RangeCase Ranges[] = {
    {"end_zero_is_length", "00000000", "00000000", "00000000", "00000500"},
    {"end_beyond_is_length", "00000100", "00000900", "00000100", "00000500"},
    {"end_inside_stays", "00000100", "00000300", "00000100", "00000300"},
    {"end_at_length_stays", "00000000", "00000500", "00000000", "00000500"},
    {"start_beyond_is_zero", "00000600", "00000300", "00000000", "00000300"},
    {"start_at_length_stays", "00000500", "00000000", "00000500", "00000500"},
};

class MediaRangeTest : public MediaItemTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MediaRangeTest, StartAndEndBroughtIntoTheFile)
{
    const RangeCase &r = GetParam();
    media(QStringLiteral("09"), file(QStringLiteral("a.mp3"), 5000, QSize()),
          {{39, QString::fromLatin1(r.start)}, {47, QString::fromLatin1(r.end)}});
    playing(true);
    call(0);
    EXPECT_EQ(info(31, 8), u"00000500");
    EXPECT_EQ(info(39, 8), QString::fromLatin1(r.startAfter));
    EXPECT_EQ(info(47, 8), QString::fromLatin1(r.endAfter));
    EXPECT_EQ(state(39, 16), QString::fromLatin1(r.startAfter) + QString::fromLatin1(r.endAfter));
}

INSTANTIATE_TEST_SUITE_P(Ranges, MediaRangeTest, ::testing::ValuesIn(Ranges),
                         [](const auto &info) { return std::string(info.param.name); });

struct SoundCase {
    const char *name;
    const char *kind;
    const char *volume, *mute, *speed;
    int32_t graphVolume; // video: hundredths of a decibel
    bool muted;          // music
    double level;        // player's linear volume (music), -1 not set
    double rate;         // player's rate
};
const SoundCase Sounds[] = {
    {"video_silent", "07", "000", "0", "000", -10000, false, 0.0, 1.0},
    {"video_full", "07", "100", "0", "000", 0, false, 1.0, 1.0},
    {"video_muted", "07", "100", "1", "000", -10000, false, 0.0, 1.0},
    {"video_level_1", "07", "001", "0", "000", -4950, false, -1, 1.0},
    {"video_speed_16", "07", "100", "0", "016", 0, false, 1.0, 1.0},
    {"video_speed_1", "07", "100", "0", "001", 0, false, 1.0, 2.0},
    {"music_off", "09", "000", "0", "000", 0, true, -1, 1.0},
    {"music_full", "09", "100", "0", "000", 0, false, 1.0, 1.0},
    {"music_half_muted", "09", "050", "1", "000", 0, true, -1, 1.0},
    {"music_half", "09", "050", "0", "000", 0, false, 0.5, 1.0},
    {"music_speed_16", "09", "100", "0", "016", 0, false, 1.0, 0.99},
    {"music_speed_30", "09", "100", "0", "030", 0, false, 1.0, 0.066},
    // Beyond the speed list: the file's own rate, never a rate of 0 or below.
    {"video_speed_45", "07", "100", "0", "045", 0, false, 1.0, 1.0},
    {"music_speed_31", "09", "100", "0", "031", 0, false, 1.0, 1.0},
    {"video_speed_999", "07", "100", "0", "999", 0, false, 1.0, 1.0},
    {"video_speed_negative", "07", "100", "0", "-05", 0, false, 1.0, 1.0},
};

class MediaSoundTest : public MediaItemTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(MediaSoundTest, VolumeMuteAndSpeed)
{
    const SoundCase &c = GetParam();
    media(QString::fromLatin1(c.kind), file(QStringLiteral("a.mp4")),
          {{55, QString::fromLatin1(c.volume)},
           {58, QString::fromLatin1(c.mute)},
           {62, QString::fromLatin1(c.speed)}});
    playing(true);
    call(0);
    FakePlayer *p = fake->last();
    ASSERT_NE(p, nullptr);
    if (QString::fromLatin1(c.kind) == u"07") {
        EXPECT_EQ(graph()->Volume(), c.graphVolume);
        EXPECT_EQ(p->muted(), false);
    } else {
        EXPECT_EQ(p->muted(), c.muted);
    }
    if (c.level >= 0) {
        EXPECT_NEAR(p->volume(), c.level, 1e-9);
    }
    EXPECT_NEAR(p->rate(), c.rate, 1e-9);
    // Speed 0, and any speed outside 1 .. 30, leaves the rate alone.
    const int speed = QString::fromLatin1(c.speed).toInt();
    EXPECT_EQ(p->calls().filter(QStringLiteral("rate")).isEmpty(), speed < 1 || speed > 30);
}

INSTANTIATE_TEST_SUITE_P(Sounds, MediaSoundTest, ::testing::ValuesIn(Sounds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MediaItemTest, MusicDeviceTypeByExtension)
{
    playing(true);
    media(QStringLiteral("09"), file(QStringLiteral("Track01.CDA"), 1000, QSize()));
    call(0);
    ASSERT_NE(Mci_Device(alias()), nullptr);
    EXPECT_EQ(Mci_Device(alias())->device, u"Sequencer");
    call(-1);
    media(QStringLiteral("09"), file(QStringLiteral("song.mp3"), 1000, QSize()));
    call(0);
    EXPECT_EQ(Mci_Device(alias())->device, u"MPEGVideo");
    // Opened as a child of the window's container, then put on the drawing
    // rectangle (no picture size: the whole rectangle).
    EXPECT_EQ(Mci_Device(alias())->parent, Host_WindowHandle(Win_Controls(0, 1, 1).WinBox));
    EXPECT_EQ(mciState().Mci_Command, u"put Moving1100 window at 0 0 320 180");
}

struct FailCase {
    const char *name;
    const char *kind;
};
class MediaFailTest : public MediaItemTest, public ::testing::WithParamInterface<FailCase> {};
const FailCase Fails[] = {{"video", "07"}, {"music", "09"}};

TEST_P(MediaFailTest, UndecodableFileShowsOneMessageAndEnds)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    const QString bad = file(QStringLiteral("bad.mp4"), 1000, QSize(), true);
    media(kind, bad);
    playing(true);
    EXPECT_EQ(call(0), -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(boxes[0].section(u'|', 1), QM_ProPlay_Lang_Text(439) + QStringLiteral("\r\n") + bad);
    EXPECT_EQ(play::Item_LoadError(), 1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
    EXPECT_EQ(graph(), nullptr);
    EXPECT_EQ(Mci_Device(alias()), nullptr);
    EXPECT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());
}

TEST_P(MediaFailTest, UndecodableFileOfAListGoesOnWithTheNext)
{
    const QString kind = QString::fromLatin1(GetParam().kind);
    const QString bad = file(QStringLiteral("bad.mp4"), 1000, QSize(), true);
    const QString good = file(QStringLiteral("good.mp4"), 4000);
    media(kind, list({bad, good}));
    playing(true);
    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(state(28, 3), u"002");
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(good));
    EXPECT_EQ(fake->last()->state(), PlayerState::Playing);
    // The first file's length was never known: the item keeps what it had.
    EXPECT_EQ(info(31, 8), QString(8, u' '));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaFailTest, ::testing::ValuesIn(Fails),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MediaItemTest, MissingFileIsAFailureToo)
{
    media(QStringLiteral("09"), QStringLiteral("nowhere.mp3"));
    playing(true);
    EXPECT_EQ(call(0), -1);
    EXPECT_EQ(errorBoxes(), 1);
}

TEST_F(MediaItemTest, BareNameIsTakenFromTheScreenFolder)
{
    file(QStringLiteral("clip.mp4"));
    media(QStringLiteral("07"), QStringLiteral("clip.mp4"));
    playing(true);
    call(0);
    EXPECT_EQ(fake->last()->uri(), QUrl::fromLocalFile(dir.path() + QStringLiteral("/clip.mp4")));
}

// Mended: a repeating video that plays its whole file starts again at its end.
TEST_F(MediaItemTest, RepeatingWholeVideoRestartsAtItsEnd)
{
    media(QStringLiteral("07"), file(QStringLiteral("a.mp4"), 2000), {{61, QStringLiteral("1")}});
    playing(true);
    call(0);
    clock::advance(2500);
    EXPECT_EQ(graph()->GetState(), Graph_Running);
    EXPECT_NEAR(graph()->CurrentPosition(), 0.5, 1e-9);
    // Asked to play again it goes on where it is, without a jump.
    call(4);
    EXPECT_NEAR(graph()->CurrentPosition(), 0.5, 1e-9);
    EXPECT_EQ(fake->last()->calls().filter(QStringLiteral("seek")).size(), 1); // the start at the first show
}

TEST_F(MediaItemTest, RepeatingPartOfAVideoIsPlayedAgainFromItsStart)
{
    media(QStringLiteral("07"), file(QStringLiteral("a.mp4"), 5000),
          {{61, QStringLiteral("1")}, {39, QStringLiteral("00000100")}, {47, QStringLiteral("00000300")}});
    playing(true);
    call(0);
    EXPECT_FALSE(fake->last()->looping());
    clock::advance(2000);
    call(4);
    EXPECT_NEAR(graph()->CurrentPosition(), 1.0, 1e-9);
}

// Mended: only the window that plays the timed music gives it back at the end of its list.
TEST_F(MediaItemTest, EndOfListGivesBackTheTimedMusicOnlyFromItsOwnWindow)
{
    const QString a = file(QStringLiteral("a.mp3"), 1000, QSize());
    media(QStringLiteral("09"), a);
    playing(true);
    play::Screen_MusicItem(1) = 3;

    call(0);
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(play::Screen_MusicItem(1), 3);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_TRUE(Win_Controls(0, 1, 1).WinBox->visible());

    play::Win_MusicOwner(0, 1, 1) = 1;
    call(0);
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(play::Screen_MusicItem(1), -1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3); // the music window keeps its state
}

TEST_F(MediaItemTest, TimedMusicWithoutItsStartIsHiddenAndEnded)
{
    const int16_t bottom = layout().Screen_PageCount(1) + 2; // layer 0
    window(bottom, 0, 1);
    QM_Program_Screen_Controls(1, 0);
    ItemTexts &it = layout().Page_Rec(bottom, 1).item(itemSlot(0, 0));
    it.FileInfo = qm::test::cols(200, {{1, QStringLiteral("09")}, {30, QStringLiteral("1")}});
    it.FilePath = file(QStringLiteral("a.mp3"), 1000, QSize());
    play::Win_Kind(0, 0, 1) = QStringLiteral("09");
    playing(true);
    EXPECT_EQ(call(0, 0, bottom), 0);
    EXPECT_TRUE(fake->players().empty());
    EXPECT_EQ(play::Win_FileState(0, 0, 1), -1);
    EXPECT_FALSE(Win_Controls(0, 0, 1).WinBox->visible());

    // Started by the system timer it plays, and repeats.
    play::Screen_MusicItem(1) = 0;
    EXPECT_EQ(call(0, 0, bottom), 0);
    ASSERT_NE(fake->last(), nullptr);
    EXPECT_TRUE(fake->last()->looping());
}

} // namespace

namespace {

// Through the play engine: a video that cannot be decoded is reported once,
// ends, and the window goes on with its next item while the screen plays.
TEST_F(MediaItemTest, UndecodableVideoOnAPlayingScreen)
{
    media(QStringLiteral("07"), file(QStringLiteral("bad.mp4"), 1000, QSize(), true));
    item(1, 0, 1, qm::test::MoveParams{.effect = 1, .seconds = 2});
    layout().Win_FileCount(0, 1, 1) = 2;
    play();
    const int64_t textShown = runUntilTrue([&] {
        for (const auto &s : starts)
            if (s.w == 0 && s.item == 1)
                return true;
        return false;
    });
    EXPECT_GE(textShown, 0);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(play::Screen_Playing(1), 1);
}

} // namespace

namespace {

// The error trap: a call that cannot reach its window reports the error
// once, marks the load error and leaves, whatever the mode.
TEST_F(MediaItemTest, ErrorTrapReportsOnceAndLeaves)
{
    media(QStringLiteral("07"), file(QStringLiteral("a.mp4")));
    playing(true);
    for (const int16_t mode : {int16_t(0), int16_t(-1), int16_t(4)}) {
        SCOPED_TRACE(mode);
        boxes.clear();
        msgBox().MsgBox_Count = 0; // while screens play only three boxes show per start
        play::Item_LoadError() = 0;
        int16_t m = mode;
        QM_Program_Item_Media(1, 1, 1, 31, 0, m); // no window 31
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.value(0).startsWith(QM_ProPlay_Lang_Text(1005) + QStringLiteral("32")));
        EXPECT_EQ(play::Item_LoadError(), 1);
        m = mode;
        msgBox().MsgBox_Count = 0;
        QM_Program_Item_Media(200, 1, 1, 0, 0, m); // no screen 200
        EXPECT_EQ(boxes.size(), 2);
    }
    EXPECT_TRUE(fake->players().empty());
}

} // namespace

namespace {

// A file whose open takes a while: the show starts the open and returns;
// the window is not live until the file is ready, and the show goes on
// (Media_Settle) once it is, or fails then and the list goes on; a close
// meanwhile lets the open go.
class MediaOpenTest : public MediaItemTest, public ::testing::WithParamInterface<KindCase> {
protected:
    QString kind() const { return QString::fromLatin1(GetParam().kind); }
    // A file of the folder whose open takes ms (and then fails when fails).
    QString slow(const QString &name, int64_t ms, bool fails = false)
    {
        const QString path = file(name, 4000, QSize(320, 240), fails);
        media::FakeScript s;
        s.duration = 4000;
        s.failsToOpen = fails;
        s.openMs = ms;
        fake->setScript(path, s);
        return path;
    }
    QString title() const { return layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)); }
    int plays() const { return int(fake->log().filter(QStringLiteral(" play")).size()); }
};

TEST_P(MediaOpenTest, TheShowGoesOnWhenTheFileIsReady)
{
    const QString a = slow(QStringLiteral("a.mp4"), 300);
    media(kind(), a, {{39, QStringLiteral("00000100")}});
    playing(true);
    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(Media_Opening(), 1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1); // nothing live yet
    EXPECT_TRUE(title().isEmpty());
    EXPECT_EQ(plays(), 0);
    clock::advance(299);
    Media_Settle();
    EXPECT_EQ(Media_Opening(), 1);
    clock::advance(1);
    Media_Settle();
    EXPECT_EQ(Media_Opening(), 0);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 100);
    EXPECT_EQ(title(), a);
    EXPECT_EQ(info(31, 8), u"00000400"); // its length written into the item
    EXPECT_GT(plays(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
}

TEST_P(MediaOpenTest, AFileThatFailsLateGivesItsBoxAndTheListGoesOn)
{
    const QString bad = slow(QStringLiteral("bad.mp4"), 300, true);
    const QString good = slow(QStringLiteral("good.mp4"), 200);
    media(kind(), list({bad, good}));
    playing(true);
    EXPECT_EQ(call(0), 0);
    EXPECT_TRUE(boxes.isEmpty());
    clock::advance(300);
    Media_Settle();
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(boxes.value(0).section(u'|', 1), QM_ProPlay_Lang_Text(439) + QStringLiteral("\r\n") + bad);
    EXPECT_EQ(state(28, 3), u"002");
    EXPECT_EQ(Media_Opening(), 1); // the next one opens
    clock::advance(200);
    Media_Settle();
    EXPECT_EQ(title(), good);
    EXPECT_EQ(fake->last()->state(), PlayerState::Playing);
    EXPECT_EQ(errorBoxes(), 1);
}

TEST_P(MediaOpenTest, ACloseWhileTheFileOpensLetsTheOpenGo)
{
    const QString a = slow(QStringLiteral("a.mp4"), 300);
    media(kind(), a);
    playing(true);
    EXPECT_EQ(call(0), 0);
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(Media_Opening(), 0);
    clock::advance(300);
    Media_Settle();
    EXPECT_EQ(plays(), 0);
    EXPECT_TRUE(title().isEmpty());
    EXPECT_EQ(graph(), nullptr);
    EXPECT_EQ(Mci_Device(alias()), nullptr);
    EXPECT_EQ(fake->alive(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, MediaOpenTest, ::testing::ValuesIn(Kinds),
                         [](const auto &info) { return std::string(info.param.name); });

// The video before stays (its graph and its last picture) until the next
// file of the list is ready and plays.
TEST_F(MediaItemTest, TheVideoBeforeStaysUntilTheNextOneIsReady)
{
    const QString a = file(QStringLiteral("a.mp4"), 4000);
    const QString b = file(QStringLiteral("b.mp4"), 4000);
    media::FakeScript s;
    s.duration = 4000;
    s.openMs = 300;
    fake->setScript(b, s);
    media(QStringLiteral("07"), list({a, b}));
    playing(true);
    call(0);
    EXPECT_EQ(call(-1), 0);
    EXPECT_FALSE(fake->players().front()->destroyed());
    clock::advance(300);
    Media_Settle();
    const QStringList log = fake->log();
    EXPECT_GE(log.indexOf(QStringLiteral("2 play")), 0);
    EXPECT_LT(log.indexOf(QStringLiteral("2 play")), log.indexOf(QStringLiteral("1 destroy")));
}

} // namespace
