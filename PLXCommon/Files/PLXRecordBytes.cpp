#include "PLXCommon/Files/PLXRecordBytes.h"

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKCachedCast.h"

uint32_t PLXRecordBytes::Left(RKFolderFile& file)
{
    auto* compiled = RKCachedCast<RKCompiledFile>(&file);
    if (!compiled)
        return UINT32_MAX;
    uint32_t length = 0;
    compiled->GetDataLength(&length);
    uint32_t at = compiled->Tell();
    if (at == RK_FILE_NO_POSITION)
        return UINT32_MAX;
    return at >= length ? 0 : length - at;
}

bool PLXRecordBytes::CanHold(RKFolderFile& file, uint64_t count, uint32_t itemSize)
{
    uint32_t left = Left(file);
    if (left == UINT32_MAX)
        return count <= 0x100000; // a stream that cannot tell: a generous fixed cap
    return count * itemSize <= left;
}
