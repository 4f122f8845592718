#pragma once
// The receiver window QM_ZNetNet: a small window with one status label
// (LabInfo), the receiver menu CM_FILE (also the tray icon's menu), the tray
// icon, and the 500 ms state timer. Without a notification area the window
// stays shown and carries the menu on a button, so that the receiver can
// still be reached. What the menu does is net/link/receiver.h's.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QMenu;
class QAction;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

namespace qm::net {

class QM_ZNetNet : public QWidget {
public:
    explicit QM_ZNetNet(QWidget *parent = nullptr);
    ~QM_ZNetNet() override;

    // Start steps of the window after Receiver_Start: size and place, the
    // tray icon (or the shown window without one), the state timer.
    void Form_Start();
    // Captions of the current language; ticks of the play properties and languages.
    void StatusBarList_Info();

    QLabel *LabInfo() const { return label_; }
    QMenu *CM_FILE() const { return menu_; }
    QAction *IDD_FILE(int16_t index) const;
    QAction *IDD_FILE_Play(int16_t index) const;
    QAction *I_HELP_Language(int16_t index) const;
    QSystemTrayIcon *TrayIcon() const { return tray_; }
    QToolButton *MenuButton() const { return menuButton_; }
    QTimer *TimerList() const { return timer_; }
    // True when the tray icon is used (a notification area was there).
    bool TrayUsed() const { return tray_ != nullptr; }

    // Removes the tray icon (the exit).
    void Tray_Remove();
    // One state tick, as the timer runs it.
    void TimerList_Timer();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenu();

    QLabel *label_ = nullptr;
    QMenu *menu_ = nullptr;
    QMenu *playMenu_ = nullptr;
    QMenu *langMenu_ = nullptr;
    QToolButton *menuButton_ = nullptr;
    QSystemTrayIcon *tray_ = nullptr;
    QTimer *timer_ = nullptr;
    QAction *items_[13] = {};
    QAction *play_[2] = {};
    QAction *lang_[4] = {};
};

// Installs the window's hooks into the receiver (show, hide, captions, tray,
// help). The program adds those of the main window and the dialogs.
void NetNet_Ui_Install(QM_ZNetNet &window);

} // namespace qm::net
