// The record-file codec on arbitrary bytes: the decoder must refuse or decode
// without touching memory out of bounds, and every stream the encoder makes
// must decode back to its input.
#include "records/lzss.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As a stream. The decoder already refuses a declared size that the
    // stream cannot fill; a very wide L still allows large sizes from a few
    // bytes, so keep the fuzzer's memory bounded.
    uint32_t declared = 0;
    if (kirvo::lzss::GetUncompressedSize(data, size, declared) && declared <= (16u << 20)) {
        std::vector<uint8_t> out;
        if (kirvo::lzss::Uncompress(data, size, out) && out.size() != declared)
            abort();
    }

    // As plain data, at the level the first byte picks.
    if (size > 0) {
        const uint32_t level = data[0] % 6;
        std::vector<uint8_t> packed;
        if (kirvo::lzss::Compress(data, uint32_t(size), packed, level) == 0) {
            if (packed.size() + 7 > size)
                abort();
            std::vector<uint8_t> back;
            if (!kirvo::lzss::Uncompress(packed.data(), packed.size(), back))
                abort();
            if (back.size() != size || std::memcmp(back.data(), data, size) != 0)
                abort();
        }
        const std::vector<uint8_t> lit = kirvo::lzss::LiteralStream(data, uint32_t(size));
        std::vector<uint8_t> back;
        if (!kirvo::lzss::Uncompress(lit.data(), lit.size(), back) || back.size() != size
            || std::memcmp(back.data(), data, size) != 0)
            abort();
    }
    return 0;
}
