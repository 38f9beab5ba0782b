// zlib streams fed to the inflater in random pieces with random room; where
// zlib's own inflate reaches the end, the output must be the same.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "imagefilters/Inflater.h"

namespace InflaterFuzz {

constexpr size_t kMaxOutput = size_t(1) << 22;

bool Zlib(const uint8_t* data, size_t size, std::string& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    unsigned char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK && out.size() < kMaxOutput) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            break;
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

} // namespace InflaterFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace InflaterFuzz;
    if (size < 2)
        return 0;
    // The first two bytes choose the piece and room sizes.
    uint32_t seed = data[0] | (uint32_t(data[1]) << 8);
    data += 2;
    size -= 2;
    size_t blocks = RKSysGlobalCount();
    InflateStream stream{};
    if (InflateStart(&stream) != 0)
        __builtin_trap();
    std::string out;
    size_t at = 0;
    static const uint8_t none = 0;
    stream.nextIn = &none;
    uint8_t room[32767];
    int result = kInflateProgress;
    for (;;) {
        seed = seed * 1103515245u + 12345u;
        if (stream.availIn == 0 && at < size) {
            size_t piece = 1 + (seed >> 8) % ((seed & 3) == 0 ? 8 : 32767);
            if (piece > size - at)
                piece = size - at;
            stream.nextIn = data + at;
            stream.availIn = static_cast<uint16_t>(piece);
            at += piece;
        }
        size_t space = 1 + (seed >> 12) % ((seed & 0x30) == 0 ? 16 : sizeof room);
        stream.nextOut = room;
        stream.availOut = static_cast<uint16_t>(space);
        const uint8_t* inBefore = stream.nextIn;
        result = InflateData(&stream);
        size_t made = space - stream.availOut;
        if (stream.nextIn < inBefore || stream.availOut > space)
            __builtin_trap();
        out.append(reinterpret_cast<char*>(room), made);
        if (result == kInflateStreamEnd || result == kInflateBadData || result == kInflateNoMemory ||
            out.size() >= kMaxOutput)
            break;
        if (result != kInflateProgress && result != kInflateNeedByte)
            __builtin_trap();
        if (stream.availIn == 0 && at >= size && made == 0)
            break; // input used up
    }
    InflateEnd(&stream);
    if (RKSysGlobalCount() != blocks)
        __builtin_trap();
    std::string expected;
    if (out.size() < kMaxOutput && Zlib(data, size, expected) && expected.size() < kMaxOutput) {
        if (result != kInflateStreamEnd || out != expected)
            __builtin_trap();
    }
    return 0;
}
