// Fuzz target: outside text made into addresses and positions. The bytes
// are split at the first zero: an address or keyword before it, numbers
// after. The online-video address rewrite, the browser's check of what may
// reach the reader's browser, the seek targets and the script's seek
// keywords on a video with nothing open must neither crash nor answer
// outside their ranges.
#include <cstdlib>
#include <cstring>
#include <string>

#include "PLXCommon/Objects/PLXBrowser.h"
#include "PLXCommon/Objects/PLXPlayerVideo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = zero ? size_t(zero - data) : size;
    const std::string text(reinterpret_cast<const char*>(data), textSize);
    int32_t numbers[4] = {0, 0, 0, 0};
    for (size_t i = textSize + 1, n = 0; i + 4 <= size && n < 4; i += 4, ++n)
        std::memcpy(&numbers[n], data + i, 4);

    PLXPlayerVideo video(PLXObjectCode(1, 5, 1));
    for (uint8_t embedded : {0, 1}) {
        video.GetVideoProperties()->onlineEmbedded = embedded;
        RKString id;
        const RKString out = video.ConvertOnlineVideoUrl(text.c_str(), id);
        // The id is cut at '&' and never longer than the address.
        if (std::strchr(id.GetText(), '&') || std::strlen(id.GetText()) > text.size())
            std::abort();
        (void)out;
    }
    const bool opens = PLXBrowser::IsOpenableAddress(text.c_str());
    if (opens && !text.empty() && text[0] == '-')
        std::abort();
    const int32_t length = numbers[3] < 0 ? 0 : numbers[3];
    const int32_t target = PLXVideo::SeekTarget(numbers[0], numbers[1], numbers[2], length);
    if (target < 0 || target > length)
        std::abort();
    video.SeekByKeyword(text.c_str(), double(numbers[1]) / 1000.0);
    return 0;
}
