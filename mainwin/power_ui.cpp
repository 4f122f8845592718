/*
 * Fills the panel hooks of the timed power with calls to the play-out windows' labels, and chooses
 * the monitor power layer by the name of Qt's platform. The hooks keep no window pointer: each
 * looks its screen's window up at the call, and a window that is not there turns the step into
 * nothing.
 */
#include "mainwin/power_ui.h"

#include "mainwin/mainwindow.h"
#include "mainwin/power.h"
#include "platform/monitorpower.h"
#include "screens/playwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>

#include <exception>

namespace qm::mainwin {

namespace {

QLabel *panel(QM__MDI *mdi, int16_t s, screens::Form_Playing **form = nullptr)
{
    // The hooks hold a QPointer, which turns null when the main window is destroyed; a later tick
    // then ends here.
    if (!mdi)
        return nullptr;
    try {
        screens::Form_Playing *w = mdi->Form_Playing(s);
        if (form)
            *form = w;
        return w ? w->SspShow() : nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::shared_ptr<MonitorPower> displayMonitorPower()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"xcb") {
        void *display = nullptr;
        if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
            display = x11->display();
        return MonitorPower_X11(display);
    }
    if (platform.startsWith(u"wayland") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return MonitorPower_X11(nullptr);
    return nullptr;
}

} // namespace

void Power_Window_Install(QM__MDI &window)
{
    QPointer<QM__MDI> mdi(&window);
    PowerHooks &h = powerHooks();
    h.Panel_Show = [mdi](int16_t s) {
        screens::Form_Playing *w = nullptr;
        if (QLabel *p = panel(mdi, s, &w)) {
            // Placed from the window's present width: 1920 wide with a panel of 300 gives x =
            // 1620.
            p->move(w->width() - p->width(), 0);
            p->setText(QString());
            p->raise();
            p->show();
        }
    };
    h.Panel_Text = [mdi](int16_t s, const QString &text) {
        if (QLabel *p = panel(mdi, s))
            p->setText(text);
    };
    h.Panel_Hide = [mdi](int16_t s) {
        if (QLabel *p = panel(mdi, s))
            p->hide();
    };
    MonitorPowerState &m = monitorPower();
    if (!m.impl)
        m.impl = displayMonitorPower();
}

} // namespace qm::mainwin
