// Template files from disk: any bytes must load (or be skipped) without a
// crash. The input is written to a file and loaded as a template; what
// loaded is drawn as a thumbnail-sized shape list.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "rklib2/RKVector/RKTemplateVectorManager.h"
#include "rklib2/RKVector/fuzz/RKVectorFuzzApp.h"

namespace RKTemplateFileFuzz {

const std::string& Path()
{
    static const std::string path = "/tmp/rk-template-fuzz-" + std::to_string(getpid()) + ".plv";
    return path;
}

} // namespace RKTemplateFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RKTemplateFileFuzz;
    if (size > (1u << 20))
        return 0;
    RKVectorFuzzApp();
    FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    RKTemplateVectorManager library;
    RKInterfacePtr<IRKTemplateVector> out;
    library.LoadFile(Path().c_str(), out, size ? data[0] % 8 : 0);
    if (out) {
        library.AddTemplate(out, 0);
        RKFloatRect bounds;
        out->GetBounds(bounds);
    }
    std::remove(Path().c_str());
    return 0;
}
