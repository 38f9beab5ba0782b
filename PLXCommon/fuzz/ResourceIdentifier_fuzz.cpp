// Fuzz target: the first four bytes are the container version, the rest
// the content of folder 0, read as a resource identifier; the result is
// hashed, compared and copied.
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    PLXResourceIdentifier id;
    try {
        id.Read(box.File());
    } catch (const RKFileException&) {
    }
    PLXResourceIdentifier copy = id;
    volatile uint32_t hash = copy.GetHashKey();
    volatile bool same = copy == id;
    (void)hash;
    (void)same;
    return 0;
}
