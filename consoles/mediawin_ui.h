#pragma once
// The media player window: a thin window over the headless play list
// (consoles/mediawin.h). The player's picture covers the whole inner area
// under the File menu; a press on the window's own surface (outside the
// player) moves the window.
// Closing it (by its caption button or the exit entry) unloads it and ends
// its media; the next opening makes a new window with an empty player.

#include "consoles/mediawin.h"

#include <QAction>
#include <QMainWindow>
#include <QTimer>

#include <array>

class QLabel;
class QMenu;

namespace qm::consoles {

class QM_Look_VCD final : public QMainWindow {
public:
    explicit QM_Look_VCD(QWidget *parent = nullptr);
    ~QM_Look_VCD() override;

    // Caption (the program title and text 629) and the menu's captions.
    void StatusBarList_Info();
    // Nothing to refresh.
    void LIST_UpDn() {}
    // The File menu: 0 open, 1 close, 3 exit.
    void IDD_LIST_Click(int16_t entry);

    MediaPlayList &playList() { return list_; }
    QWidget *MediaPlayerVcd() const { return area_; }
    QMenu *CM_FILE() const { return menu_; }
    QAction *IDD_LIST(int i) const { return entries_.at(size_t(i)); }

protected:
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void Form_Resize();
    void showFailures();
    void unload();

    MediaPlayList list_;
    QWidget *area_ = nullptr;
    QLabel *note_ = nullptr; // why files could not be played
    QMenu *menu_ = nullptr;
    std::array<QAction *, 4> entries_{};
    QTimer poll_;
    bool unloading_ = false;
};

// Opens the window modeless (made when not loaded, else brought forward with
// its media), parented to parent as a window of its own.
QM_Look_VCD *MediaWin_Open(QWidget *parent);

// The real open dialog of the window (Qt's file dialog, several files).
std::optional<QStringList> MediaWin_FileDialog(const MediaOpenAsk &ask);

} // namespace qm::consoles
