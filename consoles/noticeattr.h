#pragma once
// The notice manager's item attributes without the window: how every control
// of the text and video tabs reads its value from the notice item's attribute
// strings (FileInfo 200, FileMove 50, FileFont 100 columns, counted from 1)
// and how a change is written back. The panels call these and only set their
// controls; nothing here shows anything.
//
// Text line (kind "01"):
//   FileFont 1-20 font name (cut or padded with blanks to 20), 21-23 size in
//   whole points, 24 / 25 / 26 bold, italic, underline ("1" on), 28-35 text
//   colour, 36-43 second colour (upper-case hexadecimal, left-aligned, blank
//   filled to 8), 44 shadow, 45 alignment ("0" left, "1" right, "2" centre),
//   55-56 / 57-58 / 59 the text colour's gradient (mode, show, check);
//   FileInfo 4-11 background colour, 13-14 / 15-16 / 17 its gradient;
//   FileMove 1-4 entry effect, 9-12 display mode, 13-16 entry speed, 21-26
//   stay seconds, 29-30 pixels per step, 32-33 play count.
// Video (kind "07"):
//   FileInfo 31-38 length, 39-46 start, 47-54 end of the played part (all in
//   hundredths of a second), 55-57 volume 0-100, 58 muted ("1"), 60 display
//   mode (the list's index), 61 loop ("1"); FileMove 21-26 stay, 32-33 count.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm::consoles {

// ---- Font size --------------------------------------------------------------

// True for the three Chinese interface languages (2052, 1028, 3076).
bool Notice_LangChinese(int32_t lang);
// True when the current interface language (Sys_Lang(0)) is Chinese.
bool Notice_LangChinese();

// The entries of the size box in the current language, in order: the seven
// dot-matrix heights ("16" + text 731 ... "128" + text 731), in a Chinese
// interface the sixteen named sizes (texts 732-747), then the 26 point sizes
// "5" ... "300".
QStringList NoticeSize_List();
// The first entry index of each run of NoticeSize_List (named sizes: -1
// outside a Chinese interface) and the number of entries.
struct NoticeSizeRuns {
    int dots = 0;
    int named = -1;
    int points = 7;
    int count = 0;
};
NoticeSizeRuns NoticeSize_Runs();

// A chosen or typed entry of the size box as points: the dot-matrix and named
// entries by their table (compared with the texts of the current language),
// any other text by its leading number; 0 or no number gives 12 points and
// putBack asks the box to show "12".
struct NoticeSizeChoice {
    double points = 12;
    bool putBack = false;
};
NoticeSizeChoice NoticeSize_FromEntry(const QString &entry);
// Points as the three stored digits, rounded with a half up (5.25 -> "005",
// 10.5 -> "011"); kept within 0 .. 999.
QString NoticeSize_Digits(double points);
// Writes a chosen or typed entry into FileFont 21-23; returns the choice.
NoticeSizeChoice NoticeSize_Store(QString &fileFont, const QString &entry);

// How the box shows a stored size (FileFont 21-23): the entry to select, or
// -1 with the text to put into the box. The first matching row decides: 12,
// 18, 23, 35, 47, 60, 96 the dot-matrix entries; in a Chinese interface 36,
// 32, 28, 24, 21, 16, 15, 14, 11 or 10.5, 9, 8, 7, 6, 5 or 5.25 the named
// ones; any other size its number as text (blank: "0").
struct NoticeSizeShown {
    int entry = -1;
    QString text;
};
NoticeSizeShown NoticeSize_Shown(const QString &fileFont);

// ---- Mode fields (entry speed, pixels, count, stay) -------------------------

// The field that mode box index 0-5 edits: FileMove columns, width and limit.
struct NoticeModeField {
    int column = 0;
    int width = 0;
    int64_t limit = 0;
    bool atLeastOne = false; // shown as 1 when below 1 (pixels and counts)
};
// Index 0 speed (13, 4, 9999), 1 pixels (29, 2, 99), 2 count (32, 2, 99),
// 3 stay (21, 6, 999999), 4 count, 5 stay. Nothing for another index.
std::optional<NoticeModeField> NoticeMode_Field(int index);
// A mode box's text as its stored number: the leading number, rounded to
// whole (halves to even), limited to 0 .. limit.
int64_t NoticeMode_Value(const QString &text, int64_t limit);
// Writes the box's text into its field; false (nothing written) for an
// index without a field.
bool NoticeMode_Store(QString &fileMove, int index, const QString &text);
// The number the box shows for the stored field (plain decimal text).
QString NoticeMode_Shown(const QString &fileMove, int index);

// ---- Time window of the video -------------------------------------------------

// The item's length, start and end in whole seconds (hundredths / 100, halves
// to even; a blank or non-numeric field counts 0).
struct NoticeTimes {
    int32_t length = 0;
    int32_t start = 0;
    int32_t end = 0;
};
NoticeTimes NoticeTime_Read(const QString &fileInfo);
// Stores seconds x 100 as eight digits into 39-46 (which 1) or 47-54 (which
// 2); false for another which.
bool NoticeTime_Store(QString &fileInfo, int which, int32_t seconds);
// A new video file: columns 31-54 become 24 zeros.
void NoticeTime_Clear(QString &fileInfo);
// Hours, minutes and seconds of a count of seconds (the pickers' time of day).
struct NoticeHms {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
};
NoticeHms NoticeTime_Hms(int32_t seconds);
int32_t NoticeTime_Seconds(int32_t hours, int32_t minutes, int32_t seconds);
// Marker lefts on a bar of inner width barWidth with markers markerWidth
// wide: the start marker at start / length of the track, or the left end when
// start >= length; the end marker likewise, or the right end when end >= length.
double NoticeTime_StartLeft(const NoticeTimes &t, double barWidth, double markerWidth);
double NoticeTime_EndLeft(const NoticeTimes &t, double barWidth, double markerWidth);

// ---- Volume, mute, display mode, loop ------------------------------------

int NoticeVolume_Of(const QString &fileInfo); // 0 .. 100
void NoticeVolume_Store(QString &fileInfo, int volume);
// The volume thumb's left: (bar width - thumb width) x volume / 100.
double NoticeVolume_ThumbLeft(double barWidth, double thumbWidth, int volume);
bool NoticeMute_On(const QString &fileInfo);
// Switches column 58; returns true when the sound is now muted.
bool NoticeMute_Toggle(QString &fileInfo);
// The display-mode entry for a list of count entries: above the last index 0.
int NoticeDisplay_Shown(const QString &fileInfo, int count);
void NoticeDisplay_Store(QString &fileInfo, int index);
bool NoticeLoop_On(const QString &fileInfo);
void NoticeLoop_Store(QString &fileInfo, bool on);

// ---- The two bars' drag ------------------------------------------------------

// What the bars measure at the moment of the event (pixels).
struct NoticeBars {
    double volumeWidth = 0;      // scale width of the volume bar
    double volumeThumbWidth = 0; // its thumb
    double volumeThumbLeft = 0;
    double timeWidth = 0;        // scale width of the time bar
    double markerWidth = 0;      // both markers
    double startLeft = 0;
    double endLeft = 0;
};

enum : int16_t { NoticeBar_Volume = 0, NoticeBar_Time = 1 };
enum : int16_t { NoticeThumb_Volume = 0, NoticeThumb_Start = 1, NoticeThumb_End = 2 };

struct NoticeSlide {
    int16_t Live_SlideDrag = 0;          // -1 while a thumb is held
    int16_t Live_SlideBar = 0;           // the bar held
    int16_t Live_SlideThumb = 0;         // the thumb held
    int32_t Live_SlideValue[2] = {0, 0}; // the percent of each bar's last move
    int32_t Live_SlideGrip = 0;          // press minus the thumb's left
    bool moved = false;                  // the thumb moved since the press
};

// A press: grabs the volume thumb anywhere on the volume bar, a marker on the
// time bar (the start marker first). Nothing while not ready (Sys_Loading 0)
// or when the window in focus has no item. True when a thumb was grabbed.
bool NoticeSlide_Press(NoticeSlide &s, int16_t bar, double x, const NoticeBars &b, bool ready, bool hasItem);

struct NoticeSlideMove {
    int16_t thumb = 0;
    double left = 0;   // the thumb's new left
    int32_t value = 0; // percent 0 .. 100 (the bar's tool tip)
};
// A move while a thumb is held; nothing otherwise.
std::optional<NoticeSlideMove> NoticeSlide_Move(NoticeSlide &s, int16_t bar, double x, const NoticeBars &b);

// What a release stores: nothing, the volume, or a time of the video.
struct NoticeSlideDrop {
    enum Kind { None, Volume, Time } kind = None;
    int32_t volume = 0;
    int16_t which = 0;   // 1 start, 2 end
    int32_t seconds = 0; // videoLength x percent / 100, halves to even
};
// Ends the hold. Only a press that grabbed a thumb and a move since give
// something to store; each bar keeps its own value.
NoticeSlideDrop NoticeSlide_Release(NoticeSlide &s, int16_t bar, bool hasItem, int32_t videoLength);
// Applies a drop to the item in focus (volume digits or the time); true when
// something was written (a time: the caller shows the pickers again).
bool NoticeSlide_Apply(QString &fileInfo, const NoticeSlideDrop &d);

// ---- Colours ----------------------------------------------------------------

// A colour as stored: upper-case hexadecimal without leading zeros,
// left-aligned, blank filled to 8 (255 -> "FF      ").
QString NoticeColor_Field(uint32_t value);

// The picker's values of colour index 0 (text), 1 (second), 2 (background).
struct NoticeColor {
    uint32_t value = 0;
    int32_t mode = 0;
    int32_t show = 0;
    int32_t check = 0;
    bool plainOnly = false; // index 1: the colour alone
};
std::optional<NoticeColor> NoticeColor_Read(const QString &fileFont, const QString &fileInfo, int index);
// Writes the chosen values back (index 1 the colour alone); false for
// another index.
bool NoticeColor_Write(QString &fileFont, QString &fileInfo, int index, const NoticeColor &c);

// ---- Font name, styles, shadow, alignment ---------------------------------

QString NoticeFont_Name(const QString &fileFont); // 1-20 without trailing blanks
void NoticeFont_Store(QString &fileFont, const QString &name);
// Style buttons 5 (bold, 24), 6 (italic, 25), 7 (underline, 26).
bool NoticeStyle_On(const QString &fileFont, int button);
bool NoticeStyle_Store(QString &fileFont, int button, bool on);
bool NoticeShadow_On(const QString &fileFont);
void NoticeShadow_Store(QString &fileFont, bool on);
// The stored alignment 0 left, 1 right, 2 centre; any other value shows as 0.
int NoticeAlign_Of(const QString &fileFont);
void NoticeAlign_Store(QString &fileFont, int alignment);
// Button 8 left, 9 centre, 10 right: the button of an alignment, and the
// alignment of a button (nothing for another button).
int NoticeAlign_Button(int alignment);
std::optional<int> NoticeAlign_FromButton(int button);

// ---- Effects -------------------------------------------------------------------

// Writes the entry-effect code into FileMove 1-4 and the display mode into
// 9-12, as four digits.
void NoticeEffect_Store(QString &fileMove, int code);
void NoticeDemo_Store(QString &fileMove, int code);
int NoticeEffect_Code(const QString &fileMove);

// The caption of a menu element, by array name ("I_EDIT_IN", "I_EDIT_IN0" ...
// "I_EDIT_IN7", "I_EDIT_IN0_IN0") and index; nothing when the array has no
// such element.
using NoticeMenuCaption = std::function<std::optional<QString>(const QString &array, int index)>;
// The entry effect's caption: the family's caption followed by its entry's
// (family 0: I_EDIT_IN0(e) below 21, else I_EDIT_IN0_IN0(e - 21)). Nothing
// when the family or the entry has no menu element.
std::optional<QString> NoticeEffect_Caption(int code, const NoticeMenuCaption &caption);

// ---- Preview -------------------------------------------------------------------

// Where the preview box shows the drawn text window: the whole screen maps onto
// the box, each axis on its own scale; left 0, the top by the vertical place
// (0 top, 1 middle, 2 bottom).
struct NoticePreviewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
NoticePreviewRect NoticePreview_Rect(int boxWidth, int boxHeight, int screenWidth, int screenHeight,
                                     int sourceWidth, int sourceHeight, int vertical);

} // namespace qm::consoles
