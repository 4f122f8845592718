/*
 * Checks the text forms of the machine's identifiers. MAC formatting is compared with fixed byte
 * tables, while the values read from the real machine differ from one to the next and are checked
 * by shape.
 */
#include "platform/machineid.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qm;

TEST(Machine, FormatMacTable)
{
    struct {
        unsigned char bytes[6];
        const char *text;
    } const cases[] = {
        {{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, "00-1A-2B-3C-4D-5E"},
        {{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, "0A-0B-0C-0D-0E-0F"}, // "0A", never "A"
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "00-00-00-00-00-00"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "FF-FF-FF-FF-FF-FF"},
        {{0xab, 0xcd, 0xef, 0x01, 0x23, 0x45}, "AB-CD-EF-01-23-45"},
        {{0x01, 0x10, 0x09, 0x90, 0xA0, 0x0A}, "01-10-09-90-A0-0A"},
    };
    // Each byte must give two upper-case hex digits, so 0x0A keeps its leading zero.
    for (const auto &c : cases)
        EXPECT_EQ(machine::formatMac(c.bytes), QString(c.text)) << c.text;
}

TEST(Machine, MacAddressShape)
{
    const QString mac = machine::macAddress();
    // Six pairs of digits and five dashes make 17 characters.
    EXPECT_EQ(mac.size(), 17);
    EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$").match(mac).hasMatch())
        << mac.toStdString();
}

TEST(Machine, CpuIdShape)
{
    const QString id = machine::cpuId();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{16}$").match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(machine::cpuId(), id); // the same on every call
    // The fallback must have the same shape as a real id, so callers can treat both alike.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{16}$").match(machine::kFallbackCpuId).hasMatch());
}
