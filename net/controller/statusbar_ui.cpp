#include "net/controller/statusbar_ui.h"

#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/netwin.h"
#include "net/controller/schedule.h"
#include "net/controller/status.h"
#include "net/controller/taskops.h"
#include "net/controller/toolicons.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTableWidget>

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

// The picture at the left of status panel 1 or 2.
QLabel *panelPicture(QM_ZNet &w, int panel)
{
    return w.StatusBarList_Panel[size_t(panel)]->findChild<QLabel *>(
        QStringLiteral("StatusBarList_%1_Picture").arg(panel), Qt::FindDirectChildrenOnly);
}

// A label shows indicator picture n (the report names it by the number).
void showPicture(QLabel *l, int16_t n)
{
    if (!l || l->property(ZNet_ImageProperty).toInt() == n)
        return;
    l->setPixmap(ZNet_IndicatorPicture(n));
    l->setProperty(ZNet_ImageProperty, int(n));
}

void setText(QLabel *l, const QString &t)
{
    if (l && l->text() != t)
        l->setText(t);
}

} // namespace

void ZNet_StatusDraw(QM_ZNet &w)
{
    const ScheduleState &q = schedule();
    // The panels, one line each; the first panel's whole text in its tip.
    for (int p = 1; p <= Bar_PanelCount; ++p)
        setText(w.StatusBarList_Panel[size_t(p)], Bar_OneLine(Bar_PanelText(p)));
    w.StatusBarList_Panel[1]->setToolTip(w.StatusBarList_Panel[1]->text());
    if (!q.Net_ClockText.isEmpty() && w.LabTime->text() != q.Net_ClockText) {
        // The whole clock text in its panel: a smaller letter where it is long.
        QFont f = w.font();
        int pixels = QFontInfo(f).pixelSize();
        f.setPixelSize(pixels);
        while (pixels > 8 && QFontMetrics(f).horizontalAdvance(q.Net_ClockText) > w.LabTime->width() - 2)
            f.setPixelSize(--pixels);
        w.LabTime->setFont(f);
        w.LabTime->setText(q.Net_ClockText);
        w.LabTime->setToolTip(q.Net_ClockText);
    }
    // The run indicator (1 idle, 2 and 1 in turn while a run goes on) and
    // the monitoring or timed indicator (3 idle, 4 and 3 in turn).
    const int16_t run = q.Net_RunImage > 0 ? q.Net_RunImage : int16_t(1);
    const int16_t timed = q.Net_TimedImage > 0 ? q.Net_TimedImage : int16_t(3);
    showPicture(w.ImageTime_0, run);
    showPicture(w.ImageTime_1, timed);
    showPicture(panelPicture(w, 1), run);
    showPicture(panelPicture(w, 2), timed);
    // The timed-distribution button's two faces.
    if (QAction *b = w.ToolbarNet_Button[5]) {
        const int face = q.Net_ButtonImage == 2 && netCtl().Net_TimedOn ? 2 : 1;
        if (b->property(ZNet_ImageProperty).toInt() != face) {
            b->setIcon(ZNet_TimedButtonIcon(face));
            b->setProperty(ZNet_ImageProperty, face);
        }
    }
    // The monitoring label on the remote tab: the last message, as far as
    // it fits beside the frame time.
    if (netCtl().Net_Tab == 1 && w.SspLook) {
        const QString message = Bar_OneLine(q.Net_LookLabel);
        const int room = std::max(8, (w.LabLook ? w.LabLook->x() : w.SspLook->width()) - 4);
        setText(w.SspLook, w.SspLook->fontMetrics().elidedText(message, Qt::ElideRight, room));
        w.SspLook->setToolTip(message);
    }
    // The run cells of the task grid: countdowns, ">>>", refused rows.
    const NetCtlState &c = netCtl();
    for (int32_t i = 1; i <= c.Net_TaskCount && size_t(i) < c.Net_Grid.size() && i <= w.GridNet->rowCount(); ++i) {
        QTableWidgetItem *it = w.GridNet->item(i - 1, 1);
        const QString &cell = c.Net_Grid[size_t(i)][1];
        if (!it && cell.isEmpty())
            continue;
        if (!it) {
            it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            w.GridNet->setItem(i - 1, 1, it);
        }
        if (it->text() != cell)
            it->setText(cell);
    }
}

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
    // The controller's status lines reach the model, which shows them (in
    // place of the window's own writer: a panel holds one line).
    netCtlHooks().Status_Panel = [](int panel, const QString &t) { Bar_PanelSet(panel, t); };
    // A failed relay poll in the platform's own box, without waiting for it.
    h.Warning_Box = [win](const QString &text, const QString &title) {
        auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, win);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    // The pictures of the run and monitoring indicators at the left of
    // panels 1 and 2; a long text never widens the window.
    for (int p = 1; p <= 2; ++p) {
        QLabel *panel = w.StatusBarList_Panel[size_t(p)];
        auto *pic = new QLabel(panel);
        pic->setObjectName(QStringLiteral("StatusBarList_%1_Picture").arg(p));
        pic->setGeometry(1, 1, 16, 16);
        panel->setContentsMargins(19, 0, 0, 0);
    }
    w.StatusBarList_Panel[1]->setMinimumWidth(40);
    w.StatusBarList_Panel[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The running title turns through a window of its own width.
    w.StatusBarList_Panel[3]->setFixedWidth(220);
    // The clock tick's texts, pictures and run cells.
    scheduleHooks().Status_Changed = [win] {
        if (win)
            ZNet_StatusDraw(*win);
    };
    ZNet_StatusDraw(w);
}

} // namespace qm::netctl
