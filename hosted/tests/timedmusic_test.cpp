// Timed background music: which slot of an item holds a moment (time of
// day, weekday mask, days across the new year, dates compared as dates),
// and the system timer starting and closing the items on virtual time.
#include "hosted/mci.h"
#include "hosted/tests/refresh_fixture.h"
#include "hosted/timedmusic.h"

#include <utility>
#include <vector>

using namespace qm;
using qm::test::cols;

namespace {

using Slot = std::pair<const char *, const char *>; // start, end "HH:MM" (blanks: the present value)

// The FileInfo of a timed music item.
QString musicInfo(const char *mask, const char *first, const char *last, std::vector<Slot> spans)
{
    QString info = cols(200, {{1, QStringLiteral("09")},
                              {30, QStringLiteral("1")},
                              {107, QString::fromLatin1(mask)},
                              {110, QString::fromLatin1(first)},
                              {115, QString::fromLatin1(last)}});
    for (size_t t = 0; t < spans.size(); ++t) {
        setColumns(info, 120 + 10 * int(t), 5, QString::fromLatin1(spans[t].first));
        setColumns(info, 125 + 10 * int(t), 5, QString::fromLatin1(spans[t].second));
    }
    return info;
}

QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

struct SlotCase {
    const char *name;
    const char *mask, *first, *last;
    std::vector<Slot> spans;
    QDateTime now;
    int16_t slot; // -1 none
};

// 2026-12-18 is a Friday, 2026-12-19 a Saturday.
const SlotCase SlotCases[] = {
    {"morning_before_start", "000", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 18, 7, 59), -1},
    {"morning_start_minute", "000", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 18, 8, 0), 0},
    {"morning_last_minute", "000", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 18, 11, 59), 0},
    {"morning_end_minute_outside",
     "000",
     "     ",
     "     ",
     {{"08:00", "12:00"}},
     at(2026, 12, 18, 12, 0),
     -1},
    {"one_minute_slot_never", "127", "     ", "     ", {{"08:00", "08:01"}}, at(2026, 12, 18, 8, 0), -1},
    {"blank_start_any_time", "000", "     ", "     ", {{"  :  ", "18:00"}}, at(2026, 12, 18, 3, 17), 0},
    {"blank_start_last_minute", "000", "     ", "     ", {{"  :  ", "18:00"}}, at(2026, 12, 18, 17, 59), 0},
    {"blank_start_after_end", "000", "     ", "     ", {{"  :  ", "18:00"}}, at(2026, 12, 18, 18, 0), -1},
    {"second_slot",
     "000",
     "     ",
     "     ",
     {{"08:00", "09:00"}, {"14:00", "15:00"}},
     at(2026, 12, 18, 14, 30),
     1},
    {"weekdays_friday", "031", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 18, 10, 0), 0},
    {"weekdays_saturday", "031", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 19, 10, 0), -1},
    {"weekdays_sunday", "031", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 20, 10, 0), -1},
    {"saturday_only", "032", "     ", "     ", {{"08:00", "12:00"}}, at(2026, 12, 19, 10, 0), 0},
    {"year_end_december", "000", "12-01", "01-31", {{"08:00", "12:00"}}, at(2026, 12, 21, 10, 0), 0},
    {"year_end_january", "000", "12-01", "01-31", {{"08:00", "12:00"}}, at(2027, 1, 15, 10, 0), 0},
    {"year_end_november", "000", "12-01", "01-31", {{"08:00", "12:00"}}, at(2026, 11, 30, 10, 0), -1},
    {"year_end_february", "000", "12-01", "01-31", {{"08:00", "12:00"}}, at(2027, 2, 1, 10, 0), -1},
    // 31 January lies before 1 February, whatever 30-day months would say.
    {"dates_as_dates", "000", "02-01", "02-28", {{"08:00", "12:00"}}, at(2027, 1, 31, 10, 0), -1},
    {"last_day_inclusive", "000", "02-01", "02-28", {{"08:00", "12:00"}}, at(2027, 2, 28, 10, 0), 0},
    {"no_slots", "000", "     ", "     ", {}, at(2026, 12, 18, 10, 0), -1},
};

class MusicSlot : public ::testing::TestWithParam<SlotCase> {};

TEST_P(MusicSlot, HoldsItsMoment)
{
    const SlotCase &c = GetParam();
    EXPECT_EQ(hosted::Music_SlotAt(musicInfo(c.mask, c.first, c.last, c.spans), c.now), c.slot);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicSlot, ::testing::ValuesIn(SlotCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the system timer ------------------------------------------------------------

class TimedMusicTest : public qm::test::HostedPlayTest {
protected:
    QDateTime base = at(2026, 12, 21, 7, 59); // a Monday
    QStringList media;                        // what the stand-in music handler was asked
    ItemHandler handler;                      // the real music handler
    const int16_t bottom = 3;                 // the bottom background page of one play page

    void SetUp() override
    {
        HostedPlayTest::SetUp();
        play::playState().hooks.Now = [this] { return base.addMSecs(qint64(clock::tick64() - t0)); };
        hostedScreens(1, 1);
        mainwin::startup().Play_ScreenFirst = 1;
        mainwin::startup().Play_ScreenLast = 1;
        sys().Play_State = 1;
        // A stand-in for the music handler: it records, and a close gives
        // the screen's timed music up as the handler does.
        handler = itemDraw().kinds[ItemHook::Media];
        itemDraw().kinds[ItemHook::Media] = [this](int16_t s, int16_t L, int16_t p, int16_t w, int16_t k,
                                                   int16_t &mode) {
            media << QStringLiteral("%1 s%2 L%3 p%4 w%5 i%6 f%7")
                         .arg(mode == 0    ? "open"
                              : mode == -1 ? "close"
                                           : "other")
                         .arg(s)
                         .arg(L)
                         .arg(p)
                         .arg(w)
                         .arg(k)
                         .arg(columns(play::Win_State(w, L, s), 28, 3));
            if (mode == -1)
                play::Screen_MusicItem(s) = -1;
        };
    }
    // Window w of the bottom page with the given timed items.
    void music(int16_t w, std::vector<QString> infos)
    {
        window(bottom, w, int(infos.size()));
        for (size_t k = 0; k < infos.size(); ++k) {
            ItemTexts &it = layout().Page_Rec(bottom, 1).item(itemSlot(int(k), w));
            it.FileInfo = infos[k];
            it.FilePath = QStringLiteral("music%1.mp3").arg(k);
        }
    }
    // Runs the timers to the given minute and second of the day.
    void runTo(int h, int m, int sec = 0)
    {
        const QDateTime target(base.date(), QTime(h, m, sec));
        mainwin::Timers_RunUntil(t0 + uint64_t(base.msecsTo(target)));
    }
};

TEST_F(TimedMusicTest, StartsAtTheSlotAndClosesAtItsEnd)
{
    music(0, {musicInfo("000", "     ", "     ", {{"08:00", "08:02"}})});
    timersOn();
    runTo(7, 59, 59);
    EXPECT_TRUE(media.isEmpty());
    runTo(8, 0, 0);
    EXPECT_EQ(media, QStringList{"open s1 L0 p3 w0 i0 f001"});
    EXPECT_EQ(play::Screen_MusicItem(1), 0);
    EXPECT_EQ(play::Win_MusicOwner(0, 0, 1), 1);
    EXPECT_EQ(play::Win_Kind(0, 0, 1), u"09");
    runTo(8, 1, 59); // the last minute still plays; nothing asked again
    EXPECT_EQ(media.size(), 1);
    runTo(8, 2, 0);
    EXPECT_EQ(media, (QStringList{"open s1 L0 p3 w0 i0 f001", "close s1 L0 p3 w0 i0 f001"}));
    EXPECT_EQ(play::Screen_MusicItem(1), -1);
    EXPECT_EQ(play::Win_MusicOwner(0, 0, 1), 0);
    // Only while the system plays normally.
    music(0, {musicInfo("000", "     ", "     ", {{"08:00", "09:00"}})});
    sys().Play_State = 2;
    runTo(8, 5);
    EXPECT_EQ(media.size(), 2);
    sys().Play_State = 1;
    runTo(8, 6);
    EXPECT_EQ(media.size(), 3);
}

TEST_F(TimedMusicTest, FirstMatchingItemInOrderPlaysAndHoldsTheOthersBack)
{
    // Two items of one window with overlapping spans.
    music(0, {musicInfo("000", "     ", "     ", {{"08:00", "08:03"}}),
              musicInfo("000", "     ", "     ", {{"08:01", "08:05"}})});
    timersOn();
    runTo(8, 0);
    runTo(8, 2, 30);
    EXPECT_EQ(media, QStringList{"open s1 L0 p3 w0 i0 f001"});
    // The first one's end closes it, and the second starts at the same tick.
    runTo(8, 3);
    EXPECT_EQ(media, (QStringList{"open s1 L0 p3 w0 i0 f001", "close s1 L0 p3 w0 i0 f001",
                                  "open s1 L0 p3 w0 i1 f001"}));
    EXPECT_EQ(play::Screen_MusicItem(1), 1);
    runTo(8, 5);
    EXPECT_EQ(media.last(), u"close s1 L0 p3 w0 i1 f001");
}

TEST_F(TimedMusicTest, OnlyTheOwningWindowIsClosedAndAPlayListEndsThere)
{
    // Item 0 of window 0 is out of its slot while item 0 of window 1 plays:
    // the playing one is neither closed nor started again.
    music(0, {musicInfo("000", "     ", "     ", {{"06:00", "07:00"}})});
    music(1, {musicInfo("000", "     ", "     ", {{"08:00", "08:10"}})});
    layout().Page_Rec(bottom, 1).FilePath(itemSlot(0, 1)) =
        QStringLiteral("003") + u'a' + QChar(1) + u'b' + QChar(1) + u'c';
    timersOn();
    runTo(8, 5);
    EXPECT_EQ(media, QStringList{"open s1 L0 p3 w1 i0 f001"});
    // At its end the list is closed as played to its last file.
    runTo(8, 10);
    EXPECT_EQ(media, (QStringList{"open s1 L0 p3 w1 i0 f001", "close s1 L0 p3 w1 i0 f003"}));
}

TEST_F(TimedMusicTest, DisabledScreensAndScreensWithoutBottomWindowsArePassedOver)
{
    screens(2, 1);
    mainwin::startup().Play_ScreenLast = 2;
    music(0, {musicInfo("000", "     ", "     ", {{"08:00", "09:00"}})});
    disable(1);
    timersOn();
    runTo(8, 1);
    EXPECT_TRUE(media.isEmpty());
    EXPECT_EQ(play::Screen_MusicItem(2), -1);
}

// The real music handler on the scripted back-end: the timed item plays its
// file under the window's alias, repeating, inside its slot only.
class TimedMusicPlayTest : public TimedMusicTest {
protected:
    void SetUp() override
    {
        TimedMusicTest::SetUp();
        itemDraw().kinds[ItemHook::Media] = handler;
        play::Screen_Playing(1) = 1;
    }
};

TEST_F(TimedMusicPlayTest, PlaysItsFileOnlyInsideItsSlot)
{
    const QString path = musicFile(QStringLiteral("music0.mp3"), 20000);
    music(0, {musicInfo("000", "     ", "     ", {{"08:00", "08:02"}})});
    QM_Program_Screen_Controls(1, 0);
    timersOn();
    runTo(7, 59, 59);
    EXPECT_EQ(fake->byPath(path), nullptr);
    runTo(8, 0, 30);
    media::FakePlayer *p = fake->byPath(path);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->state(), media::PlayerState::Playing);
    EXPECT_TRUE(p->looping()); // timed music always repeats
    EXPECT_NE(hosted::Mci_Device(hosted::Mci_AliasOf(1, 0, 0)), nullptr);
    runTo(8, 1, 59);
    EXPECT_EQ(p->state(), media::PlayerState::Playing);
    runTo(8, 2, 0);
    EXPECT_FALSE(p->isOpen());
    EXPECT_EQ(hosted::Mci_Device(hosted::Mci_AliasOf(1, 0, 0)), nullptr);
    EXPECT_EQ(play::Screen_MusicItem(1), -1);
    EXPECT_EQ(Win_TimeStart(0, 0, 1), -1);
}

} // namespace
