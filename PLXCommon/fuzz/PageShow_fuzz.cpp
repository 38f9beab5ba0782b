// Fuzz target: container bytes whose page (content folder 10) is shown and
// painted headless in a 64 x 48 window, as the page display shows it.
#include <vector>

#include "testsupport/RKTestPageHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RKTestPageHost* host = new RKTestPageHost(64, 48);
    RKTestPageHost::Chapter chapter;
    chapter.scaleToFit = size > 0 && (data[size - 1] & 1);
    if (host->ShowPageBytes(std::vector<uint8_t>(data, data + size), 10, chapter))
        host->RunPasses(1);
    return 0;
}
