// Fuzz target: any bytes as the end of a host file, searched for an
// embedded file's trailer; what is found must lie inside the host.
#include <cstdint>
#include <cstdlib>

#include "rklib2/RKFile2/RKEmbeddedFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The host may be longer than the bytes in view.
    for (uint64_t before : {uint64_t(0), uint64_t(100000)}) {
        uint64_t start = 0;
        uint32_t length = 0;
        if (RKEmbeddedFile::FindTrailer(data, size, size + before, start, length)) {
            if (start + length + 20 > size + before)
                std::abort();
        }
    }
    return 0;
}
