#include "platform/codepage.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(CodePage, GbkRoundTripAndLengths)
{
    EXPECT_EQ(cp::codePage(), 936);
    const QString text = QString::fromUtf8("ab啊中文");
    QByteArray bytes = cp::toAnsi(text);
    EXPECT_EQ(bytes, test::hex("61 62 B0 A1 D6 D0 CE C4"));
    EXPECT_EQ(cp::fromAnsi(bytes), text);
    EXPECT_EQ(cp::byteLength(text), 8);
    EXPECT_EQ(cp::charByteLength(text, 0), 1);
    EXPECT_EQ(cp::charByteLength(text, 2), 2);
}

TEST(CodePage, GbkTrailBytesBelow128Decode)
{
    // GBK trail bytes run from 0x40; "丂" is 81 40 and "亊" is 81 7E.
    EXPECT_EQ(cp::fromAnsi(test::hex("81 40 81 7E")), QString::fromUtf8("丂亊"));
    EXPECT_EQ(cp::toAnsi(QString::fromUtf8("丂")), test::hex("81 40"));
}

TEST(CodePage, UnrepresentableAndInvalid)
{
    // A character outside GBK (an emoji, a surrogate pair) becomes one "?".
    EXPECT_EQ(cp::toAnsi(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    // A lone lead byte at the end and an invalid pair decode to "?" each.
    EXPECT_EQ(cp::fromAnsi(test::hex("41 B0")), QString("A?"));
    EXPECT_TRUE(cp::fromAnsi(QByteArray()).isEmpty());
}

TEST(CodePage, OtherCodePages)
{
    ASSERT_TRUE(cp::setCodePage(1252));
    EXPECT_EQ(cp::toAnsi(QString::fromUtf8("é")), test::hex("E9"));
    EXPECT_EQ(cp::byteLength(QString::fromUtf8("é")), 1);
    ASSERT_TRUE(cp::setCodePage(950));
    EXPECT_EQ(cp::toAnsi(QString::fromUtf8("中")), test::hex("A4 A4"));
    EXPECT_FALSE(cp::setCodePage(12345));
    EXPECT_EQ(cp::codePage(), 950);
}
