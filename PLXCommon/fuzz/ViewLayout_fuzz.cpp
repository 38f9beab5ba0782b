// Fuzz target: folder 0 of the bytes read as a view layout record.
#include "PLXCommon/Objects/PLXViewLayoutHolder.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXViewLayoutHolder holder;
    try {
        holder.Read(box.File());
    } catch (const RKFileException&) {
        return 0;
    }
    PLXViewLayout* root = holder.Get();
    root->CountViews();
    root->WantsVerticalSplitter();
    root->AllowsVerticalSplitterMove();
    root->WantsHorizontalSplitter();
    root->AllowsHorizontalSplitterMove();
    PLXViewLayoutHolder copy(holder);
    return 0;
}
