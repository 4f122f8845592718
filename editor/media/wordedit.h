#pragma once
// The Word document item editor QM_Opt_ToolsWord (kind "05") and what the
// three office item editors (Word, Excel, PowerPoint) share: their hooks,
// the current item's play-state text and the guarded redraw.
//
// Each editor is a headless presenter holding what its controls show (a
// view struct), with one member per event; the window (ItemFrame) forwards
// its controls' events to the presenter and shows the view again afterwards.
//
// Word fields of the current item (columns 1-based): FilePath the document;
// FilePic the background pictures (counted list); FileInfo 3 picture mode
// (0-4), 4-11 background colour, 12 invert, 13-17 the picker's gradient
// values, 31-34 page count (the player's), 51 page width follows the window,
// 56 preview flag (1 the canvas shows the page, else the file name), 57-59
// scale in percent (000 is 100), 60 display selection (0-2). FileTitle names
// the player's cached page picture: emptied, the page is rendered again.
// Win_State 1-4 is the page the player shows, 9-11 the page that picks the
// background picture.
//
// Redraw and preview go through the renderer only when the kind's player is
// installed (itemDraw().kinds); without it the item is left alone and the
// status line says the kind cannot be shown yet.

#include "editor/frame/itemframe.h"
#include "render/itemdraw.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor {

// Texts of our own.
enum : int32_t {
    Text_DocNoPlayer = 30500,   // the kind cannot be shown until its player is installed
    Text_DocOfficeLater = 30501 // opening in the office program comes later (Open / New tip)
};

// What the office editors reach outside themselves; an empty hook leaves the step out.
struct DocEditHooks {
    // The colour picker: the hand-over values in and, on true, the choice out.
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>
        Color_Pick;
    // The platform's open-file dialog: filter (pairs split by "|"), title,
    // start file; nothing when cancelled.
    std::function<std::optional<QString>(const QString &filter, const QString &title, const QString &start)>
        File_Open;
    // The file chooser of the background pictures (default: the main window's).
    std::function<QString(const QString &filter, const QString &title, const QString &fileName)> File_Choose;
    // The main window's picture-mode menu marks (default: mainwin's).
    std::function<void()> SSCmdPic_ModeShow;
    // The help window with a text number.
    std::function<void(int32_t text)> Help_Info;
    // The main window's play control (PowerPoint Stop passes 1).
    std::function<void(int16_t index)> SSCmdPlay_Click;
    // The main window's status line.
    std::function<void(const QString &text)> Status_Text;
    // The office programs (open for editing / a new file); empty until they exist.
    std::function<void(const QString &name)> MyWord_List, MyExcel_List, MyPoint_List;
};

struct DocEditState {
    DocEditHooks hooks;
};
DocEditState &docEdit();

// The play-state text of the current window (Cur_Win, Cur_Layer,
// Cur_Screen), at least 100 columns; out_of_range outside the tables.
QString &Doc_WinState();
// True when the player of `hook` is installed; else the status text is shown.
bool Doc_PlayerReady(ItemHook hook);
// Marks the screen modified (when `mark`) and redraws the current item through
// the renderer when its player is installed.
void Doc_Redraw(ItemHook hook, bool mark);
// "3/12": the panel text of a page (or sheet) and its count.
QString Doc_PanelText(int32_t n, int32_t count);

// What the Word window's controls show.
struct WordView {
    QString path;           // TextFilePlay(0)
    QString sspSum;         // page and count
    bool invert = false;    // CheckList(0)
    bool width = false;     // CheckList(1)
    int32_t backColour = 0; // SSCmdWordColor(0)'s text colour
    int picMode = 0;        // ComboWin(1) row
    QString picTip;         // SSCmdPic's tool tip
    bool picModeOn = false; // ComboWin(1) enabled
    int display = 0;        // ComboNo(0) row
    QString scale;          // ComboNo(1) text
};

class WordEdit {
public:
    WordEdit();
    virtual ~WordEdit() = default;

    int32_t Preview_Page = 1;
    int32_t Preview_PageCount = 0;

    // Load: Preview_Page = 1.
    void Load();
    // Loads the current item into the view (trapped; Sys_Loading 0 throughout).
    virtual void LIST_UpDn();
    // The preview: renders the page again (trapped by the caller).
    void LIST_UpDn_Show();

    void Path_Change(const QString &text); // guarded: FilePath, modified, no redraw
    virtual void Path_Enter();             // preview
    virtual void FilePlay_Click();         // file dialog
    void Spin(bool up);                    // page arrows
    virtual void Check_Click(int i, bool on);
    virtual void Combo_Click(int i, int row, const QString &text);
    virtual void Colour_Click();
    void Pic_Click();
    void PicMode_Click(int row);
    virtual void Toolbar_Click(int index);

    // The tool tip of the picture button for a counted list.
    static QString Pic_Tip(const QString &filePic);

    const WordView &view() const { return v_; }

protected:
    // The item's player.
    virtual ItemHook hook() const { return ItemHook::Word; }
    // The preview that follows a change (Excel: mode 0).
    virtual void Changed_Preview()
    {
        Editor_Trap([this] { LIST_UpDn_Show(); });
    }
    void Show_Pictures(const ItemTexts &it);
    void Pick_Colour(bool &chosen);
    std::optional<QString> Choose_File(const QString &filter);
    void Show_Page();

    WordView v_;
};

// Registers the three office editors with the chooser (their windows made on
// first use) and fills the hooks that have defaults.
void DocEdit_Install();

} // namespace qm::editor

class QWidget;
namespace qm::editor {
// The windows of the Word and Excel editors (made, not loaded).
ItemFrame *QM_Opt_ToolsWord_Make(QWidget *parent);
ItemFrame *QM_Opt_ToolsExcel_Make(QWidget *parent);
ItemFrame *QM_Opt_ToolsPoint_Make(QWidget *parent);
} // namespace qm::editor
