// Fuzz target: folder 0 of the bytes read as the record of one placed
// object (property sets with events and named resources, name, children),
// then the tree walked, cloned and taken apart.
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXFuzzRegisterKinds();
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXFuzzObject root(PLXObjectCode(1, 1, 1));
    try {
        root.Read(box.File());
    } catch (const RKFileException&) {
        return 0;
    }
    PLXContainerIterator it(&root);
    it.Open();
    int n = 0;
    for (auto* c = root.GetFirstChild(it.GetSlot(), true); c && n < 100000; c = root.GetNextChild(it.GetSlot(), true))
        ++n;
    for (auto* c = root.GetLastChild(it.GetSlot(), true); c && n > 0; c = root.GetPreviousChild(it.GetSlot(), true))
        --n;
    it.Close();
    PLXResourceIdentifier out;
    PLXRecursiveObjectContainer::ResolveResourceName(&root, "name", out);
    PLXObject* copy = root.Clone();
    delete copy;
    return 0;
}
