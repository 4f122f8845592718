#pragma once
// The page template gallery QM_Opt_ModePage, without its window: the twenty
// previews, the selection by mouse and keys, the settings S (gap, centre,
// border style, border and background colours), the application of a
// template to the current page, the editing steps that follow it (number
// labels, the division-line drag on the canvas) and Undo over three page
// copies.
//
// One value, one place: ModePage_Open is mainwin::view().ModePage_Shown;
// ModePage_Edit is renderState().Template_Editing; the canvas's drag state
// (edge, grabbed window, mouse position, dragging) is mainwin::canvasState()'s
// Edit_DragHit, Edit_DragWin, Edit_MouseX/Y and Edit_LineDrag.
//
// The gallery keeps its three page copies in its own state: the editor's
// page, window and item clipboards (Clip_Rec) are never touched. A drag
// follows the drag table of the template last applied to the page (not the
// preview highlighted since). A release on the canvas that moved no edge
// changes nothing and marks nothing modified. S goes back to the option
// string whole (columns 150-177), gradient values included.
//
// The window (gallery_window.h) is thin over this: it shows GalleryState and
// hands every click and key here.

#include "editor/templates/geometry.h"
#include "layout/layoutmodel.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace qm::editor::templates {

// Texts of the gallery.
enum : int32_t {
    Text_GalleryCaption = 1901, // "Page template"
    Text_GalleryApply = 1902,   // "&Apply"
    Text_GalleryUndo = 1903,    // "&Undo"
    Text_GalleryHelpTip = 303,  // "help"
    Text_BackTip = 518,         // "window background color"
    Text_StyleTip = 519,        // "frame mode"
    Text_BorderTip = 520,       // "frame color"
    Text_GapTip = 1904,         // "frame numbers"
    Text_Centre = 1905,         // "mid"
    Text_Hide = 1906,           // "hide template"
    Text_StyleNone = 534,       // 534 .. 538: none, single, double, bold, dashed
    Text_GalleryHelp = 10021,   // the gallery's help
    Text_BorderButton = 30690,  // the border colour button's caption "O"
};

inline constexpr int Gallery_Previews = 20;
inline constexpr int Gallery_Width = 421; // pixels (6315 x 4125 twips)
inline constexpr int Gallery_Height = 275;
inline constexpr int Preview_Width = 60;
inline constexpr int Preview_Height = 40;

// One page copy: the whole record and its window count (item counts are
// not part of it: no template step changes them).
struct GalleryCopy {
    PageRecord rec;
    int16_t winCount = 0;
};

// What the gallery reaches outside itself; a hook left empty is skipped.
struct GalleryHooks {
    std::function<void(int16_t screen)> Win_PageList; // redraws the current page on its canvas
    std::function<void(int16_t page)> Tree_Refresh;   // Tools_Add_TreeWin, then the page node's click
    std::function<void(int32_t helpText)> Help_Info;  // the help window
    // The colour picker on the hand-over values; true when a colour was chosen.
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>
        Color_Pick;
    // The platform's modal warning box (text 1 as title). Unset: the program's message box.
    std::function<void(const QString &text)> Error_Box;
    std::function<QWidget *()> Parent_Window; // the main window
    // The window: shows or hides itself, and shows the state again.
    std::function<void()> Window_Show;
    std::function<void()> Window_Hide;
    std::function<void()> View_Changed;
};

class QM_Opt_ModePage;

// The gallery's state (reached through qm::ctx()).
struct GalleryState {
    bool loaded = false;               // the window's loading steps ran (S read once)
    bool visible = false;              // the window is shown
    int16_t ModePage_Index = 0;        // the highlighted template 0 .. 19
    QString ModePage_Text;             // S, 28 columns
    int16_t ModePage_UndoSlot = 0;     // the copy Undo showed last; 2 after every finished change
    int16_t ModePage_Applied = -1;     // template last applied to the page in editing; -1 none
    std::array<GalleryCopy, 3> copies; // 0 as refreshed, 1 before the last change, 2 after it
    int16_t copyScreen = -1;           // screen and page slot the copies belong to; -1 none
    int16_t copyPage = -1;
    bool undoEnabled = false;  // tool bar button 2
    bool hideTemplate = false; // CheckNo(1)
    bool asked = false;        // the operator opened the window (page menu, property dialog), not a new page
    GalleryHooks hooks;
    QPointer<QM_Opt_ModePage> window;

    GalleryState() = default;
    GalleryState(const GalleryState &) = delete;
    GalleryState &operator=(const GalleryState &) = delete;
    ~GalleryState();
};

GalleryState &gallery();

// ---- what the controls show -------------------------------------------------------

Settings Gallery_Settings(); // S read into its fields
int Gallery_StyleIndex();    // border style list: Val(column 7), 0 when it cannot show it
int Gallery_GapIndex();      // gap list: Val(columns 4-5), 0 outside 0 .. 50
bool Gallery_Centre();       // column 3 is "1"
uint32_t Gallery_BorderColour();
uint32_t Gallery_Background();
// Top left of preview j in the window, and of the selection frame around it.
int Preview_Left(int j);
int Preview_Top(int j);
// The number label caption of window slot i: circled numbers in Simplified
// Chinese (2052), decimal digits otherwise.
QString ModePage_LabelText(int i, int32_t language);

// ---- presenter ------------------------------------------------------------------------

// The window's loading: S from the option string (defaults when blank; a
// damaged field back to its default with one message), selection 0.
void QM_Opt_ModePage_PicPage_Load();
// Opens (win 1: after a new page or document) or toggles (win 0) the gallery.
void IDD_ModePage(int16_t win);
// The refresh: copies of the current page, template editing off, Undo off.
void LIST_UpDn();
// Every close: hides (unload mode 0), ends template editing.
void Form_QueryUnload(bool &cancel, int16_t unloadMode);
// A key on a preview (Qt key codes): moves the selection, applies or closes.
void PicPage_KeyDown(int key);
// A press on preview j (button 1 left, 2 right: also applies), a double
// click on it (applies and closes), a right press on the background (closes).
void PicPage_MouseDown(int j, int16_t button);
void PicPage_DblClick(int j);
void Background_RightDown();
// Tool bar buttons 1 Apply, 2 Undo, 4 Help.
void ToolbarPlay_ButtonClick(int16_t button);
// The settings controls (each does nothing while Sys_Loading is 0).
void ComboNo_Click(int index); // gap
void CheckCentre_Click(bool ticked);
void ComboWin_Click(int index); // border style
void CmdBorderColour_Click();
void CmdBackground_Click();
void CheckHide_Click(bool ticked);

// Applies template t to the current page of the current screen.
void QM_Opt_ModePage_PicPage_WinApply(int16_t t);
// The editing step: 0 end, 1 after an application, 2 a canvas release, 3
// Undo showed copy 1 or 2, 4 after a style change.
void PicPage_WinInit(int16_t mode);
// The division-line drag on the current page's rectangles; true when a
// rectangle changed.
bool PicPage_WinShow();
// A style (0 border style, 1 border colour, 2 background) to every window.
void QM_Opt_ModePage_Win_Style(int16_t kind);
// Undo: copy 0 -> 1 -> 2 -> 0 into the current page.
void ModePage_Undo();

} // namespace qm::editor::templates
