#pragma once
// The capture and TV item editor QM_Opt_ToolsCapture (kind "12"), headless.
// It picks the video device, audio device, video input, TV channel and
// analog video standard from the lists that the window's grabber reports
// (hosted/grabber.h), the display mode, the background colour and the stay
// seconds. A device choice goes at once into the item (FileInfo 41-51) and
// into the grabber, and marks the layout modified (the item is not redrawn:
// the grabber shows the change live). Without a grabber the device lists
// stay empty and the status line says so.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace qm::editor::capture {

// The lists ComboPlay(0) .. (4).
enum : int {
    List_Video = 0,
    List_Audio = 1,
    List_Input = 2,
    List_Channel = 3,
    List_Standard = 4,
    List_Count = 5,
};
// Columns and widths of each list's index in FileInfo.
inline constexpr std::array<int, List_Count> List_Column{41, 43, 45, 47, 50};
inline constexpr std::array<int, List_Count> List_Width{2, 2, 2, 3, 2};
inline constexpr int Col_Mode = 60;

struct ComboShow {
    QStringList entries;
    int selected = -1;
};

struct CaptureShow {
    std::array<ComboShow, List_Count> lists; // ComboPlay
    ComboShow modes;                         // ComboNo(0), texts 820 .. 826
    QStringList stayEntries;                 // ComboMode(0) presets
    QString stay = QStringLiteral("0");      // ComboMode(0) text
    int32_t backColour = 0;                  // SSCmdWordColor(0) text colour
};

struct CaptureEditState {
    // The window whose grabber the editor talks to: the item LIST_UpDn loaded last.
    int16_t Grab_Screen = 0, Grab_Win = 0, Grab_Layer = 0;
    int16_t Grab_Relist = -1; // -1: the device lists are filled again at the next preview
    CaptureShow show;
};
CaptureEditState &captureEdit();

enum : int32_t {
    Text_Caption = 971,
    Text_Tab = 973,
    Text_RowFirst = 977, // 977 .. 981 the row labels
    Text_ModeFirst = 820,
    Text_ShowProperty = 805,
    Text_Back = 834,
    Text_HelpText = 10015,
};

// Form load: the channel list "0" .. "100", the stay presets, Grab_Relist set.
void Form_Load();
// The display mode list in the current language.
void StatusBarList_Info();
void LIST_UpDn();
// The preview: FileTitle emptied, the item drawn, the device lists filled
// when empty or due.
void LIST_UpDn_Show();
// Fills the device lists from the grabber: scope 0 all four, any other all
// but the video devices.
void Device_List(int32_t scope);

// ComboPlay(list) selected index (by the user or by code).
void Combo_Click(int list, int index);
// ComboNo(0) selected index.
void Mode_Click(int index);
// ComboMode(0) text (typed or picked).
void Stay_Change(const QString &text);
// SSCmdWordColor(0).
void Colour_Click();
// SSCmdOk(index): 1 preview, 2 stop, 5 help.
void Button_Click(int index);

} // namespace qm::editor::capture
