// Fuzz target: the bytes are an internal image ("PLXI"); every frame is
// decoded going forward, then the walk goes back to the first key frames.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "PLXCommon/Resources/RKInternalImageReader.h"
#include "platform/RKSysGdiTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKInternalImageReader reader;
    if (!reader.OpenMemory(data, size, size % 2 == 1))
        return 0;
    int32_t count = 0, period = 0;
    reader.GetFrameInfo(count, period);
    // Frames beyond a few hundred add nothing the first ones do not reach.
    // A few bytes may name a picture of 32768 rows and columns, every frame
    // of which is keyed whole at first: large pictures walk fewer frames,
    // the largest none, so that each input stays quick.
    constexpr int64_t kPixels = int64_t(1) << 22;
    int64_t area = 1;
    if (const RKSysBitmapInfo* info = reader.GetBitmapInfo())
        area = std::max<int64_t>(1, std::abs(int64_t(info->bmiHeader.biWidth) * int64_t(info->bmiHeader.biHeight)));
    if (area > kPixels)
        return 0;
    const int32_t most = int32_t(std::clamp<int64_t>(kPixels / area, 1, 256));
    const int32_t last = count <= 0 ? -1 : std::min(count, most) - 1;
    for (int32_t i = 0; i <= last; ++i)
        reader.GoToFrame(i);
    for (int32_t i = last; i >= 0; i -= 3)
        reader.GoToFrame(i);
    return 0;
}
