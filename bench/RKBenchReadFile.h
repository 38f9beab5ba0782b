#pragma once
// A whole file's bytes, as the peers of the picture benchmarks read them
// (empty when it cannot be read).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace RKBench {

inline std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

} // namespace RKBench
