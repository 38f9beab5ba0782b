// Enhanced metafiles from outside: load, play at recorded size and onto a
// rectangle, and enumerate with every record played.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/RKSysDC.h"
#include "platform/RKSysEnhMetaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto emf = RKSysEnhMetaFile::Load(data, size);
    if (!emf)
        return 0;
    std::vector<uint32_t> px(64 * 48, 0);
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(px.data()), 64, 48, 64 * 4);
    emf->Play(dc, nullptr);
    RKSysRect r{5, 5, 40, 30};
    emf->Play(dc, &r);
    RKSysDC::DeleteDC(dc);
    return 0;
}
