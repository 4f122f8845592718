#pragma once
// The editor canvas of one display screen: shows the screen's current page
// with its windows as rectangles in their background colours, at the zoom of
// the screen list.

#include <QWidget>
#include <cstdint>

namespace qm::mainwin {

class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(int16_t screen, QWidget *parent = nullptr);
    int16_t screen() const { return screen_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    int16_t screen_;
};

} // namespace qm::mainwin
