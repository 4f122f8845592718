#pragma once
// The password prompt's dialog QM_PassWord: user name, password, the change
// rows, the keypad and the tool bar. Checks hash on a worker thread while the
// dialog's event loop runs. Created at its first use, then only hidden.

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QAction;

namespace qm::users {

class QM_PassWord : public QDialog {
    Q_OBJECT
public:
    explicit QM_PassWord(QWidget *parent = nullptr);

    // One check of the boxes (name, password) for the level and action, with
    // its message; the answer code.
    int16_t LIST_PassUser_Deal(int16_t level, int16_t action);
    void LIST_PassUser_Clear();
    void StatusBarList_Info();
    // Prepares the boxes for a request and runs it modally.
    void runRequest();

    void SSCmdOk_Click(int index);
    void SSCmdNum_Click(int index);
    void Toolbar_Click(int button);

    QComboBox *ComboNo_0 = nullptr;
    std::array<QLineEdit *, 3> TextNo{};
    std::array<QLabel *, 5> LabelNo{};
    std::array<QPushButton *, 3> SSCmdOk{};
    std::array<QPushButton *, 11> SSCmdNum{};
    QToolBar *ToolbarNo = nullptr;
    std::array<QAction *, 5> ToolButtons{};
    int TextIndex = 0;
    bool Busy = false;           // a check is running
    bool PasswordTouched = false; // the password box was typed in since the request began

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void setChangeRows(bool shown);
    bool changeRowsShown = false;
};

// The dialog, created at its first use.
QM_PassWord &passWordWindow();

// PassPrompt_Install and the dialog behind the request; parent: the main window.
void PassPrompt_Ui_Install(QWidget *parent);

} // namespace qm::users
