#pragma once
// QM_ZNet, the network controller's window: a QMainWindow holding every
// control of the controller at its design place (twips / 15), each with the
// control's own name as objectName ("TreeViewPage_0", "GridNet", ...; an
// index is written "_N").
//
// The window only holds the controls and places them; the behaviour comes
// from the views that attach to an existing window (menus and tool bars,
// the task panel, the log tab), each through ONE install function called by
// the construction, in this order: ZNet_InstallMenus, ZNet_InstallTaskPanel,
// ZNet_InstallLogTab. A view creates what it needs inside these controls,
// never a second copy of one.
//
// Tool bar buttons are created here, one QAction per button number
// (1-based; unnamed numbers are separators): ToolbarMenu_Button[n] and so
// on, objectName "<tool bar>_<n>" ("ToolbarNet_9"). Menu items are the menu
// view's; it names each QAction "<menu>_<index>" ("IDD_WORK_8",
// "I_HELP_Language_2") and each top menu "CM_MENU_<index>", so that the
// captions find them by name.

#include "net/controller/placement.h"

#include <QMainWindow>
#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QColor;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QToolBar;
class QTreeWidget;

namespace qm::netctl {

// The monitoring picture: paints netCtl().PicLook scaled into itself.
class NetLookPicture : public QWidget {
    Q_OBJECT
public:
    explicit NetLookPicture(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *e) override;
};

class QM_ZNet : public QMainWindow {
    Q_OBJECT
public:
    QM_ZNet();
    ~QM_ZNet() override;

    // ---- window: tool bar, status bar, tabs, screen choice, splitter bars ----
    QWidget *CoolBarMenu = nullptr;
    QToolBar *ToolbarMenu = nullptr;
    std::array<QAction *, 20> ToolbarMenu_Button{}; // 1..19
    QFrame *SSPTime = nullptr;
    QLabel *LabTime = nullptr;
    QLabel *ImageTime_0 = nullptr;
    QLabel *ImageTime_1 = nullptr;
    QStatusBar *StatusBarList = nullptr;
    std::array<QLabel *, 4> StatusBarList_Panel{}; // panels 1..3
    QTabWidget *SSTabMode = nullptr;
    std::array<QWidget *, 4> SSTabMode_Tab{}; // the four tab pages
    QComboBox *ComboScreenShow = nullptr;
    QFrame *PicPageShow_0 = nullptr; // horizontal splitter bar
    QFrame *PicPageShow_1 = nullptr; // vertical splitter bar
    QLabel *ImagePic_0 = nullptr;
    QLabel *ImagePic_1 = nullptr;

    // ---- tab 0: distribution ----
    QTreeWidget *TreeViewPage_0 = nullptr;
    QListWidget *NetList_0 = nullptr;
    QToolBar *ToolbarNet = nullptr;
    std::array<QAction *, 19> ToolbarNet_Button{}; // 1..18
    QTableWidget *GridNet = nullptr;
    QFrame *FrameNet_0 = nullptr;
    QPlainTextEdit *TextNet = nullptr;
    QFrame *SspNet = nullptr;
    QLabel *LabNet_0 = nullptr;
    QLabel *LabNet_1 = nullptr;

    // The floating task panel (hidden at start) and its controls.
    QFrame *PicModeShow_0 = nullptr;
    std::array<QComboBox *, 7> ComboNet{}; // ComboNet_0 .. ComboNet_6
    std::array<QDateTimeEdit *, 5> DTPickerMode{};
    std::array<QPushButton *, 3> SSCmdMode{};
    std::array<QLabel *, 6> LabMode{};
    QGroupBox *FrameMode_1 = nullptr;
    std::array<QRadioButton *, 3> OptMode{};
    QListWidget *NetOpenBox_0 = nullptr;
    QPushButton *SSCmdOk_0 = nullptr;
    QComboBox *ComboScreen = nullptr;
    QFrame *SspMode_0 = nullptr; // the name-list editor, hidden
    QPlainTextEdit *TextNameCFG = nullptr;
    QPushButton *CmdNo_0 = nullptr;
    QPushButton *CmdNo_1 = nullptr;

    // ---- tab 1: remote control ----
    QTreeWidget *TreeViewPage_1 = nullptr;
    QListWidget *NetList_1 = nullptr;
    QToolBar *ToolbarLook = nullptr;
    std::array<QAction *, 14> ToolbarLook_Button{}; // 1..13
    NetLookPicture *PicLook = nullptr;
    QLabel *SspLook = nullptr;
    QLabel *LabLook = nullptr;

    // ---- tab 3: log ----
    QToolBar *ToolbarLog = nullptr;
    std::array<QAction *, 10> ToolbarLog_Button{}; // 1..9
    QTextEdit *TextLook_0 = nullptr;
    QTextEdit *TextLook_1 = nullptr; // hidden

    // The tree and list of a working tab (0 or 1).
    QTreeWidget *treeView(int tab) const { return tab == 1 ? TreeViewPage_1 : TreeViewPage_0; }
    QListWidget *netList(int tab) const { return tab == 1 ? NetList_1 : NetList_0; }

    // Places the window's controls for its size and the current tab.
    void Form_Resize();
    // The captions of the current language.
    void StatusBarList_Info();
    // The task grid's column widths.
    void LIST_UpDn_Show();
    // The screen choices: 0 refill, 1 rewrite the entries, other: append.
    void Screen_Add(int16_t &mode);
    // The one-time arrangement (menu items hidden, tab 2 off).
    void Layout_Init();
    // The window's steps of the load and its questions into the hooks.
    void Hooks_Install();
    // The control named so (a widget or a tool bar's or menu's action).
    QObject *control(const QString &name) const;
    // Each control's name and its place on the desktop (visible ones), the
    // tool bars' buttons, the trees' nodes on screen with their ticks, the
    // task grid's texts and rows.
    QStringList Report() const;
    // What the close box asks for: the exit command, with its questions.
    void Close_Requested();
    // A line of the information box in its colour.
    void TextNet_Add(const QColor &colour, const QString &line);
    // The progress pair: the caption, the bar at the fraction (0 hides it).
    void LabNet_Progress(float fraction, const QString &text);
    // The places as last computed.
    const ZNetLayout &places() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void Controls_Create();
    void Places_Apply();
    ZNetLayout layout_;
    bool placing_ = false;
    int16_t arrangePending_ = -1; // a tree/list arrangement asked for while placing
};

// The window's part of the reload: both trees rebuilt and re-ticked, the
// menus' marks from the settings, the monitoring cells laid out.
void ZNet_Reload();

// The window, or nullptr while there is none.
QM_ZNet *znet();

// The views that attach to the window, in namespace qm::netctl (each owner
// provides its own: menus_ui.h, taskpanel_ui.h, logtab_ui.h).
void ZNet_InstallMenus(QM_ZNet &w);
void ZNet_InstallTaskPanel(QM_ZNet &w);
void ZNet_InstallLogTab(QM_ZNet &w);

} // namespace qm::netctl
