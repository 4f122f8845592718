// The notice item's attribute columns without the window: the size box both
// ways in a Chinese and an English interface, the mode fields, the video's
// time window and its markers, the two bars' drag, colours, font name,
// styles, alignment, effects and their captions, and the preview's place.
#include "consoles/noticeattr.h"

#include "consoles/noticemodel.h"
#include "services/globals.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <map>

using namespace qm;
using namespace qm::consoles;

namespace {

QString blanks(int n)
{
    // The char16_t literal keeps each column one UTF-16 unit wide, so a record of n blanks has
    // exactly n columns.
    return QString(n, u' ');
}

// A string of n blanks with value at column col.
QString at(int n, int col, const QString &value)
{
    // QString::replace counts from 0 while columns count from 1, hence col - 1. The result stays n
    // characters long as long as the value ends inside the record: at(100, 21, "012") fills
    // offsets 20 to 22.
    QString s = blanks(n);
    s.replace(col - 1, value.size(), value);
    return s;
}

void useLanguage(int32_t lang)
{
    // The language is global and stays set after the test, so a test whose result depends on it
    // has to choose it first. The ids are Windows locale ids: 2052, 1028 and 3076 are Chinese,
    // 1033 is US English.
    qm::lang().Sys_Lang[0] = lang;
}

QString zh(const char *utf8)
{
    // Chinese captions stand in the source as UTF-8 bytes. The fromLatin1 used for plain digits
    // would turn each of those bytes into a character of its own and no comparison would match.
    return QString::fromUtf8(utf8);
}

// ---- Sizes ---------------------------------------------------------------------

TEST(NoticeSize, StoredSizeShowsByTheFirstMatchingRow)
{
    // An entry of -1 means that no list row is selected and the box shows the text as a plain
    // number.
    struct Case {
        const char *name;
        int32_t lang;
        const char *stored;
        int entry;
        const char *text;
    };
    // The same digits can show differently by language: 036 is row 7 in Chinese, but plain 36 in
    // English, where the list has no named sizes. 018 fits both the 24-dot row and small two, and
    // the earlier row wins. Blank columns read as 0.
    const Case cases[] = {
        {"16-dot, Chinese", 2052, "012", 0, "16点阵"},
        {"16-dot, English", 1033, "012", 0, "16 lattice"},
        {"24-dot never the small-two entry", 2052, "018", 1, "24点阵"},
        {"32-dot (the default)", 1028, "023", 2, "32點陣"},
        {"No.0 in Chinese", 2052, "036", 7, "初号"},
        {"36 in English", 1033, "036", -1, "36"},
        {"No.5 from 11", 2052, "011", 17, "五号"},
        {"No.8 from 5", 3076, "005", 22, "八號"},
        {"a plain number", 2052, "010", -1, "10"},
        {"blank", 2052, "   ", -1, "0"},
        {"not in any row", 1033, "250", -1, "250"},
    };
    for (const Case &c : cases) {
        useLanguage(c.lang);
        // The size occupies columns 21 to 23 of the font record. The rest is left blank here, so
        // the result can come from those three digits alone.
        const NoticeSizeShown s = NoticeSize_Shown(at(100, 21, QString::fromLatin1(c.stored)));
        EXPECT_EQ(s.entry, c.entry) << c.name;
        EXPECT_EQ(s.text, zh(c.text)) << c.name;
    }
}

TEST(NoticeSize, ChosenOrTypedEntryStoresThreeDigits)
{
    // putBack is set when the entry gives no usable size. The columns then receive 012 rather than
    // keeping their old content.
    struct Case {
        const char *name;
        int32_t lang;
        const char *entry;
        const char *digits;
        bool putBack;
    };
    // A dot entry has to be recognised as a list row and not read as a number: "16 lattice" stores
    // 012, not 016. Zero, negative and non-numeric input falls back to 012 with putBack set, while
    // 5000 is only capped to 999 and is not put back.
    const Case cases[] = {
        {"No.5 is 10.5, a half up", 2052, "五号", "011", false},
        {"No.8 is 5.25", 2052, "八号", "005", false},
        {"small four is 12", 2052, "小四", "012", false},
        {"16-dot", 2052, "16点阵", "012", false},
        {"128-dot", 2052, "128点阵", "096", false},
        {"English 16-dot", 1033, "16 lattice", "012", false},
        {"English No.5", 1033, "No.5", "011", false},
        {"typed 5.25", 1033, "5.25", "005", false},
        {"typed 72", 1033, "72", "072", false},
        {"typed 0", 1033, "0", "012", true},
        {"no number", 2052, "abc", "012", true},
        {"negative", 1033, "-4", "012", true},
        {"beyond three digits", 1033, "5000", "999", false},
    };
    for (const Case &c : cases) {
        useLanguage(c.lang);
        QString font = blanks(100);
        const NoticeSizeChoice ch = NoticeSize_Store(font, zh(c.entry));
        EXPECT_EQ(columns(font, 21, 3), QString::fromLatin1(c.digits)) << c.name;
        EXPECT_EQ(ch.putBack, c.putBack) << c.name;
        // The record is addressed by fixed columns, so a write that changed its length would shift
        // every later field. The next check guards the font name in columns 1 to 20, directly
        // before the size.
        EXPECT_EQ(font.size(), 100) << c.name;
        EXPECT_EQ(columns(font, 1, 20), blanks(20)) << c.name;
    }
    EXPECT_EQ(NoticeSize_Digits(5.25), u"005");
    EXPECT_EQ(NoticeSize_Digits(10.5), u"011");
    EXPECT_EQ(NoticeSize_Digits(96), u"096");
}

TEST(NoticeSize, ListHasItsThreeRunsAndEveryEntryReloadsToItsPoints)
{
    useLanguage(2052);
    const QStringList zhList = NoticeSize_List();
    const NoticeSizeRuns zhRuns = NoticeSize_Runs();
    // The list is three runs in a row: dot sizes at 0 to 6, named sizes at 7 to 22 and plain
    // points from 23 to 48. The run starts must move together with the list, since shown entries
    // are indexes into it.
    EXPECT_EQ(zhList.size(), 49);
    EXPECT_EQ(zhRuns.count, 49);
    EXPECT_EQ(zhRuns.named, 7);
    EXPECT_EQ(zhRuns.points, 23);
    EXPECT_EQ(zhList.at(0), zh("16点阵"));
    EXPECT_EQ(zhList.at(6), zh("128点阵"));
    EXPECT_EQ(zhList.at(7), zh("初号"));
    EXPECT_EQ(zhList.at(22), zh("八号"));
    EXPECT_EQ(zhList.at(23), u"5");
    EXPECT_EQ(zhList.last(), u"300");

    // Whatever entry is chosen, reloading the stored digits shows an entry
    // (or a text) that stores the same digits again.
    for (int32_t lang : {2052, 1033}) {
        useLanguage(lang);
        const QStringList list = NoticeSize_List();
        // Digits are compared rather than entries because several rows share a size. In Chinese,
        // small four stores 012, which reloads as row 0, the 16-dot entry, and that row stores 012
        // again.
        for (const QString &entry : list) {
            QString font = blanks(100);
            NoticeSize_Store(font, entry);
            const QString digits = columns(font, 21, 3);
            const NoticeSizeShown shown = NoticeSize_Shown(font);
            // A negative entry has no row in the list, so the shown text stands in for what the
            // box would hand back.
            const QString back = shown.entry >= 0 ? list.at(shown.entry) : shown.text;
            QString again = blanks(100);
            NoticeSize_Store(again, back);
            EXPECT_EQ(columns(again, 21, 3), digits) << lang << " " << entry.toStdString();
        }
    }

    useLanguage(1033);
    const QStringList enList = NoticeSize_List();
    // English leaves out the 16 named sizes, so 49 entries become 33 and the points move up from
    // index 23 to 7. A named start of -1 marks the absent run.
    EXPECT_EQ(enList.size(), 33);
    EXPECT_EQ(NoticeSize_Runs().named, -1);
    EXPECT_EQ(enList.at(0), u"16 lattice");
    EXPECT_EQ(enList.at(7), u"5");
}

// ---- Mode fields -----------------------------------------------------------------

TEST(NoticeMode, BoxTextIsStoredLimitedInItsColumns)
{
    // The length of the expected text is also the width of the field: four columns for the speed,
    // two for pixels and counts, six for the stays.
    struct Case {
        const char *name;
        int index;
        const char *text;
        int column;
        const char *stored;
    };
    // Indexes 2 and 4 share columns 32 to 33, and 3 and 5 share columns 21 to 26; the text and
    // video records are separate strings. Only the leading number counts, so "120(2m)" stores 120.
    // Values above the field's width are capped to nines, negatives become 0, and halves go to the
    // even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const Case cases[] = {
        {"speed 9999", 0, "9999", 13, "9999"},
        {"speed 100", 0, "100", 13, "0100"},
        {"speed negative", 0, "-5", 13, "0000"},
        {"speed 99 slow", 0, "99 慢", 13, "0099"},
        {"speed without digits", 0, "abc", 13, "0000"},
        {"speed half to even down", 0, "2.5", 13, "0002"},
        {"speed half to even up", 0, "3.5", 13, "0004"},
        {"pixels 100", 1, "100", 29, "99"},
        {"count 9999", 2, "9999", 32, "99"},
        {"two-minute stay", 3, "120(2m)", 21, "000120"},
        {"one-hour stay, video frame", 5, "3600(1h)", 21, "003600"},
        {"video count 999", 4, "999", 32, "99"},
        {"stay beyond the limit", 3, "12345678", 21, "999999"},
    };
    for (const Case &c : cases) {
        QString move = blanks(50);
        ASSERT_TRUE(NoticeMode_Store(move, c.index, zh(c.text))) << c.name;
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_EQ(columns(move, c.column, int(stored.size())), stored) << c.name;
        // Nothing outside the field changes.
        QString rest = move;
        // Blanking the expected field and comparing the whole record catches a change in any other
        // column as well as a change of length.
        rest.replace(c.column - 1, stored.size(), blanks(int(stored.size())));
        EXPECT_EQ(rest, blanks(50)) << c.name;
    }
    QString move = blanks(50);
    // Index 6 lies past the last mode field; it has to be refused with the record untouched.
    EXPECT_FALSE(NoticeMode_Store(move, 6, QStringLiteral("5")));
    EXPECT_EQ(move, blanks(50));
}

TEST(NoticeMode, FieldsReadBackWithCountsAndPixelsAtLeastOne)
{
    const QString blank = blanks(50);
    // A blank field reads as 0, which the speed and the stays show as it is. Pixels and both
    // counts are raised to 1.
    const std::map<int, const char *> fresh = {{0, "0"}, {1, "1"}, {2, "1"}, {3, "0"}, {4, "1"}, {5, "0"}};
    for (const auto &[index, shown] : fresh)
        EXPECT_EQ(NoticeMode_Shown(blank, index), QString::fromLatin1(shown)) << index;

    QString move = blanks(50);
    // These are 0-based offsets, one less than the columns: 12 is column 13, 20 is column 21, 28
    // is column 29 and 31 is column 32.
    move.replace(12, 4, QStringLiteral("0010"));
    move.replace(20, 6, QStringLiteral("000120"));
    move.replace(28, 2, QStringLiteral("07"));
    move.replace(31, 2, QStringLiteral("00"));
    EXPECT_EQ(NoticeMode_Shown(move, 0), u"10");
    EXPECT_EQ(NoticeMode_Shown(move, 3), u"120");
    EXPECT_EQ(NoticeMode_Shown(move, 5), u"120");
    EXPECT_EQ(NoticeMode_Shown(move, 1), u"7");
    // The stored 00 comes back as 1, so the lower limit applies to a written zero just as it does
    // to a blank field.
    EXPECT_EQ(NoticeMode_Shown(move, 2), u"1");
    EXPECT_EQ(NoticeMode_Shown(move, 4), u"1");
}

// ---- Time window ---------------------------------------------------------------------

TEST(NoticeTime, StoreReadAndMarkers)
{
    // The video record keeps three fields of eight digits in hundredths of a second: length at
    // column 31, start at 39 and end at 47. 90 s is therefore written as 00009000.
    QString info = blanks(200);
    // 00:01:30 on the start picker.
    ASSERT_TRUE(NoticeTime_Store(info, 1, NoticeTime_Seconds(0, 1, 30)));
    EXPECT_EQ(columns(info, 39, 8), u"00009000");
    EXPECT_EQ(columns(info, 47, 8), blanks(8));
    // Only 1 for the start and 2 for the end name a picker field in this test file; 0 is refused.
    EXPECT_FALSE(NoticeTime_Store(info, 0, 5));
    info.replace(30, 8, QStringLiteral("00018000")); // 180 s long
    NoticeTimes t = NoticeTime_Read(info);
    EXPECT_EQ(t.length, 180);
    EXPECT_EQ(t.start, 90);
    EXPECT_EQ(t.end, 0);
    // The marker's travel is the bar less the marker, 610 - 10 = 600, so 90 s of 180 s puts its
    // left edge at 300. With a known length, an end of 0 is taken literally and lies at 0.
    EXPECT_DOUBLE_EQ(NoticeTime_StartLeft(t, 610, 10), 300);
    EXPECT_DOUBLE_EQ(NoticeTime_EndLeft(t, 610, 10), 0);

    struct Case {
        const char *name;
        NoticeTimes t;
        double start;
        double end;
    };
    // A length of 0 cannot be divided by, so the markers go to the two ends. A start at or past
    // the length returns to the left end, while such an end stays at the right. Otherwise the
    // position is proportional: 25 of 100 gives 600 * 0.25 = 150.
    const Case cases[] = {
        {"never played", {0, 0, 0}, 0, 600},
        {"start and end at the length", {100, 100, 100}, 0, 600},
        {"start and end beyond it", {100, 150, 300}, 0, 600},
        {"a quarter and three quarters", {100, 25, 75}, 150, 450},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(NoticeTime_StartLeft(c.t, 610, 10), c.start) << c.name;
        EXPECT_DOUBLE_EQ(NoticeTime_EndLeft(c.t, 610, 10), c.end) << c.name;
    }

    // Hundredths to whole seconds, halves to the even neighbour.
    const std::pair<const char *, int32_t> rounding[] = {{"00000050", 0}, {"00000150", 2}, {"00000250", 2},
                                                         {"00000251", 3}, {"abcdefgh", 0}, {"        ", 0}};
    for (const auto &[field, secs] : rounding) {
        QString i = blanks(200);
        i.replace(30, 8, QString::fromLatin1(field));
        EXPECT_EQ(NoticeTime_Read(i).length, secs) << field;
    }

    NoticeTime_Clear(info);
    // Clearing writes zeros, not blanks, over all three time fields, columns 31 to 54. The columns
    // on either side are checked because the volume begins directly after, at column 55.
    EXPECT_EQ(columns(info, 31, 24), QString(24, u'0'));
    EXPECT_EQ(columns(info, 30, 1), u" ");
    EXPECT_EQ(columns(info, 55, 1), u" ");

    // 3725 is 1 * 3600 + 2 * 60 + 5.
    const NoticeHms hms = NoticeTime_Hms(3725);
    EXPECT_EQ(hms.hours, 1);
    EXPECT_EQ(hms.minutes, 2);
    EXPECT_EQ(hms.seconds, 5);
}

// ---- Volume, mute, display mode, loop -------------------------------------------

TEST(NoticeVideo, VolumeMuteDisplayAndLoop)
{
    // The thumb travels 51 - 10 = 41, so a volume of 50 puts its left edge at 20.5 and 100 puts it
    // at 41.
    EXPECT_DOUBLE_EQ(NoticeVolume_ThumbLeft(51, 10, 50), 20.5);
    EXPECT_DOUBLE_EQ(NoticeVolume_ThumbLeft(51, 10, 100), 41);

    QString info = at(200, 55, QStringLiteral("100"));
    EXPECT_EQ(NoticeVolume_Of(info), 100);
    NoticeVolume_Store(info, 7);
    EXPECT_EQ(columns(info, 55, 3), u"007");

    // A mute column that was never written is blank and counts as off. The toggle returns the new
    // state, so the first call gives true and the second false.
    EXPECT_FALSE(NoticeMute_On(info));
    EXPECT_TRUE(NoticeMute_Toggle(info));
    EXPECT_EQ(columns(info, 58, 1), u"1");
    EXPECT_FALSE(NoticeMute_Toggle(info));
    EXPECT_EQ(columns(info, 58, 1), u"0");
    // The mute flag sits right behind the three volume digits, so toggling it must leave 007
    // alone.
    EXPECT_EQ(columns(info, 55, 3), u"007");

    // 6 is still accepted when 7 is passed along, while 9, a letter and a blank all fall back to
    // entry 0.
    const std::pair<const char *, int> modes[] = {{" ", 0}, {"3", 3}, {"6", 6}, {"9", 0}, {"x", 0}};
    for (const auto &[digit, entry] : modes)
        EXPECT_EQ(NoticeDisplay_Shown(at(200, 60, QString::fromLatin1(digit)), 7), entry) << digit;
    NoticeDisplay_Store(info, 4);
    EXPECT_EQ(columns(info, 60, 1), u"4");

    EXPECT_FALSE(NoticeLoop_On(info));
    NoticeLoop_Store(info, true);
    EXPECT_EQ(columns(info, 61, 1), u"1");
    EXPECT_TRUE(NoticeLoop_On(info));
    NoticeLoop_Store(info, false);
    EXPECT_EQ(columns(info, 61, 1), u"0");
    // Every store above replaced characters in place; the record must still have its 200 columns.
    EXPECT_EQ(info.size(), 200);
}

// ---- The bars' drag -----------------------------------------------------------------

NoticeBars bars()
{
    // The volume thumb has a travel of 41 and stands at 20.5, which is volume 50. The time markers
    // have a travel of 600 and stand at the two ends, so the start covers 0 to 10 and the end 600
    // to 610.
    NoticeBars b;
    b.volumeWidth = 51;
    b.volumeThumbWidth = 10;
    b.volumeThumbLeft = 20.5;
    b.timeWidth = 610;
    b.markerWidth = 10;
    b.startLeft = 0;
    b.endLeft = 600;
    return b;
}

TEST(NoticeSlide, VolumeDragStoresTheLastValue)
{
    NoticeSlide s;
    const NoticeBars b = bars();
    // The press lands exactly on the thumb's left edge, so the grip, the distance from that edge
    // to the pointer, is 0 and later moves give the left edge directly. The two flags say that the
    // controls are ready and that an item is present.
    ASSERT_TRUE(NoticeSlide_Press(s, NoticeBar_Volume, 20.5, b, true, true));
    EXPECT_EQ(s.Live_SlideDrag, -1);
    EXPECT_EQ(s.Live_SlideThumb, NoticeThumb_Volume);
    EXPECT_EQ(s.Live_SlideGrip, 0);
    auto m = NoticeSlide_Move(s, NoticeBar_Volume, 3, b);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->left, 3);
    EXPECT_EQ(m->value, 7); // 300 / 41, rounded
    // Positions outside the bar are held at its ends: -4 gives left 0 and volume 0, and 500 gives
    // left 41 and volume 100.
    m = NoticeSlide_Move(s, NoticeBar_Volume, -4, b);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, 0);
    EXPECT_DOUBLE_EQ(m->left, 0);
    m = NoticeSlide_Move(s, NoticeBar_Volume, 500, b);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->value, 100);
    EXPECT_DOUBLE_EQ(m->left, 41);
    // The drag returns from 100 to 3 before the release, so the 7 in the drop shows that the last
    // move counts and not the largest or the first.
    m = NoticeSlide_Move(s, NoticeBar_Volume, 3, b);
    const NoticeSlideDrop d = NoticeSlide_Release(s, NoticeBar_Volume, true, 0);
    EXPECT_EQ(s.Live_SlideDrag, 0);
    ASSERT_EQ(d.kind, NoticeSlideDrop::Volume);
    EXPECT_EQ(d.volume, 7);
    QString info = at(200, 55, QStringLiteral("100"));
    // Release only describes the drop; the record changes when the drop is applied to it.
    EXPECT_TRUE(NoticeSlide_Apply(info, d));
    EXPECT_EQ(columns(info, 55, 3), u"007");
    // Moves after the release change nothing.
    EXPECT_FALSE(NoticeSlide_Move(s, NoticeBar_Volume, 30, b));
}

TEST(NoticeSlide, TimeMarkersDropIntoSecondsAndStopAtEachOther)
{
    const NoticeBars b = bars();
    struct Case {
        const char *name;
        double press;
        double move;
        int16_t thumb;
        double left;
        int32_t seconds;
    };
    // Each press is 5 into its marker, so the left edge follows at pointer - 5. The markers may
    // touch but not cross: the end stops at 0 + 10 and the start at 600 - 10 = 590. Seconds come
    // from a whole percentage of the 600 s: 590 / 600 is 98 percent, which is 588 s. The end
    // marker at 146.25 is expected to give 25 percent, 150 s, although 146.25 / 600 alone would
    // round to 24.
    const Case cases[] = {
        {"end marker to the right end", 605, 2000, NoticeThumb_End, 600, 600},
        {"end marker to a quarter", 605, 151.25, NoticeThumb_End, 146.25, 150},
        {"end marker stops at the start marker", 605, 2, NoticeThumb_End, 10, 12},
        {"start marker to the middle", 5, 305, NoticeThumb_Start, 300, 300},
        {"start marker stops at the end marker", 5, 900, NoticeThumb_Start, 590, 588},
    };
    for (const Case &c : cases) {
        NoticeSlide s;
        ASSERT_TRUE(NoticeSlide_Press(s, NoticeBar_Time, c.press, b, true, true)) << c.name;
        EXPECT_EQ(s.Live_SlideThumb, c.thumb) << c.name;
        const auto m = NoticeSlide_Move(s, NoticeBar_Time, c.move, b);
        ASSERT_TRUE(m) << c.name;
        EXPECT_DOUBLE_EQ(m->left, c.left) << c.name;
        // The last argument is the video's length in seconds, which turns the marker's percentage
        // into the time to store.
        const NoticeSlideDrop d = NoticeSlide_Release(s, NoticeBar_Time, true, 600);
        ASSERT_EQ(d.kind, NoticeSlideDrop::Time) << c.name;
        EXPECT_EQ(d.which, c.thumb) << c.name;
        EXPECT_EQ(d.seconds, c.seconds) << c.name;
    }
    // Where the markers overlap, the start marker is grabbed.
    NoticeBars overlap = b;
    // The end marker now covers 4 to 14 and the start marker 0 to 10, so a press at 6 lies on
    // both.
    overlap.endLeft = 4;
    NoticeSlide s;
    ASSERT_TRUE(NoticeSlide_Press(s, NoticeBar_Time, 6, overlap, true, true));
    EXPECT_EQ(s.Live_SlideThumb, NoticeThumb_Start);

    QString info = blanks(200);
    NoticeSlideDrop end;
    end.kind = NoticeSlideDrop::Time;
    // A which of 2 selects the end field at column 47, by the same numbering as NoticeTime_Store.
    // The drop carries seconds, and 150 becomes 15000 hundredths.
    end.which = 2;
    end.seconds = 150;
    EXPECT_TRUE(NoticeSlide_Apply(info, end));
    EXPECT_EQ(columns(info, 47, 8), u"00015000");
}

TEST(NoticeSlide, OnlyAPressThatGrabbedAThumbAndMovedItStores)
{
    const NoticeBars b = bars();
    NoticeSlide s;
    // A drag on the time bar leaves its value behind.
    ASSERT_TRUE(NoticeSlide_Press(s, NoticeBar_Time, 605, b, true, true));
    ASSERT_TRUE(NoticeSlide_Move(s, NoticeBar_Time, 300, b));
    ASSERT_EQ(NoticeSlide_Release(s, NoticeBar_Time, true, 600).kind, NoticeSlideDrop::Time);

    // A press between the markers grabs nothing: no drag, and its release
    // does not apply the last value to the last marker again.
    EXPECT_FALSE(NoticeSlide_Press(s, NoticeBar_Time, 400, b, true, true));
    EXPECT_EQ(s.Live_SlideDrag, 0);
    EXPECT_FALSE(NoticeSlide_Move(s, NoticeBar_Time, 420, b));
    EXPECT_EQ(NoticeSlide_Release(s, NoticeBar_Time, true, 600).kind, NoticeSlideDrop::None);

    // A click on the volume bar without a move keeps the volume: the time
    // bar's value is not the volume bar's.
    ASSERT_TRUE(NoticeSlide_Press(s, NoticeBar_Volume, 25, b, true, true));
    EXPECT_EQ(NoticeSlide_Release(s, NoticeBar_Volume, true, 600).kind, NoticeSlideDrop::None);
    // Each bar keeps its own last value. The time drag left 50 in its slot, and the volume slot is
    // still 0 after the click, so neither may stand in for the other.
    EXPECT_EQ(s.Live_SlideValue[NoticeBar_Volume], 0);
    EXPECT_EQ(s.Live_SlideValue[NoticeBar_Time], 50);

    // No press while the panel fills or without an item; a release without
    // an item stores nothing.
    EXPECT_FALSE(NoticeSlide_Press(s, NoticeBar_Volume, 25, b, false, true));
    EXPECT_FALSE(NoticeSlide_Press(s, NoticeBar_Volume, 25, b, true, false));
    ASSERT_TRUE(NoticeSlide_Press(s, NoticeBar_Volume, 20.5, b, true, true));
    ASSERT_TRUE(NoticeSlide_Move(s, NoticeBar_Volume, 10, b));
    // Here the drag itself was valid and did move; only the missing item at the release turns the
    // drop into None.
    EXPECT_EQ(NoticeSlide_Release(s, NoticeBar_Volume, false, 600).kind, NoticeSlideDrop::None);
    QString info = at(200, 55, QStringLiteral("100"));
    // A default drop has kind None. Applying it returns false and must not write its volume over
    // the stored 100.
    EXPECT_FALSE(NoticeSlide_Apply(info, NoticeSlideDrop{}));
    EXPECT_EQ(columns(info, 55, 3), u"100");
}

// ---- Colours ----------------------------------------------------------------------

TEST(NoticeColor, ColumnsOfTheThreeColours)
{
    // A colour is written as upper-case hex without leading zeros, then filled with blanks to
    // eight columns. The reader has to accept this form as well as the zero-filled one used below.
    EXPECT_EQ(NoticeColor_Field(255), u"FF      ");
    EXPECT_EQ(NoticeColor_Field(0xABCDEF), u"ABCDEF  ");
    EXPECT_EQ(NoticeColor_Field(0x00000001), u"1       ");

    // The 16 characters fill two neighbouring fields: colour 0 in columns 28 to 35 and colour 1 in
    // 36 to 43. Colour 2 lives in the info record, at columns 4 to 11.
    QString font = at(100, 28, QStringLiteral("000000FF00000001"));
    QString info = at(200, 4, QStringLiteral("00000001"));
    auto text = NoticeColor_Read(font, info, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->value, 255u);
    EXPECT_FALSE(text->plainOnly);
    auto second = NoticeColor_Read(font, info, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value, 1u);
    EXPECT_TRUE(second->plainOnly);
    EXPECT_FALSE(NoticeColor_Read(font, info, 3));

    NoticeColor c;
    c.value = 255;
    c.mode = 3;
    c.show = 12;
    c.check = 1;
    ASSERT_TRUE(NoticeColor_Write(font, info, 0, c));
    EXPECT_EQ(columns(font, 28, 8), u"FF      ");
    // Mode and show take two digits each and check takes one, so 3, 12 and 1 join to 03121.
    EXPECT_EQ(columns(font, 55, 5), u"03121");
    EXPECT_EQ(columns(font, 36, 8), u"00000001");
    auto back = NoticeColor_Read(font, info, 0);
    EXPECT_EQ(back->mode, 3);
    EXPECT_EQ(back->show, 12);
    EXPECT_EQ(back->check, 1);

    // The second colour writes its colour alone.
    const QString before = font;
    // The struct still holds mode 3, show 12 and check 1 from the first write. The second colour
    // has no columns for them, and the two comparisons below cover everything in front of and
    // behind columns 36 to 43.
    c.value = 0x10;
    ASSERT_TRUE(NoticeColor_Write(font, info, 1, c));
    EXPECT_EQ(columns(font, 36, 8), u"10      ");
    EXPECT_EQ(font.left(35), before.left(35));
    EXPECT_EQ(font.mid(43), before.mid(43));

    c.value = 0xFF00;
    c.mode = 2;
    c.show = 5;
    c.check = 0;
    ASSERT_TRUE(NoticeColor_Write(font, info, 2, c));
    EXPECT_EQ(columns(info, 4, 8), u"FF00    ");
    // The same five digits follow the third colour from column 13. Column 12 is not part of either
    // field and stays blank.
    EXPECT_EQ(columns(info, 12, 6), u" 02050");
    EXPECT_EQ(NoticeColor_Read(font, info, 2)->value, 0xFF00u);
    EXPECT_FALSE(NoticeColor_Write(font, info, 5, c));
}

// ---- Font name, styles, shadow, alignment --------------------------------------

TEST(NoticeFont, NameStylesShadowAndAlignment)
{
    QString font = blanks(100);
    // The name field has 20 columns. Of these 25 letters the last five are cut off, so that column
    // 21, where the size begins, stays blank.
    NoticeFont_Store(font, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(columns(font, 1, 21), QStringLiteral("ABCDEFGHIJKLMNOPQRST "));
    // A shorter name has to be filled up with blanks, or the F to T of the longer name would
    // remain behind it. Reading trims that padding away again.
    NoticeFont_Store(font, QStringLiteral("Arial"));
    EXPECT_EQ(columns(font, 1, 20), QStringLiteral("Arial") + blanks(15));
    EXPECT_EQ(NoticeFont_Name(font), u"Arial");
    NoticeFont_Store(font, zh("宋体"));
    EXPECT_EQ(NoticeFont_Name(font), zh("宋体"));
    EXPECT_EQ(font.size(), 100);

    // Style buttons 5, 6 and 7 map to columns 24, 25 and 26, one digit each, directly behind the
    // size.
    for (int button : {5, 6, 7}) {
        const int col = 19 + button;
        ASSERT_TRUE(NoticeStyle_Store(font, button, true));
        EXPECT_EQ(columns(font, col, 1), u"1") << button;
        EXPECT_TRUE(NoticeStyle_On(font, button));
        ASSERT_TRUE(NoticeStyle_Store(font, button, false));
        EXPECT_EQ(columns(font, col, 1), u"0") << button;
        EXPECT_FALSE(NoticeStyle_On(font, button));
    }
    EXPECT_FALSE(NoticeStyle_Store(font, 8, true));

    NoticeShadow_Store(font, true);
    EXPECT_EQ(columns(font, 44, 1), u"1");
    EXPECT_TRUE(NoticeShadow_On(font));
    NoticeShadow_Store(font, false);
    EXPECT_FALSE(NoticeShadow_On(font));

    // Only 0, 1 and 2 are alignments. Any other digit, a blank or a sign reads as 0.
    const std::pair<const char *, int> stored[] = {{"0", 0}, {"1", 1}, {"2", 2},
                                                   {"7", 0}, {" ", 0}, {"-", 0}};
    for (const auto &[digit, a] : stored) {
        const QString f = at(100, 45, QString::fromLatin1(digit));
        EXPECT_EQ(NoticeAlign_Of(f), a) << digit;
    }
    // The buttons do not follow the order of the stored values: 0 is button 8, 2 is button 9 and 1
    // is button 10. An unknown value shows as button 8.
    EXPECT_EQ(NoticeAlign_Button(0), 8);
    EXPECT_EQ(NoticeAlign_Button(2), 9);
    EXPECT_EQ(NoticeAlign_Button(1), 10);
    EXPECT_EQ(NoticeAlign_Button(7), 8);
    for (int button : {8, 9, 10}) {
        const auto a = NoticeAlign_FromButton(button);
        ASSERT_TRUE(a);
        NoticeAlign_Store(font, *a);
        EXPECT_EQ(NoticeAlign_Button(NoticeAlign_Of(font)), button);
    }
    // The loop ended with button 10, whose stored value is 1 and not 2.
    EXPECT_EQ(columns(font, 45, 1), u"1");
    EXPECT_FALSE(NoticeAlign_FromButton(11));
}

// ---- Effects ------------------------------------------------------------------------

// The main window's effect menus as a caption lookup: the family captions
// and each family's entries.
std::optional<QString> menuCaption(const QString &array, int index)
{
    // The array names follow the pattern the lookup is asked for: the family captions, the entries
    // of family n under the same name plus n, and one submenu below family 0. Families without an
    // array here yield no caption.
    static const std::map<QString, QStringList> menus = {
        {"I_EDIT_IN",
         {"choice:", "move:", "display:", "cover:", "rotate:", "pattern:", "effect:", "special:"}},
        {"I_EDIT_IN0", {"random", "show", "text up", "random of"}},
        {"I_EDIT_IN0_IN0", {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}},
        {"I_EDIT_IN1", {"up", "down", "left", "right"}},
        {"I_EDIT_IN3", {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11"}},
        {"I_EDIT_IN7", {"s0", "s1", "s2", "s3"}},
    };
    const auto it = menus.find(array);
    // A missing array and an index outside it are both answered with nullopt, so the table can be
    // probed with codes that have no entry.
    if (it == menus.end() || index < 0 || index >= it->second.size())
        return std::nullopt;
    return it->second.at(index);
}

TEST(NoticeEffect, CodesAndTheirCaptions)
{
    struct Case {
        int code;
        const char *caption; // nullptr: no menu element, an error
    };
    // The hundreds pick the family and the rest the entry: 305 is family 3, entry 5. In family 0,
    // codes 21 to 27 go to the submenu instead, counted from 1, so 22 is its second caption and 28
    // is past its end. 104 exceeds four entries and 800 has no family.
    const Case cases[] = {
        {102, "move:left"}, {22, "choice:r2"},   {2, "choice:text up"}, {0, "choice:random"},
        {305, "cover:c5"},  {27, "choice:r7"},   {28, nullptr},         {104, nullptr},
        {800, nullptr},     {703, "special:s3"}, {-1, nullptr},
    };
    for (const Case &c : cases) {
        const auto caption = NoticeEffect_Caption(c.code, menuCaption);
        if (c.caption) {
            ASSERT_TRUE(caption) << c.code;
            EXPECT_EQ(*caption, QString::fromLatin1(c.caption)) << c.code;
        } else {
            EXPECT_FALSE(caption) << c.code;
        }
    }
    // An empty lookup must give no caption instead of being called.
    EXPECT_FALSE(NoticeEffect_Caption(102, NoticeMenuCaption{}));

    QString move = blanks(50);
    NoticeEffect_Store(move, 102);
    NoticeDemo_Store(move, 1);
    // The effect code fills columns 1 to 4 and the demo mode 9 to 12, both with leading zeros; the
    // four columns between belong to neither and stay blank.
    EXPECT_EQ(columns(move, 1, 12), u"0102    0001");
    EXPECT_EQ(NoticeEffect_Code(move), 102);
    EXPECT_EQ(move.size(), 50);
}

// ---- Preview --------------------------------------------------------------------------

TEST(NoticePreview, WholeScreenMapsOntoTheBox)
{
    struct Case {
        int vertical;
        int y;
    };
    // A 1920 by 64 item on a 1920 by 1080 screen scales to 160 by 64 * 91 / 1080, which is 5 rows.
    // Vertical 1 centres it at (91 - 5) / 2 = 43, 2 puts it at the bottom at 91 - 5 = 86, and the
    // unknown value 5 is treated like 0.
    for (const Case c : {Case{0, 0}, Case{1, 43}, Case{2, 86}, Case{5, 0}}) {
        const NoticePreviewRect r = NoticePreview_Rect(160, 91, 1920, 1080, 1920, 64, c.vertical);
        EXPECT_EQ(r.x, 0) << c.vertical;
        EXPECT_EQ(r.y, c.y) << c.vertical;
        EXPECT_EQ(r.width, 160) << c.vertical;
        EXPECT_EQ(r.height, 5) << c.vertical;
    }
    const NoticePreviewRect half = NoticePreview_Rect(160, 90, 1920, 1080, 960, 540, 2);
    EXPECT_EQ(half.width, 80);
    EXPECT_EQ(half.height, 45);
    EXPECT_EQ(half.y, 45);
    // A screen size of 0 cannot be scaled by, so the result is an empty rectangle.
    const NoticePreviewRect none = NoticePreview_Rect(160, 91, 0, 0, 1920, 64, 1);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

// ---- The handlers on the item in focus ------------------------------------------

// The working page with a text line in window 0 and a video in window 1, as
// the item adder leaves them.
void freshItems()
{
    NoticeState &n = notice();
    // The adder is not told a window; it uses the one in focus. Live_Win is therefore set before
    // each call, and the video window is left in focus at the end.
    n.Live_Win = Live_TextWin;
    PlayLives_AddFile(1);
    n.Live_Win = Live_VideoWin;
    PlayLives_AddFile(7);
}

TEST(NoticeHandlers, FreshItemsShowTheirDefaults)
{
    useLanguage(2052);
    freshItems();
    const ItemTexts &t = Live_T();
    EXPECT_EQ(NoticeMode_Shown(t.FileMove, 0), u"10");
    EXPECT_EQ(NoticeMode_Shown(t.FileMove, 1), u"1");
    EXPECT_EQ(NoticeMode_Shown(t.FileMove, 2), u"1");
    EXPECT_EQ(NoticeMode_Shown(t.FileMove, 3), u"0");
    EXPECT_EQ(NoticeAlign_Of(t.FileFont), 2);
    EXPECT_FALSE(NoticeShadow_On(t.FileFont));
    // Row 2 is the 32-dot size, stored as 023. The language was set above because the rows depend
    // on it.
    EXPECT_EQ(NoticeSize_Shown(t.FileFont).entry, 2);
    EXPECT_EQ(NoticeColor_Read(t.FileFont, t.FileInfo, 0)->value, 0xFFu);

    const ItemTexts &v = Live_V();
    EXPECT_EQ(NoticeMode_Shown(v.FileMove, 4), u"1");
    EXPECT_EQ(NoticeMode_Shown(v.FileMove, 5), u"0");
    EXPECT_EQ(NoticeVolume_Of(v.FileInfo), 100);
    EXPECT_DOUBLE_EQ(NoticeVolume_ThumbLeft(51, 10, NoticeVolume_Of(v.FileInfo)), 41);
    EXPECT_FALSE(NoticeMute_On(v.FileInfo));
    EXPECT_EQ(NoticeDisplay_Shown(v.FileInfo, 7), 0);
    EXPECT_FALSE(NoticeLoop_On(v.FileInfo));
    const NoticeTimes times = NoticeTime_Read(v.FileInfo);
    EXPECT_EQ(times.length, 0);
    EXPECT_DOUBLE_EQ(NoticeTime_StartLeft(times, 610, 10), 0);
    // The new video has a length of 0, so the end marker goes to the right end even though no end
    // time is stored.
    EXPECT_DOUBLE_EQ(NoticeTime_EndLeft(times, 610, 10), 600);
}

TEST(NoticeHandlers, WriteTheItemInFocusOnlyWhenReadyAndPresent)
{
    freshItems();
    NoticeState &n = notice();
    // This is a copy, not a reference; otherwise the later comparisons would hold the text line
    // against itself.
    const ItemTexts textBefore = Live_T();

    // The video tab: every handler writes into the video.
    n.Live_Win = Live_VideoWin;
    // Index 4 is the video's play count, capped at 99 by its two columns.
    EXPECT_TRUE(Live_ComboMode_Click(4, QStringLiteral("9999")));
    EXPECT_EQ(columns(Live_V().FileMove, 32, 2), u"99");
    // The handler numbers its pickers from 0, while NoticeTime_Store starts at 1. Picker 0
    // therefore writes the start field at column 39.
    EXPECT_TRUE(Live_DTPicker_Change(0, 0, 1, 30));
    EXPECT_EQ(columns(Live_V().FileInfo, 39, 8), u"00009000");
    bool muted = false;
    EXPECT_TRUE(Live_ImageNo_Click(muted));
    EXPECT_TRUE(muted);
    EXPECT_TRUE(Live_ComboNo_Click(3));
    EXPECT_EQ(columns(Live_V().FileInfo, 60, 1), u"3");
    EXPECT_TRUE(Live_CheckList_Click(true));
    EXPECT_EQ(columns(Live_V().FileInfo, 61, 1), u"1");
    NoticeSlideDrop drop;
    drop.kind = NoticeSlideDrop::Volume;
    drop.volume = 7;
    EXPECT_TRUE(Live_Slide_Apply(drop));
    // Four columns are read at once: the new volume 007 and the mute flag set earlier, which the
    // volume write must not disturb.
    EXPECT_EQ(columns(Live_V().FileInfo, 55, 4), u"0071");
    EXPECT_EQ(Live_T().FileMove, textBefore.FileMove);
    EXPECT_EQ(Live_T().FileInfo, textBefore.FileInfo);

    // The time window as the pickers and markers show it, then a new file.
    Live_V().FileInfo.replace(30, 8, QStringLiteral("00018000"));
    // The 2 selects the end field, and 600 s is stored as given although the length is only 180 s.
    // The call also returns all three times and refreshes Live_VideoLength from the record.
    NoticeTimes t = Live_ShowTime_Deal(1, 2, 600);
    EXPECT_EQ(columns(Live_V().FileInfo, 47, 8), u"00060000");
    EXPECT_EQ(t.length, 180);
    EXPECT_EQ(t.start, 90);
    EXPECT_EQ(t.end, 600);
    EXPECT_EQ(n.Live_VideoLength, 180);
    // Another file makes the old times meaningless, so all three fields and Live_VideoLength are
    // zeroed, while the volume is kept.
    EXPECT_TRUE(Live_TextFilePlay_Change());
    EXPECT_EQ(columns(Live_V().FileInfo, 31, 24), QString(24, u'0'));
    EXPECT_EQ(n.Live_VideoLength, 0);
    EXPECT_EQ(columns(Live_V().FileInfo, 55, 3), u"007");

    // While a window fills its controls nothing is written.
    const ItemTexts videoBefore = Live_V();
    // Here 0 means that controls are being filled and -1 that they are ready. The flag is global,
    // so it has to be set back below; using EXPECT rather than ASSERT in between ensures that line
    // is reached.
    sys().Sys_Loading = 0;
    EXPECT_FALSE(Live_ComboMode_Click(5, QStringLiteral("120")));
    EXPECT_FALSE(Live_DTPicker_Change(1, 0, 0, 5));
    EXPECT_FALSE(Live_ImageNo_Click(muted));
    EXPECT_FALSE(Live_ComboNo_Click(1));
    EXPECT_FALSE(Live_CheckList_Click(false));
    EXPECT_EQ(Live_V().FileMove, videoBefore.FileMove);
    EXPECT_EQ(Live_V().FileInfo, videoBefore.FileInfo);
    sys().Sys_Loading = -1;

    // A window without an item: nothing either.
    n.Live_FileCount[size_t(Live_VideoWin)] = 0;
    EXPECT_FALSE(Live_ComboMode_Click(5, QStringLiteral("120")));
    EXPECT_FALSE(Live_DTPicker_Change(0, 0, 0, 5));
    EXPECT_FALSE(Live_Slide_Apply(drop));
    EXPECT_FALSE(Live_TextFilePlay_Change());
    EXPECT_EQ(Live_ShowTime_Deal(1, 1, 50).start, 0);
    EXPECT_EQ(Live_V().FileInfo, videoBefore.FileInfo);

    // The text tab: the mode box writes the text line.
    n.Live_Win = Live_TextWin;
    // The same handler now writes to the text line, because the target follows Live_Win and not
    // the field index alone.
    EXPECT_TRUE(Live_ComboMode_Click(0, QStringLiteral("-5")));
    EXPECT_EQ(columns(Live_T().FileMove, 13, 4), u"0000");
}

TEST(NoticeHandlers, TextSideWritesTheTextLineAndAsksForARelayout)
{
    useLanguage(2052);
    freshItems();
    NoticeState &n = notice();
    n.Live_Win = Live_TextWin;
    // The flag is cleared first so that a value found later can only come from the calls made
    // here.
    n.Live_Relayout = 0;
    const QString videoFont = Live_V().FileFont;
    const QString videoMove = Live_V().FileMove;

    // Italic, underline, alignment, shadow and colours leave the layout alone.
    EXPECT_TRUE(Live_ToolbarOpt_Set(6, true));
    EXPECT_TRUE(Live_ToolbarOpt_Set(7, true));
    EXPECT_TRUE(Live_ToolbarOpt_Set(10, true));
    EXPECT_TRUE(Live_Shadow_Set(true));
    NoticeColor red;
    red.value = 255;
    EXPECT_TRUE(Live_Color_Set(1, red));
    EXPECT_EQ(n.Live_Relayout, 0);
    // Columns 24 to 26 hold the three styles: button 5 is still off, while 6 and 7 were just
    // switched on.
    EXPECT_EQ(columns(Live_T().FileFont, 24, 3), u"011");
    // Nine columns cover the second colour in 36 to 43 and the shadow flag right behind it in 44,
    // so both neighbours are checked together.
    EXPECT_EQ(columns(Live_T().FileFont, 36, 9), u"FF      1");
    EXPECT_EQ(NoticeAlign_Of(Live_T().FileFont), 1);
    EXPECT_FALSE(Live_ToolbarOpt_Set(13, true));

    EXPECT_TRUE(Live_ToolbarOpt_Set(5, true));
    // Button 5, the font name and the size each raise the flag to 2. It is set back to 0 between
    // them, so that each call has to raise it itself.
    EXPECT_EQ(n.Live_Relayout, 2);
    n.Live_Relayout = 0;
    EXPECT_TRUE(Live_ComboWordFont_Click(QStringLiteral("Arial")));
    EXPECT_EQ(n.Live_Relayout, 2);
    n.Live_Relayout = 0;
    const auto size = Live_ComboWordSize_Click(zh("五号"));
    ASSERT_TRUE(size);
    // The name fills columns 1 to 20 and the size 21 to 23. Reading them as one piece shows that
    // neither write spilled into the other.
    EXPECT_EQ(columns(Live_T().FileFont, 1, 23), QStringLiteral("Arial") + blanks(15) + "011");
    EXPECT_EQ(n.Live_Relayout, 2);
    EXPECT_TRUE(Live_TextWord_Change(QStringLiteral("one\r\ntwo")));
    EXPECT_EQ(Live_T().FileText, u"one\r\ntwo");
    Live_Move_InMode(305);
    Live_Move_DemoMode(1);
    EXPECT_EQ(columns(Live_T().FileMove, 1, 12), u"0305    0001");

    // While the panel fills, the boxes' handlers write nothing; the tool bar does.
    const ItemTexts before = Live_T();
    n.Live_Relayout = 0;
    sys().Sys_Loading = 0;
    EXPECT_FALSE(Live_TextWord_Change(QStringLiteral("x")));
    EXPECT_FALSE(Live_ComboWordFont_Click(QStringLiteral("Other")));
    // The size handler returns an optional result; while the panel fills it is empty, and 72 is
    // not stored.
    EXPECT_FALSE(Live_ComboWordSize_Click(QStringLiteral("72")));
    EXPECT_FALSE(Live_Shadow_Set(false));
    EXPECT_EQ(Live_T().FileText, before.FileText);
    EXPECT_EQ(Live_T().FileFont, before.FileFont);
    EXPECT_EQ(n.Live_Relayout, 0);
    // Button 9 stores alignment 2 in spite of the loading flag, replacing the 1 set by button 10
    // above.
    EXPECT_TRUE(Live_ToolbarOpt_Set(9, true));
    EXPECT_EQ(NoticeAlign_Of(Live_T().FileFont), 2);
    sys().Sys_Loading = -1;
    // The video's strings never took any of it.
    EXPECT_EQ(Live_V().FileFont, videoFont);
    EXPECT_EQ(Live_V().FileMove, videoMove);
}

} // namespace
