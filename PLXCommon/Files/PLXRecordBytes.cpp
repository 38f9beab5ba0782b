#include "PLXCommon/Files/PLXRecordBytes.h"

#include <algorithm>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKCachedCast.h"

uint32_t PLXRecordBytes::Left(RKFolderFile& file)
{
    if (uint32_t left = 0; file.HeldDataLeft(left))
        return left;
    auto* compiled = RKCachedCast<RKCompiledFile>(&file);
    if (!compiled)
        return UINT32_MAX;
    if (uint32_t left = 0; compiled->GetDataLeft(left))
        return left;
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

bool PLXRecordBytes::ReadUpTo(RKFolderFile& file, uint32_t size, std::vector<uint8_t>& out)
{
    constexpr uint32_t kPiece = 1u << 16;
    out.clear();
    while (out.size() < size) {
        const uint32_t want = std::min<uint32_t>(kPiece, size - uint32_t(out.size()));
        const size_t at = out.size();
        out.resize(at + want);
        uint32_t got = 0;
        file.ReadSome(out.data() + at, want, &got);
        out.resize(at + std::min(got, want));
        if (got < want)
            return false;
    }
    return true;
}
