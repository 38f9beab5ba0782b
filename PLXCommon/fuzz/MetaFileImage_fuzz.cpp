// Fuzz target: the bytes are a metafile resource, read as a Windows
// metafile and as an enhanced one.
#include <cstddef>
#include <cstdint>

#include "PLXCommon/Resources/PLXMetaFileImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool enhanced : {false, true}) {
        PLXMetaFileImage* image = new PLXMetaFileImage(PLXResourceIdentifier(), enhanced);
        image->LoadFrom(data, size);
        RKRect bounds;
        image->GetBounds(bounds);
        image->Release();
    }
    return 0;
}
