#include "net/controller/statusbar_ui.h"

#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/netwin.h"
#include "net/controller/status.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>

namespace qm::netctl {

namespace {

// Pointer moves over the status bar and its panels, in the bar's pixels.
class BarMoves : public QObject {
public:
    explicit BarMoves(QM_ZNet &w) : QObject(&w), w_(&w)
    {
        w.StatusBarList->setMouseTracking(true);
        w.StatusBarList->installEventFilter(this);
        for (int p = 1; p <= Bar_PanelCount; ++p) {
            w.StatusBarList_Panel[size_t(p)]->setMouseTracking(true);
            w.StatusBarList_Panel[size_t(p)]->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::MouseMove || !w_)
            return false;
        auto *m = static_cast<QMouseEvent *>(e);
        auto *from = qobject_cast<QWidget *>(o);
        if (!from)
            return false;
        QStatusBar *bar = w_->StatusBarList;
        NetStatusState &st = netStatus();
        for (int p = 1; p <= Bar_PanelCount; ++p)
            st.Bar_PanelLeft[size_t(p)] = w_->StatusBarList_Panel[size_t(p)]->mapTo(bar, QPoint(0, 0)).x();
        const QPoint at = from == bar ? m->position().toPoint() : from->mapTo(bar, m->position().toPoint());
        StatusBarList_MouseMove(int16_t(m->buttons() & Qt::LeftButton ? 1 : 0), 0, at.x() * Bar_TwipsPerPixel,
                                at.y() * Bar_TwipsPerPixel);
        return false;
    }

private:
    QPointer<QM_ZNet> w_;
};

} // namespace

void ZNet_InstallStatusBar(QM_ZNet &w)
{
    QPointer<QM_ZNet> win(&w);
    new BarMoves(w);
    // Each hot zone lies inside its own panel, whatever the panel shows.
    for (int p = 2; p <= Bar_PanelCount; ++p)
        w.StatusBarList_Panel[size_t(p)]->setMinimumWidth((Bar_ZoneOffset + Bar_ZoneWidth) / Bar_TwipsPerPixel + 4);
    NetStatusHooks &h = netStatus().hooks;
    h.Pointer_Style = [win](int16_t style) {
        if (!win)
            return;
        if (style == Bar_PointerCustom)
            win->StatusBarList->setCursor(QCursor(Qt::PointingHandCursor));
        else
            win->StatusBarList->unsetCursor();
    };
    h.Net_Params = [] { StatusBar_PanelRun(2); };
    h.Update_Demo = [] { StatusBar_PanelRun(2); };
    h.About_Show = [] { StatusBar_PanelRun(3); };
    h.Panels_Changed = [win] {
        if (!win)
            return;
        for (int p = 1; p <= Bar_PanelCount; ++p)
            win->StatusBarList_Panel[size_t(p)]->setText(Bar_PanelText(p));
    };
    netMenuHooks().StatusPanel_Press = [](int16_t panel) { StatusBarList_PanelClick(panel); };
    // The controller's status lines reach the model, which shows them.
    auto before = netCtlHooks().Status_Panel;
    netCtlHooks().Status_Panel = [before](int panel, const QString &t) {
        if (before)
            before(panel, t);
        Bar_PanelSet(panel, t);
    };
}

} // namespace qm::netctl
