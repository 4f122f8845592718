#pragma once
// The display-screen list of the main window and the canvas zoom, without
// the window: the list's entry texts, the zoom list's texts and the zoom kept
// per screen in ScreenInfo columns 54-57 ("0.00", 1.00 = 100 %).
//
// ViewState holds the main window's view values that other modules read
// (zoom, scroll factors, the all-screens play range, the selection marks of
// the property editor) and the hooks through which the window reaches
// modules that come later (renderer, tree editor, play engine).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

namespace qm {

// True when screen s is disabled (ScreenInfo column 25 "1"): the one reader
// of that column, for the play command, the play control and the lists.
bool Screen_Disabled(int16_t s);

} // namespace qm

namespace qm::mainwin {

struct ViewState {
    // The zoom of the canvas now shown is Play_Zoom (services/globals.h).
    float Play_SavedZoom = 1.0f; // zoom the operator picked last (ComboPlay_Click, InitMode)
    float Play_ScaleNet = 1.0f;  // play-out scale of the network controller (OptionString 66-69)
    float Scroll_FactorX = 1.0f; // canvas left = horizontal scroll value x factor
    float Scroll_FactorY = 1.0f; // canvas top = vertical scroll value x factor
    int16_t Play_AllScreens = 0; // 1 while all screens play: Screen_List sizes every screen at zoom 1
    int16_t Sys_Ready = 0;       // -1 once the start-up has finished (the resize lays the canvas out)
    int16_t Status_HotPanel = 0; // status-bar panel whose icon area is under the pointer, 0 none

    // Property editor and page dialogs (set by those windows).
    // The property editor's frame is the renderer's Cur_OptTab (render/controls.h),
    // its level the layout's Cur_SelLevel.
    QString Cur_FileKindShown;  // kind of the item whose editor is shown, empty when none
    int16_t Apply_Shown = 0;    // 1 while the batch-apply dialog is open
    int16_t ModePage_Shown = 0; // 1 while the page template gallery is open
    int16_t ModeTime_Shown = 0; // 1 while the page timing dialog is open

    // Hooks of later modules; without them the step is left out.
    std::function<void(int16_t screen)> QM_Program_Screen_Show;               // renderer: redraw a screen
    std::function<void(int16_t screen, int16_t layer)> QM_ZPlaying_Play_Stop; // engine: reset one layer
    std::function<void(int16_t screen)> Tools_Add_TreePage;                   // tree editor: rebuild pages
    std::function<void()> TreeViewPage_NodeClick;                             // tree editor: select node
    std::function<void(int16_t node)> TreeViewFile_NodeClick;                 // tree editor: select an item
    std::function<void()> Opt_Tools_LIST_UpDn;                                // tree editor: refresh
    std::function<void()> Opt_Mode_LIST_UpDn;                                 // property editor: reload
    std::function<bool()> Opt_Mode_Visible;                                   // property editor shown
    std::function<void()> Opt_Caches_Reset;   // property editor window count, page timing page count
    std::function<void()> Page_Dialogs_Close; // batch apply, templates, page timing: close requests
    std::function<void(int16_t mode)> Screen_Add_Others;         // screen lists of the play bar, consoles ...
    std::function<void(const QString &pageText)> PagePanel_Copy; // page panel of the work mode's console
    std::function<void(int16_t index)> File_Command;             // the file commands (new, open, save, ...)
    std::function<void(int16_t index)> File_Memo_Command;        // a recent document (0 .. 8) or clear (9)
    std::function<QWidget *()> Opt_Tools_Window;                 // the docked page tree editor, when loaded
    std::function<void()> IDD_EXIT_Click;                        // the shut-down sequence
};

ViewState &view();

// Columns 1-40 of the ScreenInfo of screens 1 .. Screen_Count, as the
// link's verification sends and compares the screen list.
QStringList Screen_InfoList();

// Entry of screen n (1-based) in the screen lists: "n." then, for a disabled
// screen (ScreenInfo column 25 "1"), "(" + text 2776 + ")", then its name.
QString Screen_EntryText(int16_t n);

// The 22 texts of the zoom list: "200%", "150%", "125%", "100%" .. "10%".
QStringList Zoom_ListTexts();
// A zoom as the list shows it ("#%": 0.8 gives "80%").
QString Zoom_Text(double zoom);
// The number of a zoom list text divided by 100 ("80%" gives 0.8).
double Zoom_FromText(const QString &text);
// The canvas zoom of screen s: ScreenInfo columns 54-57, 1 when not above 0.
double Screen_Zoom(int16_t s);
// Stores a zoom into ScreenInfo columns 54-57 of screen s ("0.00", cut to four columns).
void Screen_ZoomStore(int16_t s, double zoom);
// A length in pixels times a zoom, rounded half to even, within 0 .. 16777215.
int32_t Zoom_Apply(double zoom, int32_t pixels);

} // namespace qm::mainwin
