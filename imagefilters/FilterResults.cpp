#include "imagefilters/FilterResults.h"

#include <cstring>

bool FilterCheckParams(const FilterParams* params)
{
    return params && params->signature == kFilterSignature;
}

uint16_t FilterAllocResults(FilterParams* params, uint16_t count)
{
    if (!FilterCheckParams(params))
        return kFilterBadParams;
    RKSysHGLOBAL table = RKSysGlobalAlloc(RK_GHND, size_t(count) * sizeof(FilterResult));
    if (!table)
        return kFilterNoMemory;
    params->resultTable = table;
    params->resultCount = count;
    return kFilterOk;
}

uint16_t FilterSetResult(FilterParams* params, uint16_t index, RKSysHGLOBAL bitmap)
{
    if (!FilterCheckParams(params) || !params->resultTable || !bitmap || index >= params->resultCount)
        return kFilterBadParams;
    auto* entries = static_cast<FilterResult*>(RKSysGlobalLock(params->resultTable));
    if (!entries)
        return kFilterBadParams;
    std::memset(&entries[index], 0, sizeof(FilterResult));
    entries[index].bitmap = bitmap;
    RKSysGlobalUnlock(params->resultTable);
    return kFilterOk;
}

uint16_t FilterStoreResult(FilterParams* params, RKSysHGLOBAL bitmap)
{
    if (!FilterCheckParams(params) || !bitmap)
        return kFilterBadParams;
    uint16_t code = FilterAllocResults(params, 1);
    if (code != kFilterOk)
        return code;
    code = FilterSetResult(params, 0, bitmap);
    if (code != kFilterOk)
        FilterFreeResults(params);
    return code;
}

void FilterFreeResults(FilterParams* params)
{
    if (!params)
        return;
    if (params->resultTable)
        RKSysGlobalFree(params->resultTable);
    params->resultTable = nullptr;
    params->resultCount = 0;
}

uint16_t FilterBeginRead(FilterParams* params)
{
    if (!FilterCheckParams(params))
        return kFilterBadParams;
    FilterReportProgress(params, 0);
    if (params->fileName[0] == '\0')
        return kFilterBadParams;
    params->resultCount = 0;
    params->resultTable = nullptr;
    return kFilterOk;
}

bool FilterReportProgress(FilterParams* params, int32_t done)
{
    if (!params->progressProc)
        return false;
    params->progress.done = done;
    params->progress.total = 100;
    return params->progressProc(&params->progress) != 0;
}
