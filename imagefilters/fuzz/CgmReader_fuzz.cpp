// CGM files from outside, through the entry point.
#include "imagefilters/ImageFilters.h"
#include "imagefilters/fuzz/FilterFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = FilterFuzz::WriteInput(data, size);
    size_t blocks = RKSysGlobalCount();
    RKSysHGLOBAL dib = nullptr;
    uint16_t code = FilterImportCgm(nullptr, 0, path.c_str(), &dib);
    if (code == kFilterOk) {
        FilterFuzz::CheckDib(dib);
        RKSysGlobalFree(dib);
    } else if (dib) {
        __builtin_trap();
    }
    if (RKSysGlobalCount() != blocks)
        __builtin_trap(); // something stayed allocated
    return 0;
}
