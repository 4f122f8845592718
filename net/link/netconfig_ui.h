#pragma once
// The network configuration dialog QM_ZNet_Sys: two tabs (communication
// parameters; link mode, FTP relay account and copy rule) and the Close,
// Default, test and help buttons. What it does is net/link/netconfig.h's.

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm::net {

class QM_ZNet_Sys : public QDialog {
public:
    explicit QM_ZNet_Sys(QWidget *parent = nullptr);
    ~QM_ZNet_Sys() override;

    // Opens the dialog modally (tab 0, filled from the settings); returns
    // when it is closed.
    void LIST_UpDn_ShowForm();
    void StatusBarList_Info();
    void LIST_UpDn();

    QTabWidget *SSTabMode() const { return tabs_; }
    QComboBox *ComboMode(int index) const; // 0 bytes per send, 1 time-out, 2 refresh seconds
    QComboBox *ComboNo() const { return retries_; }
    QRadioButton *OptNo(int index) const;  // 0-2 copy rule, 3-5 link mode
    QLineEdit *TextNo(int index) const;    // 0-4 server, port, user, password, folder
    QGroupBox *FrameMode(int index) const; // 0-4
    QPushButton *SSCmdOk(int index) const; // 0 Close, 1 default, 2 test, 5 help

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void showRelay(bool shown);
    void finish();

    QTabWidget *tabs_ = nullptr;
    QComboBox *combos_[3] = {};
    QComboBox *retries_ = nullptr;
    QRadioButton *options_[6] = {};
    QLineEdit *boxes_[5] = {};
    QLabel *labels_[9] = {};
    QGroupBox *frames_[5] = {};
    QPushButton *buttons_[6] = {};
    bool closing_ = false;
};

// Opens the dialog (loaded on first use, kept while closed with Close, new
// after the close box) for the receiver's or controller's menu.
std::function<void()> NetConfig_Ui_Opener(QWidget *parent);

} // namespace qm::net
