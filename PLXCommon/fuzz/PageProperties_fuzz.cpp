// Fuzz target: the first four bytes are the container version, the rest
// the content of folder 0 (entries and data block), read as a page's
// properties record; the result is copied.
#include "PLXCommon/Publication/PLXPageProperties.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    PLXFuzzRegisterKinds();
    uint32_t version = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(0, version, data + 4, size - 4);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    PLXPageProperties page;
    try {
        page.Read(box.File());
    } catch (const RKFileException&) {
    }
    std::unique_ptr<PLXObjectProperties> copy(page.Clone());
    return 0;
}
