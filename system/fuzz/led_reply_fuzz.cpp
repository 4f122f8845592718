// Replies from an LED controller, as any bytes: the checks, the reports and
// the light-sensor table built from them never read outside the reply.
#include "mainwin/columns.h"
#include "system/ledlink.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qm::system;
    const QByteArray reply(reinterpret_cast<const char *>(data), int(size));
    QString mode(300, u' ');
    if (size > 0)
        qm::col::put(mode, 11, 1, QString(QChar(u'0' + data[0] % 3)));
    for (int extra : {0, 19, 30}) {
        Led_SerialReplyValid(reply, extra, true);
        Led_SerialReplyValid(reply, extra, false);
    }
    (void)Led_SerialReport(reply, mode);
    (void)Led_UsbIdentity(reply);
    (void)Led_UsbStatus(reply);
    Led_SensorStore(mode, reply.mid(5, 30));
    if (mode.size() != 300)
        __builtin_trap();
    const QByteArray back = Led_SensorData(mode);
    if (back.size() != 30)
        __builtin_trap();
    return 0;
}
