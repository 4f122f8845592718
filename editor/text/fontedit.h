#pragma once
// The text item editor QM_Edit_Font without its window: the editor of text
// ("01" and every kind that is not "04" or "18"), text file ("04") and text
// field ("18") items.
//
// The window (editor/text/fontedit_ui.h) shows FontEditState::view and
// forwards its controls' events to the handlers below; every handler
// addresses the current item anew, writes in place, marks the screen modified
// and runs the preview (or draws), and leaves in view what the controls must
// show afterwards. Loading (FontEdit_Load) runs with Sys_Loading at 0 and
// never marks or draws.
//
// The font block FileFont (100 columns):
//   1-20 font name (blank padded), 21-23 size in whole points, 24 bold,
//   25 italic, 26 underline, 28-35 text colour, 36-43 second colour (shadow
//   or outline; 1 none), 44 "0" shadow "1" outline, 45 alignment (0 left,
//   1 right, 2 centre), 46 vertical alignment (0 top, 1 bottom, 2 middle),
//   47-50 line spacing, 51-54 character spacing ("0000", "-005"), 55-56
//   gradient shape, 57-58 gradient colours, 59 gradient reversed.
// FileInfo: 4-11 background colour, 13-14, 15-16, 17 its gradient, 31-34 the
// page count the renderer needed, 35 the text direction (0 left horizontal,
// 1 left vertical, 2 right vertical, 3 right horizontal).
//
// Numbers beyond their columns are held at the field's largest value (a
// typed size 1000 stores "999", a spacing of -2000 "-999"), not cut.

#include "layout/layoutmodel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::editor {

// Columns of the font block and of FileInfo that the editor reads and writes.
namespace FontCol {
inline constexpr int Name = 1, NameWidth = 20;
inline constexpr int Size = 21, SizeWidth = 3;
inline constexpr int Bold = 24, Italic = 25, Underline = 26;
inline constexpr int Colour = 28, Second = 36, Outline = 44;
inline constexpr int Align = 45, VAlign = 46;
inline constexpr int LineGap = 47, CharGap = 51, GapWidth = 4;
inline constexpr int GradShape = 55, GradColours = 57, GradReverse = 59;
} // namespace FontCol
namespace InfoCol {
inline constexpr int BackColour = 4, GradShape = 13, GradColours = 15, GradReverse = 17;
inline constexpr int PageCount = 31, PageCountWidth = 4;
inline constexpr int Direction = 35;
} // namespace InfoCol

// OptionString column that keeps frame 0 open ("1") or closed ("0").
inline constexpr int Opt_FrameColumn = 125;

// Pictures of the main window's item image list that the window takes as icon.
inline constexpr int16_t Icon_Text = 3, Icon_TextFile = 6, Icon_TextField = 20;
// Faces of the shadow / outline button.
inline constexpr int16_t Picture_Shadow = 17, Picture_Outline = 18;

// What the controls show (filled by the load and by every handler).
struct FontEditView {
    QString caption;             // text 701, or text 203 / 730 with the path
    int16_t icon = Icon_Text;    // picture of the item image list
    bool readOnly = false;       // TextWord locked (text file items)
    bool fieldButton = false;    // ToolbarNext button 13 (text field items)
    std::array<bool, 2> frame{}; // FrameWork(0) layout, FrameWork(1) text field source
    QString fontName;            // ComboWordFont
    int sizeRow = -1;            // ComboWordSize row; -1: sizeText is shown
    QString sizeText;            // ComboWordSize text when no row is selected
    bool bold = false, italic = false, underline = false;
    int16_t align = 0;            // TextWord alignment: 0 left, 1 right, 2 centre
    QString text;                 // TextWord
    QString title;                // TextWordFile
    std::array<QString, 3> field; // TextNo(0) file, (1) section, (2) key
    int16_t shadowPicture = Picture_Shadow;
    QString pictureTip;                       // tool tip of the background picture button
    QString lineSpacing, charSpacing;         // ComboNo(0), ComboNo(1)
    int16_t direction = 0;                    // OptNo(0) .. (3)
    int16_t vOption = 4;                      // OptNo(4) top, (5) middle, (6) bottom
    QString pageText = QStringLiteral("1/1"); // SspSum
};

// The colour picker's hand-over values for one pick.
struct FontEditColour {
    int32_t Color_Value = 0, Color_Mode = 0, Color_Show = 0, Color_Check = 0, Color_Flag = 0;
};

// What the editor reaches outside itself; a hook left empty skips its step.
struct FontEditHooks {
    // The colour picker: true when a colour was chosen (the values hold it).
    std::function<bool(FontEditColour &)> Color_Pick;
    // The help window with a help text number.
    std::function<void(int32_t textNumber)> Help_Info;
    // The current item's node in the item tree takes a new text.
    std::function<void(const QString &text)> Tree_FileNodeText;
    // The main window's background picture choice and its mode marks.
    std::function<void()> SSCmdPic_Click;
    std::function<void()> SSCmdPic_ModeShow;
};

// The editor's state (reached through qm::ctx()).
struct FontEditState {
    int32_t Preview_Page = 1;      // page shown by the preview, from 1
    int32_t Preview_PageCount = 1; // pages the renderer counted (FileInfo 31-34, at least 1)
    int16_t Preview_Reflow = 0;    // 0 none, 1 count again keeping the page, 2 count again from page 1
    bool Spacing_Changed = false;  // a spacing list was typed in or picked from
    // The colour picker's values that a second-colour pick leaves as they were.
    FontEditColour colour;
    FontEditView view;
    FontEditHooks hooks;
};

FontEditState &fontEdit();

// ---- loading ---------------------------------------------------------------------

// LIST_UpDn: the current item into view, by Cur_FileKind. Sys_Loading is 0
// throughout and -1 afterwards; errors are trapped. A text field's boxes
// come from the item's own FilePath (the field slot is brought up to it).
void FontEdit_Load();
// The same without the guard and the trap (the window's frame gives both);
// throws on a selection outside the layout.
void FontEdit_ItemShow();

// The caption for a kind: 701, or 203 / 730, a blank and the path.
QString FontEdit_Caption(const QString &kind, const QString &path);

// ---- handlers (each trapped; those that write return at once while loading) --------

// Font name: cut or padded to 20 columns; reflow from page 1.
void FontEdit_FontCommit(const QString &name);
// Size: a row's text, a point size or a typed number; a text without a
// number stores 12 and the box shows "12" (view.sizeText).
void FontEdit_SizeCommit(const QString &text);
// Bold (column 24, reflow from page 1), italic (25) or underline (26).
void FontEdit_Style(int column, bool on);
// Alignment code 0 left, 1 right, 2 centre into column 45.
void FontEdit_Align(int16_t code);
// OptNo(n): 0 .. 3 the direction (FileInfo 35, the page is kept), 4 top,
// 5 middle, 6 bottom (FileFont 46).
void FontEdit_Option(int16_t n);
// The spacing lists: a typed or picked text sets Spacing_Changed; a commit
// (Enter, a pick, leaving the list) writes it when the flag is set.
void FontEdit_SpacingChanged();
void FontEdit_SpacingCommit(int16_t list, const QString &text);
// The colour buttons: mode 0 text colour, 1 second colour, 2 background.
void FontEdit_Colour(int16_t mode);
// The shadow / outline button.
void FontEdit_ShadowToggle();
// The tool bar button 12: writes nothing, marks and previews.
void FontEdit_Sign();
// TextWord: the box's text (line feeds) stored with CR LF breaks.
void FontEdit_TextChanged(const QString &boxText);
// TextWordFile: the item's name (no redraw; the tree node follows).
void FontEdit_TitleChanged(const QString &title);
// SSCmdNo_Click: toggles frame n, hides the other, OptionString 125.
void SSCmdNo_Click(int16_t n);
// The preview LIST_UpDn_Print: the page into the window's play state, the
// item drawn, the page count read back.
void LIST_UpDn_Print();
// Page buttons: both wrap around.
void FontEdit_PagePrev();
void FontEdit_PageNext();
// The background picture button and the help button.
void FontEdit_Picture();
void FontEdit_Help();

// ---- helpers ---------------------------------------------------------------------

// The box's text with its line breaks as CR LF.
QString FontEdit_CrLf(const QString &boxText);
// The text a spacing list shows for its columns (plain number: 0, -5, 12).
QString FontEdit_SpacingText(const QString &fileFont, int col);

} // namespace qm::editor
