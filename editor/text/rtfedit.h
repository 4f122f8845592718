#pragma once
// The rich-text item editor QM_Opt_ToolsRtf: the editor of rich text with
// pictures (kind "02") and of picture items ("03").
//
// Its box RichTextWord is a QTextDocument that the renderer fills with the
// item's unexpanded FileText (richDraw().Editor_Load, with Sys_Loading at 0)
// as it draws the current item after the canvas, the screen rebuild or the
// item adder raised the screen's reload flag. Every change of the document
// (contentsChanged: typing, formats, pictures, undo) stores the whole
// document as RTF into FileText, marks the screen modified and redraws the
// item, except while Sys_Loading is 0 or the system plays (the box is then
// read-only: typing there could never be stored). The text's own formats
// exist only inside FileText; the item's columns the editor writes are
// FileFont 36-43 (second colour), 44 (shadow), 46 (vertical place), 47-50
// (line spacing), FileInfo 4-17 (background), 31-34 (page count reset) and
// FileTitle.
//
// What the RTF reader flattens stays flattened after the first edit: a
// table's cells become paragraphs, a vector metafile its bitmap (or an empty
// box), and the first store writes them so.
//
// Headless part: this presenter works on the document and its selection
// (the view's QTextEdit shows the same document and hands its cursor over
// through the hooks), fills RtfShown with what the controls show and turns
// every command into its write. The window (rtfedit_ui.h) is thin over it.

#include "render/picturebox.h"
#include "render/rtf/rtf.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QTextDocument;
class QWidget;

namespace qm::editor {

// Texts of the window.
enum : int32_t {
    Text_RtfCaption = 750,        // "Word Edit"
    Text_RtfPictureCaption = 749, // "picture" (kind "03")
    Text_RtfPictures = 722,       // "background picture"
    Text_RtfClearAsk = 725,       // "Do clean the edit window ?"
    Text_RtfImportTitle = 726,    // "fold text"
    Text_RtfExportTitle = 727,    // "text export"
    Text_RtfHelp = 10007,
    Text_RtfIconTitle = 557, // "insert small icon"
};

// Buttons of ToolbarOpt, numbered from 1.
enum RtfOptButton : int16_t {
    Opt_New = 1,
    Opt_Import = 2,
    Opt_Export = 3,
    Opt_Boxes = 4, // place of the font and size boxes
    Opt_Bold = 5,
    Opt_Italic = 6,
    Opt_Underline = 7,
    Opt_Left = 8,
    Opt_Centre = 9,
    Opt_Right = 10,
    Opt_Separator = 11,
    Opt_Number = 12, // no command
    Opt_Bullet = 13,
    Opt_IndentLess = 14,
    Opt_IndentMore = 15,
};
inline constexpr int16_t RtfOpt_Count = 15;

// Buttons of ToolbarNext, numbered from 1.
enum RtfNextButton : int16_t {
    Next_BackColour = 1,
    Next_FontColour = 2,
    Next_SecondColour = 3,
    Next_Shadow = 4,
    Next_Separator5 = 5,
    Next_Pictures = 6,
    Next_PagePanel = 7, // place of SspSum
    Next_PageBack = 8,
    Next_PageNext = 9,
    Next_Separator10 = 10,
    Next_Icon = 11,
    Next_Function = 12,
    Next_Help = 13,
};
inline constexpr int16_t RtfNext_Count = 13;

// The tool tip text numbers of the buttons (0: none).
int32_t RtfOpt_ToolTipText(int16_t button);
int32_t RtfNext_ToolTipText(int16_t button);

// Vertical place options OptNo(4) top, (5) middle, (6) bottom.
inline constexpr int16_t OptNo_Top = 4, OptNo_Middle = 5, OptNo_Bottom = 6;

// Line spacing: FileFont 47-50, held at -999 .. 9999.
inline constexpr int RtfSpacing_Col = 47, RtfSpacing_Width = 4;

// What the controls show.
struct RtfShown {
    QString caption;          // text 750, or 749 for kind "03"
    bool pictureIcon = false; // the window icon: picture 5 of the page images (kind "03"), else 4
    QStringList fontNames;    // ComboWordFont's list (sorted)
    QString fontText;         // ComboWordFont's text
    QStringList sizeRows;     // ComboWordSize's list
    int sizeRow = -1;         // its entry selected, or -1
    QString sizeText;         // its text where no entry is selected
    std::array<bool, RtfOpt_Count + 1> pressed{}; // ToolbarOpt buttons pressed (index = button)
    bool shadowOn = false;                        // ToolbarNext 4 shows picture 18 (else 17)
    QString title;                                // TextWordFile
    QString picturesTip;                          // tool tip of ToolbarNext 6
    QString pagePanel;                            // SspSum: page "/" pages
    ColorRef boxBack = 0;                         // RichTextWord's background colour
    QStringList spacingList;                      // ComboNo(0)'s list: "-5" .. "50"
    QString spacingText;                          // ComboNo(0)'s text
    int16_t vPlace = OptNo_Top;                   // the OptNo selected
    double wrapWidth = 0;      // RichTextWord's right margin (layout pixels), 0 before the first
    bool frameVisible = false; // FrameWork(0)
    bool readOnly = false;     // the box while the system plays
};

// A file dialog the editor asks for.
struct RtfFileAsk {
    bool save = false;
    QString filter; // the stored program's form: "description|patterns|..."
    QString title;
    QString initDir;
    QString fileName;
};

// What the editor reaches outside itself. A hook left empty takes the
// default named.
struct RtfEditHooks {
    // The box's selection and setting it (the view's QTextEdit); default: a
    // cursor the state keeps.
    std::function<QTextCursor()> Box_Cursor;
    std::function<void(const QTextCursor &)> Box_SetCursor;
    // The box takes the focus; default nothing.
    std::function<void()> Box_Focus;
    // The controls show RtfShown again; default nothing.
    std::function<void()> Shown_Changed;
    // The window is visible; default false.
    std::function<bool()> Window_Visible;
    // The Yes/No question of the clear command (text, title); default
    // mainwin::Ask (No without a window).
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
    // The open or save dialog: the chosen path, nothing when cancelled;
    // default mainwin::fileHooks().Dialog.
    std::function<std::optional<QString>(const RtfFileAsk &)> File_Dialog;
    // The file chooser (filter, title, file name): a counted list of paths;
    // default mainwin::menuCmdHooks().QM_FileChoose.
    std::function<QString(const QString &, const QString &, const QString &)> File_Choose;
    // The colour picker on editColor()'s hand-over values; default color::LIST_Show.
    std::function<bool()> Color_Show;
    // The help window with a help text; default nothing.
    std::function<void(int32_t)> Help_Info;
    // The item tree shows a renamed item; default nothing.
    std::function<void()> Item_Renamed;
    // The main window's background-picture command (RtfEdit_Install fills
    // it with mainwin::SSCmdPic_Click; unset: the button does nothing), and
    // its picture-mode menu (the submenu of IDD_FILE_TABLE entry 2) that the
    // button's arrow shows; default none.
    std::function<void()> Pictures_Choose;
    std::function<QMenu *()> Pictures_Menu;
};

// The editor's state (reached through qm::ctx()).
struct RtfEditState {
    // The window's own (all 0 before its load).
    int32_t Rtf_PageNo = 0;     // page shown, from 1
    int32_t Rtf_PageSum = 0;    // pages, as FileInfo 31-34 said at the last redraw
    int32_t Rtf_IndentStep = 0; // indent step of buttons 14 and 15 (16 once loaded)
    int16_t Rtf_SelShow = 0;    // -1 once loaded: a selection change shows its format
    int16_t Rtf_Relayout = 0;   // 0 none, 1 lay out again keeping the page, 2 from page 1
    int16_t Rtf_NoChanged = 0;  // -1 while the spacing box holds a text not yet stored
    bool loaded = false;        // Rtf_Form_Load ran

    RtfShown shown;
    RtfEditHooks hooks;

    std::unique_ptr<QTextDocument> doc; // RichTextWord's text (made on first use)
    QTextCursor cursor;                 // the selection when no view hands its own
    rtf::PictureCache pictures;         // PNG of the pictures already stored, kept between stores
    int32_t iconCount = 0;              // names given to inserted pictures
    int32_t stores = 0;                 // FileText stores (tests and benchmarks count them)
    bool storing = false;               // inside a store (the redraw must not reload the box)
    QPointer<QWidget> window;           // the window over this state (deleted before doc)

    RtfEditState() = default;
    RtfEditState(const RtfEditState &) = delete;
    RtfEditState &operator=(const RtfEditState &) = delete;
    ~RtfEditState();
};

RtfEditState &rtfEdit();

// The box's document, made on first use: laid out at 96 pixels per inch
// without a margin, as the renderer lays the item out.
QTextDocument &Rtf_Document();
// The box's selection, and setting it.
QTextCursor Rtf_Cursor();
void Rtf_SetCursor(const QTextCursor &c);

// ---- loading -------------------------------------------------------------------------

// The window's load: texts, the font and spacing lists, the window state
// (indent step 16, selection display on, spacing not changed).
void Rtf_Form_Load();
// StatusBarList_Info's part: the caption and the size list of the language.
void Rtf_Texts();
// Editor_Load: the item's unexpanded text into the box, with no undo
// history (Sys_Loading is 0 meanwhile).
void Rtf_Box_Load(const QString &fileText);
// LIST_UpDn's steps: the current item into RtfShown (call inside a loading
// scope; errors of the font and size steps are ignored, others thrown).
void Rtf_LIST_UpDn();
// SelFont_Show: the selection's format into the boxes and buttons.
void Rtf_SelFont_Show();
// A selection change of the box.
void Rtf_SelChange();

// ---- storing -------------------------------------------------------------------------

// The change event of the box: FileText = the document as RTF, the screen
// modified, the item redrawn. Returns at once while Sys_Loading is 0 or the
// system plays.
void Rtf_Change();
// The box is read-only now (the system plays).
bool Rtf_ReadOnly();

// ---- commands ------------------------------------------------------------------------

void Rtf_FontName(const QString &name);            // ComboWordFont chosen or Enter
void Rtf_FontSize(const QString &text);            // ComboWordSize chosen or Enter
void Rtf_ToolbarOpt(int16_t button, bool pressed); // pressed: the check button's new state
void Rtf_ToolbarNext(int16_t button);
void Rtf_Color_Do(int16_t which); // 0 text colour, 1 second colour, 2 background
void Rtf_Shadow_Do(bool on);
void Rtf_Title(const QString &text); // TextWordFile changed
void Rtf_VPlace(int16_t option);     // OptNo(4), (5), (6) clicked
void Rtf_Frame_Toggle();             // SSCmdNo(0)
void Rtf_OpenFile_Do(int16_t mark);  // 1 clear, 2 import, 3 export
void Rtf_SSCmdPic_Click_Icon();      // pictures from files at the caret

// The line-spacing box ComboNo(0).
void Rtf_ComboNo_Change();
void Rtf_ComboNo_Click(const QString &text);
void Rtf_ComboNo_Store(const QString &text); // Enter, or leaving the box

// ---- layout width, redraw, paging ---------------------------------------------------------

// The box wraps at (Win_DrawWidth + 2) / Play_Zoom of the current window.
void Rtf_CheckPage_Click();
// Applies a pending re-layout, has the renderer draw the item and shows the page.
void Rtf_LIST_UpDn_Print();
void Rtf_Page_Back();
void Rtf_Page_Next();
// The renderer's page indicator (while nothing plays and the window is visible).
void Rtf_PageShown(int32_t page, int32_t pages);

// The step after the item adder made a new item: 2 the text, all of it
// selected, with size and colour; 3 emptied, with size and colour.
void Rtf_Added(int16_t step, const QString &text, int16_t fontSize, int32_t colour);

// Files read into the box at most this large.
inline constexpr qint64 Rtf_ImportMax = 64LL * 1024 * 1024;

} // namespace qm::editor
