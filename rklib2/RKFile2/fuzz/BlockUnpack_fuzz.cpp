// Fuzz target: any bytes unpacked as a block, whole and piece by piece (the
// two must agree); and any bytes packed and unpacked again, which must give
// them back.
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
        // In pieces whose sizes come from the data, never holding more than
        // asked for beyond a packed run or a growth step.
        RKBlockUnpackState state;
        std::vector<uint8_t> pieces;
        const uint32_t step = 1 + (size > 7 ? data[7] * 97u : 13u);
        int r = 1;
        for (uint32_t until = step; r == 1 && state.produced < capacity; until += step) {
            r = RKBlockUnpackSome(data, size, state, pieces, std::min<uint32_t>(until, uint32_t(capacity)));
            if (r != 0 && pieces.size() > size_t(until) + size + (1 << 20) + 8)
                std::abort();
        }
        if (r == 2 && total <= capacity && (state.produced != n || std::memcmp(pieces.data(), out.data(), n) != 0))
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
