#pragma once
// QM_SysTest: the screen test dialog, a thin window over the presenter of
// system/screentest.h. The tool bar ToolbarNo (buttons 1 .. 8 as actions
// "ToolbarNo_1" ...), the interval box ComboTime, the colour panel SspList_0
// (swatches OptColor_0 .. 4, CmdColor), the pages SSTabNo (mode, sequence;
// colour values; grid), the test timer TimerTest and the work menu CM_MENU_0
// that a right press on a play-out window pops up while the test is open.
// Every control carries its name as objectName.

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

class QM__MDI;

namespace qm::system {

class QM_SysTest : public QDialog {
    Q_OBJECT
public:
    explicit QM_SysTest(QWidget *parent = nullptr);
    ~QM_SysTest() override;

    void StatusBarList_Info();
    void Color_List();
    QMenu *CM_MENU() const { return menu_; }
    QTimer *TimerTest() const { return timer_; }
    QAction *ToolbarNo(int i) const { return tools_[size_t(i)]; }

    void ToolbarNo_ButtonClick(int i);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void Repaint();
    void ComboColor_Changed();
    void Settings_Read();

    QToolBar *toolbar_ = nullptr;
    std::array<QAction *, 9> tools_{};
    QComboBox *comboTime_ = nullptr;
    QTimer *timer_ = nullptr;
    QWidget *panel_ = nullptr;
    std::array<QToolButton *, 5> optColor_{};
    QToolButton *cmdColor_ = nullptr;
    QTabWidget *tab_ = nullptr;
    std::array<QRadioButton *, 5> optMode_{};
    std::array<QRadioButton *, 5> optShow_{};
    QWidget *sspShow_ = nullptr;
    std::array<QCheckBox *, 2> checkMode_{};
    std::array<QComboBox *, 3> comboColor_{};
    std::array<QCheckBox *, 4> checkLine_{};
    QComboBox *comboLine_ = nullptr;
    QMenu *menu_ = nullptr;
    QMenu *menuPlace_ = nullptr;
    bool loading_ = true; // the guard: handlers do nothing while the boxes are filled
};

// The dialog, created on first use (nullptr without a QApplication).
QM_SysTest *sysTestWindow();

// Opens the test from the main window's system menu (IDD_QM_Test), fills the
// presenter's hooks with the play-out windows and gives them the work menu.
// `helpInfo` shows a numbered help text, `colourPick` the colour picker on its
// plain colour page. Once a run, at start.
void SysTest_Install(QM__MDI &mdi, std::function<void(int32_t text)> helpInfo,
                     std::function<bool(int32_t &colour)> colourPick);

} // namespace qm::system
