#pragma once
// The system settings dialog QM_Sys: a screen tab over the screen table's
// working copy (screentable.h) and a function tab over the option stores
// (settings.h, serialitems.h). Every control carries its name as objectName
// ("TextXY_0", "SSCmdOk_1", "ListMode_0").

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;

class QM__MDI;

namespace qm::system {

class QM_Sys : public QDialog {
    Q_OBJECT
public:
    explicit QM_Sys(QWidget *parent = nullptr);

    void StatusBarList_Info();
    // Opening: takes the working copy, shows the frames, loads both tabs.
    void LIST_UpDn_Init();
    // Loads the function tab from the option texts.
    void LIST_UpDn();
    // Fills the screen tab's controls from the working copy.
    void Screen_Show();
    // 0 Close, 1 Save, 3 Restore, 5 Help.
    void SSCmdOk_Click(int index);

    std::function<void(int32_t text)> Help_Info;
    std::function<void()> Front_Show; // shows the front end again after Close or Save

protected:
    // Closing from the frame or with Escape is Close.
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void ListMode_Show();
    void build();

    QTabWidget *tabs_ = nullptr;
    QPushButton *ok_[6] = {};
    // Screen tab.
    QLabel *scrNo_ = nullptr;
    QLineEdit *textScr_ = nullptr;
    QToolButton *spinScr_[2] = {};
    QComboBox *combo_[2] = {};
    QPushButton *scrAdd_ = nullptr, *scrDel_ = nullptr;
    QLineEdit *xy_[4] = {};
    QToolButton *spinXY_[4][2] = {};
    // Function tab.
    QCheckBox *check_[6] = {};
    QRadioButton *opt_[2] = {};
    QTimeEdit *time_[6] = {};
    QComboBox *mode_[7] = {};
    QListWidget *list_ = nullptr;
    QWidget *frameMode_ = nullptr, *frameNo_[2] = {};
    int comItem_ = 0;
};

// The dialog, made on first use; nullptr without an application.
QM_Sys *sysDialog();

// The main window's command IDD_QM_Sys opens the dialog (after its operator
// check): the play stops, the front end hides, the play-out windows show their
// frames. help opens a help text by number.
void Sys_Settings_Install(::QM__MDI &mdi, std::function<void(int32_t)> help);

} // namespace qm::system
