#pragma once
// The window of the sports-match console QM__PlayScore (headless part:
// consoles/matchmodel.h): a fixed top-most window of 467 x 212 pixels with
// its tool bar (start, pause or continue, stop, the score panels, play,
// settings, help), the round list and its editor, swap and clear, the count
// direction, the match, restart and automatic start times, the eight score
// buttons, the settings panel (match kind, lock, the serial score console;
// the advertising file list with its page and play buttons) and the 500 ms
// timer.
//
// Starting it: a program that runs the match console (qmtext --match) sets
// Sys_WorkMode to 7 before the main window's start-up, runs that start-up,
// and then calls MatchConsole_Open; the console is the start window from
// then on and its close runs the main window's exit command. In the other
// work modes the tools menu opens it (entry 5) as a tool window; a close
// there hides it. Either way its settings are written at the program's exit
// once they were read.

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QM__MDI;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolBar;
class QToolButton;

namespace qm::consoles {

class FilePanel;

class QM__PlayScore : public QWidget {
    Q_OBJECT
public:
    explicit QM__PlayScore(QM__MDI *mdi, QWidget *parent = nullptr);
    ~QM__PlayScore() override;

    // Captions and tool tips in the current language (the language switch).
    void StatusBarList_Info();
    // The controls from the settings string.
    void LIST_UpDn();
    // Form_Load: settings read, keep-or-save question, the stored layout read
    // into the current screen, window placed, timer started.
    void Form_Load();
    // The settings written with the window's place.
    void Settings_Save();

    // The controls, by their names (tests drive them).
    QAction *ToolbarMenu(int index) const; // 1 start, 2 pause, 3 stop, 7 play, 8 info, 10 settings, 11 help
    QToolButton *SSpPageNo() const { return panelNow_; }
    QLabel *SSpMode() const { return panelLast_; }
    QComboBox *ComboNo() const { return comboRound_; }
    QPushButton *CmdNoNo(int index) const { return cmdNoNo_.at(static_cast<size_t>(index)); }
    QPushButton *CmdMode(int index) const { return cmdMode_.at(static_cast<size_t>(index)); }
    QRadioButton *OptSet(int index) const { return optSet_.at(static_cast<size_t>(index)); }
    QTimeEdit *DTPickerNo(int index) const { return picker_.at(static_cast<size_t>(index)); }
    QCheckBox *AutoStartTick() const { return autoTick_; }
    QTabWidget *SSTabMode() const { return tabs_; }
    QComboBox *ComboSet() const { return comboKind_; }
    QCheckBox *CheckSet(int index) const { return checkSet_.at(static_cast<size_t>(index)); }
    QPushButton *CmdSet() const { return cmdSet_; }
    QFrame *FrameMode() const { return roundsFrame_; }
    QPlainTextEdit *TextNameCFG() const { return roundsText_; }
    QPushButton *CmdNo(int index) const { return cmdNo_.at(static_cast<size_t>(index)); }
    // The page and play buttons of the advertising tab, 1 .. 5.
    QToolButton *ToolbarPlay(int index) const { return playKeys_.at(static_cast<size_t>(index - 1)); }
    FilePanel *FileBox() const { return files_; }
    QTimer *TimerList() const { return timer_; }

    // One tick of the 500 ms timer.
    void TimerList_Timer();
    // The play menu's show-or-hide entry in work mode 7: minimised when
    // shown, shown normally again when minimised.
    void Window_Toggle();

protected:
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    void buttonsFollow();
    void panelsShow();
    void toolbarPlay(int index);
    void fontsFollow();

    QPointer<QM__MDI> mdi_;
    QToolBar *toolbar_ = nullptr;
    std::array<QAction *, 12> tools_{};
    QToolButton *panelNow_ = nullptr;
    QLabel *panelLast_ = nullptr;
    QLabel *labRound_ = nullptr;
    QComboBox *comboRound_ = nullptr;
    std::array<QPushButton *, 4> cmdNoNo_{};
    std::array<QPushButton *, 8> cmdMode_{};
    QFrame *directionFrame_ = nullptr;
    std::array<QRadioButton *, 2> optSet_{};
    std::array<QLabel *, 3> labTime_{};
    std::array<QTimeEdit *, 3> picker_{};
    QCheckBox *autoTick_ = nullptr;
    QFrame *roundsFrame_ = nullptr;
    QPlainTextEdit *roundsText_ = nullptr;
    std::array<QPushButton *, 2> cmdNo_{};
    QTabWidget *tabs_ = nullptr;
    QLabel *labKind_ = nullptr;
    QComboBox *comboKind_ = nullptr;
    std::array<QCheckBox *, 2> checkSet_{};
    QPushButton *cmdSet_ = nullptr;
    FilePanel *files_ = nullptr;
    std::array<QToolButton *, 5> playKeys_{};
    QTimer *timer_ = nullptr;
    bool saved_ = false;
};

// The console window (created at its first opening, then kept).
struct MatchWindowState {
    QPointer<QM__PlayScore> window;
};

MatchWindowState &matchWindow();

// Opens the console (created and loaded at its first opening), shown,
// raised and top-most. The window.
QM__PlayScore *MatchConsole_Open(QM__MDI &mdi);
// The loaded console, or null.
QM__PlayScore *MatchConsole_Window();

} // namespace qm::consoles
