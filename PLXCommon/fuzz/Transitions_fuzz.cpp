// Fuzz target: the first four bytes are the container version, the rest the
// content of folder 0, read as a transitions info with every block kind
// registered; the info is copied and its requirement bits asked for.
#include <memory>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Appearance/PLXTransitionsInfo.h"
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
    PLXTransitionsInfo info;
    try {
        info.ReadTransitions(box.File());
    } catch (const RKFileException&) {
    }
    std::unique_ptr<PLXTransitionsInfo> copy(info.Clone());
    for (int32_t key : {0, 1})
        if (PLXTransition* t = copy->GetTransition(key))
            for (int32_t kind : {1, 2, 4, 8})
                (void)t->QueryFlags(kind, kind == 2);
    return 0;
}
