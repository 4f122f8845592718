#pragma once
// The users and rights window QM_PassUser: the user tree, the fields of the
// selected user, the rights tree (shown, not edited) and the tool bar (add,
// delete, up, down, help). Every edit goes to the user table at once
// (admin/users.h); closing writes the users file when anything changed.
// Passwords are never shown: the two "new password" boxes set a new one
// (hashed on a worker thread) and an empty box keeps the old one.

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;
class QAction;
class QTreeWidget;
class QM__MDI;

namespace qm::users {

class QM_PassUser : public QDialog {
    Q_OBJECT
public:
    explicit QM_PassUser(QWidget *parent = nullptr);

    void StatusBarList_Info();
    void LIST_UpDn();      // fills the fields from user EditUser
    void LIST_UpDn_Work(); // the rights tree's check marks
    void Tools_Add_User();
    void Tools_Del_User();
    void Tools_Move_User(int direction);
    void Tools_Add_TreeViewUser();
    void Tools_Add_TreeViewWork();
    // A click on the user tree's entry of index.
    void User_Select(int index);
    // The name box left or confirmed: stored unless another user has it (the
    // stored name then shows again); empty is "user" + the index.
    void Name_Enter();
    // A new password typed into box 1 (first level) or 2 (second) and left:
    // an empty box keeps the password.
    void Password_Enter(int box);

    QToolBar *ToolbarNo = nullptr;
    std::array<QAction *, 7> ToolButtons{}; // buttons 1-7 (index 4 the separator)
    QTreeWidget *TreeViewUser = nullptr;
    QTreeWidget *TreeViewWork = nullptr;
    std::array<QLineEdit *, 4> TextPath{}; // 0 name, 1 and 2 new passwords, 3 name
    QPlainTextEdit *TextPath_4 = nullptr;  // memo
    QDateEdit *DTPickerNo_0 = nullptr;
    QComboBox *ComboNo_0 = nullptr;
    std::array<QLabel *, 5> LabNo{};
    QLabel *LabOpen = nullptr; // says when user 0 has no name and no password

    // The platform's boxes (tests replace them): a warning, and a Yes/No
    // question answering true for Yes.
    std::function<void(const QString &text)> notice;
    std::function<bool(const QString &text)> confirm;

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void closeByOperator();
    void showOpenNote();
    // The password boxes say whether the user holds a password of their level.
    void showPasswordState();
    bool loading = false;
};

// The window, created at its first use.
QM_PassUser &passUserWindow();
// Shows the window modally and returns when it is hidden again.
void LIST_UpDn_User();

// The password prompt, the users window behind it and the main window's
// user-management command.
void Users_Install(QM__MDI &mdi);

// The same for the network controller, whose window is no main window: the
// prompt and the users window over `window`, the users file read by the
// engine's start. Its start and exit ask only where a password is set.
void Users_Controller_Install(QWidget &window);

} // namespace qm::users
