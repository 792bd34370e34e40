#include "records/lzss.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kirvo::lzss {

namespace {

int MinMatch(uint32_t w, uint32_t l)
{
    const int m = int(std::trunc(double(w + l) / 9.0 + 1.0));
    return m > 3 ? m : 3;
}

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint64_t Load64BE(const uint8_t* p)
{
    return __builtin_bswap64(Load64(p));
}

// ---------------------------------------------------------------------------
// Bit writer: values most significant bit first, bytes in stream order. The
// stream is made of 16-bit units; `written` counts whole units only, so the
// codec's own count of emitted bytes is written - 2 (the last unit is held
// back until the end).
class BitWriter {
public:
    explicit BitWriter(uint8_t* out)
        : out_(out)
    {
    }

    // Writes 8 bytes at the output position: the buffer needs 8 bytes of
    // room past the stream. Bytes past the whole units are written again by
    // the next call.
    void put(uint32_t value, int n)
    {
        acc_ = (acc_ << n) | value;
        bits_ += n;
        const uint64_t top = __builtin_bswap64(acc_ << (64 - bits_));
        std::memcpy(out_ + pos_, &top, 8);
        const int units = bits_ >> 4;
        pos_ += size_t(units) * 2;
        bits_ -= units * 16;
    }

    // Bytes the stream has emitted so far by the codec's own count: every
    // whole 16-bit unit but the last one.
    size_t emitted() const { return pos_ - 2; }

    // The end of stream: 16 zero bits, then the pending bits padded with
    // zeros to one more 16-bit unit. Returns the stream length.
    size_t finish()
    {
        put(0, 16);
        const uint32_t last = uint32_t(acc_ << (16 - bits_)) & 0xFFFF;
        out_[pos_++] = uint8_t(last >> 8);
        out_[pos_++] = uint8_t(last);
        bits_ = 0;
        return pos_;
    }

private:
    uint8_t* out_;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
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

// ---------------------------------------------------------------------------
// Match finder chains.
//
// There are 4096 chains. A chain is walked in its own order: positions are
// appended at the tail while the chain holds at most `limit` entries; when it
// holds limit + 1, the entry with the smallest position is overwritten in
// place; pruning removes every entry below the lowest allowed position.
//
// The chains' memory, kept per thread from one call to the next: a fresh
// allocation of a few megabytes costs a page fault for every page touched,
// which for a small input is a good part of the time. Nothing in it is used
// before the call writes it (the vector candidate test loads whole rows of
// slots but drops the lanes past a chain's length before they are used), so
// the output never depends on an earlier call.
uint8_t* Workspace(size_t bytes)
{
    thread_local std::unique_ptr<uint8_t[]> mem;
    thread_local size_t size = 0;
    if (size < bytes) {
        mem.reset();
        mem.reset(new uint8_t[bytes]);
        size = bytes;
    }
    return mem.get();
}

// Each chain keeps its entries' positions in walk order in an array of slots,
// and a ring naming the slots in increasing order of position (new positions
// are always the largest, so the ring front is the entry to prune or to
// overwrite next). Overwriting the oldest entry then stores the new position
// in that entry's slot, which keeps its place in the walk, and the ring entry
// moves to the back of the ring, which is where it already is. Pruning turns
// the slots of the entries it removes into holes (a position no search can
// use); holes at the front are stepped over by `first`, holes inside are
// squeezed out (keeping the order) when they become many or the slots run
// out. The walk reads the positions alone, one contiguous run per chain.
class Chains {
public:
    static constexpr uint32_t kCount = 4096;
    static constexpr uint32_t kHole = 0xFFFFFFFFu;

    explicit Chains(uint32_t limit)
        : depth_(limit + 1)
        , cap_(std::min<uint32_t>((depth_ + depth_ / 2 + 16 + 15) & ~15u, 240))
        , ringCap_((depth_ + 15) & ~15u)
        , stride_((cap_ * 4 + ringCap_ + 63) & ~63u)
        , meta_(kCount)
    {
        uint8_t* mem = Workspace(size_t(stride_) * kCount + 64);
        base_ = mem + ((64 - reinterpret_cast<uintptr_t>(mem) % 64) % 64);
    }

    // The walk covers slots first(h) .. length(h) - 1 of walk(h); a slot
    // holds kHole or a position.
    uint32_t first(uint32_t h) const { return meta_[h].first; }
    uint32_t length(uint32_t h) const { return meta_[h].len; }
    const uint32_t* walk(uint32_t h) const { return slotPos(h); }

    // The lines a search or an insert of chain h starts with: its counts, its
    // first slots and the front of its ring.
    void prefetch(uint32_t h) const
    {
        __builtin_prefetch(&meta_[h]);
        __builtin_prefetch(slotPos(h));
        __builtin_prefetch(ringSlot(h));
    }

    // Every line of the slots a walk of chain h reads.
    void prefetchWalk(uint32_t h) const
    {
        const Meta& m = meta_[h];
        const char* p = reinterpret_cast<const char*>(slotPos(h) + m.first);
        const char* e = reinterpret_cast<const char*>(slotPos(h) + m.len);
        for (; p < e; p += 64)
            __builtin_prefetch(p);
    }

    void prune(uint32_t h, uint32_t low)
    {
        Meta& m = meta_[h];
        if (m.count == 0 || m.smallest >= low)
            return;
        uint32_t* sp = slotPos(h);
        const uint8_t* rs = ringSlot(h);
        uint32_t head = m.head;
        uint32_t count = m.count;
        do {
            sp[rs[head]] = kHole;
            head = head + 1 == depth_ ? 0 : head + 1;
            --count;
        } while (count != 0 && sp[rs[head]] < low);
        if (count == 0) {
            m = Meta{};
            return;
        }
        m.smallest = sp[rs[head]];
        m.head = uint8_t(head);
        m.count = uint8_t(count);
        uint32_t f = m.first;
        while (sp[f] == kHole)
            ++f;
        m.first = uint8_t(f);
        if (m.len - f - count > count / 2 + 8)
            squeeze(h);
    }

    void insert(uint32_t h, uint32_t pos)
    {
        Meta& m = meta_[h];
        uint32_t* sp = slotPos(h);
        uint8_t* rs = ringSlot(h);
        if (m.count == depth_) {
            // Full: the oldest entry takes the new position in its slot and
            // moves to the back of the ring, which is where it already is.
            sp[rs[m.head]] = pos;
            m.head = uint8_t(m.head + 1u == depth_ ? 0 : m.head + 1);
            m.smallest = sp[rs[m.head]];
            return;
        }
        if (m.count == 0) {
            sp[0] = pos;
            rs[0] = 0;
            m = Meta{pos, 1, 1, 0, 0};
            return;
        }
        if (m.len == cap_)
            squeeze(h);
        uint32_t r = m.head + m.count;
        if (r >= depth_)
            r -= depth_;
        sp[m.len] = pos;
        rs[r] = m.len;
        ++m.len;
        ++m.count;
    }

private:
    struct Meta {
        uint32_t smallest = 0; // the smallest live position
        uint8_t len = 0;       // slots in use, holes included
        uint8_t count = 0;     // live entries
        uint8_t head = 0;      // ring index of the smallest live position
        uint8_t first = 0;     // slots before it are holes
    };

    uint32_t* slotPos(uint32_t h) const { return reinterpret_cast<uint32_t*>(base_ + size_t(h) * stride_); }
    uint8_t* ringSlot(uint32_t h) const { return base_ + size_t(h) * stride_ + cap_ * 4; }

    void squeeze(uint32_t h)
    {
        Meta& m = meta_[h];
        uint32_t* sp = slotPos(h);
        uint8_t* rs = ringSlot(h);
        uint8_t moved[256];
        uint32_t j = 0;
        for (uint32_t i = m.first; i < m.len; ++i) {
            const uint32_t c = sp[i];
            if (c != kHole) {
                moved[i] = uint8_t(j);
                sp[j++] = c;
            }
        }
        uint32_t r = m.head;
        for (uint32_t k = 0; k < m.count; ++k) {
            rs[r] = moved[rs[r]];
            r = r + 1 == depth_ ? 0 : r + 1;
        }
        m.len = uint8_t(j);
        m.first = 0;
    }

    uint32_t depth_;
    uint32_t cap_;
    uint32_t ringCap_;
    uint32_t stride_;
    uint8_t* base_;
    std::vector<Meta> meta_;
};

// The candidates of one row of 16 slots (j0 <= j < j1) that may beat the
// best length: more than that length back (holes never are) and equal in the
// four bytes `at` + c (masked by `keep`) to `want`. Bit j of the result is
// slot j.
struct RowTest {
    uint32_t below; // c < below: farther back than the best length
    const uint8_t* at;
    uint32_t keep;
    uint32_t want;
};

uint32_t RowMaskPlain(const uint32_t* row, uint32_t j0, uint32_t j1, const RowTest& t)
{
    uint32_t mask = 0;
    for (uint32_t j = j0; j < j1; ++j) {
        const uint32_t c = row[j];
        const bool far = c < t.below;
        uint32_t v;
        std::memcpy(&v, t.at + (far ? c : 0), 4);
        const bool maybe = far & ((v & t.keep) == t.want);
        mask |= uint32_t(maybe) << j;
    }
    return mask;
}

#if defined(__x86_64__)
// The same with eight slots at a time: the four bytes of every candidate
// come in one gather, which loads only the lanes that are in the row and far
// enough back (slots past the chain's length are never read as positions).
__attribute__((target("avx2"), always_inline)) inline uint32_t RowMaskAvx2(const uint32_t* row, uint32_t j0,
                                                                           uint32_t j1, const RowTest& t)
{
    const __m256i bias = _mm256_set1_epi32(INT32_MIN);
    const __m256i below = _mm256_set1_epi32(int32_t(t.below ^ 0x80000000u));
    const __m256i from = _mm256_set1_epi32(int32_t(j0) - 1);
    const __m256i to = _mm256_set1_epi32(int32_t(j1));
    const __m256i keep = _mm256_set1_epi32(int32_t(t.keep));
    const __m256i want = _mm256_set1_epi32(int32_t(t.want));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    uint32_t mask = 0;
    for (uint32_t half = j0 & 8; half < j1; half += 8) {
        const __m256i idx = _mm256_add_epi32(lanes, _mm256_set1_epi32(int32_t(half)));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + half));
        const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(idx, from), _mm256_cmpgt_epi32(to, idx));
        const __m256i far = _mm256_and_si256(in, _mm256_cmpgt_epi32(below, _mm256_xor_si256(c, bias)));
        const __m256i v
            = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(t.at), c, far, 1);
        const __m256i eq = _mm256_and_si256(far, _mm256_cmpeq_epi32(_mm256_and_si256(v, keep), want));
        mask |= uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(eq))) << half;
    }
    return mask;
}

bool g_vectorSearch = __builtin_cpu_supports("avx2");
#endif

class Encoder {
public:
    Encoder(const uint8_t* data, uint32_t size, uint32_t window, uint32_t limit, uint32_t minMatch)
        : data_(data)
        , size_(size)
        , maxDist_((1u << window) - 1 + minMatch)
        , maxLen_(15 + minMatch)
        , minMatch_(minMatch)
        , window_(window)
        , chains_(limit)
    {
#if defined(__x86_64__)
        // The gather takes positions as signed 32-bit offsets.
        avx2_ = g_vectorSearch && size < 0x80000000u;
#endif
    }

    // Runs the token loop; false when the stream does not stay below the
    // input size - 16 bytes.
    bool encode(BitWriter& bw);

private:
    uint32_t hashAt(uint32_t p) const
    {
        uint32_t b0 = data_[p], b1 = 0, b2 = 0;
        if (p + 2 < size_) {
            b1 = data_[p + 1];
            b2 = data_[p + 2];
        } else if (p + 1 < size_) {
            b1 = data_[p + 1];
        }
        const uint32_t x = (b0 << 8) ^ (b1 << 4) ^ b2;
        return ((x * 40543u) >> 4) & 4095u;
    }

    uint32_t lowest(uint32_t p) const
    {
        return p >= maxDist_ ? p - maxDist_ : 0;
    }

    // The search at `p`: prunes its chain, then finds the first entry in
    // chain order with the longest match; only lengths above `best` count.
    // Returns the distance (0 for none) and sets `best` to its length.
    uint32_t findMatch(uint32_t p, uint32_t h, uint32_t& best)
    {
#if defined(__x86_64__)
        if (avx2_)
            return findMatchAvx2(p, h, best);
#endif
        return findMatchWith(p, h, best, RowMaskPlain);
    }
#if defined(__x86_64__)
    __attribute__((target("avx2"))) uint32_t findMatchAvx2(uint32_t p, uint32_t h, uint32_t& best)
    {
        return findMatchWith(p, h, best, RowMaskAvx2);
    }
#endif
    // The search itself, with the candidate test of one row; inlined into
    // each of the two forms above.
    template <class RowMask>
    __attribute__((always_inline)) inline uint32_t findMatchWith(uint32_t p, uint32_t h, uint32_t& best,
                                                                 RowMask rowMask);

    void putLiteral(BitWriter& bw, uint8_t b)
    {
        bw.put(b, 9);
    }
    void putMatch(BitWriter& bw, uint32_t dist, uint32_t len)
    {
        bw.put((1u << (window_ + 4)) | ((dist - minMatch_) << 4) | (len - minMatch_), int(window_) + 5);
    }

    const uint8_t* data_;
    uint32_t size_;
    uint32_t maxDist_;
    uint32_t maxLen_;
    uint32_t minMatch_;
    uint32_t window_;
    Chains chains_;
    bool avx2_ = false;
};

template <class RowMask> inline uint32_t Encoder::findMatchWith(uint32_t p, uint32_t h, uint32_t& best, RowMask rowMask)
{
    const uint32_t low = lowest(p);
    chains_.prune(h, low);
    const uint32_t first = chains_.first(h);
    const uint32_t len = chains_.length(h);
    uint32_t bl = best;
    const uint32_t remain = size_ - p;
    // An entry is at most p - 1; one at most bl back cannot beat bl.
    if (len == 0 || remain <= bl || p <= bl)
        return 0;
    const uint8_t* cur = data_ + p;
    const uint32_t lim0 = std::min(maxLen_, remain);
    const bool wide = remain >= 24; // 8-byte loads up to 24 bytes stay inside
    uint32_t bd = 0;
    const uint32_t* sp = chains_.walk(h);
    // A candidate can beat bl only when it is more than bl back and equal in
    // the four bytes that end just past bl (the first three while there is no
    // match yet). Every read stays inside the input: c + bl < p and
    // p + bl < size.
    RowTest t;
    auto aim = [&] {
        t.below = p - bl;
        if (bl >= 3) {
            t.at = data_ + (bl - 3);
            t.keep = 0xFFFFFFFFu;
            std::memcpy(&t.want, cur + (bl - 3), 4);
        } else {
            t.at = data_;
            t.keep = 0xFFFFFFFFu >> (8 * (3 - bl));
            t.want = 0;
            for (uint32_t i = 0; i <= bl; ++i)
                t.want |= uint32_t(cur[i]) << (8 * i);
        }
    };
    aim();
    for (uint32_t r = first & ~15u; r < len; r += 16) {
        const uint32_t j0 = r < first ? first & 15 : 0;
        const uint32_t j1 = std::min<uint32_t>(16, len - r);
        const uint32_t* row = sp + r;
        // A candidate passed over here cannot beat the best length even if a
        // later one in the row raises it.
        uint32_t mask = rowMask(row, j0, j1, t);
        while (mask != 0) {
            const uint32_t j = uint32_t(__builtin_ctz(mask));
            mask &= mask - 1;
            const uint32_t c = row[j];
            const uint32_t d = p - c;
            const uint32_t lim = std::min(lim0, d);
            const uint8_t* src = data_ + c;
            uint32_t n = 0;
            if (wide) {
                for (;;) {
                    const uint64_t x = Load64(src + n) ^ Load64(cur + n);
                    if (x != 0) {
                        n += uint32_t(__builtin_ctzll(x)) >> 3;
                        break;
                    }
                    n += 8;
                    if (n >= lim)
                        break;
                }
                if (n > lim)
                    n = lim;
            } else {
                while (n < lim && src[n] == cur[n])
                    ++n;
            }
            if (n > bl) {
                bl = n;
                bd = d;
                // The walk stops at the largest length; no later entry can
                // beat the rest of the input either.
                if (n >= lim0) {
                    best = bl;
                    return bd;
                }
                aim();
            }
        }
    }
    best = bl;
    return bd;
}

bool Encoder::encode(BitWriter& bw)
{
    constexpr uint32_t kAhead = 12;
    const size_t limit = size_t(size_) - 16;
    const uint32_t none = minMatch_ - 1;
    // The chains of the positions from the current one on, each worked out
    // once: a token needs at most its own positions (one literal and the
    // largest length) and two more, or the look-ahead.
    constexpr uint32_t kRing = 64;
    static_assert(kRing >= 1 + 18 + 2 && kRing >= kAhead);
    uint16_t ring[kRing];
    uint32_t hashed = 0; // positions below this are in the ring
    auto hashTo = [&](uint32_t end) {
        end = std::min(end, size_);
        const uint32_t fast = size_ - 2; // the three bytes are all inside
        for (; hashed < end && hashed < fast; ++hashed) {
            const uint8_t* b = data_ + hashed;
            const uint32_t x = (uint32_t(b[0]) << 8) ^ (uint32_t(b[1]) << 4) ^ b[2];
            ring[hashed % kRing] = uint16_t(((x * 40543u) >> 4) & 4095u);
        }
        for (; hashed < end; ++hashed)
            ring[hashed % kRing] = uint16_t(hashAt(hashed));
    };
    auto hashOf = [&](uint32_t q) -> uint32_t { return ring[q % kRing]; };
    uint32_t p = 0;
    // The search at p is known to find nothing: it already ran as the second
    // search of the previous token, which then wrote a lone literal. Since
    // then only that literal's position has entered a chain; appended, it is
    // one byte back and too near for a match; overwriting, it replaced an
    // entry that had given nothing. The prune it would do is done already.
    bool knownEmpty = false;
    hashTo(2);
    while (p < size_) {
        if (bw.emitted() >= limit)
            return false;
        const uint32_t start = p;
        // The chains of the next few positions, which the token will most
        // likely insert: their counts are fetched while the searches run.
        const uint32_t before = std::max(hashed, start + 2);
        hashTo(start + kAhead);
        for (uint32_t q = before; q < hashed; ++q)
            chains_.prefetch(hashOf(q));
        const uint32_t h0 = hashOf(start);
        uint32_t len1 = none;
        uint32_t dist1 = 0;
        if (!knownEmpty)
            dist1 = findMatch(start, h0, len1);
        knownEmpty = false;

        uint32_t dist2 = 0;
        uint32_t len2 = 0;
        const bool second = start + 1 < size_;
        if (second) {
            const uint32_t h1 = hashOf(start + 1);
            if (len1 >= maxLen_) {
                // Nothing can beat it, but the search still prunes its chain.
                chains_.prune(h1, lowest(start + 1));
            } else {
                // Only a longer match than the first one changes the choice.
                len2 = len1;
                dist2 = findMatch(start + 1, h1, len2);
            }
        }

        uint32_t next;
        if (dist2 != 0) {
            putLiteral(bw, data_[start]);
            putMatch(bw, dist2, len2);
            next = start + 1 + len2;
        } else if (dist1 != 0) {
            putMatch(bw, dist1, len1);
            next = start + len1;
        } else {
            putLiteral(bw, data_[start]);
            next = start + 1;
            knownEmpty = second;
        }

        const uint32_t from = hashed;
        hashTo(next + 2);
        for (uint32_t q = from; q < std::min(hashed, next); ++q)
            chains_.prefetch(hashOf(q));
        if (next < size_) {
            chains_.prefetchWalk(hashOf(next));
            if (next + 1 < size_)
                chains_.prefetchWalk(hashOf(next + 1));
        }
        for (uint32_t q = start; q < next; ++q)
            chains_.insert(hashOf(q), q);
        p = next;
    }
    return true;
}

struct LevelParams {
    uint32_t window;
    uint32_t chainLimit;
};

LevelParams ParamsFor(uint32_t level)
{
    switch (level) {
    case 1: return {13, 8};
    case 2: return {13, 16};
    case 3: return {14, 32};
    case 4: return {14, 128};
    default: return {10, 2};
    }
}

// ---------------------------------------------------------------------------
// Decoder core. Writes exactly `size` bytes into `dst`; `room` >= size is how
// much of `dst` may be scribbled on (copies past `size` are allowed up to it).
bool Decode(const uint8_t* stream, size_t streamSize, uint8_t* dst, uint32_t size, size_t room)
{
    const uint32_t w = stream[8];
    const uint32_t l = stream[9];
    const uint32_t m = uint32_t(MinMatch(w, l));
    const int tokenMax = int(1 + w + l);
    const int need = std::max(9, tokenMax); // enough bits for any token
    // Whole 16-bit units only, as the stream is read unit by unit.
    const uint8_t* in = stream + 10;
    const uint8_t* end = in + ((streamSize - 10) & ~size_t(1));
    uint64_t buf = 0; // unread bits, the next one in bit 63
    int bits = 0;

    uint32_t pos = 0;
    while (pos < size) {
        if (bits < need) {
            if (end - in >= 8) {
                buf |= Load64BE(in) >> bits;
                in += (63 - bits) >> 3;
                bits |= 56;
            } else {
                while (bits <= 56 && in < end) {
                    buf |= uint64_t(*in++) << (56 - bits);
                    bits += 8;
                }
            }
        }
        if (bits < 1)
            return false;
        if ((buf >> 63) == 0) {
            if (bits < 9)
                return false;
            dst[pos++] = uint8_t(buf >> 55);
            buf <<= 9;
            bits -= 9;
            continue;
        }
        if (bits < tokenMax)
            return false;
        buf <<= 1;
        const uint32_t dist = uint32_t(buf >> (64 - w)) + m;
        buf <<= w;
        const uint32_t len = uint32_t(buf >> (64 - l)) + m;
        buf <<= l;
        bits -= tokenMax;
        if (dist > pos || len > size - pos)
            return false;
        uint8_t* d = dst + pos;
        const uint8_t* s = d - dist;
        if (dist >= 8 && pos + size_t(len) + 8 <= room) {
            // Forward 8-byte copies; each reads only bytes already written.
            for (uint32_t i = 0; i < len; i += 8)
                std::memcpy(d + i, s + i, 8);
        } else {
            for (uint32_t i = 0; i < len; ++i)
                d[i] = s[i];
        }
        pos += len;
    }
    return true;
}

// False when the header is short or its W, L cannot be a stream of this
// codec, or when the stream is too short to hold the declared size.
bool CheckHeader(const uint8_t* stream, size_t streamSize, uint32_t& size)
{
    if (!GetUncompressedSize(stream, streamSize, size))
        return false;
    const uint32_t w = stream[8];
    const uint32_t l = stream[9];
    if (w == 0 || w > 16 || l == 0 || l > 16)
        return false;
    // Each token gives at most the largest length from at least 9 bits (a
    // literal) or 1 + W + L bits (a match).
    const uint64_t m = uint64_t(MinMatch(w, l));
    const uint64_t tokenBits = std::min<uint64_t>(9, 1 + w + l);
    const uint64_t tokens = uint64_t(streamSize - 10) * 8 / tokenBits;
    return uint64_t(size) <= tokens * ((uint64_t(1) << l) - 1 + m);
}

constexpr size_t kDecodeSlack = 16;

} // namespace

namespace detail {

// The tests compare both forms of the candidate test with the plain encoder;
// the vector form is used only where the processor has AVX2.
bool SetVectorSearch(bool on)
{
#if defined(__x86_64__)
    g_vectorSearch = on && __builtin_cpu_supports("avx2");
    return g_vectorSearch;
#else
    (void)on;
    return false;
#endif
}

} // namespace detail

int Compress(const uint8_t* data, uint32_t size, std::vector<uint8_t>& out, uint32_t level)
{
    out.clear();
    if (size < 32)
        return 1;
    const LevelParams lp = ParamsFor(level);
    const uint32_t l = 4;
    const uint32_t m = uint32_t(MinMatch(lp.window, l));
    // The token loop stops before the stream reaches size - 16 bytes; the
    // last token pair and the end add at most a few bytes more.
    out.resize(size_t(size) + 32);
    BitWriter bw(out.data());
    PutHeader(bw, size, lp.window, l);
    Encoder enc(data, size, lp.window, lp.chainLimit, m);
    if (!enc.encode(bw)) {
        out.clear();
        return 1;
    }
    out.resize(bw.finish());
    return 0;
}

std::vector<uint8_t> LiteralStream(const uint8_t* data, uint32_t size)
{
    std::vector<uint8_t> out(size_t(size) * 9 / 8 + 32);
    BitWriter bw(out.data());
    PutHeader(bw, size, 14, 4);
    for (uint32_t i = 0; i < size; ++i)
        bw.put(data[i], 9); // flag 0, then the byte
    out.resize(bw.finish());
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
    if (!CheckHeader(stream, streamSize, size))
        return false;
    out.resize(size_t(size) + kDecodeSlack);
    const bool ok = Decode(stream, streamSize, out.data(), size, out.size());
    out.resize(size);
    return ok;
}

bool DecodeFile(const QByteArray& stream, QByteArray& image)
{
    const auto* s = reinterpret_cast<const uint8_t*>(stream.constData());
    uint32_t size = 0;
    if (!CheckHeader(s, size_t(stream.size()), size) || size > uint32_t(0x7FFFFFFF - kDecodeSlack))
        return false;
    QByteArray out(qsizetype(size + kDecodeSlack), Qt::Uninitialized);
    if (!Decode(s, size_t(stream.size()), reinterpret_cast<uint8_t*>(out.data()), size, size_t(out.size())))
        return false;
    out.resize(qsizetype(size));
    image = std::move(out);
    return true;
}

} // namespace kirvo::lzss
