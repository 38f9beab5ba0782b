// Fuzz target: the download dialog's estimate with the publication's seven
// texts taken from the bytes (NUL-separated after a 32-bit number of
// seconds), as a damaged publication could carry them.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/PLXPageDownloadWait.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t seconds = 0;
    std::memcpy(&seconds, data, 4);
    std::vector<std::string> texts;
    std::string current;
    for (size_t i = 4; i < size; ++i) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    texts.push_back(current);
    auto text = [&](int32_t number) {
        size_t index = size_t(number - PLXPageDownloadWait::kLeadText);
        return RKString(index < texts.size() ? texts[index].c_str() : "");
    };
    RKString shown = PLXPageDownloadWait::TimeLeftText(seconds, text);
    return shown.GetLength() < 1024 ? 0 : 1;
}
