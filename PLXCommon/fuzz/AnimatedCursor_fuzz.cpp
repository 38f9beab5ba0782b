// Fuzz target: the bytes are an animated cursor file's; its steps are read.
#include <cstddef>
#include <cstdint>

#include "PLXCommon/Resources/PLXIconImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXIconImage* image = new PLXIconImage(PLXResourceIdentifier());
    image->ParseAnimatedCursor(data, size);
    image->Release();
    return 0;
}
