// Jpeg files from outside, through the entry point.
#include "imagefilters/ImageFilters.h"
#include "imagefilters/fuzz/FilterFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FilterFuzz::ImportOnce(data, size, [](const char* path, RKSysHGLOBAL* dib) { return FilterImportJpeg(nullptr, 0, path, dib); });
}
