#pragma once
// The batch apply dialog QM_Opt_Apply: the operator ticks properties of the
// current page, window or item and copies them in one step to the items of
// the current window (scope 0), to every window and item of the current page
// (scope 1) or to every play page of the current screen (scope 2). An Undo
// button cycles the current page through three kept versions.
//
// What each box copies, from the current page, window or item of the
// selection, in place and nothing else:
//   tab 0 (page)      box 0 PageInfo 11-21 and 24-25 (play mode, count,
//                     seconds, disappear), box 1 column 22, box 2 column 23;
//   tab 1 (windows)   box 0 the width cell, 1 the height cell, 2 WinInfo
//                     16-23 (background colour), 3 column 7 (border style),
//                     4 the whole WinPic, 5 column 3 (picture mode), 6 8-15
//                     (border colour), 7 column 5 (waits to appear);
//   tab 2 (animation) box 0 FileMove 1-12, 1 13-20 and 27-30, 2 column 31,
//                     3 21-26, 4 27-30, 5 32-35, to items of the current
//                     item's kind group only;
//   tab 3 (display)   box 0 FileFont 1-27 and box 1 FileFont 28-44, to items
//                     of exactly the current item's kind among the text-like
//                     kinds; box 1 also FileInfo 4-11, box 2 the whole FilePic
//                     and box 3 FileInfo column 3, to every item.
// The page boxes are applied whatever tab is in front, the window boxes on
// tabs 1 to 3, the item boxes of the tab in front only.
//
// The kept versions hold the page record together with its window count and
// the item counts of its windows, so an Undo after windows or items were
// added or removed leaves a page whose counts describe it. They belong to the
// page they were taken from: Undo does nothing on another page, and an apply
// on another page first takes the copies afresh.
//
// Headless part: ApplyState holds the ticks, the tab in front, the tool bar's
// enabled buttons and the kept versions; the window is thin over it.

#include "layout/layoutmodel.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QTabWidget;
class QToolBar;

namespace qm::editor {

inline constexpr int Apply_TabCount = 4;
inline constexpr std::array<int, Apply_TabCount> Apply_BoxCount{3, 8, 6, 4}; // CheckNo0 .. CheckNo3

// Texts of the dialog.
enum : int32_t {
    Text_ApplyCaption = 570, // "Apply Function"
    Text_ApplyHelp = 10020,  // the help text of button 6
};

// One kept version of a page: the record and its counts.
struct ApplyCopy {
    PageRecord rec;
    int16_t winCount = 0;
    std::array<int16_t, WinSlots> fileCounts{};
};

// What the dialog reaches outside itself; a hook left empty is skipped.
struct ApplyHooks {
    std::function<void(int16_t screen)> Win_PageList; // the main window's page refresh
    std::function<void(int32_t helpText)> Help_Info;  // button 6: the help window
    std::function<QWidget *()> Parent_Window;         // the main window, parent of the dialog
    std::function<void()> View_Changed;               // the window shows ApplyState again
};

class QM_Opt_Apply;

// The dialog's state (reached through qm::ctx()). Whether it is shown is
// mainwin::view().Apply_Shown.
struct ApplyState {
    std::array<ApplyCopy, 3> Apply_Saved; // 0 as loaded, 1 before the last apply, 2 after it
    int16_t Apply_SavedPos = 0;           // the copy Undo restored last
    int16_t Saved_Screen = -1;            // screen and page slot the copies belong to; -1 none
    int16_t Saved_Page = -1;
    int16_t Tab = 0;                                           // SSTabPage: the tab in front
    std::array<std::array<bool, 8>, Apply_TabCount> Checked{}; // CheckNo0 .. CheckNo3, kept between openings
    std::array<bool, 7> Button_Enabled{false, true, false, false, false, false, true}; // ToolbarPlay 1 .. 6
    ApplyHooks hooks;
    QPointer<QM_Opt_Apply> window; // made on first use, then only hidden and shown

    ApplyState() = default;
    ApplyState(const ApplyState &) = delete;
    ApplyState &operator=(const ApplyState &) = delete;
    ~ApplyState(); // deletes a window that no parent owns
};

ApplyState &apply();

// ---- Presenter (headless) ------------------------------------------------------------

// The kind group of an item kind: "01" .. "06" and "18" give "01", "07" ..
// "09" give "07", "14" and "19" give "14"; every other kind is its own group.
QString Apply_KindGroup(const QString &kind);

// Loads the dialog for the current page: the three copies become the page,
// the position 0, the tab of the property dialog's arrangement comes to the
// front (SSTabPage_Click) and Apply_Shown becomes 1. Throws std::out_of_range
// for a selection outside the layout.
void Apply_LIST_UpDn();

// Brings a tab to the front: the scope buttons it allows, and in the combined
// arrangement the property dialog's matching frame.
void SSTabPage_Click(int16_t tab);

// Applies the ticked boxes with scope 0 (this window), 1 (this page) or 2
// (every play page, after a Yes/No question when the tab in front is not the
// page tab). False when the question was answered No (nothing changed).
// Throws on a selection outside the layout; targets written before a failure
// keep their writes, and the screen is then marked modified.
bool Apply_Do(int16_t scope);
// The display copies of the ticked tab-3 boxes for item i of window w of page p.
void Apply_Do_Font(int16_t p, int16_t w, int16_t i);

// Undo: the next kept version (0 -> 1 -> 2 -> 0) becomes the current page.
// False when there is nothing to restore here (another page is current).
bool Apply_Undo();

// A tool bar button (1 All, 2 Page, 3 Window, 5 Undo, 6 help); a disabled
// button does nothing. A failure shows its text in the message box with text
// 1 as title and ends the click.
void ToolbarPlay_ButtonClick(int16_t button);

// The captions: "CheckNo<tab>_<box>", "Tab<tab>", "ToolbarPlay<button>" and
// "ToolbarPlay<button>_Tip", "Caption".
QString Apply_Text(const QString &control);

// ---- Window commands --------------------------------------------------------------

// Shows the dialog (made on first use), loads the current page and brings it
// to the front.
void IDD_QM_Apply();
// The main window's close request (play starts, another page, an item is
// added): hides the dialog while it is shown.
void Apply_Close();

// ---- The window ------------------------------------------------------------------

class QM_Opt_Apply : public QDialog {
    Q_OBJECT
public:
    explicit QM_Opt_Apply(QWidget *parent = nullptr);
    ~QM_Opt_Apply() override;

    void StatusBarList_Info();
    void LIST_UpDn();
    // Reason 0 (the user or the main window): cancels and hides. Any reason
    // clears Apply_Shown.
    void Form_QueryUnload(bool &cancel, int16_t reason);
    // Copies ApplyState into the controls.
    void View_Show();

    QToolBar *ToolbarPlay() const { return toolbar_; }
    QAction *ToolbarPlay_Button(int button) const; // 1, 2, 3, 5, 6
    QTabWidget *SSTabPage() const { return tabs_; }
    QCheckBox *CheckNo(int tab, int box) const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override; // Esc: as the close box

private:
    void placeFirst();

    QToolBar *toolbar_ = nullptr;
    std::array<QAction *, 7> buttons_{};
    QTabWidget *tabs_ = nullptr;
    std::array<std::array<QCheckBox *, 8>, Apply_TabCount> boxes_{};
    bool placed_ = false;
    bool filling_ = false;
};

} // namespace qm::editor
