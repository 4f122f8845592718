#include "mainwin/canvasview.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "services/globals.h"

#include <QPainter>

#include <algorithm>

namespace qm::mainwin {

ScreenWindows &screenWindows()
{
    return ctx().get<ScreenWindows>();
}

CanvasView::CanvasView(int16_t screen, QWidget *parent) : QWidget(parent), screen_(screen)
{
    setObjectName(QStringLiteral("Form_Play"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CanvasView::windowRect(int page, int w) const
{
    const PageRecord &p = qm::layout().Page_Rec(page, screen_);
    const double z = sys().Play_Zoom;
    // Rectangles come from documents: kept within what a widget can be.
    auto sc = [z](int32_t v) {
        return int(std::clamp(roundHalfEven(z * double(v)), -16777215.0, 16777215.0));
    };
    return QRect(sc(p.WinLeft(w)), sc(p.WinTop(w)), sc(p.WinWidth(w)), sc(p.WinHeight(w)));
}

QColor CanvasView::windowColour(int16_t screen, int page, int w)
{
    // Stored colours are 0x00BBGGRR.
    const uint32_t v = uint32_t(colourValue(columns(qm::layout().Page_Rec(page, screen).WinInfo(w), 16, 8)));
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const LayoutState &st = qm::layout();
    if (!st.hasScreen(screen_))
        return;
    const int page = st.Screen_CurPage.at(screen_);
    if (page < 0 || page >= PageSlots)
        return;
    const int count = std::min<int>(st.Page_WinCount(page, screen_), WinSlots);
    for (int w = 0; w < count; ++w) {
        const QRect r = windowRect(page, w);
        p.fillRect(r, windowColour(screen_, page, w));
        const bool current = screen_ == st.Cur_Screen && page == st.Cur_Page && w == st.Cur_Win;
        p.setPen(QPen(current ? Qt::red : Qt::gray, 1, current ? Qt::SolidLine : Qt::DotLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void Screen_FormPlay_Redim(int16_t n)
{
    auto &v = screenWindows().Screen_FormPlay;
    const size_t size = size_t(std::max<int16_t>(n, 0)) + 1;
    for (size_t s = size; s < v.size(); ++s) {
        if (CanvasView *c = v[s].data()) {
            c->hide();
            c->deleteLater();
        }
    }
    if (v.size() > size)
        v.resize(size);
}

} // namespace qm::mainwin
