// Fuzz target: the first four bytes are the container version, the rest
// the content of folder 0, which is read as internal resource 0 through
// the part pool and the resource manager: the whole resource, then blocks
// placed by the input's own bytes. Whatever the bytes, the data handed out
// must have the size the manager reports, and all memory must come back.
#include <cstdlib>

#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Resources/PLXResource.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXFuzzApp.h"
#include "PLXFuzzContainer.h"
#include "platform/RKSysMemoryStatus.h"

namespace {

class ResourceFiles : public PLXFileManager {
public:
    IRKFile* OpenFile(const PLXResourceIdentifier&) override
    {
        return static_cast<IRKFile*>(new TestMemoryFile(bytes));
    }
    std::vector<uint8_t> bytes;
};

struct SmallMachine : RKSysMemorySource {
    uint64_t GetAvailableMemory() override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 1 << 20)
        return 0;
    static SmallMachine machine;
    RKSysSetMemorySource(&machine);
    ResourceFiles files;
    files.bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzApp app;
    PLXResourceIdentifier pub;
    pub.SetFileName("fuzz.plx", -1);
    PLXCompiledFilePool pool(pub, &files);
    app.pool = &pool;
    {
        PLXResourceManager manager(&app);
        PLXResourceIdentifier id;
        id.SetResource(0, 0);
        int32_t r = manager.OpenResource(id, -1);
        if (r == -1)
            std::abort();
        if (manager.LockResource(r)) {
            const uint8_t* bytes = nullptr;
            uint32_t length = 0;
            manager.GetResourceData(r, &bytes, &length);
            if (length != manager.GetResourceSize(r) || (length && !bytes))
                std::abort();
            uint32_t sum = 0;
            for (uint32_t i = 0; i < length; ++i)
                sum += bytes[i];
            volatile uint32_t sink = sum;
            (void)sink;
            manager.UnlockResource(r);
        }
        // Blocks at offsets and sizes the input chooses.
        for (size_t i = 4; i + 4 <= size && i < 64; i += 4) {
            uint32_t offset = data[i] | uint32_t(data[i + 1]) << 8;
            uint32_t count = data[i + 2] | uint32_t(data[i + 3]) << 8;
            PLXResourceBlockKey key = manager.AllocateBlock(r, offset, count, (data[i] & 1) != 0, false);
            if (manager.LockBlock(key)) {
                const uint8_t* bytes = nullptr;
                uint32_t got = 0, at = 0;
                if (!manager.GetBlockInfo(key, &bytes, &got, &at) || at > offset || (got && !bytes))
                    std::abort();
                manager.UnlockBlock(key);
            }
        }
        manager.RemoveResource(r);
        if (manager.GetUsed() != 0 || manager.GetAllocationCount() != 0)
            std::abort();
    }
    app.pool = nullptr;
    RKSysSetMemorySource(nullptr);
    return 0;
}
