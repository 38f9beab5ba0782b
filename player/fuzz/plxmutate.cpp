// Writes mutated publications for whole-program runs: each output is a seed
// publication with one record's data changed inside sound framing (the
// fuzzers' record mutator), or, one time in eight and for containers it
// cannot frame, the whole file changed, by a few byte-level edits.
//   plxmutate OUT_FOLDER COUNT FIRST_SEED SEED.plx...
// The outputs are OUT_FOLDER/NNNNN-SEEDNAME.plx, the same for the same
// arguments.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "player/fuzz/PLXFuzzRecordMutator.h"

namespace {

std::mt19937 g_random;

uint32_t Below(uint32_t n)
{
    return n ? uint32_t(g_random() % n) : 0;
}

// Values that make readers take edges: counts, sizes, signs.
const uint32_t kInteresting[] = {0,          1,          2,          0x7F,       0x80,      0xFF,
                                 0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,   0x7FFFFFFF,
                                 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 1000,       100000,    1000000000,
                                 0x3FFFFFFF, 0x40000000, 4096,       0xFFFFFF80, 0xFFFF8000};

// A few edits of bytes[0, size) with room for growth up to maxSize; the
// new size.
size_t EditBytes(uint8_t* data, size_t size, size_t maxSize)
{
    const uint32_t edits = 1 + Below(4);
    for (uint32_t k = 0; k < edits; ++k) {
        switch (Below(size ? 7 : 1)) {
        case 0: { // insert a few random bytes
            const size_t n = std::min<size_t>(1 + Below(8), maxSize - size);
            const size_t at = Below(uint32_t(size + 1));
            std::copy_backward(data + at, data + size, data + size + n);
            for (size_t i = 0; i < n; ++i)
                data[at + i] = uint8_t(g_random());
            size += n;
            break;
        }
        case 1: // flip a bit
            data[Below(uint32_t(size))] ^= uint8_t(1u << Below(8));
            break;
        case 2: // a random byte
            data[Below(uint32_t(size))] = uint8_t(g_random());
            break;
        case 3:
        case 4: { // an interesting 8, 16 or 32-bit value
            const uint32_t v = kInteresting[Below(std::size(kInteresting))];
            const size_t width = size_t(1) << Below(3);
            if (size < width)
                break;
            const size_t at = Below(uint32_t(size - width + 1));
            for (size_t i = 0; i < width; ++i)
                data[at + i] = uint8_t(v >> (8 * i));
            break;
        }
        case 5: { // erase a run
            const size_t at = Below(uint32_t(size));
            const size_t n = std::min<size_t>(1 + Below(16), size - at);
            std::copy(data + at + n, data + size, data + at);
            size -= n;
            break;
        }
        default: { // copy a run over another place
            const size_t n = std::min<size_t>(1 + Below(16), size);
            const size_t from = Below(uint32_t(size - n + 1)), to = Below(uint32_t(size - n + 1));
            std::copy(data + from, data + from + n, data + to);
            break;
        }
        }
    }
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: plxmutate OUT_FOLDER COUNT FIRST_SEED SEED.plx...\n");
        return 2;
    }
    const std::string out = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    const unsigned first = unsigned(std::strtoul(argv[3], nullptr, 10));
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<std::string> names;
    for (int i = 4; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        names.push_back(name.substr(0, name.rfind('.')));
        if (seeds.back().empty()) {
            std::fprintf(stderr, "plxmutate: cannot read %s\n", argv[i]);
            return 1;
        }
    }
    for (long n = 0; n < count; ++n) {
        const unsigned seed = first + unsigned(n);
        g_random.seed(seed);
        const size_t which = size_t(n) % seeds.size();
        std::vector<uint8_t> bytes = seeds[which];
        const size_t maxSize = bytes.size() + 4096;
        bytes.resize(maxSize);
        size_t made = 0;
        if (seed % 8 != 0)
            made = PLXFuzzRecordMutator::Mutate(bytes.data(), seeds[which].size(), maxSize, unsigned(g_random()),
                                                EditBytes);
        if (!made)
            made = EditBytes(bytes.data(), seeds[which].size(), maxSize);
        bytes.resize(made);
        char file[64];
        std::snprintf(file, sizeof file, "/%05ld-", n);
        std::ofstream o(out + file + names[which] + ".plx", std::ios::binary);
        o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return 0;
}
