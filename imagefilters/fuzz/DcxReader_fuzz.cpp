// DCX files from outside, through the reader body and its result list.
#include "imagefilters/DcxReader.h"
#include "imagefilters/FilterResults.h"
#include "imagefilters/fuzz/FilterFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = FilterFuzz::WriteInput(data, size);
    size_t blocks = RKSysGlobalCount();
    FilterParams params;
    std::memset(&params, 0, sizeof params);
    params.signature = kFilterSignature;
    std::snprintf(params.fileName, sizeof params.fileName, "%s", path.c_str());
    if (DcxReadFile(&params) == kFilterOk) {
        auto* entries = static_cast<FilterResult*>(RKSysGlobalLock(params.resultTable));
        if (!entries || params.resultCount == 0)
            __builtin_trap();
        for (uint16_t i = 0; i < params.resultCount; ++i) {
            FilterFuzz::CheckDib(entries[i].bitmap);
            RKSysGlobalFree(entries[i].bitmap);
        }
        RKSysGlobalUnlock(params.resultTable);
        FilterFreeResults(&params);
    } else if (params.resultTable) {
        __builtin_trap();
    }
    if (RKSysGlobalCount() != blocks)
        __builtin_trap();
    return 0;
}
