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
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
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
