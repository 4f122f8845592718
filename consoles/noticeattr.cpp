/*
 * Turns control values into fixed columns of the item's three attribute strings and back, with no
 * widget involved. A reader cuts out its columns, turns them into a number or text and limits the
 * result; a writer limits first, pads to the field's width and hands over to one shared routine
 * that fills the string and replaces just those columns. No state is kept here: strings and the
 * drag record belong to the caller. A bar drag runs press, move, release and then apply, each step
 * relying on what the one before left in the record. Size entries and effect captions also depend
 * on the current language's texts or on a lookup the caller supplies.
 */
#include "consoles/noticeattr.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm::consoles {

namespace {

// The full widths of FileInfo, FileMove and FileFont. Pass the one that belongs to the string
// being written, since put fills a short string up to it.
constexpr int InfoWidth = 200;
constexpr int MoveWidth = 50;
constexpr int FontWidth = 100;

// Writes value into columns col .. col + len - 1, the string first filled with
// blanks to its full width so that a short string still takes the value.
void put(QString &s, int width, int col, int len, const QString &value)
{
    // Filling comes before the replacement so that the target columns exist. The larger of the two
    // widths also covers a field that would end past the nominal one.
    fillTo(s, std::max(width, col + len - 1));
    setColumns(s, col, len, value);
}

double number(const QString &s, int col, int len)
{
    return textValue(columns(s, col, len));
}

// Compares by value, so a blank or a digit other than 1 counts as off.
bool digitOne(const QString &s, int col)
{
    return number(s, col, 1) == 1.0;
}

// Rounds halves to even and keeps the result within lo .. hi. The bounds are compared while the
// value is still a double, because converting a double outside the integer's range is undefined.
int64_t clampRound(double v, int64_t lo, int64_t hi)
{
    // Infinity lands on lo as well, not on hi, because this test comes before the bounds.
    if (!std::isfinite(v))
        return lo;
    const double r = roundHalfEven(v);
    if (r <= double(lo))
        return lo;
    if (r >= double(hi))
        return hi;
    return int64_t(r);
}

// The dot-matrix entries: the height shown and the points it stands for.
struct DotRow {
    const char *height;
    double points;
};
// The points must stay whole and fit three digits: NoticeSize_Shown finds its row by exact
// comparison with the stored number. The row order is also the entry order in the box.
constexpr std::array<DotRow, 7> Dots = {{{"16", 12}, {"24", 18}, {"32", 23}, {"48", 35},
                                          {"64", 47}, {"80", 60}, {"128", 96}}};

// The named sizes, texts 732 .. 747 in order.
constexpr std::array<double, 16> Named = {36, 32, 28, 24, 21, 18, 16, 15, 14, 12, 10.5, 9, 8, 7, 6, 5.25};

// Half sizes lose their fraction when stored: "6.5" goes in as "007" and is shown as 7 afterwards.
constexpr std::array<const char *, 26> PointSizes = {"5",  "5.5", "6.5", "7.5", "8",   "9",   "10",
                                                     "10.5", "11", "12",  "14",  "16",  "18",  "20",
                                                     "22", "24",  "26",  "28",  "36",  "48",  "72",
                                                     "100", "150", "200", "250", "300"};

// Builds the caption for both the list and the comparisons, so a chosen entry matches its row
// exactly.
QString dotEntry(const DotRow &row)
{
    return QString::fromLatin1(row.height) + QM_ProPlay_Lang_Text(731);
}

// The rows of the stored size that pick a named entry: size, text number.
struct NamedShow {
    double size;
    int text;
};
// Texts 737 and 741 have no row, because their sizes 18 and 12 are already taken by the dot-matrix
// rows, which are searched first. The row for 11 catches 10.5 after rounding, and the one for 5
// catches 5.25.
constexpr std::array<NamedShow, 16> NamedShown = {{{36, 732},
                                                    {32, 733},
                                                    {28, 734},
                                                    {24, 735},
                                                    {21, 736},
                                                    {16, 738},
                                                    {15, 739},
                                                    {14, 740},
                                                    {11, 742},
                                                    {10.5, 742},
                                                    {9, 743},
                                                    {8, 744},
                                                    {7, 745},
                                                    {6, 746},
                                                    {5, 747},
                                                    {5.25, 747}}};

// The 'g' format drops trailing zeros, so a stored "020" is shown as "20".
QString plainNumber(double v)
{
    return QString::number(v, 'g', 15);
}

} // namespace

// ---- Font size --------------------------------------------------------------

bool Notice_LangChinese(int32_t lang)
{
    return lang == 2052 || lang == 1028 || lang == 3076;
}

bool Notice_LangChinese()
{
    return Notice_LangChinese(qm::lang().Sys_Lang[0]);
}

// Adds up the table sizes in the order NoticeSize_List appends them, so the two must change
// together. In a Chinese interface named is 7, points 23 and count 49; otherwise points is 7 and
// count 33.
NoticeSizeRuns NoticeSize_Runs()
{
    NoticeSizeRuns r;
    r.dots = 0;
    const bool chinese = Notice_LangChinese();
    r.named = chinese ? int(Dots.size()) : -1;
    r.points = int(Dots.size()) + (chinese ? int(Named.size()) : 0);
    r.count = r.points + int(PointSizes.size());
    return r;
}

QStringList NoticeSize_List()
{
    QStringList list;
    for (const DotRow &row : Dots)
        list << dotEntry(row);
    if (Notice_LangChinese()) {
        for (int t = 732; t <= 747; ++t)
            list << QM_ProPlay_Lang_Text(t);
    }
    for (const char *p : PointSizes)
        list << QString::fromLatin1(p);
    return list;
}

// Whole captions are compared before the leading number is read. Otherwise the dot-matrix entry
// for 16 would give 16 points instead of its 12.
NoticeSizeChoice NoticeSize_FromEntry(const QString &entry)
{
    NoticeSizeChoice c;
    for (const DotRow &row : Dots) {
        if (entry == dotEntry(row)) {
            c.points = row.points;
            return c;
        }
    }
    for (int i = 0; i < int(Named.size()); ++i) {
        const QString t = QM_ProPlay_Lang_Text(732 + i);
        // An empty text is skipped, since an empty box would otherwise match it and take that
        // row's size instead of falling through to 12 points with putBack.
        if (!t.isEmpty() && entry == t) {
            c.points = Named[size_t(i)];
            return c;
        }
    }
    const double v = textValue(entry);
    // No size, or none that a font can have: the 16-dot size, shown again.
    if (!(v > 0) || !std::isfinite(v)) {
        c.points = 12;
        c.putBack = true;
        return c;
    }
    c.points = v;
    return c;
}

QString NoticeSize_Digits(double points)
{
    if (!std::isfinite(points) || points < 0)
        points = 0;
    // Rounds half up, not to even as elsewhere: 10.5 has to become 11, the value NoticeSize_Shown
    // has a row for, while half to even would give 10.
    const double r = std::floor(points + 0.5);
    return zeroPadded(qint64(std::min(r, 999.0)), 3);
}

NoticeSizeChoice NoticeSize_Store(QString &fileFont, const QString &entry)
{
    const NoticeSizeChoice c = NoticeSize_FromEntry(entry);
    put(fileFont, FontWidth, 21, 3, NoticeSize_Digits(c.points));
    return c;
}

// Different choices can store the same digits, and the first match wins. The named size 18 (text
// 737) is stored as "018" and comes back as dot-matrix entry 1.
NoticeSizeShown NoticeSize_Shown(const QString &fileFont)
{
    NoticeSizeShown shown;
    const double s = number(fileFont, 21, 3);
    for (int i = 0; i < int(Dots.size()); ++i) {
        if (s == Dots[size_t(i)].points) {
            shown.entry = i;
            shown.text = dotEntry(Dots[size_t(i)]);
            return shown;
        }
    }
    for (const NamedShow &row : NamedShown) {
        if (s != row.size)
            continue;
        // Example: "011" matches text 742, giving entry 7 + (742 - 732) = 17 in a Chinese
        // interface. Elsewhere the named run is not in the list, so entry stays -1 and the box
        // gets the text "11".
        if (Notice_LangChinese()) {
            shown.entry = int(Dots.size()) + (row.text - 732);
            shown.text = QM_ProPlay_Lang_Text(row.text);
        } else {
            shown.text = plainNumber(s);
        }
        return shown;
    }
    shown.text = plainNumber(s);
    return shown;
}

// ---- Mode fields ----------------------------------------------------------------

std::optional<NoticeModeField> NoticeMode_Field(int index)
{
    switch (index) {
    case 0:
        return NoticeModeField{13, 4, 9999, false};
    case 1:
        return NoticeModeField{29, 2, 99, true};
    case 2:
    case 4:
        return NoticeModeField{32, 2, 99, true};
    case 3:
    case 5:
        return NoticeModeField{21, 6, 999999, false};
    default:
        return std::nullopt;
    }
}

int64_t NoticeMode_Value(const QString &text, int64_t limit)
{
    return clampRound(textValue(text), 0, limit);
}

// The minimum of 1 for pixels and counts is not applied here, only in NoticeMode_Shown: a typed 0
// is stored as "00" and shown as 1.
bool NoticeMode_Store(QString &fileMove, int index, const QString &text)
{
    const auto f = NoticeMode_Field(index);
    if (!f)
        return false;
    put(fileMove, MoveWidth, f->column, f->width, zeroPadded(NoticeMode_Value(text, f->limit), f->width));
    return true;
}

QString NoticeMode_Shown(const QString &fileMove, int index)
{
    const auto f = NoticeMode_Field(index);
    if (!f)
        return QStringLiteral("0");
    int64_t n = clampRound(number(fileMove, f->column, f->width), 0, f->limit);
    if (f->atLeastOne && n < 1)
        n = 1;
    return QString::number(n);
}

// ---- Time window ------------------------------------------------------------------

NoticeTimes NoticeTime_Read(const QString &fileInfo)
{
    // Example: "00000150" is 1.5 and becomes 2 seconds, and "00000250" is 2.5 and also becomes 2.
    // The largest field rounds to 1000000, well within int32_t.
    auto secs = [&](int col) { return int32_t(clampRound(number(fileInfo, col, 8) / 100.0, 0, 99999999)); };
    return NoticeTimes{secs(31), secs(39), secs(47)};
}

bool NoticeTime_Store(QString &fileInfo, int which, int32_t seconds)
{
    if (which != 1 && which != 2)
        return false;
    // Widened before the multiplication so that a large count of seconds can't overflow 32 bits.
    // 75 seconds become 7500, stored as "00007500". Eight digits hold at most 999999 seconds.
    const qint64 hundredths = qint64(std::max<int32_t>(seconds, 0)) * 100;
    put(fileInfo, InfoWidth, which == 1 ? 39 : 47, 8, zeroPadded(hundredths, 8));
    return true;
}

// Length, start and end lie side by side, so one write resets them together. With a length of 0,
// NoticeTime_StartLeft and NoticeTime_EndLeft then put the markers at the two ends of the bar.
void NoticeTime_Clear(QString &fileInfo)
{
    put(fileInfo, InfoWidth, 31, 24, QString(24, u'0'));
}

// 3725 seconds give 1, 2 and 5. Negative input counts as 0, and hours don't wrap at 24: 90000
// seconds give 25 hours.
NoticeHms NoticeTime_Hms(int32_t seconds)
{
    seconds = std::max<int32_t>(seconds, 0);
    return NoticeHms{seconds / 3600, (seconds % 3600) / 60, seconds % 60};
}

int32_t NoticeTime_Seconds(int32_t hours, int32_t minutes, int32_t seconds)
{
    return hours * 3600 + minutes * 60 + seconds;
}

// The track is shorter than the bar by one marker, so a marker at its far end still lies inside.
// Bar 210, marker 10, length 100 and start 25 give 0.25 x 200 = 50. The length test also prevents
// a division by zero.
double NoticeTime_StartLeft(const NoticeTimes &t, double barWidth, double markerWidth)
{
    const double track = std::max(0.0, barWidth - markerWidth);
    if (t.length > 0 && t.start < t.length)
        return std::max(0.0, double(t.start) / double(t.length) * track);
    return 0;
}

// Uses the same track as NoticeTime_StartLeft, but falls back to its right end, so an unknown
// length shows the whole video as chosen.
double NoticeTime_EndLeft(const NoticeTimes &t, double barWidth, double markerWidth)
{
    const double track = std::max(0.0, barWidth - markerWidth);
    if (t.length > 0 && t.end < t.length)
        return std::max(0.0, double(t.end) / double(t.length) * track);
    return track;
}

// ---- Volume, mute, display mode, loop ------------------------------------

int NoticeVolume_Of(const QString &fileInfo)
{
    return int(clampRound(number(fileInfo, 55, 3), 0, 100));
}

void NoticeVolume_Store(QString &fileInfo, int volume)
{
    put(fileInfo, InfoWidth, 55, 3, zeroPadded(std::clamp(volume, 0, 100), 3));
}

double NoticeVolume_ThumbLeft(double barWidth, double thumbWidth, int volume)
{
    return (barWidth - thumbWidth) * double(std::clamp(volume, 0, 100)) / 100.0;
}

bool NoticeMute_On(const QString &fileInfo)
{
    return digitOne(fileInfo, 58);
}

// A blank column counts as not muted, so the first toggle of a fresh string mutes.
bool NoticeMute_Toggle(QString &fileInfo)
{
    const bool muted = !NoticeMute_On(fileInfo);
    put(fileInfo, InfoWidth, 58, 1, muted ? QStringLiteral("1") : QStringLiteral("0"));
    return muted;
}

// An empty list (count 0) also gives 0, so the caller must check that entry 0 exists before
// selecting it.
int NoticeDisplay_Shown(const QString &fileInfo, int count)
{
    const double n = number(fileInfo, 60, 1);
    if (n < 0 || n > double(count - 1))
        return 0;
    return int(n);
}

void NoticeDisplay_Store(QString &fileInfo, int index)
{
    // Limited to one digit, since a second one would not fit column 60.
    put(fileInfo, InfoWidth, 60, 1, QString::number(std::clamp(index, 0, 9)));
}

bool NoticeLoop_On(const QString &fileInfo)
{
    return columns(fileInfo, 61, 1) == u"1";
}

void NoticeLoop_Store(QString &fileInfo, bool on)
{
    put(fileInfo, InfoWidth, 61, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- The two bars' drag ------------------------------------------------------

bool NoticeSlide_Press(NoticeSlide &s, int16_t bar, double x, const NoticeBars &b, bool ready, bool hasItem)
{
    if (!ready || !hasItem)
        return false;
    int16_t thumb = 0;
    double left = 0;
    if (bar == NoticeBar_Volume) {
        thumb = NoticeThumb_Volume;
        left = b.volumeThumbLeft;
    } else if (bar == NoticeBar_Time) {
        // The ranges include the left edge and exclude the right one, so markers that just touch
        // never both claim a pixel. Where they overlap, the start marker is taken.
        if (b.startLeft <= x && x < b.startLeft + b.markerWidth) {
            thumb = NoticeThumb_Start;
            left = b.startLeft;
        } else if (b.endLeft <= x && x < b.endLeft + b.markerWidth) {
            thumb = NoticeThumb_End;
            left = b.endLeft;
        } else {
            return false;
        }
    } else {
        return false;
    }
    s.Live_SlideThumb = thumb;
    s.Live_SlideBar = bar;
    s.Live_SlideDrag = -1;
    // Keeps the distance between pointer and thumb so that the thumb doesn't jump on the first
    // move. On the volume bar it can be negative: thumb at 50, press at 30 gives -20.
    s.Live_SlideGrip = int32_t(roundHalfEven(x - left));
    // Cleared here so that a click without a move stores nothing on release.
    s.moved = false;
    return true;
}

std::optional<NoticeSlideMove> NoticeSlide_Move(NoticeSlide &s, int16_t bar, double x, const NoticeBars &b)
{
    // Moves on the bar that isn't held are ignored, so the two bars can send their events here
    // without checking first.
    if (s.Live_SlideDrag != -1 || bar != s.Live_SlideBar)
        return std::nullopt;
    const double g = s.Live_SlideGrip;
    const double w = bar == NoticeBar_Volume ? b.volumeWidth - b.volumeThumbWidth : b.timeWidth - b.markerWidth;
    if (s.Live_SlideThumb == NoticeThumb_Start) {
        // The markers may touch but not cross. With the end marker at 150, markers 10 wide and a
        // grip of 4, x stops at 144, which puts the start marker's left at 140.
        const double limit = roundHalfEven(b.endLeft - b.markerWidth + g);
        if (x > limit)
            x = limit;
    } else if (s.Live_SlideThumb == NoticeThumb_End) {
        const double limit = roundHalfEven(b.startLeft + b.markerWidth + g);
        if (x < limit)
            x = limit;
    }
    NoticeSlideMove m;
    m.thumb = s.Live_SlideThumb;
    if (x < g) {
        m.left = 0;
        m.value = 0;
    } else if (x <= w + g) {
        m.left = x - g;
        // A bar no wider than its thumb has no track to measure on.
        m.value = w + g > 0 ? int32_t(clampRound(x * 100.0 / (w + g), 0, 100)) : 0;
    } else {
        m.left = std::max(0.0, w);
        m.value = 100;
    }
    // Kept per bar for NoticeSlide_Release, which gets no position of its own and stores the last
    // move's percent.
    s.Live_SlideValue[bar] = m.value;
    s.moved = true;
    return m;
}

NoticeSlideDrop NoticeSlide_Release(NoticeSlide &s, int16_t bar, bool hasItem, int32_t videoLength)
{
    // Both flags are read before the record is reset below. The reset happens on any release, even
    // one that stores nothing, so a hold can't outlive it.
    const bool held = s.Live_SlideDrag == -1 && bar == s.Live_SlideBar;
    const bool moved = s.moved;
    s.Live_SlideDrag = 0;
    s.moved = false;
    NoticeSlideDrop d;
    if (!held || !moved || !hasItem)
        return d;
    if (bar == NoticeBar_Volume) {
        d.kind = NoticeSlideDrop::Volume;
        d.volume = s.Live_SlideValue[NoticeBar_Volume];
    } else {
        d.kind = NoticeSlideDrop::Time;
        // Thumb numbers 1 and 2 double as the which of NoticeTime_Store; renumbering one side
        // would write the wrong time.
        d.which = s.Live_SlideThumb;
        // A 200 second video at 25 percent gives 50 seconds. The limit 999999 is the most
        // NoticeTime_Store can write in eight digits once multiplied by 100.
        d.seconds = int32_t(
            clampRound(double(std::max(videoLength, 0)) * s.Live_SlideValue[NoticeBar_Time] / 100.0, 0, 999999));
    }
    return d;
}

bool NoticeSlide_Apply(QString &fileInfo, const NoticeSlideDrop &d)
{
    switch (d.kind) {
    case NoticeSlideDrop::Volume:
        NoticeVolume_Store(fileInfo, d.volume);
        return true;
    case NoticeSlideDrop::Time:
        return NoticeTime_Store(fileInfo, d.which, d.seconds);
    case NoticeSlideDrop::None:
        break;
    }
    return false;
}

// ---- Colours ------------------------------------------------------------------------

QString NoticeColor_Field(uint32_t value)
{
    return fixedWidth(QString::number(value, 16).toUpper(), 8);
}

// Index 0 and 1 live in FileFont, index 2 in FileInfo, which is why both strings are passed. The
// columns must match those in NoticeColor_Write. For index 1 the gradient values stay 0 and
// plainOnly is set.
std::optional<NoticeColor> NoticeColor_Read(const QString &fileFont, const QString &fileInfo, int index)
{
    NoticeColor c;
    auto two = [](const QString &s, int col) { return int32_t(clampRound(number(s, col, 2), 0, 99)); };
    auto one = [](const QString &s, int col) { return int32_t(clampRound(number(s, col, 1), 0, 9)); };
    switch (index) {
    case 0:
        c.value = uint32_t(colourValue(columns(fileFont, 28, 8)));
        c.mode = two(fileFont, 55);
        c.show = two(fileFont, 57);
        c.check = one(fileFont, 59);
        return c;
    case 1:
        c.value = uint32_t(colourValue(columns(fileFont, 36, 8)));
        c.plainOnly = true;
        return c;
    case 2:
        c.value = uint32_t(colourValue(columns(fileInfo, 4, 8)));
        c.mode = two(fileInfo, 13);
        c.show = two(fileInfo, 15);
        c.check = one(fileInfo, 17);
        return c;
    default:
        return std::nullopt;
    }
}

bool NoticeColor_Write(QString &fileFont, QString &fileInfo, int index, const NoticeColor &c)
{
    // Limited before padding so that the gradient numbers keep to their two, two and one columns.
    const QString mode = zeroPadded(std::clamp(c.mode, 0, 99), 2);
    const QString show = zeroPadded(std::clamp(c.show, 0, 99), 2);
    const QString check = zeroPadded(std::clamp(c.check, 0, 9), 1);
    switch (index) {
    case 0:
        put(fileFont, FontWidth, 28, 8, NoticeColor_Field(c.value));
        put(fileFont, FontWidth, 55, 2, mode);
        put(fileFont, FontWidth, 57, 2, show);
        put(fileFont, FontWidth, 59, 1, check);
        return true;
    case 1:
        // The gradient values in c are ignored here, and the text colour's gradient in columns
        // 55-59 stays as it was.
        put(fileFont, FontWidth, 36, 8, NoticeColor_Field(c.value));
        return true;
    case 2:
        put(fileInfo, InfoWidth, 4, 8, NoticeColor_Field(c.value));
        put(fileInfo, InfoWidth, 13, 2, mode);
        put(fileInfo, InfoWidth, 15, 2, show);
        put(fileInfo, InfoWidth, 17, 1, check);
        return true;
    default:
        return false;
    }
}

// ---- Font name, styles, shadow, alignment ---------------------------------

QString NoticeFont_Name(const QString &fileFont)
{
    QString name = columns(fileFont, 1, 20);
    qsizetype n = name.size();
    while (n > 0 && name.at(n - 1) == u' ')
        --n;
    name.truncate(n);
    return name;
}

void NoticeFont_Store(QString &fileFont, const QString &name)
{
    put(fileFont, FontWidth, 1, 20, fixedWidth(name, 20));
}

namespace {
// Columns count from 1, so 0 is free to mean that the button has no style. NoticeStyle_On and
// NoticeStyle_Store both test for it before touching the string.
int styleColumn(int button)
{
    switch (button) {
    case 5:
        return 24;
    case 6:
        return 25;
    case 7:
        return 26;
    default:
        return 0;
    }
}
} // namespace

bool NoticeStyle_On(const QString &fileFont, int button)
{
    const int col = styleColumn(button);
    return col > 0 && digitOne(fileFont, col);
}

bool NoticeStyle_Store(QString &fileFont, int button, bool on)
{
    const int col = styleColumn(button);
    if (col == 0)
        return false;
    put(fileFont, FontWidth, col, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

bool NoticeShadow_On(const QString &fileFont)
{
    return columns(fileFont, 44, 1) == u"1";
}

void NoticeShadow_Store(QString &fileFont, bool on)
{
    put(fileFont, FontWidth, 44, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int NoticeAlign_Of(const QString &fileFont)
{
    const double a = number(fileFont, 45, 1);
    if (a == 1.0)
        return 1;
    if (a == 2.0)
        return 2;
    return 0;
}

void NoticeAlign_Store(QString &fileFont, int alignment)
{
    if (alignment < 0 || alignment > 2)
        alignment = 0;
    put(fileFont, FontWidth, 45, 1, QString::number(alignment));
}

// Button order and stored numbers differ: centre is stored as 2 but sits on button 9, right is
// stored as 1 but sits on button 10. NoticeAlign_FromButton must stay the exact reverse.
int NoticeAlign_Button(int alignment)
{
    switch (alignment) {
    case 2:
        return 9;
    case 1:
        return 10;
    default:
        return 8;
    }
}

std::optional<int> NoticeAlign_FromButton(int button)
{
    switch (button) {
    case 8:
        return 0;
    case 9:
        return 2;
    case 10:
        return 1;
    default:
        return std::nullopt;
    }
}

// ---- Effects ---------------------------------------------------------------------------

void NoticeEffect_Store(QString &fileMove, int code)
{
    put(fileMove, MoveWidth, 1, 4, zeroPadded(std::clamp(code, 0, 9999), 4));
}

// Columns 5-8, between the entry effect and this field, are left as they are.
void NoticeDemo_Store(QString &fileMove, int code)
{
    put(fileMove, MoveWidth, 9, 4, zeroPadded(std::clamp(code, 0, 9999), 4));
}

int NoticeEffect_Code(const QString &fileMove)
{
    return int(clampRound(number(fileMove, 1, 4), 0, 9999));
}

// The hundreds of the code choose the family and the rest the entry: 315 joins I_EDIT_IN(3) and
// I_EDIT_IN3(15). Code 25 is family 0 with entry 25, so its second part is I_EDIT_IN0_IN0(4).
// Codes from 800 up give nothing.
std::optional<QString> NoticeEffect_Caption(int code, const NoticeMenuCaption &caption)
{
    // Calling an empty std::function throws, so a missing lookup is turned away first.
    if (!caption || code < 0)
        return std::nullopt;
    const int family = code / 100;
    const int entry = code % 100;
    if (family > 7)
        return std::nullopt;
    const std::optional<QString> head = caption(QStringLiteral("I_EDIT_IN"), family);
    if (!head)
        return std::nullopt;
    std::optional<QString> tail;
    if (family > 0)
        tail = caption(QStringLiteral("I_EDIT_IN%1").arg(family), entry);
    else if (entry < 21)
        tail = caption(QStringLiteral("I_EDIT_IN0"), entry);
    else
        tail = caption(QStringLiteral("I_EDIT_IN0_IN0"), entry - 21);
    if (!tail)
        return std::nullopt;
    return *head + *tail;
}

// ---- Preview ---------------------------------------------------------------------------

NoticePreviewRect NoticePreview_Rect(int boxWidth, int boxHeight, int screenWidth, int screenHeight,
                                     int sourceWidth, int sourceHeight, int vertical)
{
    // A screen side of 0 or less leaves that side of the result 0 instead of dividing by it. Box
    // 320 x 180, screen 1920 x 1080 and source 960 x 216 give 160 x 36.
    NoticePreviewRect r;
    if (screenWidth > 0)
        r.width = int(clampRound(double(boxWidth) / screenWidth * sourceWidth, 0, 1 << 24));
    if (screenHeight > 0)
        r.height = int(clampRound(double(boxHeight) / screenHeight * sourceHeight, 0, 1 << 24));
    // In that example the top is (180 - 36) / 2 = 72 for the middle and 144 for the bottom. A text
    // taller than the box gets a negative top in both cases, so its upper part lies outside.
    switch (vertical) {
    case 1:
        r.y = int(roundHalfEven((boxHeight - r.height) / 2.0));
        break;
    case 2:
        r.y = boxHeight - r.height;
        break;
    default:
        r.y = 0;
        break;
    }
    return r;
}

} // namespace qm::consoles
