#include "mainwin/canvasview.h"

#include <QPainter>

namespace qm::mainwin {

CanvasView::CanvasView(int16_t screen, QWidget *parent) : QWidget(parent), screen_(screen) {}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

} // namespace qm::mainwin
