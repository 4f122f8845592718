#pragma once
// Machine identity: the network adapter address and the processor identity.

#include <QString>

namespace qm::machine {

// First non-loopback adapter's hardware address as "00-1A-2B-3C-4D-5E"
// (upper case, two digits a byte); "00-00-00-00-00-00" when there is none.
QString macAddress();
// Formats six bytes in that form (used by macAddress, tested on its own).
QString formatMac(const unsigned char bytes[6]);
// Processor identity as Windows reports ProcessorID: CPUID leaf 1, EDX then EAX,
// sixteen upper-case hexadecimal digits. Sixteen nines when the processor
// reports none; kFallbackCpuId when it cannot be asked.
QString cpuId();
inline constexpr const char *kFallbackCpuId = "BFEBFBFF000306A9";

} // namespace qm::machine
