// Fuzz target: folder 0 of the bytes read as question-owner options, in
// the form the container's version selects.
#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXCBTOwnerOptions options;
    options.Read(box.File());
    PLXCBTOwnerOptions copy(options);
    return 0;
}
