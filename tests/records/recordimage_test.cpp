/*
 * Checks the binary form that ImageWriter produces and ImageReader reads back: length-prefixed
 * UTF-16 texts with zero filler, little-endian numbers and counts, and the leading version block.
 * Once a reader runs short it reports failure and yields empty or zero values.
 */
#include "records/recordimage.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace kirvo::records;
using kirvo::test::hex;

TEST(RecordImage, TextFieldIsFourTimesTheUnitsWithZeroFiller)
{
    ImageWriter w;
    QString empty;
    QString ip = QStringLiteral("127.0.0.1");
    w.text(empty, 20);
    w.text(ip, 20);
    const QByteArray b = w.bytes();
    // Each text's 16-bit length is four times its units: 0 for the empty text, and 36 for the nine
    // units of the address, 18 bytes of them text.
    ASSERT_EQ(b.size(), 2 + 2 + 36);
    EXPECT_EQ(hex(b.left(4)), "00 00 24 00");
    EXPECT_EQ(b.mid(4, 2), QByteArray("1\0", 2));
    // 9 units, then a 16-bit zero and zero filler up to 36 bytes.
    EXPECT_EQ(b.mid(4 + 18), QByteArray(18, '\0'));

    ImageReader r(b);
    EXPECT_EQ(r.text(), QString());
    EXPECT_EQ(r.text(), ip);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(RecordImage, TextIsCutToLimitMinusOneInMemoryToo)
{
    ImageWriter w;
    QString s = QStringLiteral("1234567890123456789012345");
    w.text(s, 20);
    // The writer shortens the caller's own string, to 19 units for a limit of 20.
    EXPECT_EQ(s, QStringLiteral("1234567890123456789"));
    ImageReader r(w.bytes());
    EXPECT_EQ(r.text(), s);
}

TEST(RecordImage, NumbersAreLittleEndian)
{
    ImageWriter w;
    w.u8(0xAB);
    w.i32(-2);
    w.f64(1.5);
    w.count(0);
    // A count of zero is stored as four FF bytes.
    EXPECT_EQ(hex(w.bytes()), "AB FE FF FF FF 00 00 00 00 00 00 F8 3F FF FF FF FF");
    ImageReader r(w.bytes());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.f64(), 1.5);
    EXPECT_EQ(r.count(), 0);
    EXPECT_TRUE(r.ok());
}

TEST(RecordImage, ReaderNeverRunsPastTheImage)
{
    ImageWriter w;
    QString s = QStringLiteral("abcdef");
    w.text(s, 0);
    QByteArray cut = w.bytes().left(10);
    ImageReader r(cut);
    // Six units need 24 bytes after the length but only 8 remain; every read after that failure
    // gives zero.
    EXPECT_EQ(r.text(), QString());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.f64(), 0.0);

    // A count larger than what is left is refused.
    ImageWriter c;
    c.i32(1000000);
    ImageReader rc(c.bytes());
    EXPECT_EQ(rc.count(8), 0);
    EXPECT_FALSE(rc.ok());
}

TEST(RecordImage, VersionBlock)
{
    ImageWriter w;
    w.versionBlock();
    EXPECT_EQ(hex(w.bytes()), "06 05 32 2E 31 37 61");
    ImageReader r(w.bytes());
    EXPECT_TRUE(r.versionBlock());
    const QByteArray old("\x05\x04"
                         "2.17",
                         6);
    ImageReader ro(old);
    EXPECT_FALSE(ro.versionBlock());
}
