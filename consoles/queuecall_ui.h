#pragma once
// The queue-calling console's window QM__PlayNumber: a small top-most tool
// window with the eight fields NO.1 .. NO.8, its tool bar (clear, settings,
// help) and the settings frame (INI file, section, key prefix, the test, the
// field count, "enter not next"). Everything it does is the headless part's
// (consoles/queuecall.h); the window only forwards and shows.

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QAction;

namespace qm::consoles {

class QM__PlayNumber : public QWidget {
public:
    explicit QM__PlayNumber(QWidget *parent = nullptr);
    ~QM__PlayNumber() override;

    // Captions, tool tips, labels and fonts in the current language.
    void StatusBarList_Info();
    // Takes the headless state into the controls.
    void Refresh();

    QLineEdit *TextNo(int i) const { return textNo_[size_t(i)]; }
    QLabel *LabNo(int i) const { return labNo_[size_t(i)]; }
    QLineEdit *TextMode(int i) const { return textMode_[size_t(i)]; }
    QToolButton *CmdNo(int i) const { return cmdNo_[size_t(i)]; }
    QComboBox *ComboMode() const { return comboMode_; }
    QCheckBox *CheckMode() const { return checkMode_; }
    QFrame *FrameSet() const { return frameSet_; }
    QToolBar *ToolbarNo() const { return toolbarNo_; }
    QAction *ToolbarButton(int button) const; // 1 clear, 3 set, 4 help

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int fieldOf(QObject *o) const;

    std::array<QLineEdit *, 8> textNo_{};
    std::array<QLabel *, 8> labNo_{};
    std::array<QLineEdit *, 3> textMode_{};
    std::array<QLabel *, 3> labMode_{};
    std::array<QToolButton *, 3> cmdNo_{};
    QToolButton *ssCmdNo_ = nullptr;
    QComboBox *comboMode_ = nullptr;
    QCheckBox *checkMode_ = nullptr;
    QFrame *frameSet_ = nullptr;
    QToolBar *toolbarNo_ = nullptr;
    std::array<QAction *, 3> buttons_{}; // 1, 3, 4
    bool filling_ = false;
};

// The window, once made.
struct QueueCallWindowState {
    QPointer<QM__PlayNumber> window;
};
QueueCallWindowState &queueCallWindow();

// Shows the console top-most; the first call makes and loads it at its
// stored (or default) place. Opt_PlayShow element 2 becomes 1.
QM__PlayNumber *QueueCall_ShowForm(QWidget *parent);

// The console's place while it is shown in the normal state (for the exit).
std::optional<QPoint> QueueCall_WindowPlace();

} // namespace qm::consoles
