// PNG files from outside, through the library's own reader.
#include "imagefilters/ImageFilters.h"
#include "imagefilters/fuzz/FilterFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = FilterFuzz::WriteInput(data, size);
    size_t blocks = RKSysGlobalCount();
    RKSysHGLOBAL dib = nullptr;
    RKSysHGLOBAL second = nullptr;
    int16_t transparent = 5;
    uint16_t code = FilterImportPng(nullptr, 0, path.c_str(), &dib, &second, &transparent);
    if (code == kFilterOk) {
        FilterFuzz::CheckDib(dib);
        if (transparent < -1 || transparent > 255)
            __builtin_trap();
        RKSysGlobalFree(dib);
    } else if (dib || transparent != 5) {
        __builtin_trap();
    }
    if (RKSysGlobalCount() != blocks)
        __builtin_trap(); // something stayed allocated
    return 0;
}
