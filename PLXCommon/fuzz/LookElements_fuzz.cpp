// Fuzz target: the first four bytes are the container version, the rest the
// content of folder 0, read as one look record with every element kind
// registered; the look is then copied.
#include <memory>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    PLXAppearanceClasses::Register();
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    PLXGraphicalAppearance look;
    try {
        look.Read(box.File());
    } catch (const RKFileException&) {
    }
    std::unique_ptr<PLXGraphicalAppearance> copy(look.Clone());
    for (int16_t id : {35, 36, 37, 38, 40, 41, 42, 43, 44, 46, 47, 80, 100, 101, 106, 127})
        (void)copy->FindElement(id);
    return 0;
}
