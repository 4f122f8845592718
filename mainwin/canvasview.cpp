#include "mainwin/canvasview.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "services/globals.h"

#include <QPainter>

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
    auto sc = [z](int32_t v) { return int(roundHalfEven(z * double(v))); };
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

QWidget *Playout_StandIn(int16_t screen, QWidget *owner)
{
    auto *w = new QWidget(owner, Qt::Window | Qt::FramelessWindowHint);
    w->setObjectName(QStringLiteral("Form_Playing"));
    w->setProperty("screen", int(screen));
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->setPalette(pal);
    auto *cover = new QWidget(w);
    cover->setObjectName(QStringLiteral("WinBoxPlaying"));
    cover->hide();
    return w;
}

} // namespace qm::mainwin
