#pragma once
// The controller window's texts, headless: every caption, tool tip, value
// list and grid title of the window in the current language as a table of
// (control name, part, text) that the window applies by objectName; the
// task grid's column widths; the two screen choices (the task panel's
// ComboScreen and ComboScreenShow above the tabs) and what a choice does.

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace qm::netctl {

enum class CaptionPart : int8_t {
    Text,    // the control's caption (window title, tab, button, label, menu item)
    ToolTip, // its tool tip
    Hidden,  // the item is hidden (text empty)
    Disabled,
    Checked, // a tick (text "1") or none ("0")
};

struct Caption {
    QString name; // objectName of the control, menu item or tool bar button
    CaptionPart part = CaptionPart::Text;
    QString text;
};

// All captions in the current language, in the order they are set. Tab
// captions are named "SSTabMode_Tab_<n>", status bar panels
// "StatusBarList_<n>", grid titles "GridNet_Title_<column>".
std::vector<Caption> ZNet_Captions();

// The value lists of the task panel (each emptied and filled in this order).
struct CaptionList {
    QString name;
    QStringList items;
};
std::vector<CaptionList> ZNet_CaptionLists();

// The window title: program title + "Net Control " + the task file.
QString ZNet_Title();

// The controls that take the language's default font.
QStringList ZNet_FontControls();

// The task grid's column widths in twips for the window's outer width and
// the grid's width (both twips): base widths below 16000, shared in their
// proportions from 16000 on.
std::array<int32_t, 10> ZNet_ColumnWidths(int32_t outerWidth, int32_t gridWidth);

// ---- screen choices ----

// The entries of both lists for the screen table (entry i - 1 is screen i).
QStringList ZNet_ScreenEntries();

struct ScreenChoiceState {
    int16_t panelFlag = 0; // -1 while the task panel shows a stored task's screen
    int16_t loadFlag = 0;  // -1 for the load's one call of the choice above the tabs
};
ScreenChoiceState &screenChoice();

// What a click asks of the window after the state was changed.
struct ScreenChoiceEffect {
    bool acted = false;    // the choice was taken
    bool fileBoxClear = false; // the task panel's file box emptied
    bool focusBack = false;    // the focus back to ComboScreenShow
};

// The task panel's choice at position (0-based) of a list of `entries`.
ScreenChoiceEffect ZNet_ComboScreen_Click(int32_t position, int32_t entries);
// The choice above the tabs.
ScreenChoiceEffect ZNet_ComboScreenShow_Click(int32_t position, int32_t entries);

// The file pattern of the task panel's file list for screen k.
QString ZNet_ScreenPattern(int16_t screen, int16_t screenCount);

} // namespace qm::netctl
