/*
 * Tests the LZSS codec in lzss by comparing it with a slow plain encoder and decoder kept here in
 * ref, and by checking fixed expectations. Generators build inputs: record images, few-symbol
 * noise, patchwork copies, zero runs and text. Each input is compressed by both encoders at every
 * level, and the streams must match byte for byte and decode back to the input. Hand-written token
 * streams reach decoder cases that the encoder never produces, and damaged, mutated or cut streams
 * must be refused the same way by both decoders. Guard pages catch reads past either side's input,
 * and the process-wide vector-search switch is set back to on after the test that changes it.
 */
#include "records/lzss.h"
#include "records/recordimage.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <random>
#include <string>
#include <vector>

namespace kirvo::lzss::detail {
// Chooses the form of the match search's candidate test (true: eight at a
// time with AVX2 where the processor has it); returns whether AVX2 is used.
bool SetVectorSearch(bool on);
} // namespace kirvo::lzss::detail

using namespace kirvo;
using kirvo::test::fromHex;
using kirvo::test::hex;

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------
// A plain, slow rendering of the codec, step by step as the format is
// described: a 32-bit accumulator flushed in 16-bit units, chains as linked
// lists with the append / overwrite-the-oldest / prune rules, full byte counts
// in the match search. The fast encoder must give the same bytes.
namespace ref {

// Derives M, the shortest match worth coding, from the window width W and length width L, with a
// floor of 3. For example, W=14, L=4 gives trunc(18/9 + 1) = 3, and W=16, L=16 gives trunc(4.55) =
// 4. Every encoder level uses L=4 with W of 10, 13 or 14, so its M is always 3.
int MinMatch(uint32_t w, uint32_t l)
{
    const int m = int(std::trunc(double(w + l) / 9.0 + 1.0));
    return std::max(m, 3);
}

// Keeps all encoder state in members, so every call to Compress resets them before use. The chains
// array is the only state that outlives a call, and Compress clears it before encoding.
class Compressor {
public:
    // Returns 0 and sets *outSize on success. It returns 1 for inputs under 32 bytes or when the
    // stream would not stay below size - 16 bytes. outBuf must have room for the whole stream,
    // because PutBits writes without bounds checks.
    int Compress(const uint8_t* data, uint8_t* outBuf, uint32_t size, uint32_t* outSize, uint32_t level)
    {
        data_ = data;
        out_ = outBuf;
        size_ = size;
        pos_ = 0;
        emitted_ = 0;
        acc_ = 0;
        pending_ = 0;
        // Returns before the header is written, so outBuf stays untouched for short inputs.
        if (size < 32)
            return 1;
        // Levels.
        l_ = 4;
        maxLen_ = 15;
        switch (level) {
        case 1:
            w_ = 13;
            chainLimit_ = 8;
            break;
        case 2:
            w_ = 13;
            chainLimit_ = 16;
            break;
        case 3:
            w_ = 14;
            chainLimit_ = 32;
            break;
        case 4:
            w_ = 14;
            chainLimit_ = 128;
            break;
        default:
            w_ = 10;
            chainLimit_ = 2;
            break;
        }
        // With M added, the codable distances run from M to 2^W - 1 + M, and lengths from M to 15
        // + M. For W=14 that is 16383 + 3 = 16386, and the longest match is 18 bytes.
        maxDist_ = (1u << w_) - 1;
        m_ = uint32_t(MinMatch(w_, l_));
        maxDist_ += m_;
        maxLen_ += m_;
        PutBits(0x4C, 8);
        PutBits(0x5A, 8);
        PutBits(0x53, 8);
        PutBits(0x53, 8);
        // The header is 10 bytes: four fixed bytes, the input size as two 16-bit halves with the
        // high half first, then W and L.
        PutBits(size >> 16, 16);
        PutBits(size & 0xFFFF, 16);
        PutBits(w_, 8);
        PutBits(l_, 8);
        // Stale positions from an earlier input would otherwise become match candidates.
        for (auto& c : chains_)
            c.clear();
        // The 16 zero bits end the token stream. PutBits(…, 0) then writes all bits still held,
        // padded with zeros.
        if (EncodeData() == 1)
            return 1;
        PutBits(0, 16);
        PutBits(0, 0);
        *outSize = emitted_;
        return 0;
    }

private:
    // Bits go MSB first into a 32-bit accumulator. Whenever it holds 32 bits, the upper 16 are
    // written big-endian and 16 stay pending, so the output grows in 2-byte units.
    void PutBits(uint32_t value, int n)
    {
        // Flush mode for n == 0. The pending bits are shifted to the top and all four bytes are
        // written, so the stream gains 4 bytes and the gap below the pending bits is zero.
        // pending_ is at least 16 here, because the 80 header bits already leave 16 pending and no
        // later step goes below that.
        if (n == 0) {
            acc_ <<= (32 - pending_);
            out_[emitted_++] = uint8_t(acc_ >> 24);
            out_[emitted_++] = uint8_t(acc_ >> 16);
            out_[emitted_++] = uint8_t(acc_ >> 8);
            out_[emitted_++] = uint8_t(acc_);
            pending_ = 0;
            return;
        }
        for (int i = n - 1; i >= 0; --i) {
            acc_ = (acc_ << 1) | ((value >> i) & 1u);
            if (++pending_ == 32) {
                out_[emitted_++] = uint8_t(acc_ >> 24);
                out_[emitted_++] = uint8_t(acc_ >> 16);
                pending_ -= 16;
            }
        }
    }

    // Hashes the three bytes at p into one of 4096 chains. Bytes past the end count as 0, so
    // positions near the end still get a bucket.
    uint32_t Hash(uint32_t p) const
    {
        auto at = [&](uint32_t i) -> uint32_t { return i < size_ ? data_[i] : 0; };
        const uint32_t x = (at(p) << 8) ^ (at(p + 1) << 4) ^ at(p + 2);
        return ((x * 40543u) >> 4) & 4095u;
    }

    // Searches the chain for p's hash for the longest earlier copy and advances pos_ past it when
    // one is found. With no match, dist stays 0 and len stays M - 1. Positions that fell out of
    // the window are removed first, which changes the chain for later searches too.
    void FindMatch(uint32_t& dist, uint32_t& len)
    {
        const uint32_t p = pos_;
        dist = 0;
        len = m_ - 1;
        // Candidates below p - maxDist would need a distance that does not fit in W bits after
        // subtracting M.
        const uint32_t lowest = p >= maxDist_ ? p - maxDist_ : 0;
        auto& chain = chains_[Hash(p)];
        chain.remove_if([&](uint32_t c) { return c < lowest; });
        for (uint32_t c : chain) {
            uint32_t n = 0;
            // c + n < p stops the comparison where the source would reach p, so a match never
            // overlaps its own output and its length is at most its distance. In "abc" repeated,
            // at position 6 candidate 0 gives 6 bytes and candidate 3 gives 3.
            while (c + n < p && p + n < size_ && data_[c + n] == data_[p + n])
                ++n;
            // Only a strictly longer match replaces the best so far. Among equally long
            // candidates, the first in chain order wins, and the fast encoder must keep the same
            // order to produce the same bytes.
            if (n > len) {
                // A match of at least maxLen is cut to maxLen and ends the search, so later
                // candidates are not looked at.
                if (n >= maxLen_) {
                    len = maxLen_;
                    dist = p - c;
                    break;
                }
                len = n;
                dist = p - c;
            }
        }
        if (dist != 0)
            pos_ += len;
    }

    // While the chain holds at most chainLimit entries, p is appended, so a chain can reach
    // chainLimit + 1 entries. After that, the smallest, oldest position is overwritten in place.
    // That slot keeps its place in the list, so chain order is not sorted by position.
    void InsertPosition(uint32_t p)
    {
        auto& chain = chains_[Hash(p)];
        if (chain.size() <= chainLimit_) {
            chain.push_back(p);
        } else {
            *std::min_element(chain.begin(), chain.end()) = p;
        }
    }

    // Emits one token per loop pass with one step of look-ahead and returns 1 as soon as the
    // output reaches size - 16. Positions are inserted into the chains only after their token is
    // chosen, so neither search at start or start + 1 sees start itself.
    int EncodeData()
    {
        const uint32_t limit = size_ - 16;
        while (pos_ < size_) {
            // Only emitted_ is compared, and bits still pending are not counted. The check also
            // runs only before a token, so the last token and the end bits can push the stream
            // past size - 16.
            if (emitted_ >= limit)
                return 1;
            const uint32_t start = pos_;
            uint32_t d1, l1, d2 = 0, l2 = 0;
            FindMatch(d1, l1);
            const uint32_t after1 = pos_;
            // The second search looks one byte ahead. Its FindMatch moves pos_ to start + 1 + l2
            // when it finds a match, and the literal-then-match branch relies on that.
            pos_ = start + 1;
            if (pos_ < size_)
                FindMatch(d2, l2);
            if (d1 != 0 || d2 != 0) {
                // Ties go to the match at start. If d1 is 0, l1 is M - 1, while any found d2 has
                // l2 >= M, so the else branch is taken.
                if (l1 >= l2) {
                    PutMatch(d1, l1);
                    pos_ = after1;
                } else {
                    // A literal is a 0 bit followed by the byte, 9 bits in all.
                    PutBits(0, 1);
                    PutBits(data_[start], 8);
                    PutMatch(d2, l2);
                }
            } else {
                PutBits(0, 1);
                PutBits(data_[start], 8);
                pos_ = start + 1;
            }
            // Every position the token covered enters the chains, including those inside a match,
            // so later searches can start from any of them.
            for (uint32_t q = start; q < pos_; ++q)
                InsertPosition(q);
        }
        return 0;
    }

    // A match is a 1 bit, then distance - M in W bits, then length - M in L bits. At level 4 that
    // is 1 + 14 + 4 = 19 bits.
    void PutMatch(uint32_t d, uint32_t l)
    {
        PutBits(1, 1);
        PutBits(d - m_, int(w_));
        PutBits(l - m_, int(l_));
    }

    const uint8_t* data_ = nullptr;
    uint8_t* out_ = nullptr;
    uint32_t size_ = 0, pos_ = 0, emitted_ = 0;
    uint32_t acc_ = 0;
    int32_t pending_ = 0;
    uint32_t w_ = 0, maxDist_ = 0, l_ = 0, maxLen_ = 0, m_ = 0, chainLimit_ = 0;
    // One list per 12-bit hash value, each holding input positions in chain order.
    std::array<std::list<uint32_t>, 4096> chains_;
};

// Result and stream of the plain encoder.
int Compress(const Bytes& in, Bytes& out, uint32_t level)
{
    Compressor c;
    // Gives the plain encoder a buffer 64 bytes larger than the input, filled with a marker value,
    // and copies out only the n bytes written.
    Bytes buf(in.size() + 64, 0xEE);
    uint32_t n = 0;
    const int r = c.Compress(in.data(), buf.data(), uint32_t(in.size()), &n, level);
    // out is cleared even on failure, matching the fast wrapper, which the tests expect to leave
    // out empty.
    out.clear();
    if (r == 0)
        out.assign(buf.begin(), buf.begin() + n);
    return r;
}

// The decoder bit by bit, 16-bit units, with bounds checks: false where the
// stream runs out, a match reaches before the output or past the size, or the
// header is unusable.
bool Uncompress(const Bytes& s, Bytes& out)
{
    // Anything shorter than the 10-byte header is refused.
    if (s.size() < 10)
        return false;
    size_t in = 0;
    uint32_t acc = 0;
    int bits = 0;
    bool shortInput = false;
    // The low half of acc holds the unread bits of the current 16-bit unit, left-aligned. Each
    // shift moves the next bit into the upper half, where the result builds up. n must be at most
    // 16, which the W and L check ensures for tokens.
    auto get = [&](int n) -> uint32_t {
        // Clears the previous result and keeps the unread bits of the current unit.
        acc &= 0xFFFF;
        for (int i = 0; i < n; ++i) {
            if (bits == 0) {
                if (in + 2 > s.size()) {
                    shortInput = true;
                    return 0;
                }
                // Loads the next unit big-endian into the low half and leaves the bits gathered so
                // far in the upper half untouched.
                acc = (acc & 0xFFFF0000u) | uint32_t(s[in]) << 8 | s[in + 1];
                in += 2;
                bits = 16;
            }
            acc <<= 1;
            --bits;
        }
        return acc >> 16;
    };
    // The four fixed header bytes are read and not checked, so only W and L can make the header
    // unusable.
    for (int i = 0; i < 4; ++i)
        get(8);
    const uint32_t hi = get(16), lo = get(16);
    const uint32_t size = hi << 16 | lo;
    const uint32_t w = get(8), l = get(8);
    // W and L outside 1..16 would ask get for more than 16 bits at once.
    if (w == 0 || w > 16 || l == 0 || l > 16)
        return false;
    const uint32_t m = uint32_t(MinMatch(w, l));
    out.clear();
    while (out.size() < size) {
        const uint32_t flag = get(1);
        if (shortInput)
            return false;
        if (flag == 0) {
            const uint32_t b = get(8);
            if (shortInput)
                return false;
            out.push_back(uint8_t(b));
        } else {
            const uint32_t d = get(int(w)) + m;
            const uint32_t n = get(int(l)) + m;
            // d may equal out.size(), which copies from the first output byte. n is compared with
            // what is left of the declared size, so the output never grows beyond size.
            if (shortInput || d > out.size() || n > size - out.size())
                return false;
            // The copy runs byte by byte from the growing output, so d < n repeats a period. For
            // example, d = 1, n = 5 after "a" gives "aaaaa". The plain encoder never emits this,
            // but the decoder accepts it.
            for (uint32_t i = 0; i < n; ++i)
                out.push_back(out[out.size() - d]);
        }
    }
    return true;
}

} // namespace ref

Bytes B(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

Bytes FromHex(const char* h)
{
    const QByteArray b = fromHex(h);
    return Bytes(b.begin(), b.end());
}

std::string Hex(const Bytes& b)
{
    return hex(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
}

int Compress(const Bytes& in, Bytes& out, uint32_t level)
{
    return lzss::Compress(in.data(), uint32_t(in.size()), out, level);
}

bool Uncompress(const Bytes& s, Bytes& out)
{
    return lzss::Uncompress(s.data(), s.size(), out);
}

// Levels 0, 5 and 77 all take the encoder's default case: W = 10 and a chain limit of 2.
constexpr uint32_t kLevels[] = {0, 1, 2, 3, 4, 5, 77};

// ---------------------------------------------------------------------------
// Inputs of the kinds that the record files hold, and some that stress the
// chains: long zero runs, few distinct bytes, text with small changes, random
// noise, data longer than every window.
Bytes RecordLikeImage(uint32_t seed, int orders)
{
    // A fixed seed makes the image the same on every run, which the pinned digests depend on.
    std::mt19937 rng(seed);
    const QStringList names = {QStringLiteral("Иванов Пётр Сергеевич"), QStringLiteral("Смирнова Анна"),
                               QStringLiteral("Кузнецов Олег"), QString()};
    const QStringList games = {QStringLiteral("Гонки VR"), QStringLiteral("Космический шутер"),
                               QStringLiteral("Beat Saber"), QStringLiteral("Лабиринт")};
    records::ImageWriter w;
    w.versionBlock();
    w.f64(12345.5);
    w.f64(678.0);
    w.i32(orders);
    w.count(orders);
    double dt = 45000.0;
    for (int i = 0; i < orders; ++i) {
        w.i32(1000 + i);
        w.i32(i % 97);
        // Two of three orders get an empty code. Together with the zero amounts and empty texts
        // written below, this makes the image full of repeats.
        QString kod = rng() % 3 ? QString() : QString::number(rng() % 100000);
        w.text(kod, 30);
        w.i32(int32_t(rng() % 4));
        QString fio = names[int(rng() % names.size())];
        w.text(fio, 150);
        QString tel = QStringLiteral("+7 9%1").arg(rng() % 1000000000);
        w.text(tel, 50);
        dt += (rng() % 1000) / 86400.0;
        w.f64(dt);
        // Prices are multiples of 50 from 100 to 1050.
        const double price = double(100 + rng() % 20 * 50);
        w.f64(price);
        w.u8(uint8_t(rng() % 3 * 5));
        w.f64(0);
        w.f64(0);
        w.f64(price);
        w.f64(price);
        w.f64(0);
        w.i32(1);
        QString adm = QStringLiteral("Оператор");
        w.text(adm, 150);
        QString prim;
        w.text(prim, 250);
        w.count(1);
        w.f64(dt);
        QString game = games[int(rng() % games.size())];
        w.text(game, 150);
        w.i32(int32_t(rng() % 3600));
        w.i32(1);
        w.f64(price);
    }
    w.count(0);
    w.u8(6);
    const QByteArray b = w.bytes();
    return Bytes(b.begin(), b.end());
}

// Byte values run from 0 to alphabet - 1, so alphabet must be nonzero and at most 256 for the full
// range.
Bytes RandomBytes(std::mt19937& rng, size_t n, uint32_t alphabet)
{
    Bytes b(n);
    for (auto& c : b)
        c = uint8_t(rng() % alphabet);
    return b;
}

// Copies of earlier pieces with mutations: matches of every length and
// distance, many equally long candidates.
Bytes Patchwork(std::mt19937& rng, size_t n, uint32_t maxBack)
{
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const uint32_t kind = rng() % 4;
        // The first four bytes are always random, so a copy has some history to take from.
        if (kind == 0 || b.size() < 4) {
            b.push_back(uint8_t(rng() % 256));
        } else if (kind == 1) {
            // Appends 0 to 39 zeros, and sometimes none at all.
            b.insert(b.end(), rng() % 40, 0);
        } else {
            // Copies take half of the draws. They come from 1 to min(maxBack, size) bytes back and
            // are 1 to 30 bytes long, copied byte by byte, so when back < len the copy repeats a
            // short period.
            const size_t back = 1 + rng() % std::min<size_t>(maxBack, b.size());
            const size_t len = 1 + rng() % 30;
            for (size_t i = 0; i < len; ++i)
                b.push_back(b[b.size() - back]);
        }
    }
    // Cuts the overshoot of the last piece, so the result is exactly n bytes.
    b.resize(n);
    return b;
}

struct Sample {
    std::string name;
    Bytes data;
};

std::vector<Sample> Samples()
{
    std::mt19937 rng(2017);
    std::vector<Sample> s;
    // Sizes start at 32, the smallest input the encoder accepts, and include sizes just past it.
    for (uint32_t n : {32u, 33u, 40u, 63u, 64u, 100u, 257u, 1000u})
        s.push_back({"few-symbols-" + std::to_string(n), RandomBytes(rng, n, 3)});
    s.push_back({"two-symbols-4k", RandomBytes(rng, 4096, 2)});
    s.push_back({"zeros-70k", Bytes(70000, 0)});
    s.push_back({"same-byte-40", Bytes(40, 'x')});
    s.push_back({"patchwork-near-3k", Patchwork(rng, 3000, 64)});
    s.push_back({"patchwork-far-60k", Patchwork(rng, 60000, 20000)});
    s.push_back({"patchwork-level0-window-20k", Patchwork(rng, 20000, 1500)});
    s.push_back({"records-300", RecordLikeImage(1, 300)});
    s.push_back({"records-40", RecordLikeImage(2, 40)});
    s.push_back({"alphabet-4-40k", RandomBytes(rng, 40000, 4)});
    {
        // Noise with a repeated block far away: matches only across the
        // largest distances, and holes in the chains from pruning.
        Bytes b = RandomBytes(rng, 50000, 256);
        // The first copy lies 16300 bytes after its source, inside the 16386-byte window of levels
        // 3 and 4. The second is 23600 bytes after the first copy, beyond every window.
        std::copy(b.begin() + 100, b.begin() + 2100, b.begin() + 16400);
        std::copy(b.begin() + 100, b.begin() + 2100, b.begin() + 40000);
        s.push_back({"noise-with-far-copies", b});
    }
    {
        // Text repeated with small edits.
        std::string t;
        for (int i = 0; i < 800; ++i)
            t += "order " + std::to_string(i * 7 % 113) + ";price=" + std::to_string(100 + i % 9 * 50) + "\n";
        s.push_back({"text-lines", B(t)});
    }
    return s;
}

// Inputs of the table that pins the encoder's streams: each kind that has
// mattered to the match finder, and one near the size of a busy history.
std::vector<Sample> PinnedInputs()
{
    std::mt19937 rng(20261213);
    std::vector<Sample> s;
    s.push_back({"history-2000-orders", RecordLikeImage(16, 2000)});
    s.push_back({"noise-64k", RandomBytes(rng, 65536, 256)});
    s.push_back({"alphabet-3-100k", RandomBytes(rng, 100000, 3)});
    s.push_back({"patchwork-far-200k", Patchwork(rng, 200000, 17000)});
    s.push_back({"zeros-100k", Bytes(100000, 0)});
    {
        std::string t;
        for (int i = 0; i < 6000; ++i)
            t += "receipt " + std::to_string(i * 37 % 1009) + "; sum=" + std::to_string(150 + i % 13 * 50) + ".00\n";
        s.push_back({"text-lines-120k", B(t)});
    }
    for (uint32_t n : {32u, 33u, 47u, 48u, 63u, 100u})
        s.push_back({"short-" + std::to_string(n), RandomBytes(rng, n, 2)});
    {
        // Copies at the largest distances of the windows and one past them.
        Bytes b = RandomBytes(rng, 40000, 12);
        // Each pair is the largest distance of a window and one more: 1026 for W=10, 8194 for
        // W=13, 16386 for W=14, all with M = 3. The copies are 40 bytes long.
        for (uint32_t d : {1026u, 1027u, 8194u, 8195u, 16386u, 16387u}) {
            const uint32_t at = 16500 + d % 7 * 3000;
            std::copy(b.begin() + at - d, b.begin() + at - d + 40, b.begin() + at);
        }
        s.push_back({"window-edges", b});
    }
    {
        // Zero runs between records: full chains that turn round, then are
        // pruned and grow again.
        Bytes b;
        std::mt19937 r2(7);
        while (b.size() < 150000) {
            // Runs of 50 to 749 zeros separated by 5 to 64 bytes below 40. The zero bucket's chain
            // fills, overwrites its oldest entry, loses entries to pruning, and fills again.
            b.insert(b.end(), 50 + r2() % 700, 0);
            for (int i = 0, n = 5 + int(r2() % 60); i < n; ++i)
                b.push_back(uint8_t(r2() % 40));
        }
        s.push_back({"zero-runs-150k", b});
    }
    return s;
}

// SHA-256 (first 16 bytes, hex) of a stream.
std::string Digest(const Bytes& b)
{
    // Keeps the first 32 hex digits, which is 16 bytes of the hash.
    return QCryptographicHash::hash(QByteArrayView(b.data(), qsizetype(b.size())), QCryptographicHash::Sha256)
        .toHex()
        .left(32)
        .toStdString();
}

// ---------------------------------------------------------------------------

TEST(LzssWorkedExamples, AbcSixteenTimesAtLevel4)
{
    std::string abc;
    for (int i = 0; i < 16; ++i)
        abc += "abc";
    // The first 27 bits are the literals a, b and c, each a 0 bit and the byte. Then comes a match
    // flag of 1 with distance 3 and length 3, both coded as 0 after subtracting M = 3. This gives
    // 30 98 8C 70 after the 10-byte header of size 0x30, W 14 and L 4.
    const Bytes expected
        = FromHex("4C 5A 53 53 00 00 00 30 0E 04 30 98 8C 70 00 02 00 19 C0 09 98 02 BF 00 9C C0 00 00");
    Bytes out;
    ASSERT_EQ(Compress(B(abc), out, 4), 0);
    EXPECT_EQ(Hex(out), Hex(expected));
    Bytes r;
    ASSERT_EQ(ref::Compress(B(abc), r, 4), 0);
    EXPECT_EQ(Hex(r), Hex(expected));
    Bytes back;
    ASSERT_TRUE(Uncompress(out, back));
    EXPECT_EQ(back, B(abc));
}

TEST(LzssWorkedExamples, LookAheadPrefersTheLongerSecondMatch)
{
    const std::string in = "QRSxabcy-bcdefgh-QRSabcdefgh-QRSabcdefgh-QRSabcdefgh";
    ASSERT_EQ(in.size(), 52u);
    // At position 20, "abc" matches 3 bytes from position 4. At position 21, the bytes from
    // position 9 match for 12, so a literal 'a' and the longer match are written.
    const Bytes expected = FromHex("4C 5A 53 53 00 00 00 34 0E 04 28 94 8A 67 83 09 88 C6 79 16 98 8C 66 43 29 98 CE"
                                   " 68 16 C0 0E 03 0C 00 99 80 2B E6 80 00 00 00");
    Bytes out;
    ASSERT_EQ(Compress(B(in), out, 4), 0);
    EXPECT_EQ(Hex(out), Hex(expected));
    // Longer than size - 16: the limit is tested only before each token.
    EXPECT_GT(out.size(), in.size() - 16);
    Bytes r;
    ASSERT_EQ(ref::Compress(B(in), r, 4), 0);
    EXPECT_EQ(Hex(r), Hex(expected));
    Bytes back;
    ASSERT_TRUE(Uncompress(out, back));
    EXPECT_EQ(back, B(in));
}

TEST(LzssCompress, NoStreamForShortOrIncompressibleInput)
{
    std::mt19937 rng(5);
    struct Case {
        std::string name;
        Bytes in;
    };
    std::vector<Case> cases;
    for (size_t n : {0, 1, 2, 3, 16, 31})
        cases.push_back({"zeros-" + std::to_string(n), Bytes(n, 0)});
    cases.push_back({"alphabet-twice", B("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz")});
    cases.push_back({"noise-32", RandomBytes(rng, 32, 256)});
    cases.push_back({"noise-100k", RandomBytes(rng, 100000, 256)});
    for (const auto& c : cases) {
        for (uint32_t level : kLevels) {
            // out starts non-empty to show that a failed Compress leaves it empty.
            Bytes out{1, 2, 3};
            EXPECT_EQ(Compress(c.in, out, level), 1) << c.name << " level " << level;
            EXPECT_TRUE(out.empty()) << c.name;
        }
    }
}

TEST(LzssCompress, SameBytesAsThePlainEncoderAtEveryLevel)
{
    for (const auto& s : Samples()) {
        for (uint32_t level : kLevels) {
            Bytes fast, plain;
            const int rf = Compress(s.data, fast, level);
            const int rp = ref::Compress(s.data, plain, level);
            ASSERT_EQ(rf, rp) << s.name << " level " << level;
            if (rf != 0)
                continue;
            ASSERT_EQ(fast, plain) << s.name << " level " << level;
            // Passing the size - 16 check before the last token bounds the whole stream at size -
            // 7 bytes here.
            EXPECT_LE(fast.size(), s.data.size() - 7) << s.name;
            Bytes back;
            ASSERT_TRUE(Uncompress(fast, back)) << s.name << " level " << level;
            EXPECT_EQ(back, s.data) << s.name << " level " << level;
        }
    }
}

TEST(LzssCompress, SameBytesAsThePlainEncoderOnRandomInputs)
{
    // Many small inputs near the break-even point, where the limit check
    // decides, and where the end of the input cuts matches.
    std::mt19937 rng(42);
    int streams = 0;
    for (int i = 0; i < 3000; ++i) {
        const size_t n = 32 + rng() % 400;
        Bytes in;
        switch (i % 4) {
        case 0: in = RandomBytes(rng, n, 2 + rng() % 30); break;
        case 1: in = Patchwork(rng, n, 1 + rng() % 200); break;
        case 2: {
            in = RandomBytes(rng, n, 256);
            // Copies the first k bytes over the last k, so a match can run up to the final byte. k
            // is below n / 2, so the two ranges never overlap.
            const size_t k = rng() % (n / 2);
            std::copy(in.begin(), in.begin() + k, in.end() - k);
            break;
        }
        default:
            in = Bytes(n, uint8_t(rng()));
            in[rng() % n] ^= 1;
            break;
        }
        const uint32_t level = kLevels[rng() % std::size(kLevels)];
        Bytes fast, plain;
        const int rf = Compress(in, fast, level);
        ASSERT_EQ(rf, ref::Compress(in, plain, level)) << "input " << i;
        ASSERT_EQ(fast, plain) << "input " << i;
        if (rf == 0) {
            ++streams;
            EXPECT_LE(fast.size(), in.size() - 7);
            Bytes back;
            ASSERT_TRUE(Uncompress(fast, back));
            ASSERT_EQ(back, in);
        }
    }
    // Ensures that most inputs actually produced a stream, so the byte comparison and round trip
    // were exercised.
    EXPECT_GT(streams, 1000);
}

TEST(LzssCompress, StreamsStayThoseOfTheEarlierEncoder)
{
    // Result, length and digest of every stream as the encoder made them
    // before its match finder was reworked, and the plain encoder's bytes:
    // files written by any version read the same, and a change in the
    // choice among equally long matches shows here.
    struct Pinned {
        const char* name;
        uint32_t level;
        int result;
        size_t size;
        const char* digest;
    };
    // Rows with result 1 expect an empty stream, so they share one digest. Each input has rows for
    // levels 0, 1 and 4.
    const Pinned pinned[] = {
        {"history-2000-orders", 0, 0, 235834, "52c50ca3b6df59790f4dc1b94b0ada3c"},
        {"history-2000-orders", 1, 0, 154768, "1883d304619d2a4cd7a3941e0772e44a"},
        {"history-2000-orders", 4, 0, 128312, "18771da6ca6938a499a46aac8a946ef3"},
        {"noise-64k", 0, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"noise-64k", 1, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"noise-64k", 4, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"alphabet-3-100k", 0, 0, 45128, "918d85bcc6ca20c909344807879b12bc"},
        {"alphabet-3-100k", 1, 0, 44366, "ede28ca46b3e4e0c3bc549d5d546dc7d"},
        {"alphabet-3-100k", 4, 0, 32994, "a0a2da1a8d487c3ec80836dbae711d4e"},
        {"patchwork-far-200k", 0, 0, 113580, "c8ba51174595f34a62a0dd5bac99ec78"},
        {"patchwork-far-200k", 1, 0, 56354, "469ba446773b86beaa85779ac68c08bd"},
        {"patchwork-far-200k", 4, 0, 34924, "e4d968bd60a0947e35e38967963a5a78"},
        {"zeros-100k", 0, 0, 60016, "9bcab746ea65666d4fbebe98e3afc9f8"},
        {"zeros-100k", 1, 0, 30700, "b9e83df551776957fa3b4605da66f6c9"},
        {"zeros-100k", 4, 0, 13216, "6dc3d1854a8feb208d7091956084080c"},
        {"text-lines-120k", 0, 0, 32646, "1e4191b92eb174c24ab3ef28e24c2daf"},
        {"text-lines-120k", 1, 0, 30552, "1e7494fe63051ac9e03c9eb63c185923"},
        {"text-lines-120k", 4, 0, 28734, "31de9f334de37574e9c07e3086b4e201"},
        {"short-32", 0, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-32", 1, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-32", 4, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-33", 0, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-33", 1, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-33", 4, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-47", 0, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-47", 1, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-47", 4, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-48", 0, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-48", 1, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-48", 4, 1, 0, "e3b0c44298fc1c149afbf4c8996fb924"},
        {"short-63", 0, 0, 48, "48fd0cb3e95c18363573cff4d73888b4"},
        {"short-63", 1, 0, 50, "2024dd05e2adb51285e5ce8c65ecb609"},
        {"short-63", 4, 0, 52, "fc8522027994b7f97f41f065ff74e703"},
        {"short-100", 0, 0, 60, "a89c1ff5b3b27fa51236cd02b7314f34"},
        {"short-100", 1, 0, 64, "fd399375e1fe00824a3010e8d4516930"},
        {"short-100", 4, 0, 66, "21123600d229449ee5740834092e637d"},
        {"window-edges", 0, 0, 30384, "e1cc1b960a99213e45e7d5e7db5ee818"},
        {"window-edges", 1, 0, 26862, "4eeea5b300f68a268bd3a921c0997c88"},
        {"window-edges", 4, 0, 26748, "fb344ef1c7c3ad5e98cb6d94cc777ba0"},
        {"zero-runs-150k", 0, 0, 96042, "3e7e4e3ed846abad2b9a4703d61426d3"},
        {"zero-runs-150k", 1, 0, 54866, "91dc6572c36064792ecaca25bd807cfb"},
        {"zero-runs-150k", 4, 0, 31180, "f30c0087f651c9dd6e74af71d34fb04f"},
    };
    const std::vector<Sample> inputs = PinnedInputs();
    size_t checked = 0;
    for (const Pinned& pin : pinned) {
        const auto it = std::find_if(inputs.begin(), inputs.end(), [&](const Sample& s) { return s.name == pin.name; });
        ASSERT_NE(it, inputs.end()) << pin.name;
        Bytes fast, plain;
        const int rf = Compress(it->data, fast, pin.level);
        EXPECT_EQ(rf, pin.result) << pin.name << " level " << pin.level;
        EXPECT_EQ(fast.size(), pin.size) << pin.name << " level " << pin.level;
        EXPECT_EQ(Digest(fast), pin.digest) << pin.name << " level " << pin.level;
        ASSERT_EQ(ref::Compress(it->data, plain, pin.level), rf) << pin.name << " level " << pin.level;
        EXPECT_TRUE(fast == plain) << pin.name << " level " << pin.level;
        ++checked;
    }
    // Three rows per input: an input added to PinnedInputs without its rows makes the count
    // differ.
    EXPECT_EQ(checked, inputs.size() * 3);
}

TEST(LzssCompress, BothFormsOfTheCandidateTestGiveTheSameBytes)
{
    // The match search tests eight candidates at a time where the processor
    // has AVX2, one at a time elsewhere; both must choose as the plain encoder.
    struct Restore {
        // Switches the vector search back on when the test ends, also after a failed assertion or
        // a skip, because the setting outlives this test.
        ~Restore() { lzss::detail::SetVectorSearch(true); }
    } restore;
    std::vector<Bytes> inputs;
    for (const auto& s : Samples())
        inputs.push_back(s.data);
    std::mt19937 rng(77);
    for (int i = 0; i < 300; ++i) {
        Bytes b = Patchwork(rng, 32 + rng() % 2000, 1 + rng() % 300);
        // Matches that run up to the very end.
        const size_t k = std::min<size_t>(b.size() / 2, 1 + rng() % 40);
        std::copy(b.begin(), b.begin() + k, b.end() - k);
        inputs.push_back(b);
    }
    for (bool vector : {false, true}) {
        // The return value says whether AVX2 is actually used, so asking for true on a processor
        // without it returns false.
        const bool on = lzss::detail::SetVectorSearch(vector);
        // The skip comes after the one-at-a-time pass has already run over every input.
        if (vector && !on)
            GTEST_SKIP() << "no AVX2 here; the one-at-a-time form was checked";
        for (size_t i = 0; i < inputs.size(); ++i) {
            for (uint32_t level : {0u, 1u, 4u}) {
                Bytes fast, plain;
                const int rf = Compress(inputs[i], fast, level);
                ASSERT_EQ(rf, ref::Compress(inputs[i], plain, level)) << "input " << i << " vector " << vector;
                ASSERT_EQ(fast, plain) << "input " << i << " level " << level << " vector " << vector;
            }
        }
    }
}

TEST(LzssCompress, StreamLengthFollowsTheEndPadding)
{
    // 2 x floor(B / 16) + 2 bytes: with B the bits up to the 16 end zeros,
    // the stream is always even and its last two bytes are zero... unless the
    // last token's bits spill into them; the last 16-bit unit before them is
    // zero-padded.
    Bytes out;
    ASSERT_EQ(Compress(Bytes(64, 'z'), out, 4), 0);
    // The flush writes 4 bytes after output that has grown in 2-byte units, so the length is even.
    EXPECT_EQ(out.size() % 2, 0u);
    EXPECT_EQ(out[out.size() - 1], 0);
    EXPECT_EQ(out[out.size() - 2], 0);
}

TEST(LzssDecode, StreamsOfEveryLevelAndLiteralStreamsRoundTrip)
{
    const Bytes img = RecordLikeImage(7, 60);
    for (uint32_t level : kLevels) {
        Bytes s, back;
        ASSERT_EQ(Compress(img, s, level), 0);
        // Byte 8 of the header is W: 13 for levels 1 and 2, 14 for levels 3 and 4, and 10 for
        // every other level.
        EXPECT_EQ(s[8], level >= 1 && level <= 2 ? 13 : level >= 3 && level <= 4 ? 14 : 10);
        ASSERT_TRUE(Uncompress(s, back));
        EXPECT_EQ(back, img);
        QByteArray qimg;
        ASSERT_TRUE(lzss::DecodeFile(QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())), qimg));
        EXPECT_EQ(Bytes(qimg.begin(), qimg.end()), img);
    }
    std::mt19937 rng(3);
    for (size_t n : {0, 1, 31, 32, 1000, 70000}) {
        const Bytes in = RandomBytes(rng, n, 256);
        // Literal streams exist for any size, including 0 to 31, where Compress refuses, and for
        // noise. Both decoders must read them.
        const Bytes s = lzss::LiteralStream(in.data(), uint32_t(in.size()));
        // back starts with a byte to show that the decoder replaces the output instead of
        // appending to it.
        Bytes back{9};
        ASSERT_TRUE(Uncompress(s, back)) << n;
        EXPECT_EQ(back, in);
        Bytes plainBack;
        ASSERT_TRUE(ref::Uncompress(s, plainBack));
        EXPECT_EQ(plainBack, in);
    }
}

TEST(LzssDecode, EncodeForFileFallsBackToTheLiteralStream)
{
    // 25 bytes, below the 32-byte minimum, so Compress fails and EncodeForFile must still give a
    // decodable stream.
    const QByteArray noise = QByteArray::fromHex("8f13a2c4d5e6f70819aabbccddeeff00112233445566778899");
    const QByteArray s = lzss::EncodeForFile(noise);
    QByteArray back;
    ASSERT_TRUE(lzss::DecodeFile(s, back));
    EXPECT_EQ(back, noise);
    const QByteArray zeros(5000, '\0');
    const QByteArray z = lzss::EncodeForFile(zeros);
    // 5000 zeros must really be compressed, not stored as literals.
    EXPECT_LT(z.size(), 1000);
    ASSERT_TRUE(lzss::DecodeFile(z, back));
    EXPECT_EQ(back, zeros);
}

// A stream writer for any W and L, to feed the decoder tokens that the
// encoder never makes (other windows, longer lengths, bad distances).
class TokenWriter {
public:
    // Writes the 10-byte header the way the encoder does, but with any size, W and L.
    TokenWriter(uint32_t size, uint32_t w, uint32_t l)
        : w_(w)
        , l_(l)
    {
        for (uint8_t c : {0x4C, 0x5A, 0x53, 0x53})
            put(c, 8);
        put(size >> 16, 16);
        put(size & 0xFFFF, 16);
        put(w, 8);
        put(l, 8);
    }
    void literal(uint8_t b)
    {
        put(0, 1);
        put(b, 8);
    }
    // Writes only the low W and L bits of the two values, so callers pass the distance and length
    // already reduced by M.
    void match(uint32_t distMinusM, uint32_t lenMinusM)
    {
        put(1, 1);
        put(distMinusM, int(w_));
        put(lenMinusM, int(l_));
    }
    Bytes finish()
    {
        // Ends like the encoder's stream: 16 zero bits, zeros up to a whole 16-bit unit, then one
        // more zero unit.
        put(0, 16);
        while (bits_.size() % 16)
            bits_.push_back(0);
        bits_.insert(bits_.end(), 16, 0);
        Bytes out(bits_.size() / 8);
        for (size_t i = 0; i < bits_.size(); ++i)
            out[i / 8] |= uint8_t(bits_[i] << (7 - i % 8));
        return out;
    }

private:
    // Keeps one vector entry per bit, so any width up to 32 works without an accumulator.
    void put(uint32_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            bits_.push_back((v >> i) & 1);
    }
    uint32_t w_, l_;
    std::vector<uint8_t> bits_;
};

TEST(LzssDecode, AnyWindowAndLengthWidthDecodes)
{
    // Random token sequences for several W and L, M included (W = L = 16
    // gives M = 4); the expected output follows the copy rule byte by byte.
    std::mt19937 rng(11);
    // M for these pairs is 3, except 16/16, which gives 4. W=1, L=1 gives distances of only 3 to
    // 4.
    for (auto [w, l] : {std::pair{10u, 4u}, {13u, 4u}, {14u, 4u}, {1u, 1u}, {8u, 8u}, {16u, 16u}, {12u, 7u}}) {
        const uint32_t m = uint32_t(ref::MinMatch(w, l));
        // Caps the length at 300, because L=16 would allow lengths of about 65000.
        const uint32_t maxLen = std::min<uint32_t>((1u << l) - 1 + m, 300);
        const uint32_t maxDist = (1u << w) - 1 + m;
        Bytes expected;
        std::vector<std::pair<uint32_t, uint32_t>> tokens; // (dist, len); dist 0 = literal of len
        while (expected.size() < 5000) {
            // The first M bytes are literals, so a match always has at least M bytes of history to
            // reach back into.
            if (expected.size() < m || rng() % 3 == 0) {
                const uint8_t b = uint8_t(rng());
                tokens.push_back({0, b});
                expected.push_back(b);
            } else {
                // The distance runs from M up to the smaller of the window and the output so far,
                // so it never reaches before the start. It may be shorter than the length, which
                // tests overlapping copies.
                const uint32_t dist
                    = m + rng() % std::min<uint32_t>(maxDist - m + 1, uint32_t(expected.size()) - m + 1);
                const uint32_t len = m + rng() % (maxLen - m + 1);
                tokens.push_back({dist, len});
                for (uint32_t i = 0; i < len; ++i)
                    expected.push_back(expected[expected.size() - dist]);
            }
        }
        // The declared size is the final expected length, including the last token's overshoot
        // past 5000, so no match goes past the size.
        TokenWriter tw(uint32_t(expected.size()), w, l);
        for (auto [d, n] : tokens) {
            if (d == 0)
                tw.literal(uint8_t(n));
            else
                tw.match(d - m, n - m);
        }
        const Bytes s = tw.finish();
        Bytes out;
        ASSERT_TRUE(Uncompress(s, out)) << "W " << w << " L " << l;
        EXPECT_EQ(out, expected) << "W " << w << " L " << l;
    }
}

TEST(LzssDecode, DamagedStreamsAreRefused)
{
    Bytes good;
    ASSERT_EQ(Compress(RecordLikeImage(4, 20), good, 4), 0);

    auto withSize = [](Bytes s, uint32_t size) {
        // Bytes 4 to 7 hold the declared size big-endian.
        s[4] = uint8_t(size >> 24);
        s[5] = uint8_t(size >> 16);
        s[6] = uint8_t(size >> 8);
        s[7] = uint8_t(size);
        return s;
    };
    const uint32_t goodSize = uint32_t(good[4]) << 24 | uint32_t(good[5]) << 16 | uint32_t(good[6]) << 8 | good[7];
    auto header = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
    auto matchFirst = [] {
        TokenWriter tw(10, 14, 4);
        tw.match(0, 0); // distance 3 at output position 0
        return tw.finish();
    };
    auto matchPastEnd = [] {
        TokenWriter tw(5, 14, 4);
        for (uint8_t c : {'a', 'b', 'c'})
            tw.literal(c);
        tw.match(0, 5); // 8 bytes where 2 are left
        return tw.finish();
    };
    auto reachBack = [] {
        TokenWriter tw(40, 10, 4);
        for (int i = 0; i < 5; ++i)
            tw.literal(uint8_t('a' + i));
        tw.match(3, 0); // distance 6 at position 5
        return tw.finish();
    };
    auto withWL = [&](uint8_t w, uint8_t l) {
        Bytes s = good;
        s[8] = w;
        s[9] = l;
        return s;
    };
    struct Case {
        const char* name;
        Bytes stream;
    };
    // Each case breaks one rule: a header too short, a stream that ends early, a size the tokens
    // cannot fill, a match that reaches before the output or past the size, or a W or L outside
    // 1..16.
    const Case cases[] = {
        {"empty", {}},
        {"header cut", header(9)},
        {"header only", header(10)},
        {"cut in the middle", header(good.size() / 2)},
        {"last unit cut", header(good.size() - 6)},
        // The decoder reads the end padding as literals and runs out.
        {"declared size beyond the tokens", withSize(good, goodSize + 400)},
        {"declared size huge", withSize(good, 0xFFFFFFFFu)},
        {"match at output start", matchFirst()},
        {"match past the declared size", matchPastEnd()},
        {"match before the output start", reachBack()},
        {"W zero", withWL(0, 4)},
        {"W too wide", withWL(17, 4)},
        {"L zero", withWL(14, 0)},
        {"L too wide", withWL(14, 200)},
    };
    for (const auto& c : cases) {
        const Bytes& s = c.stream;
        Bytes out;
        EXPECT_FALSE(Uncompress(s, out)) << c.name;
        // DecodeFile must leave its output untouched when it refuses a stream.
        QByteArray img("keep");
        EXPECT_FALSE(lzss::DecodeFile(QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())), img))
            << c.name;
        EXPECT_EQ(img, QByteArray("keep")) << c.name;
    }
}

// Bytes placed so that they end exactly where an unreadable page starts: a
// read past the end crashes the test instead of going unnoticed.
class Guarded {
public:
    explicit Guarded(const Bytes& b)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // Rounds the size up to whole pages and adds one page to serve as the guard.
        span_ = (b.size() + page - 1) / page * page + page;
        base_ = static_cast<uint8_t*>(mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (base_ == MAP_FAILED) {
            base_ = nullptr;
            return;
        }
        // The last page becomes unreadable, so any read past the copied bytes faults.
        mprotect(base_ + span_ - page, page, PROT_NONE);
        // The bytes end exactly at the guard page. For an empty input, data_ points at the guard
        // itself.
        data_ = base_ + span_ - page - b.size();
        std::copy(b.begin(), b.end(), data_);
    }
    ~Guarded()
    {
        if (base_)
            munmap(base_, span_);
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    const uint8_t* data() const { return data_; }
    bool ok() const { return base_ != nullptr; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t span_ = 0;
};

TEST(LzssBounds, NeitherSideReadsPastItsInput)
{
    // Inputs whose last bytes repeat earlier ones, so that matches run up to
    // the very end, and cut streams that end in the middle of a token.
    std::mt19937 rng(8);
    std::vector<Bytes> inputs;
    for (const auto& s : Samples())
        inputs.push_back(s.data);
    for (int i = 0; i < 300; ++i) {
        Bytes b = Patchwork(rng, 32 + rng() % 300, 1 + rng() % 40);
        const size_t k = std::min<size_t>(b.size() / 2, 1 + rng() % 30);
        std::copy(b.begin(), b.begin() + k, b.end() - k);
        inputs.push_back(b);
    }
    for (const auto& in : inputs) {
        // The encoder reads its input straight from the guarded copy, so a read past the last byte
        // faults.
        const Guarded g(in);
        ASSERT_TRUE(g.ok());
        for (uint32_t level : kLevels) {
            Bytes s;
            if (lzss::Compress(g.data(), uint32_t(in.size()), s, level) != 0)
                continue;
            // Full length, cuts by 2 and by 5 (the second odd, ending inside a unit), and half.
            // Cut streams only must not fault, and their result is not checked.
            for (size_t cut : {s.size(), s.size() - 2, s.size() - 5, s.size() / 2}) {
                const Bytes part(s.begin(), s.begin() + cut);
                const Guarded gs(part);
                Bytes out;
                const bool ok = lzss::Uncompress(gs.data(), part.size(), out);
                if (cut == s.size()) {
                    ASSERT_TRUE(ok);
                    ASSERT_EQ(out, in);
                }
            }
        }
    }
}

TEST(LzssDecode, AgreesWithThePlainDecoderOnMutatedStreams)
{
    // Flipped bits, cut tails and changed header bytes: the fast decoder
    // accepts exactly what the plain one accepts and gives the same bytes.
    std::mt19937 rng(99);
    std::vector<Bytes> streams;
    for (const auto& s : Samples()) {
        Bytes out;
        // Only inputs under 5000 bytes are used, at a random level from 0 to 4, and only those
        // that compressed.
        if (s.data.size() < 5000 && Compress(s.data, out, rng() % 5) == 0)
            streams.push_back(out);
    }
    ASSERT_FALSE(streams.empty());
    int accepted = 0;
    for (int i = 0; i < 4000; ++i) {
        Bytes s = streams[rng() % streams.size()];
        switch (rng() % 4) {
        // Flips one bit past the header.
        case 0: s[10 + rng() % (s.size() - 10)] ^= uint8_t(1u << (rng() % 8)); break;
        // Cuts the stream to a random shorter length, possibly to nothing.
        case 1: s.resize(rng() % s.size()); break;
        // Sets one size, W or L byte to a value from 0 to 19, which also reaches W and L just past
        // 16.
        case 2: s[4 + rng() % 6] = uint8_t(rng() % 20); break;
        default:
            for (int k = 0; k < 4; ++k)
                s[10 + rng() % (s.size() - 10)] = uint8_t(rng());
            break;
        }
        Bytes a, b;
        const bool okFast = Uncompress(s, a);
        // The plain decoder has no size check up front; skip the few cases
        // where the declared size is beyond what such a stream could hold.
        uint32_t size = 0;
        // GetUncompressedSize reads the declared size first. A stream can only account for sizes
        // up to 16 times its length here, so larger sizes are skipped before the plain decoder
        // runs.
        if (s.size() >= 10 && (lzss::GetUncompressedSize(s.data(), s.size(), size), size > 16 * s.size()))
            continue;
        const bool okPlain = ref::Uncompress(s, b);
        ASSERT_EQ(okFast, okPlain) << "case " << i;
        if (okFast) {
            ++accepted;
            ASSERT_EQ(a, b) << "case " << i;
        }
    }
    EXPECT_GT(accepted, 100);
}

} // namespace
