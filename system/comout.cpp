/*
 * Polls up to four serial slots per call, all through the one device of the LED link. The settings
 * of a slot come from fixed columns of the mode string, and its countdown lives in the shared
 * ComOutState. QM_Program_Com_Output walks the slots in order until runSlot returns false, then
 * closes the device; Sys_ComOut_Install makes it the timer's hook.
 */
#include "system/comout.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcontrol.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "system/ledlink.h"
#include "system/serialport.h"

namespace qm::system {

namespace {

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Runs the due slots; false ends the call.
bool runSlot(int s, ComDevice &dev)
{
    ComOutState &st = comOut();
    int16_t &count = st.ComPoll_Countdown[size_t(s)];
    if (count > 0) {
        --count;
        return true;
    }
    // Slots 0 and 1 share block 0, slots 2 and 3 take blocks 1 and 2, so their columns start at
    // 201, 211 and 221.
    const int block = s <= 1 ? 0 : s - 1;
    const QString &m = mainwin::cfg().Opt_ModeString;
    const int c = 201 + 10 * block;
    // Reloaded before the port is opened, so a port that fails is not tried again until the count
    // has run down. A stored 3 gives three skipped turns and then a due one.
    count = int16_t(std::clamp(col::num(m, c, 2), 0, 99));
    int port = col::num(m, c + 2, 2);
    if (port == 0)
        port = 1;
    const bool serialLink = sys().Sys_Variant == 18;
    const int32_t baud = serialLink ? 9600 : ComOut_BaudOfIndex(col::num(m, c + 4, 2));
    const int parity = serialLink ? 0 : ComOut_Parity(col::num(m, c + 6, 1));
    const QString context = T(1057) + QString::number(port) + T(1058);
    if (!dev.open(port, baud, parity)) {
        QM_ProPlay_MsgBox_Info(T(32442) + QStringLiteral("\r\n") + context, 48, T(1));
        return false;
    }
    if (!serialLink || s > 1)
        return true;
    LedLinkState &led = ledLink();
    led.LED_DataLen = 1;
    led.LED_Command = 8;
    QByteArray reply;
    const ComResult r = dev.exchange(Led_SerialPacket(8, QByteArray()), 25, 3000, reply);
    if (r == ComResult::Ok && reply.size() >= 3 && uint8_t(reply.at(0)) == 0x01 && uint8_t(reply.at(1)) == 0x10 &&
        uint8_t(reply.at(2)) == 0xF0)
        return true;
    QM_ProPlay_MsgBox_Info(T(2431), 48, T(7));
    return false;
}

} // namespace

ComOutState &comOut()
{
    return ctx().get<ComOutState>();
}

int32_t ComOut_BaudOfIndex(int index)
{
    static constexpr int32_t list[] = {2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200, 230400, 460800, 921600};
    return index >= 0 && index < 11 ? list[index] : 9600;
}

int ComOut_Parity(int digit)
{
    return digit >= 1 && digit <= 4 ? digit : 0;
}

void QM_Program_Com_Output()
{
    ComOutState &st = comOut();
    ComDevice &dev = ledLink().device;
    // Com_Running covers the whole call, also the stretches in which the device is not busy. A
    // refused call leaves the countdowns as they are.
    if (st.Com_Running || dev.busy()) {
        QM_RunLog_Write(T(32441));
        return;
    }
    st.Com_Running = true;
    for (int s = 0; s < 4; ++s) {
        if (!runSlot(s, dev))
            break;
    }
    dev.close();
    st.Com_Running = false;
}

void Sys_ComOut_Install()
{
    mainwin::timerHooks().Com_Output = [] { QM_Program_Com_Output(); };
}

} // namespace qm::system
