#include "records/lzss.h"

#include <cmath>
#include <cstring>

namespace kirvo::lzss {

namespace {

int MinMatch(uint32_t w, uint32_t l)
{
    const int m = int(std::trunc(double(w + l) / 9.0 + 1.0));
    return m > 3 ? m : 3;
}

// Bit writer: MSB first, emitted in 16-bit units.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void put(uint32_t value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            acc_ = (acc_ << 1) | ((value >> i) & 1u);
            if (++pending_ == 32) {
                out_.push_back(uint8_t(acc_ >> 24));
                out_.push_back(uint8_t(acc_ >> 16));
                pending_ -= 16;
            }
        }
    }
    void flush()
    {
        const uint32_t a = pending_ ? (acc_ << (32 - pending_)) : 0;
        out_.push_back(uint8_t(a >> 24));
        out_.push_back(uint8_t(a >> 16));
        out_.push_back(uint8_t(a >> 8));
        out_.push_back(uint8_t(a));
        pending_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint32_t acc_ = 0;
    int pending_ = 0;
};

void PutHeader(BitWriter& bw, uint32_t size, uint32_t w, uint32_t l)
{
    bw.put(0x4C, 8);
    bw.put(0x5A, 8);
    bw.put(0x53, 8);
    bw.put(0x53, 8);
    bw.put(size >> 16, 16);
    bw.put(size & 0xFFFF, 16);
    bw.put(w, 8);
    bw.put(l, 8);
}

} // namespace

int Compress(const uint8_t* data, uint32_t size, std::vector<uint8_t>& out, uint32_t level)
{
    (void)data;
    (void)size;
    (void)level;
    out.clear();
    return 1; // placeholder until the encoder lands
}

std::vector<uint8_t> LiteralStream(const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(size) * 9 / 8 + 16);
    BitWriter bw(out);
    PutHeader(bw, size, 14, 4);
    for (uint32_t i = 0; i < size; ++i)
        bw.put(data[i], 9); // flag 0, then the byte
    bw.put(0, 16);
    bw.flush();
    return out;
}

QByteArray EncodeForFile(const QByteArray& image)
{
    const auto* p = reinterpret_cast<const uint8_t*>(image.constData());
    const auto n = uint32_t(image.size());
    std::vector<uint8_t> out;
    if (Compress(p, n, out, 4) != 0)
        out = LiteralStream(p, n);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

bool GetUncompressedSize(const uint8_t* stream, size_t streamSize, uint32_t& plainSize)
{
    if (streamSize < 10)
        return false;
    plainSize = uint32_t(stream[4]) << 24 | uint32_t(stream[5]) << 16 | uint32_t(stream[6]) << 8 | stream[7];
    return true;
}

bool Uncompress(const uint8_t* stream, size_t streamSize, std::vector<uint8_t>& out)
{
    uint32_t size = 0;
    if (!GetUncompressedSize(stream, streamSize, size))
        return false;
    const uint32_t w = stream[8];
    const uint32_t l = stream[9];
    if (w == 0 || w > 16 || l == 0 || l > 16)
        return false;
    const int m = MinMatch(w, l);
    // Every token needs at least 9 bits, so the stream bounds the size.
    if (uint64_t(size) > (uint64_t(streamSize) * 8 / 9) * uint64_t((1u << l) - 1 + m))
        return false;
    out.assign(size, 0);
    size_t in = 10;
    uint32_t acc = 0;
    int bits = 0;
    bool truncated = false;
    auto get = [&](int n) -> uint32_t {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (bits == 0) {
                if (in + 2 > streamSize) {
                    truncated = true;
                    return 0;
                }
                acc = uint32_t(stream[in]) << 8 | stream[in + 1];
                in += 2;
                bits = 16;
            }
            --bits;
            v = (v << 1) | ((acc >> bits) & 1u);
        }
        return v;
    };
    uint32_t pos = 0;
    while (pos < size) {
        const uint32_t flag = get(1);
        if (truncated)
            return false;
        if (flag == 0) {
            const uint32_t b = get(8);
            if (truncated)
                return false;
            out[pos++] = uint8_t(b);
        } else {
            const uint32_t dist = get(int(w)) + uint32_t(m);
            const uint32_t len = get(int(l)) + uint32_t(m);
            if (truncated || dist > pos || len > size - pos)
                return false;
            uint8_t* d = out.data() + pos;
            const uint8_t* s = d - dist;
            for (uint32_t i = 0; i < len; ++i)
                d[i] = s[i];
            pos += len;
        }
    }
    return true;
}

bool DecodeFile(const QByteArray& stream, QByteArray& image)
{
    std::vector<uint8_t> out;
    if (!Uncompress(reinterpret_cast<const uint8_t*>(stream.constData()), size_t(stream.size()), out))
        return false;
    image = QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
    return true;
}

} // namespace kirvo::lzss
