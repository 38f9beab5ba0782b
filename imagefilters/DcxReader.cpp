#include "imagefilters/DcxReader.h"

#include "imagefilters/FilterResults.h"

uint16_t DcxReadPageTable(RKSysHFILE file, RKSysHGLOBAL* table, uint16_t* count)
{
    *table = nullptr;
    *count = 0;
    RKSysHGLOBAL block = RKSysGlobalAlloc(RK_GHND, kDcxMaxPages * 4u);
    if (!block)
        return kFilterNoMemory;
    auto* offsets = static_cast<uint32_t*>(RKSysGlobalLock(block));
    uint16_t pages = 0;
    uint16_t code = kFilterOk;
    for (;;) {
        uint8_t entry[4];
        if (RKSys_lread(file, entry, 4) != 4) {
            code = kFilterReadError;
            break;
        }
        uint32_t offset = entry[0] | (entry[1] << 8) | (entry[2] << 16) | (uint32_t(entry[3]) << 24);
        if (offset == 0)
            break;
        // The table holds 1,024 pages; a 1,025th entry is refused, never stored.
        if (pages == kDcxMaxPages) {
            code = kDcxBadFile;
            break;
        }
        offsets[pages++] = offset;
    }
    if (code == kFilterOk && pages == 0)
        code = kDcxBadFile; // no pages to share the progress range
    RKSysGlobalUnlock(block);
    if (code != kFilterOk) {
        RKSysGlobalFree(block);
        return code;
    }
    *table = block;
    *count = pages;
    return kFilterOk;
}

uint16_t DcxDecodePage(PcxReadContext& context, uint32_t offset, PcxPage& page)
{
    page.bitmap = nullptr;
    if (offset > 0x7FFFFFFFu || RKSys_llseek(context.file, static_cast<int32_t>(offset), 0) < 0)
        return kFilterReadError;
    return PcxDecodePage(context, page);
}

uint16_t DcxReadFile(FilterParams* params)
{
    uint16_t code = FilterBeginRead(params);
    if (code != kFilterOk)
        return code;
    RKSysHFILE file = RKSys_lopen(params->fileName, RK_OF_READ);
    if (file == RK_HFILE_ERROR)
        return kFilterCannotOpen;
    uint8_t signature[4];
    RKSysHGLOBAL table = nullptr;
    uint16_t count = 0;
    if (RKSys_lread(file, signature, 4) != 4)
        code = kFilterReadError;
    else if ((signature[0] | (signature[1] << 8) | (signature[2] << 16) | (uint32_t(signature[3]) << 24)) != kDcxSignature)
        code = kDcxBadFile;
    else
        code = DcxReadPageTable(file, &table, &count);
    RKSysHGLOBAL records = nullptr;
    if (code == kFilterOk) {
        records = RKSysGlobalAlloc(RK_GHND, sizeof(PcxPage) * count);
        if (!records)
            code = kFilterNoMemory;
    }
    if (code == kFilterOk) {
        auto* pages = static_cast<PcxPage*>(RKSysGlobalLock(records));
        auto* offsets = static_cast<const uint32_t*>(RKSysGlobalLock(table));
        int32_t span = 100 / count;
        for (uint16_t i = 0; code == kFilterOk && i < count; ++i) {
            PcxReadContext context{file, params, i * span, span};
            code = DcxDecodePage(context, offsets[i], pages[i]);
        }
        if (code == kFilterOk)
            code = PcxStorePages(params, pages, count);
        if (code != kFilterOk)
            PcxFreePages(pages, count);
        RKSysGlobalUnlock(table);
        RKSysGlobalUnlock(records);
        RKSysGlobalFree(records);
    }
    RKSys_lclose(file);
    if (table)
        RKSysGlobalFree(table);
    if (code != kFilterOk)
        return code;
    FilterReportProgress(params, 100);
    return kFilterOk;
}
