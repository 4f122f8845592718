#pragma once
// QM__Play: the play bar's window. A frameless tool window on top of the
// play-out windows, 250 x 40, shaped by its skin (the key colour cut out),
// moved by a press on its play picture. Its keys, screen choice, counter and
// timer drive the headless model of consoles/playbar.h, whose hooks it fills.

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QTimer;

namespace qm::consoles {

class PlayBarKey;

class QM__Play : public QWidget {
public:
    explicit QM__Play(QWidget *parent = nullptr);
    ~QM__Play() override;

    // Caption and tool tips in the current language.
    void StatusBarList_Info();
    // The screen choice, counter and pictures from the model.
    void Choice_Show();
    void Picture_Show();
    // The key colour cut out of the window after its picture.
    void Shape_Apply();

    // Key i: hover picture on (the pointer is over it) or the normal one.
    void Key_Hover(int16_t key);

    QComboBox *ComboScreen() const { return comboScreen_; }
    QLabel *LabKey() const { return labKey_; }
    QLabel *ImagePlay() const { return imagePlay_; }
    QWidget *ImageKey(int i) const;
    QTimer *TimerTime() const { return timer_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dragStart(QPoint global);

    QLabel *labKey_ = nullptr;
    QLabel *imagePlay_ = nullptr;
    QComboBox *comboScreen_ = nullptr;
    QTimer *timer_ = nullptr;
    std::array<PlayBarKey *, 9> keys_{};
    // A drag: by the window system (its moves are stored as they come) or,
    // where the window system moves nothing, by the bar itself.
    bool systemMove_ = false;
    bool ownMove_ = false;
    QPoint grabOffset_;
    bool filling_ = false;
    int iconPhase_ = 0;
};

// The bar's window (created by the start-up's load step; nullptr before).
struct PlayBarUi {
    PlayBarUi() = default;
    PlayBarUi(const PlayBarUi &) = delete;
    PlayBarUi &operator=(const PlayBarUi &) = delete;
    ~PlayBarUi() { delete window.data(); }
    QPointer<QM__Play> window;
    // The main window's play menu popped up at a global place (right button
    // on the play picture).
    std::function<void(QPoint global)> PlayMenu_Popup;
};
PlayBarUi &playBarUi();

} // namespace qm::consoles
