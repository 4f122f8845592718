#pragma once
// The media item editor QM_Opt_ToolsAvi of video ("07"), Flash ("08") and
// music ("09") items, without its window: the loader, the play list, the play
// range and display settings and the daily time slots. Every handler writes
// the current item at once (Current_Item) and marks the screen modified;
// only a few redraw it (invert, background colour) and the preview opens it
// afresh. The window (aviedit_ui.h) shows AviView and sends the user's
// actions here.
//
// Stored columns (FileInfo, 1-based): 4-11 background colour (Flash), 12
// invert, 13-17 the colour picker's further values, 30 timing on, 31-38
// length of the first file, 39-46 start, 47-54 end (hundredths of a second;
// frames for Flash), 55-57 volume, 58 mute, 59 lock, 60 display mode, 61
// loop, 62-64 speed, 107-109 weekday mask (bit 0 Monday), 110-114 and
// 115-119 first and last day "MM-dd", 120-169 five slots "HH:mm" start and
// end. FileMove 21-26 stay seconds. FilePath the play list (playlist.h).
//
// Loading never writes: a speed beyond the list shows "auto" and stays
// stored as it is; a display mode beyond the list shows "auto".

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm::editor::media {

// The play-list limit: files read from or stored in one play list.
inline constexpr int Max_Capture = 50;

// Slider sizes in pixels: the volume box and its knob, the range bar and its two markers.
inline constexpr int Volume_BoxWidth = 51, Volume_BoxHeight = 23, Volume_KnobWidth = 10;
inline constexpr int Range_BoxWidth = 181, Range_BoxHeight = 11, Range_ThumbWidth = 17, Range_ThumbHeight = 8;

// Window widths in twips: narrow (timing frame hidden) and wide.
inline constexpr int Avi_NarrowTwips = 6150, Avi_WideTwips = 9550;

enum class AviKind { Video, Flash, Music };
// "08" Flash, "09" music, anything else video.
AviKind Avi_Kind(const QString &kindCode);

// Texts of our own: the timing frame's captions.
enum : int32_t {
    Text_UseTiming = 30540,      // the timing switch
    Text_TimingSettings = 30541, // the timing frame
    Text_TimingDate = 30542,     // label of the date row
    Text_TimingWeek = 30543,     // label of the weekday rows
    Text_Monday = 30544,         // 30544 .. 30550 Monday .. Sunday
};

// What the window shows; filled by the presenter, read by the window.
struct AviView {
    AviKind kind = AviKind::Video;
    int32_t captionText = 447; // 447 video, 448 Flash, 449 music
    int icon = 9;              // picture of the kind in the main window's image list
    int widthTwips = Avi_NarrowTwips;
    bool wideEnabled = false; // toolbar button 14 (bottom background area only)
    bool discEnabled = true;  // toolbar button 1 (not for Flash)

    // Play list: ListPlay(0) folders and ListPlay(1) names, parallel.
    QStringList folders, names;
    std::vector<bool> selected; // selection of the names list, one per row
    int currentRow = -1;
    QString listTip; // the current entry's full path
    QString sspSum;  // "position/count"

    QString stayText; // ComboMode(0)

    bool rangeVisible = true;     // start, end and time bar (first entry only)
    QTime startTime, endTime;     // video and music
    QString startFrame, endFrame; // Flash
    int startThumb = 0, endThumb = Range_BoxWidth - Range_ThumbWidth;

    bool muted = false;
    int volumeKnob = Volume_BoxWidth - Volume_KnobWidth;
    QString volumeTip;

    int displayMode = 0; // row of ComboNo(0), 0 .. 6
    int speed = 0;       // row of ComboNo(1), 0 .. 30
    bool loop = false, lock = false, invert = false;
    int32_t colour = 1; // Flash background colour, 1 none

    bool timingOn = false;
    std::array<bool, 7> weekdays{}; // Monday .. Sunday
    QDate firstDay, lastDay;        // null: no date
    QStringList slotRows;           // five rows "1.08:00-12:00"
    int slotRow = 0;
    QTime slotStart, slotEnd;
};

// What the editor reaches outside itself. Empty hooks do nothing (or choose nothing).
struct AviHooks {
    // The live volume of the window's media (QM_ProPlay_Mci_Audio_Set).
    std::function<void(int32_t level)> Audio_Set;
    // The help window with a help text number.
    std::function<void(int32_t text)> Help_Info;
    // The main window's play control (1 stop).
    std::function<void(int16_t index)> Play_Click;
    // The open-file dialog: filter (descriptions and patterns split by "|")
    // and title; the chosen full paths, nothing when cancelled.
    std::function<std::optional<QStringList>(const QString &filter, const QString &title)> Files_Choose;
    // The folder browser: the chosen folder, empty when none was chosen.
    std::function<QString(const QString &title)> Folder_Choose;
    // The roots of the mounted optical discs.
    std::function<QStringList()> Optical_Roots;
    // A message box: text and title by number, warning icon.
    std::function<void(int32_t text, int32_t title)> Prompt_Box;
    // The colour picker: true when a colour was chosen (the four values then hold it).
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check)> Colour_Pick;
    // The view changed (the window shows it again).
    std::function<void()> View_Changed;
};

// The editor's state (reached through qm::ctx()).
struct AviEditState {
    AviView view;
    int32_t File_Count = 1;   // entries of the play list
    int32_t File_No = 1;      // 1-based current entry
    int32_t Media_Length = 0; // length of the first entry: seconds (frames for Flash)
    int16_t Slot_Index = 0;   // the time slot the two time pickers edit
    int16_t Drag_On = 0;      // -1 while a knob is dragged
    int16_t Drag_Pic = 0;     // 0 volume, 1 range
    int16_t Drag_Thumb = 0;   // 0 volume knob, 1 start, 2 end
    int32_t Drag_Offset = 0;  // pointer x less the knob's left at the press
    int32_t Drag_Value = 0;   // 0 .. 100
    AviHooks hooks;
};

AviEditState &aviEdit();

// ---- Loading ---------------------------------------------------------------------

// Loads the current item into the view (Sys_Loading 0 throughout, -1 at the end).
void Avi_ListUpDn();
// The display-mode rows and the speed rows in the current language.
QStringList Avi_DisplayRows();
QStringList Avi_SpeedRows();
// The stay-seconds rows (the item property dialog's list).
QStringList Avi_StayRows();

// ---- Play list (playlist.cpp) -----------------------------------------------------

void LIST_UpDn_FileDeal(const QString &text);
// Builds the play list from chosen full paths and stores it. One path with
// `plainWhenOne` stays a plain path; otherwise a counted list of at most
// Max_Capture entries; no path stores an empty list.
void LIST_UpDn_FileCreate(const QStringList &paths, bool plainWhenOne);
void LIST_UpDn_FileCreate_ListPlay();
// The click on a row of the names list (row -1: none).
void ListPlay_Click(int row);
// The selection of the names list changed by the user (row: the current row).
void ListPlay_Select(const std::vector<bool> &selected, int row);
void LIST_UpDn_Show(); // preview
// Toolbar buttons 1 .. 14.
void ToolbarOpt_ButtonClick(int button);
// The kind's open-dialog filter and folder pattern.
QString Avi_Filter(AviKind kind);
QString Avi_FolderPattern(AviKind kind);
// The files of a folder matching a pattern ("*.a;*.b"), case-insensitive, by name.
QStringList Avi_FolderFiles(const QString &folder, const QString &pattern);

// ---- Range and display (mediarange.cpp) --------------------------------------------

void ShowTime_Deal(int16_t mode, int16_t which, int32_t value);
void DTPickerNo_Change(int index, const QTime &time);
void TextMode_Change(int index, const QString &text);
void SpinMode_Down(int index);
void SpinMode_Up(int index);
void PicInfo_MouseDown(int index, double x);
void PicInfo_MouseMove(int index, double x);
void PicInfo_MouseUp(int index);
void ImageNo_Click();
void ComboNo_Click(int index, int row);
void CheckList_Click(int index, bool on);
void SSCmdWordColor_Click();
void ComboMode_Change(const QString &text);

// ---- Time slots (mediaslots.cpp) ---------------------------------------------------

// A stored slot time counts as valid from "00:00" to "24" (character order).
bool Slot_TimeValid(const QString &t);
void CheckTime_Click(bool on);
void CheckMode_Click(int index, bool on);
// A date (0, 1) or time (2, 3) picker changed; a null value is no date.
void DTPickerMode_Change(int index, const QDate &date);
void DTPickerMode_Change(int index, const QTime &time);
void ListMode_Click(int row);
// Loads the timing block into the view (part of the loader).
void Slots_Load();

// ---- Shared by the handlers ---------------------------------------------------------

// The kind of the current item (Cur_FileKind).
AviKind Avi_CurrentKind();
// The current window holds at least one item (the handlers that store need one).
bool Avi_WindowHasItems();
// Tells the window that the view changed.
void Avi_ViewChanged();
// Rounds to the nearest whole number, halves to even.
int64_t Avi_Round(double v);

} // namespace qm::editor::media
