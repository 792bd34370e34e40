#pragma once
// The plain image of a record file: little-endian numbers, no padding.
//   U8, I32, F64; T(n): u16 L = 4 x code units, the UTF-16LE units, a 16-bit
//   zero, zero filler up to L bytes; lists: I32 count - 1 (-1 empty).
// Every image starts with the version block: byte 6, byte 5, "2.17a".
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kirvo::records {

inline constexpr char kVersionText[] = "2.17a";
inline constexpr int kVersionBlockSize = 7;

class ImageWriter {
public:
    explicit ImageWriter(qsizetype reserve = 0) { buf_.reserve(reserve); }

    void u8(uint8_t v) { buf_.append(char(v)); }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void i32(int32_t v);
    void f64(double v);
    // Cuts `s` to maxLen - 1 characters (in the caller's copy as well) and
    // writes it. maxLen <= 0 means no limit.
    void text(QString& s, int maxLen);
    void textUnlimited(const QString& s);
    void count(qsizetype n) { i32(int32_t(n) - 1); }
    void versionBlock();
    void raw(const QByteArray& b) { buf_.append(b); }

    const QByteArray& bytes() const { return buf_; }
    QByteArray take() { return std::move(buf_); }
    qsizetype size() const { return buf_.size(); }

private:
    QByteArray buf_;
};

// Reads the image; never runs past its end. After the first read that would,
// ok() is false and every further read gives zero or empty.
class ImageReader {
public:
    explicit ImageReader(const QByteArray& image)
        : p_(image.constData())
        , n_(image.size())
    {
    }
    ImageReader(const char* data, qsizetype size)
        : p_(data)
        , n_(size)
    {
    }

    uint8_t u8();
    bool boolean() { return u8() != 0; }
    int32_t i32();
    double f64();
    QString text();
    // Skips n bytes; false, with ok() false, when fewer are left.
    bool skip(qsizetype n)
    {
        if (n < 0 || !need(n))
            return false;
        pos_ += n;
        return true;
    }
    // An entry count: the stored count - 1 plus one; 0 for -1, and 0 with
    // ok() false for a value below -1 or a count that cannot fit in what is
    // left.
    qsizetype count(qsizetype minEntryBytes = 1);
    // True when the image starts with the version block of "2.17a".
    bool versionBlock();
    // The version field read by its stored length S (the first byte), as the
    // game catalogue is read: true when the text is "2.17a" and S covers it;
    // the reader then stands at 1 + S, whatever S is.
    bool versionField();

    bool ok() const { return ok_; }
    qsizetype pos() const { return pos_; }
    qsizetype remaining() const { return n_ - pos_; }
    bool atEnd() const { return pos_ >= n_; }

private:
    bool need(qsizetype k);
    const char* p_;
    qsizetype n_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

} // namespace kirvo::records
