// Fuzz target: the bytes are a file the Flash players probe (an FLV file, a
// plain or a compressed Flash movie, or anything else).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "rklib2/RKDSVideo/RKFlashProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/rk-flash-probe-fuzz-" + std::to_string(getpid()) + ".bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    RKFlashMovieInfo info;
    RKFlashProbeMovie(path.c_str(), info);
    std::remove(path.c_str());
    return 0;
}
