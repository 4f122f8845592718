#include "mainwin/canvasview.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/paint.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"

#include <QPaintEvent>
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

void CanvasView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const QRect exposed = e->rect();
    p.fillRect(exposed, Qt::black);
    // A failed control stays unpainted: a repaint reports nothing.
    try {
        p.save();
        QM_Render_Paint_Canvas(screen_, p, exposed);
        p.restore();
    } catch (...) {
        p.restore();
    }
    // The current window's mark on top.
    const LayoutState &st = qm::layout();
    if (!st.hasScreen(screen_) || screen_ != st.Cur_Screen)
        return;
    const int page = st.Screen_CurPage.at(screen_);
    if (page < 0 || page >= PageSlots || page != st.Cur_Page)
        return;
    const int w = st.Cur_Win;
    if (w < 0 || w >= std::min<int>(st.Page_WinCount(page, screen_), WinSlots))
        return;
    p.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    p.drawRect(windowRect(page, w).adjusted(0, 0, -1, -1));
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

QWidget *Form_Window(int16_t screen, int16_t kind)
{
    if (kind == Form_Canvas) {
        const auto &v = screenWindows().Screen_FormPlay;
        return screen >= 0 && size_t(screen) < v.size() ? v[size_t(screen)].data() : nullptr;
    }
    return screens::Screen_FormPlaying_Find(screen);
}

} // namespace qm::mainwin
