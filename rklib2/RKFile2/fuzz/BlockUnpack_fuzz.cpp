// Fuzz target: any bytes unpacked as a block; and any bytes packed and
// unpacked again, which must give them back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rklib2/RKFile2/RKBlockCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t total = RKBlockUnpackedLength(data, size);
    if (total) {
        // Room for what the block claims, within reason.
        size_t capacity = std::min<size_t>(total, 1 << 20);
        std::vector<uint8_t> out(capacity + 8);
        uint32_t n = RKBlockUnpack(data, size, out.data(), capacity);
        if (n > capacity)
            std::abort();
    }
    if (size > 0 && size <= (1 << 16)) {
        std::vector<uint8_t> packed(RKBlockPackBound(uint32_t(size)) + 10);
        uint32_t window = 1024 + (size > 1 ? data[0] * 64u : 0);
        uint32_t r = RKBlockPack(data, uint32_t(size), packed.data(), window);
        if (r) {
            if (r > size)
                std::abort();
            std::vector<uint8_t> back(size);
            if (RKBlockUnpack(packed.data(), r, back.data(), back.size()) != size ||
                std::memcmp(back.data(), data, size) != 0)
                std::abort();
        }
    }
    return 0;
}
