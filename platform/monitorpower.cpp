#include "platform/monitorpower.h"

#include "platform/context.h"

#include <QByteArray>

// Xlib last: its macros (None, Bool, Status) would reach the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace qm {

MonitorPowerState &monitorPower()
{
    return ctx().get<MonitorPowerState>();
}

bool Monitor_SetState(int16_t state)
{
    const std::shared_ptr<MonitorPower> impl = monitorPower().impl;
    return impl && impl->available() && impl->setState(state);
}

namespace {

// The X errors of one command, caught so that a refused request never ends
// the program (Xlib's own handler exits). The handler is set around each
// command only.
struct XErrorCatch {
    int errors = 0;
};

int catchError(Display *, XErrorEvent *)
{
    ++ctx().get<XErrorCatch>().errors;
    return 0;
}

class X11MonitorPower : public MonitorPower {
public:
    X11MonitorPower(Display *d, bool owned, QString name) : d_(d), owned_(owned), name_(std::move(name))
    {
        probe();
    }
    ~X11MonitorPower() override
    {
        if (d_ && owned_)
            XCloseDisplay(d_);
    }

    bool available() override { return why_.isEmpty(); }
    QString why() const override { return why_; }

    bool setState(int16_t state) override
    {
        if (!available())
            return false;
        CARD16 level = 0;
        switch (state) {
        case -1:
            level = DPMSModeOn;
            break;
        case 1:
            level = DPMSModeStandby;
            break;
        case 2:
            level = DPMSModeOff;
            break;
        default:
            return false;
        }
        XErrorCatch &caught = ctx().get<XErrorCatch>();
        caught.errors = 0;
        XSync(d_, False);
        XErrorHandler before = XSetErrorHandler(catchError);
        CARD16 now = 0;
        BOOL enabled = False;
        DPMSInfo(d_, &now, &enabled);
        // A level can be forced only while DPMS is enabled.
        if (!enabled) {
            DPMSEnable(d_);
            if (state != -1)
                enabledHere_ = true;
        }
        DPMSForceLevel(d_, level);
        if (state == -1 && (enabledHere_ || !enabled)) {
            // The user's setting back: DPMS was off before we switched.
            DPMSDisable(d_);
            enabledHere_ = false;
        }
        XSync(d_, False);
        XSetErrorHandler(before);
        return caught.errors == 0;
    }

private:
    void probe()
    {
        if (!d_) {
            why_ = QStringLiteral("no X display %1").arg(name_);
            return;
        }
        int op = 0, ev = 0, er = 0;
        if (XQueryExtension(d_, "XWAYLAND", &op, &ev, &er)) {
            why_ = QStringLiteral("XWayland %1").arg(name_);
            return;
        }
        if (!DPMSQueryExtension(d_, &ev, &er)) {
            why_ = QStringLiteral("no DPMS extension on %1").arg(name_);
            return;
        }
        if (!DPMSCapable(d_))
            why_ = QStringLiteral("%1 is not DPMS capable").arg(name_);
    }

    Display *d_;
    bool owned_;
    QString name_;
    QString why_;
    bool enabledHere_ = false; // DPMS was disabled by the user and enabled for a command
};

} // namespace

std::unique_ptr<MonitorPower> MonitorPower_X11(void *display)
{
    if (display) {
        auto *d = static_cast<Display *>(display);
        return std::make_unique<X11MonitorPower>(d, false, QString::fromLocal8Bit(DisplayString(d)));
    }
    const QByteArray name = qgetenv("DISPLAY");
    Display *d = name.isEmpty() ? nullptr : XOpenDisplay(name.constData());
    return std::make_unique<X11MonitorPower>(d, true, QString::fromLocal8Bit(name));
}

} // namespace qm
