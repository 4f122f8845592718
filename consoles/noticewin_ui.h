#pragma once
// The notice manager's window QM__PlayLive: a top-most tool window over the
// play-out windows, made once at its first showing and hidden (not
// destroyed) by its close. Top to bottom: the operator tool bar ToolbarLive
// with the target list ComboScreen at its right end; the tab strip
// SSTabMode (0 function panel with the size choice OptSet, 1 text notice,
// 2 video notice, 3 layout file); right of it the preview PicDeom and the
// file panel SspFile(0).
//
// Sizes and places follow the stored program's rules, kept in twips (15 to
// a pixel) where a rule names them: the height never below 3000, the
// preview 2500 wide in the general size, the standard size 4800 high. The
// place is the notice manager's entry of the consoles' place table
// (Opt_PlayLeft/Top/Show element 1): a left of 0, at or left of -width or
// right of the primary display becomes the centred left; a top of 0, at or
// above -height or below the display becomes the top that puts the bottom
// edge on the display's bottom.
//
// Everything the window inserts, ends, pages or plays goes through the
// headless notice model (consoles/noticemodel.h); the text and video tabs
// are the panels of consoles/noticetext_ui.h and consoles/noticevideo_ui.h.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace qm::consoles {

class FilePanel;
class NoticePreview;
class NoticeTextPanel;
class NoticeVideoPanel;

// Twips to pixels, rounded (15 twips to a pixel).
inline int NoticeWin_Px(double twips)
{
    return static_cast<int>(twips / 15.0 + (twips >= 0 ? 0.5 : -0.5));
}

// The place at load from the stored one (pixels): the rules above; the
// display and the window in pixels.
QPoint NoticeWin_Place(QPoint stored, QSize display, QSize window);

// The file list's pattern of a tab (1 text, 2 video, 3 layout file; empty on
// the function panel) and its open dialog's filters (Qt's "description
// (patterns)" form, in the stored program's order).
QString NoticeWin_Pattern(int tab);
QStringList NoticeWin_Filters(int tab);

// What the window asks of the desktop; unset: the platform's dialogs.
struct NoticeWinHooks {
    // The plain message box (text, title, style 48 warning).
    std::function<void(const QString &text, const QString &title, int32_t style)> Plain_Box;
    // The open-file dialog (title, filters); nullopt when cancelled.
    std::function<std::optional<QString>(const QString &title, const QStringList &filters)> File_Dialog;
};

class QM__PlayLive : public QWidget {
    Q_OBJECT
public:
    explicit QM__PlayLive(QWidget *parent = nullptr);
    ~QM__PlayLive() override;

    // The load sequence: captions, lists, working copy, target list, place,
    // the panels filled, general size, text tab, the file panel's folder.
    void Form_Load();
    // Captions, tool tips and lists in the current language (the panels' too).
    void StatusBarList_Info();
    // The panels filled from the working page.
    void LIST_UpDn();
    // Shown top-most at its place, Opt_PlayShow(1) 1, timer on.
    void LIST_UpDn_ShowForm();
    // Sys_Loading 0 and at once -1.
    void QM__PlayLive_Ready_Set();
    // The target list: 0 rebuilds it (selecting the main window's current
    // screen), 1 rewrites the screen entries' texts.
    void Screen_Add(int16_t mode);
    // A target entry chosen (returns at once while Sys_Loading is 0).
    void ComboScreen_Click(int16_t entry);
    // The close step: hidden, place stored, Opt_PlayShow(1) 0, timer off, the
    // play bar shown again while the screens play out.
    void Close_Step();
    // Panel size 0 simple, 1 general, 2 standard.
    void OptSet_Click(int16_t index);
    // The tab strip's handler (returns at once while Sys_Loading is 0).
    void SSTabMode_Click();
    // The pattern (mode 1) or the open dialog (mode 0) of the current tab
    // for text box `box` (0 folder box, 1 video file box, 2 layout box).
    void QM__PlayLive_File_Kind(int16_t mode, int16_t box);
    // The operator tool bar's button (1 to 18).
    void ToolbarLive_ButtonClick(int16_t button);
    // One 500 ms tick: caption and time, icon blink.
    void TimerTime_Timer();
    // An entry of the file list (its name) taken by tab (double-click, Enter).
    void FileOpenPlay_DblClick(const QString &name);

    // The controls, by their names (tests drive them).
    QToolBar *ToolbarLive() const { return toolbar_; }
    QAction *ToolbarButton(int button) const; // 1 .. 18, null for separators
    QComboBox *ComboScreen() const { return comboScreen_; }
    QTabWidget *SSTabMode() const { return tabs_; }
    QRadioButton *OptSet(int index) const { return optSet_.at(static_cast<size_t>(index)); }
    FilePanel *SspFile() const { return files_; }
    QWidget *PicDeom() const { return preview_; }
    QWidget *TextPanel() const { return textPanel_; }
    QWidget *VideoPanel() const { return videoPanel_; }
    QLineEdit *TextFilePlay(int index) const; // 0 folder box, 1 video file box, 2 layout box
    QToolButton *SSCmdFilePlay(int index) const;
    QTimer *TimerTime() const { return timer_; }
    const QString &Live_Folder() const { return liveFolder_; }
    // The icon blink's phase shown last (0 or 1).
    int Icon_Shown() const { return iconShown_; }

    // The video file box's text (what the insertion reads) and a path put
    // into it as the double-click and the dialog do.
    QString Video_Path() const;
    void Video_Path_Set(const QString &path);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildControls();
    void buildPanels();
    void insertButtons();
    QSize sizeFor(int index) const;
    NoticeTextPanel *textPanel() const;
    NoticeVideoPanel *videoPanel() const;
    NoticePreview *preview() const;

    QToolBar *toolbar_ = nullptr;
    std::array<QAction *, 19> tools_{};
    QComboBox *comboScreen_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    std::array<QRadioButton *, 3> optSet_{};
    QPointer<QWidget> textPanel_;
    QPointer<QWidget> videoPanel_;
    QWidget *layoutTab_ = nullptr;
    QLineEdit *layoutBox_ = nullptr;
    QToolButton *layoutButton_ = nullptr;
    QPointer<QWidget> preview_;
    FilePanel *files_ = nullptr;
    QTimer *timer_ = nullptr;
    QString liveFolder_;
    int iconShown_ = 0;
    bool loaded_ = false;
};

// The window (made at its first showing, then kept) and the desktop hooks.
struct NoticeWinState {
    NoticeWinState() = default;
    NoticeWinState(const NoticeWinState &) = delete;
    NoticeWinState &operator=(const NoticeWinState &) = delete;
    ~NoticeWinState() { delete window.data(); }
    QPointer<QM__PlayLive> window;
    NoticeWinHooks hooks;
};

NoticeWinState &noticeWin();

// LIST_UpDn_ShowForm of the notice manager: the first call makes and loads
// the window (parent: the main window), every call shows it. The window.
QM__PlayLive *NoticeWin_ShowForm(QWidget *parent);
// The loaded window, or null.
QM__PlayLive *NoticeWin_Window();
// The window's place while it is shown (Opt_PlayShow(1) 1) and not
// minimised: what the main window's exit stores.
std::optional<QPoint> NoticeWin_Place_Now();

} // namespace qm::consoles
