// Fuzz target: the bytes are a PE image; its version resource, when one is
// found, is queried for the fixed information, the translation and the
// texts of the first translation.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string resource;
    if (!RKSysFindVersionResource(data, size, resource))
        return 0;
    // The block as GetFileVersionInfo lays it out.
    std::vector<uint8_t> block(4 + 2 * resource.size());
    const uint32_t n = uint32_t(resource.size());
    std::memcpy(block.data(), &n, 4);
    std::memcpy(block.data() + 4, resource.data(), n);
    void* value = nullptr;
    uint32_t length = 0;
    (void)RKSysVerQueryValueA(block.data(), "\\", &value, &length);
    if (RKSysVerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* pair = static_cast<const uint8_t*>(value);
        char name[64];
        for (const char* key : {"FileVersion", "CompanyName"}) {
            std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\%s", unsigned(pair[0] | pair[1] << 8),
                          unsigned(pair[2] | pair[3] << 8), key);
            if (RKSysVerQueryValueA(block.data(), name, &value, &length) && length)
                (void)std::strlen(static_cast<const char*>(value));
        }
    }
    return 0;
}
