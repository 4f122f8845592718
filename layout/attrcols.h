#pragma once
// The named columns of the page, window and item-animation attribute strings
// (PageInfo, WinInfo, FileMove) with typed readers and writers, so that the
// editors, the renderer and the player never spell a column number.
//
// Every write is in place: it overwrites at most the field's columns and never
// changes the length of the string (a field beyond the end of a short string is
// not written). The strings are padded to their widths when they are made and
// when a document is read.
//
//   numbers  decimal digits zero-padded to the field's width; a longer number
//            keeps its first digits (150 into two columns is "15"); negative
//            values are written as 0. Read as the leading decimal number, blanks
//            ignored; blank or no number reads 0.
//   flags    one column: "1" on, "0" or blank off.
//   colours  eight columns: upper-case hexadecimal without leading zeros, then
//            blanks (255 is "FF" and six blanks, none is "1" and seven blanks).
//            Read as hexadecimal, blanks ignored, up to the first other
//            character: blanks and garbage read 0. Values are in blue-green-red
//            order; 1 means none.
//   times    eight columns "HH:mm:ss", or eight blanks for none.
//   texts    blank padded: a write blanks the whole field first.

#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>

namespace qm {

struct TextField {
    int col;
    int width;
};
struct NumField {
    int col;
    int width;
};
struct FlagField {
    int col;
    static constexpr int width = 1;
};
struct ColourField {
    int col;
    static constexpr int width = 8;
};
struct TimeField {
    int col;
    static constexpr int width = 8;
};

// The colour value that means none (transparent).
inline constexpr int32_t Attr_ColourNone = 1;

// PageInfo (100 columns). The insert-area fields count only on the queue
// insert area page of a screen.
namespace PageInfoCol {
inline constexpr TextField Title{1, 10};   // page title (the tree shows it without trailing blanks)
inline constexpr NumField PlayMode{11, 1}; // 0 count, 1 seconds, 2 repeat; other content is 0 (pagePlayMode)
inline constexpr NumField Count{12, 2};    // count mode: times played, shown as at least 1
inline constexpr NumField Seconds{14, 8};  // seconds mode: play time in seconds
inline constexpr FlagField TopFixedShown{22};   // the top fixed area shows with this page
inline constexpr FlagField BottomBackShown{23}; // the bottom background area shows with this page
inline constexpr NumField HoldSeconds{24, 2};   // count mode: seconds the page stays after its rounds
inline constexpr NumField MainWindow{26, 2};    // 0 none, n window slot n - 1 decides when the page is done
inline constexpr NumField Timing{28, 3}; // 0 none, 1 stopped, 2 inside the times, 3 outside, 10 + N as page N
inline constexpr NumField StartMonth{31, 2}; // timing fields 31-46: two blanks when not set
inline constexpr NumField EndMonth{33, 2};
inline constexpr NumField StartDay{35, 2};
inline constexpr NumField EndDay{37, 2};
inline constexpr NumField StartHour{39, 2};
inline constexpr NumField EndHour{41, 2};
inline constexpr NumField StartMinute{43, 2};
inline constexpr NumField EndMinute{45, 2};
inline constexpr NumField Weekdays{47, 3};     // bit 0 Monday .. bit 6 Sunday; 0 and 127 every day
inline constexpr NumField InsertEvery{50, 2};  // insert area: play pages between turns; 0 uses InsertPageTime
inline constexpr TimeField InsertPageTime{52}; // insert area: play time of the pages between turns
inline constexpr TimeField InsertTime{62};     // insert area: how long the insert area plays at each turn
inline constexpr FlagField TurnFlag{70};       // tested by the player during the insert turns; never written
} // namespace PageInfoCol

// WinInfo (50 columns), one per window slot.
namespace WinInfoCol {
inline constexpr NumField Unused1{1, 2};     // "00" in new windows
inline constexpr NumField PictureMode{3, 1}; // 0 automatic, 1 stretch, 2 centre, 3 tile, 4 normal
inline constexpr FlagField Locked{4};        // the canvas does not move or size the window
inline constexpr FlagField Wait{5};          // the window waits to appear
inline constexpr NumField Unused6{6, 1};     // "0" in new windows
inline constexpr NumField BorderStyle{7, 1}; // 0 none, 1 single, 2 double, 3 bold, 4 dashed
inline constexpr ColourField BorderColour{8};
inline constexpr ColourField BackColour{16};       // 1 = none
inline constexpr NumField GradientShape{24, 2};    // the colour picker's Color_Mode
inline constexpr NumField GradientSequence{26, 2}; // the colour picker's Color_Show
inline constexpr NumField GradientReverse{28, 1};  // the colour picker's Color_Check
inline constexpr NumField Corner{29, 3};           // corner rounding in percent of the larger side
inline constexpr NumField LineWidth{32, 2};        // border width in pixels, shown as at least 1
inline constexpr FlagField DisplayConversion{34};  // the renderer converts the border for the display
} // namespace WinInfoCol

// FileMove (50 columns), one per item slot. The editor offers the display modes
// 0 show, 1 blink, 2 still; the player holds the item on 10 and plays 2 as show.
namespace FileMoveCol {
inline constexpr NumField Entry{1, 4};       // entry effect: family * 100 + variant; 0 random, 1 immediate
inline constexpr TextField ExitEffect{5, 4}; // reserved, stays blank
inline constexpr NumField Display{9, 4};     // during the stay: 0 show, 1 blink, 2 still
inline constexpr NumField Speed{13, 4};      // entry speed 0 .. 9999, 0 the fastest
inline constexpr NumField Stay{21, 6};       // stay time in seconds
inline constexpr NumField Pixels{27, 4};     // pixels per effect step, shown as at least 1
inline constexpr FlagField ClearFirst{31};   // the window is cleared before the entry effect
inline constexpr NumField PlayCount{32, 4};  // plays of the item, shown as at least 1
} // namespace FileMoveCol

// ---- Readers and writers ---------------------------------------------------------

QString readField(const QString &s, TextField f);
// Blanks the field, then writes the first characters of text.
void writeField(QString &s, TextField f, const QString &text);

int32_t readField(const QString &s, NumField f);
void writeField(QString &s, NumField f, int64_t value);
// The field's number as Val reads it, unrounded (the player's timings).
double readValue(const QString &s, NumField f);
// The field's columns as stored (for readers with rules of their own).
QString fieldText(const QString &s, NumField f);
// The number as the editors show it: at least 1.
int32_t readFieldAtLeast1(const QString &s, NumField f);
// True when every column of the field is a blank (or lies beyond the string).
bool isBlankField(const QString &s, NumField f);
// Writes blanks over the field (a timing field that is not set).
void clearField(QString &s, NumField f);

bool readField(const QString &s, FlagField f);
void writeField(QString &s, FlagField f, bool on);

int32_t readField(const QString &s, ColourField f);
void writeField(QString &s, ColourField f, int32_t colour);
// The colour digits as stored in eight columns ("FF      ").
QString colourText(int32_t colour);

// The time of the field; an invalid QTime for eight blanks or a text that is no time.
QTime readField(const QString &s, TimeField f);
// Seconds of the field as the player counts them: hours * 3600 + minutes * 60
// + seconds, each read as a number (blanks read 0).
int32_t readSeconds(const QString &s, TimeField f);
// "HH:mm:ss"; an invalid time writes eight blanks.
void writeField(QString &s, TimeField f, QTime t);

// ---- Readings with rules of their own ---------------------------------------------

// Play mode of a page: 0 count, 1 seconds, 2 repeat; anything else in column 11 is 0.
int16_t pagePlayMode(const QString &pageInfo);
// Whether the page's weekday mask lets it play on dayOfWeek (1 Monday .. 7 Sunday).
bool pageWeekdayAllows(const QString &pageInfo, int dayOfWeek);

// ---- New records --------------------------------------------------------------------
// What each creator of the editor writes; every other change is an in-place
// write of one field. Widths are the fill widths of the layout state.

// The blank strings of a new layout: PageInfo 100 blanks, PageInfo1 50,
// WinInfo 50, FileMove 50 (PageInfo2, PageInfo3 and WinPic are empty).
QString blankPageInfo();
QString blankPageInfo1();
QString blankWinInfo();
QString blankFileMove();

// PageInfo of a page inserted behind the page whose PageInfo is before: that
// text padded to its width with the title blanked, so the new page plays as
// the page before it and shows no title.
QString newPageInfo(const QString &before);

// One window as a creator makes it: attribute string, rectangle in display
// pixels and background pictures (empty in every template).
struct WinTemplate {
    QString WinInfo;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    QString WinPic;
};

// Window 0 of a new page: no border, yellow border colour, no background,
// covering the whole screen.
WinTemplate newPageWindow(int32_t screenWidth, int32_t screenHeight);
// A window added as the first of its page or behind a window that covers the
// whole screen: at 20, 20 of half the screen's size (halves to even); on a
// function page with a single yellow border, on a play page with none.
WinTemplate newDefaultWindow(bool functionPage, int32_t screenWidth, int32_t screenHeight);
// A window added behind a smaller window: its WinInfo and size, 16 pixels
// further right and down (kept within 32 bits).
WinTemplate copiedWindow(const QString &winInfo, int32_t left, int32_t top, int32_t width, int32_t height);

// FileMove of a new item: blanks with speed "0010", or, when the window's
// previous item has the same kind (sameKindPrevious not null), a copy of that
// item's FileMove padded to its width in which the entry code "0001"
// (immediate) becomes "0000" (random); then columns 32-33 (the first two of the
// play count) "00".
QString newFileMove(const QString *sameKindPrevious = nullptr);

// ---- WinPic ------------------------------------------------------------------------

// The window's background pictures as a counted list: a three-digit count, then
// the paths separated by character 1 ("001" and the path for one picture); empty
// for none. Empty paths are left out; at most 999 paths are kept.
QString winPicOf(const QStringList &paths);
// The paths of a counted list (a single path without a count is one picture).
QStringList winPicPaths(const QString &winPic);

} // namespace qm
