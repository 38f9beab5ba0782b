// Fuzz target: the bytes as a bookmark file and as a registry value; what
// a bookmark file gives is written and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PLXCommon/Publication/PLXBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<PLXObjectCode> list = PLXBookmarks::DecodeFile(bytes);
    if (!list.empty() && PLXBookmarks::DecodeFile(PLXBookmarks::EncodeFile(list)) != list)
        std::abort();
    PLXObjectCode code;
    if (PLXBookmarks::DecodeValue(bytes.data(), bytes.size(), code)) {
        PLXObjectCode again;
        const std::string text = PLXBookmarks::EncodeValue(code);
        if (!PLXBookmarks::DecodeValue(text.data(), text.size(), again) || !(again == code))
            std::abort();
    }
    return 0;
}
