#pragma once
// The stage-text console's window QM__PlayText (headless part:
// consoles/textconsole.h): the tool bar with the row counter and the clock,
// the text grid of the stage-text play (TextPlayHooks::Grid_Create; an empty
// place until it is installed), the two fold-out frames of the console frame
// (consoles/consoleframe_ui.h) with the play mode options and the move-up
// points box in the settings frame, the 500 ms timer. Top-most, no maximise
// button; its close box runs the main window's exit command.
//
// qmtext opens it as its start window:
//
//     auto *mdi = new QM__MDI; ... wiring ...
//     if (qm::consoles::TextConsole_Open(*mdi))  // work mode 9, main window started
//         app.exec();

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QM__MDI;
class QRadioButton;
class QTimer;
class QToolBar;

namespace qm::consoles {

class ConsoleFrameUi;

class QM__PlayText : public QWidget {
    Q_OBJECT
public:
    explicit QM__PlayText(QM__MDI *mdi, QWidget *parent = nullptr);
    ~QM__PlayText() override;

    // The start (work mode 9 and the main window's start-up when the work
    // mode is still 0, the settings file, the controls, the place, the
    // document of Sys_FileName). False when the main window did not start.
    bool Form_Load();
    // The texts of the current language (at load and after a switch).
    void StatusBarList_Info();
    // The controls from the settings string.
    void LIST_UpDn();

    // Controls the play and the tests reach.
    QToolBar *ToolbarMenu() const { return toolbar_; }
    QAction *ToolbarMenu_Button(int button) const; // 1 .. 12, null for the others
    QLabel *SSpGridNo() const { return gridNo_; }
    QLabel *SSPTime() const { return time_; }
    QWidget *GridText() const { return grid_; }
    QRadioButton *OptWork(int index) const; // 0 .. 3
    QComboBox *ComboWork() const { return comboWork_; }
    ConsoleFrameUi &Frame() const { return *frame_; }

    // Top-most again at the current place and size.
    void TopMost_Again();
    // The main window's play menu: minimised, or restored when it was.
    void Minimise_Toggle();

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void build();
    void Window_Hooks_Fill();
    void TimerAbout_Timer();

    QPointer<QM__MDI> mdi_;
    QToolBar *toolbar_ = nullptr;
    QAction *buttons_[13] = {};
    QLabel *gridNo_ = nullptr;
    QLabel *time_ = nullptr;
    QWidget *grid_ = nullptr;
    QRadioButton *optWork_[4] = {};
    QComboBox *comboWork_ = nullptr;
    ConsoleFrameUi *frame_ = nullptr;
    QTimer *timer_ = nullptr;
};

// The window, once opened.
QM__PlayText *TextConsole_Window();
// Opens the console as the start window (Form_Load); false when the main
// window's start-up refused (the program then ends).
bool TextConsole_Open(QM__MDI &mdi);

} // namespace qm::consoles
