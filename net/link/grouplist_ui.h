#pragma once
// The groups and players dialog QM_ZNetList: the tree of groups and entries,
// the fields of the current group and entry, the tool bar. What it does is
// net/link/grouplist.h's; this window only shows it and passes the edits on.

#include <QDialog>

#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm::net {

class QM_ZNetList : public QDialog {
public:
    explicit QM_ZNetList(QWidget *parent = nullptr);
    ~QM_ZNetList() override;

    // Shows the dialog modally (loading it the first time); returns when it
    // is closed, which saves and listens again as marked.
    void LIST_UpDn_ShowForm();
    void StatusBarList_Info();
    void LIST_UpDn();

    QTreeWidget *TreeViewPage() const { return tree_; }
    QToolBar *ToolbarNo() const { return toolbar_; }
    QAction *ToolbarNo_Button(int button) const; // 1-9; 10 the pairing
    QLineEdit *TextPath(int index) const;
    QComboBox *ComboNo() const { return combo_; }
    QCheckBox *CheckNo() const { return check_; }
    QLabel *LabNo(int index) const;
    QToolButton *SSCmdNo() const { return copy_; }
    // The controller's box for the receiver's pairing secret of the entry
    // (never filled: a stored secret is only noted).
    QLineEdit *TextPairSecret() const { return secret_; }

    // Shows a new pairing secret once (default: a small dialog with the
    // secret selected for copying). Tests replace it.
    std::function<void(const QString &secret)> Pair_Show;

    void ToolbarNo_ButtonClick(int button);

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Tree_Fill();
    void selectCurrent();
    void finish();

    QToolBar *toolbar_ = nullptr;
    QAction *buttons_[11] = {};
    QTreeWidget *tree_ = nullptr;
    QLineEdit *boxes_[11] = {};
    QLabel *labels_[13] = {};
    QComboBox *combo_ = nullptr;
    QCheckBox *check_ = nullptr;
    QListWidget *screens_ = nullptr;
    QGroupBox *frames_[2] = {};
    QToolButton *copy_ = nullptr;
    QLabel *paired_ = nullptr;
    QLabel *secretLabel_ = nullptr; // the controller's pairing secret box and its label
    QLineEdit *secret_ = nullptr;
    bool loaded_ = false;
    bool filling_ = false;
};

// The receiver's groups dialog behind its menu item (one dialog, kept).
void GroupList_Ui_Install(QWidget *parent);

} // namespace qm::net
