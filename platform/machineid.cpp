/*
 * Produces two identity strings of fixed width from the hardware. macAddress picks six bytes from
 * the interface list Qt returns and hands them to formatMac for the text form. cpuId shares
 * nothing with them: it asks the processor directly on x86 builds and gives a constant elsewhere.
 */
#include "platform/machineid.h"

#include <QNetworkInterface>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define QM_HAVE_CPUID 1
#endif

// No module state: both are asked afresh at each call (the callers keep the
// results in Sys_MacAddress and Sys_CpuId).

namespace qm::machine {

QString formatMac(const unsigned char bytes[6])
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(17);
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            out += u'-';
        // High half first: 0x1A gives "1", then "A".
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return out;
}

QString macAddress()
{
    // The first adapter that is not loopback and has a six-byte hardware
    // address, preferring one that is up and running.
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    const QNetworkInterface *fallback = nullptr;
    const QNetworkInterface *chosen = nullptr;
    QByteArray chosenBytes, fallbackBytes;
    for (const QNetworkInterface &nic : all) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack) || nic.type() == QNetworkInterface::Loopback)
            continue;
        // fromHex skips the colons, so "00:1A:2B:3C:4D:5E" becomes six bytes; an adapter without
        // an address gives none and fails the size test.
        const QByteArray bytes = QByteArray::fromHex(nic.hardwareAddress().toLatin1());
        if (bytes.size() != 6 || bytes == QByteArray(6, '\0'))
            continue;
        const bool up = nic.flags().testFlag(QNetworkInterface::IsUp) &&
                        nic.flags().testFlag(QNetworkInterface::IsRunning);
        if (up) {
            chosen = &nic;
            chosenBytes = bytes;
            break;
        }
        // Keeps the first adapter that is down and goes on looking, since a later one may be up.
        if (!fallback) {
            fallback = &nic;
            fallbackBytes = bytes;
        }
    }
    if (!chosen && fallback)
        chosenBytes = fallbackBytes;
    // Stays all zero when no adapter qualified, so the result still has its full form.
    unsigned char mac[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < chosenBytes.size() && i < 6; ++i)
        mac[i] = static_cast<unsigned char>(chosenBytes.at(i));
    return formatMac(mac);
}

QString cpuId()
{
#ifdef QM_HAVE_CPUID
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return QString::fromLatin1(kFallbackCpuId);
    if (eax == 0 && edx == 0)
        return QString(16, u'9');
    // Padding each half to eight digits keeps the length at sixteen: edx 0x1F and eax 0x2A give
    // "0000001F0000002A".
    return QStringLiteral("%1%2")
        .arg(edx, 8, 16, QLatin1Char('0'))
        .arg(eax, 8, 16, QLatin1Char('0'))
        .toUpper();
#else
    return QString::fromLatin1(kFallbackCpuId);
#endif
}

} // namespace qm::machine
