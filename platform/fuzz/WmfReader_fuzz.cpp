// Windows metafiles from outside: load and play in text and in scaled mapping.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/RKSysDC.h"
#include "platform/RKSysMetaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto wmf = RKSysMetaFile::Load(data, size);
    if (!wmf)
        return 0;
    std::vector<uint32_t> px(64 * 48, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 64, 48, 64 * 4);
    wmf->Play(dc);
    dc->SetMapMode(RKSYS_MM_ANISOTROPIC);
    dc->SetViewportExtEx(40, 30, nullptr);
    dc->SetViewportOrgEx(3, 4, nullptr);
    wmf->Play(dc);
    RKSysDC::DeleteDC(dc);
    return 0;
}
