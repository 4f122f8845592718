#pragma once
// The window of the live-broadcast console QM__PlayView
// (consoles/viewconsole.h): a top-most window of fixed size with its tool
// bar (file frame, page back and forth, play all, black screen, settings,
// help), the page counter and the clock, and the console frame's settings
// frame (lock, console level) and file frame, each folding out over the
// window.
//
// Starting it: a program that runs the live console sets Sys_WorkMode to 8
// before the main window's start-up, runs that start-up, and then calls
// ViewConsole_Open. The console is the start window from then on; closing
// it runs the main window's exit command.

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QAction;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTimer;
class QToolBar;
class QM__MDI;

namespace qm::consoles {

class ConsoleFrameUi; // consoles/consoleframe_ui.h

class QM__PlayView : public QWidget {
    Q_OBJECT
public:
    explicit QM__PlayView(QM__MDI *mdi, QWidget *parent = nullptr);
    ~QM__PlayView() override;

    // Texts of the current language; controls from the settings string.
    void StatusBarList_Info();
    void LIST_UpDn();

    // Access for the tests and the hooks.
    QToolBar *ToolbarMenu() const { return toolbar_; }
    QAction *ToolbarMenu_Button(int button) const; // 1 .. 11, null outside
    int ToolbarMenu_PlayImage() const { return playImage_; }
    QLabel *SSpPageNo() const { return pageNo_; }
    QLabel *SSPTime() const { return clock_; }
    // The settings and file frames (consoles/consoleframe_ui.h).
    ConsoleFrameUi &Frame() const { return *frame_; }
    QWidget *FrameMode(int index) const; // 0 settings, 1 files
    QCheckBox *CheckSet() const;
    QRadioButton *OptSet(int index) const; // 0 .. 2
    QTimer *TimerList() const { return timer_; }

    void Tool_Look(bool live);
    // The 500 ms tick (also run by the tests).
    void TimerList_Timer();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void build();

    QPointer<QM__MDI> mdi_;
    QToolBar *toolbar_ = nullptr;
    QAction *buttons_[11] = {};
    int playImage_ = 10;
    QLabel *pageNo_ = nullptr;
    QLabel *clock_ = nullptr;
    ConsoleFrameUi *frame_ = nullptr;
    QTimer *timer_ = nullptr;
};

// Loads the console as the start window of work mode 8 after the main
// window's start-up (see above): reads qmview.cfg, applies the level,
// places the window top-most, reads Sys_FileName into Cur_Screen, sets
// Sys_Started to 0 and starts the timer. Returns the shown window; a
// second call returns the same one.
QM__PlayView *ViewConsole_Open(QM__MDI &mdi);
// The loaded console, or null.
QM__PlayView *ViewConsole_Window();

// The main window's menus and tool bars shown or hidden for a console level.
struct ViewLevelControls;
void ViewConsole_Level_Apply(QM__MDI &mdi, const ViewLevelControls &controls);

} // namespace qm::consoles
