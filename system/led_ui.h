#pragma once
// The display-function dialog QM_SysInfo: a thin Qt Widgets view over
// LedDialog (system/led.h). Each control carries its name as objectName
// ("SSTabInfo", "ComboTime_0", "SSCmdOk_3", "GridAuto", ...); the tool bar's
// buttons are the actions "ToolbarShow_1", "_3" and "_4".

#include "system/led.h"

#include <QDialog>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTimer;
class QToolBar;

namespace qm::system {

class QM_SysInfo : public QDialog {
public:
    explicit QM_SysInfo(QWidget *parent = nullptr);
    ~QM_SysInfo() override;

    LedDialog &presenter() { return d_; }
    // The texts of the current language.
    void StatusBarList_Info();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void refresh();
    void fillTime();
    void fillAuto();
    void openTimeEditor(int row, int column);
    void openAutoEditor(int row, int column);
    void hideTimeEditors();
    void hideAutoEditors();
    void place(QWidget *editor, QTableWidget *grid, int row, int column);
    void closeDialog();
    bool askDefault();

    LedDialog d_;
    bool filling_ = false;

    QTabWidget *SSTabInfo = nullptr;
    QToolBar *ToolbarShow = nullptr;
    std::array<QAction *, 5> ToolbarShow_Button{};
    QFrame *FrameShow = nullptr;
    QLabel *SspShow = nullptr;
    QLabel *LabTime_0 = nullptr;
    std::array<QComboBox *, 2> ComboTime{};
    std::array<QPushButton *, 7> SSCmdOk{};
    QTableWidget *GridTime = nullptr;
    QTableWidget *GridAuto = nullptr;
    QCheckBox *CheckNo_1 = nullptr;
    std::array<QTimeEdit *, 2> DTPickerTime{};
    std::array<QComboBox *, 2> ComboAuto{};
    QGroupBox *FrameMode_0 = nullptr;
    std::array<QLabel *, 2> LabMode{};
    std::array<QComboBox *, 2> ComboMode{};
    QTimer *TimerShow = nullptr;
};

// Opens the dialog modally from the system menu (its entry of the
// display functions) and asks the default question in a box. Once a run.
void Sys_Led_Install();

} // namespace qm::system
