/*
 * Encodes and decodes the plain record image. The writer appends little-endian numbers and
 * length-prefixed UTF-16 texts to its buffer. The reader walks a borrowed byte range with a
 * position and a failure flag that need() sets; once set, the flag stays, the position sits at the
 * end and every read returns zero or empty. Counts are checked against the bytes left before a
 * caller loops over them.
 */
#include "records/recordimage.h"

#include <cstring>

namespace kirvo::records {

void ImageWriter::i32(int32_t v)
{
    // Shifting the unsigned value keeps the result defined for negatives: -1 is written as four
    // 0xFF bytes.
    const uint32_t u = uint32_t(v);
    const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    buf_.append(b, 4);
}

void ImageWriter::f64(double v)
{
    uint64_t u;
    // The bit pattern is copied and then written low byte first, whatever the host's byte order.
    std::memcpy(&u, &v, 8);
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = char(u >> (8 * i));
    buf_.append(b, 8);
}

void ImageWriter::text(QString& s, int maxLen)
{
    // With maxLen 200 the text keeps 199 characters.
    if (maxLen > 0 && s.size() > maxLen - 1)
        s.truncate(maxLen - 1);
    textUnlimited(s);
}

void ImageWriter::textUnlimited(const QString& s)
{
    // The length field is 16 bits: 4 x units must fit.
    const qsizetype c = std::min<qsizetype>(s.size(), 0xFFFF / 4);
    const uint32_t len = uint32_t(4 * c);
    buf_.append(char(len & 0xFF));
    buf_.append(char(len >> 8));
    if (c == 0)
        return;
    const qsizetype start = buf_.size();
    // The resize fills with zeros, so only the first 2 × c bytes need writing.
    buf_.resize(start + len, '\0');
    char* d = buf_.data() + start;
    const char16_t* u = reinterpret_cast<const char16_t*>(s.utf16());
    for (qsizetype i = 0; i < c; ++i) {
        d[2 * i] = char(u[i] & 0xFF);
        d[2 * i + 1] = char(u[i] >> 8);
    }
}

void ImageWriter::versionBlock()
{
    u8(6);
    u8(5);
    buf_.append(kVersionText, 5);
}

bool ImageReader::need(qsizetype k)
{
    // Comparing k with the bytes left avoids overflowing pos_ + k.
    if (!ok_ || k > n_ - pos_) {
        ok_ = false;
        pos_ = n_;
        return false;
    }
    return true;
}

uint8_t ImageReader::u8()
{
    if (!need(1))
        return 0;
    return uint8_t(p_[pos_++]);
}

int32_t ImageReader::i32()
{
    if (!need(4))
        return 0;
    // The value is built byte by byte, so the host's byte order does not matter.
    const auto* b = reinterpret_cast<const uint8_t*>(p_ + pos_);
    pos_ += 4;
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

double ImageReader::f64()
{
    if (!need(8))
        return 0.0;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | uint8_t(p_[pos_ + i]);
    pos_ += 8;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

QString ImageReader::text()
{
    if (!need(2))
        return {};
    const auto* b = reinterpret_cast<const uint8_t*>(p_ + pos_);
    const qsizetype len = qsizetype(b[0]) | qsizetype(b[1]) << 8;
    pos_ += 2;
    if (len == 0)
        return {};
    if (!need(len))
        return {};
    const auto* d = reinterpret_cast<const uint8_t*>(p_ + pos_);
    // The text runs up to the first 16-bit zero (or the end of the field).
    qsizetype units = 0;
    const qsizetype maxUnits = len / 2;
    // The text stops at the first zero unit or after L / 2 units; the last byte of an odd L is
    // ignored.
    while (units < maxUnits && (d[2 * units] | d[2 * units + 1]) != 0)
        ++units;
    QString s(units, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::memcpy(s.data(), d, size_t(units) * 2);
#else
    for (qsizetype i = 0; i < units; ++i)
        s[i] = QChar(char16_t(d[2 * i] | (d[2 * i + 1] << 8)));
#endif
    // The whole field is skipped, however short its text was.
    pos_ += len;
    return s;
}

qsizetype ImageReader::count(qsizetype minEntryBytes)
{
    const int32_t c = i32();
    if (!ok_ || c == -1)
        return 0;
    if (c < -1) {
        // Written counts are never below -1 (an empty list): one damaged
        // byte, and what follows cannot be trusted.
        ok_ = false;
        pos_ = n_;
        return 0;
    }
    // A stored 4 gives 5 entries.
    const qsizetype n = qsizetype(c) + 1;
    // Dividing rather than multiplying avoids overflow. With 100 bytes left and 30 per entry, at
    // most 3 entries pass, so 5 would be refused.
    if (minEntryBytes > 0 && n > remaining() / minEntryBytes) {
        ok_ = false;
        pos_ = n_;
        return 0;
    }
    return n;
}

bool ImageReader::versionBlock()
{
    if (!need(kVersionBlockSize))
        return false;
    const bool good
        = uint8_t(p_[pos_]) == 6 && uint8_t(p_[pos_ + 1]) == 5 && std::memcmp(p_ + pos_ + 2, kVersionText, 5) == 0;
    // A mismatch does not clear ok(); the reader still moves past the seven bytes.
    pos_ += kVersionBlockSize;
    return good;
}

bool ImageReader::versionField()
{
    const int s = u8();
    const int len = u8();
    // S must be at least 6, the length byte plus five text bytes, and the text is compared without
    // moving. skip(S - 1) then leaves the reader at 1 + S; with S = 6 that is 7, just after the
    // text.
    if (!ok_ || s < kVersionBlockSize - 1 || len != 5 || !need(5) || std::memcmp(p_ + pos_, kVersionText, 5) != 0)
        return false;
    return skip(s - 1);
}

} // namespace kirvo::records
