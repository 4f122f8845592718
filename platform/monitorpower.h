#pragma once
// Monitor power: the monitors of the display switched on, to standby or off,
// as the system command for monitor power does on a window. States: -1 on,
// 1 standby (low power), 2 off.
//
// The X11 form drives the DPMS extension of an X display (libXext). DPMS
// acts on every monitor of that display at once, whatever window asked.
// To force a level DPMS must be enabled: a command that switches the
// monitors down enables it when the user had it disabled, and the next "on"
// disables it again, so that the user's own setting (and its time-outs)
// stands once the monitors are back. Without an X server, on XWayland, or on
// a server without DPMS (Xvfb, Xorg's dummy driver) nothing is switched and
// the form reports itself not available.
//
// The fake records every command (tests). Which form is in use is the
// module state below; without one nothing is available.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class MonitorPower {
public:
    virtual ~MonitorPower() = default;
    // True when the monitors can be switched.
    virtual bool available() = 0;
    // Switches the monitors (-1 on, 1 standby, 2 off); true when done.
    virtual bool setState(int16_t state) = 0;
    // Why it is not available (the display's name and what it lacks); empty when it is.
    virtual QString why() const { return QString(); }
};

// Records the commands; answers as `available` says.
class MonitorPowerFake : public MonitorPower {
public:
    explicit MonitorPowerFake(bool available = true) : available_(available) {}
    bool available() override { return available_; }
    bool setState(int16_t state) override
    {
        calls.push_back(state);
        return available_;
    }
    QString why() const override { return available_ ? QString() : QStringLiteral("fake"); }

    std::vector<int16_t> calls; // every state asked for, in order
    bool available_;
};

// The X11 form on an open Xlib display (a `Display *`, such as Qt's own from
// QNativeInterface::QX11Application), which it does not close; with nullptr
// it opens the display that DISPLAY names and closes it at its end.
std::unique_ptr<MonitorPower> MonitorPower_X11(void *display);

// The module state.
struct MonitorPowerState {
    std::shared_ptr<MonitorPower> impl; // the form in use; empty: not available
};

MonitorPowerState &monitorPower();

// The state through the form in use; false when none or not available.
bool Monitor_SetState(int16_t state);

} // namespace qm
