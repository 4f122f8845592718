#pragma once
// The main window of the editor and the hidden engine of every other front
// end: menu bar and pop-up menus, the three tool bars with the page panel,
// the zoom list and the screen list, the scroll strips around the current
// screen's canvas and the five-panel status bar.
//
// The window is thin: what can be decided without a window (screen list
// entries, status texts, the page turn rule, zoom texts) lives in
// mainwin/screenlist.h and mainwin/pagelist.h.

#include "mainwin/menus.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

#include <cstdint>

class QAction;
class QComboBox;
class QLabel;
class QScrollBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace qm::mainwin {
class CanvasView;
}
namespace qm::screens {
class Form_Playing;
}

class QM__MDI : public QMainWindow {
    Q_OBJECT
public:
    explicit QM__MDI(QWidget *parent = nullptr);
    ~QM__MDI() override;

    // ---- Texts ---------------------------------------------------------------
    // Puts the current language's texts into the caption, every menu entry,
    // tool-bar button, tool tip and status-bar panel tool tip; re-applies the
    // fixed hides and disables and the language check mark. Registered with
    // the language switch, which calls it again after every switch.
    void StatusBarList_Info();
    // Zoom list shows Play_Zoom; in the editor interface the status texts.
    void LIST_UpDn();
    // The status panels 1-4 show the current screen, item, page and window
    // with its rectangle (the editor interface, while no play-out shows).
    void StatusBar_Refresh();
    // Caption = Sys_CaptionHead followed by path.
    void Caption_Set(const QString &path);

    // ---- Start-up helpers ----------------------------------------------------
    // Fills the zoom list and takes the zoom options (Play_Zoom and friends),
    // play-option check marks.
    void InitMode();
    // Shows, hides, enables and disables by the user level.
    void InitMode_Menu();
    // View options: index 0 the common buttons of the main tool bar, 1 the
    // item and window tool bars ("1" in OptionString column 122 + index hides).
    void InitMode_EditShow(int16_t index);
    // Hides what only a customer variant or a pop-up shows: help entry 6,
    // system entries 14 and 15, the menus 5 to 9 of the menu bar.
    void Menus_HideInitial();
    // The customer variant's menu switches and re-wordings (after the first
    // captioning; not repeated at a language switch).
    void Variant_Menus();
    // Edit lock (check mark and lock button) and the password switches'
    // check marks from the options.
    void Options_Show();
    // Installs the window hooks of the per-screen tables, the layout
    // documents (canvas and play-out window per screen, caption, page
    // refresh), the play-out windows, the start-up and shut-down sequences
    // and the file commands (boxes, dialogs, recent entries).
    void Hooks_Install();

    // ---- Screen list and canvas ---------------------------------------------
    // 0 full rebuild (tables, windows, layouts once started), 1 relabel in place.
    void Screen_Add(int16_t mode);
    // Reads every screen's layout document (the command line replaces screen 1's).
    void Screen_Add_Show();
    // Applies the screen table to the windows and refreshes the editor view.
    void Screen_List();
    // Lays out the current screen's canvas inside the window (mark 0, 1, 2).
    void IDD_QM_Opt_Tools(int16_t mark);

    // ---- Page list --------------------------------------------------------
    void Win_PageList(int16_t screen);
    void SpinWordPage_SpinDown(int16_t screen);
    void SpinWordPage_SpinUp(int16_t screen);
    void SpinWordPage_Do(int16_t screen);
    bool QM__MDI_Screen_Stop_Check(int16_t screen);

    // ---- Menu handlers (one per array, receiving the entry number) ------------
    void I_FILE_Click(int16_t index);
    void I_EDIT_Click(int16_t index);
    void I_EDIT_Show_Click(int16_t index);
    void I_SYS_Use_Click(int16_t index);
    void I_HELP_Language_Click(int16_t index);
    void I_PLAY_Show_Click(int16_t index);
    void I_TOOLS_Click(int16_t index);
    void I_SYS_Click(int16_t index);
    void I_OPT_MODE_Click(int16_t index);
    void I_WIN_LIST_Click(int16_t index);
    void I_PLAY_Click(int16_t index);
    void I_SYS_Pass_Click(int16_t index);
    void I_HELP_Click(int16_t index);
    void I_EDIT_Page_Click(int16_t index);

    // ---- Dialog openers (the operator check first where they ask it) ---------
    void IDD_QM_WorkInfo();
    void IDD_QM_PassUser();
    void IDD_QM_Sys();
    void IDD_QM_SysLog();
    void IDD_QM_Test();
    void IDD_QM_Opt_Mode();
    void IDD_QM_About();
    void IDD_QM_Update();
    void IDD_QM_Help();
    void IDD_QM_Apply();
    // "Open regulate time": enabled when a date and time tool is known, its
    // tool tip telling otherwise (start-up, after the variant menus).
    void Tools_DateTime_Check();

    // ---- Access for the other modules and the tests --------------------------
    qm::mainwin::Menus &menus() { return *menus_; }
    QComboBox *ComboScreen() const { return comboScreen_; }
    QComboBox *ComboPlay() const { return comboPlay_; }
    QLabel *SSpPageNo() const { return pageNo_; }
    QLabel *StatusPanel(int panel) const; // 1 .. 5
    QToolBar *ToolbarMenu() const { return toolbarMenu_; }
    QToolBar *ToolbarTools() const { return toolbarTools_; }
    QToolBar *ToolbarList() const { return toolbarList_; }
    QToolBar *ToolbarScroll() const { return toolbarScroll_; }
    QScrollBar *HScroll_MDI() const { return hScroll_; }
    QScrollBar *VScroll_MDI() const { return vScroll_; }
    // The editor canvas and the play-out window of a screen (1 ..), created
    // when missing; std::out_of_range for a screen outside 1 .. Max_Screen.
    qm::mainwin::CanvasView *Form_Play(int16_t screen);
    qm::screens::Form_Playing *Form_Playing(int16_t screen);
    // The button of a tool bar (1-based; separators and place holders included).
    QAction *ToolbarMenu_Button(int button) const;
    QAction *ToolbarTools_Button(int button) const;
    QAction *ToolbarList_Button(int button) const;
    QAction *ToolbarScroll_Button(int button) const;

    // Commands of later modules: a menu entry or button whose command is not
    // the window's own goes here first (array name, entry or button
    // number); true when it was carried out.
    std::function<bool(const char *array, int16_t index)> Command_Later;

    // Event handlers.
    void ComboScreen_Click();
    void ComboPlay_Click();
    void HScroll_MDI_Change();
    void VScroll_MDI_Change();
    void ToolbarScroll_ButtonClick(int button);
    void ToolbarMenu_ButtonClick(int button);
    void ToolbarMenu_ButtonMenuClick(int entry);
    void ToolbarTools_ButtonClick(int button);
    void ToolbarList_ButtonClick(int button);
    void StatusBarList_PanelClick(int panel);
    void PicAbout_Click();
    // Shows picture 1 or 2 of the moving pictures in the about picture.
    void PicAbout_Show(int16_t image);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildBars();
    void buildStatusBar();
    void buildCentre();
    void MDIForm_Resize();
    void MDIForm_MouseDown(Qt::MouseButton button, const QPoint &global);
    void ToolbarMenu_DblClick();
    void Hooks_Remove();
    void Hooks_Install_Sequences();
    // The place of a first start (no place kept in the main configuration).
    QRect Window_FirstPlace() const;
    void StatusBar_Texts();
    // The edit lock toggle (Edit menu entry 10, lock button).
    void Edit_Lock_Toggle();
    // Starts a program for a menu entry; its failure is shown.
    void Program_Run(const QStringList &command);
    // A command whose window or dialog comes with a later part of the system.
    void Command_NotYet(const char *array, int16_t index);
    // Shows the error of a trapped failure (text 1 as title, warning style).
    void Error_Show(const std::exception &e);

    qm::mainwin::Menus *menus_ = nullptr;
    QToolBar *toolbarMenu_ = nullptr;
    QToolBar *toolbarTools_ = nullptr;
    QToolBar *toolbarList_ = nullptr;
    QToolBar *toolbarScroll_ = nullptr;
    QLabel *pageNo_ = nullptr;
    QComboBox *comboPlay_ = nullptr;
    QComboBox *comboScreen_ = nullptr;
    QLabel *picAbout_ = nullptr;
    QLabel *panels_[5] = {};
    QWidget *centre_ = nullptr;     // the workspace that holds the canvases
    QWidget *picScroll0_ = nullptr; // bottom strip: ToolbarScroll and HScroll_MDI
    QWidget *picScroll1_ = nullptr; // right strip: VScroll_MDI
    QScrollBar *hScroll_ = nullptr;
    QScrollBar *vScroll_ = nullptr;
    bool askInstalled_ = false; // this window installed the layout reader's question box
    QList<QAction *> buttonsMenu_, buttonsTools_, buttonsList_, buttonsScroll_; // index = button - 1
    QList<QToolButton *> toolsMenu_, toolsTools_, toolsList_, toolsScroll_;
};

namespace qm::mainwin {

// The main window's StatusBar_Refresh, when there is a main window.
void MDI_StatusBar_Refresh();

} // namespace qm::mainwin
