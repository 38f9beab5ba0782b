#include "platform/RKSysPathCompact.h"

#include <cstring>
#include <string>

#include "platform/RKSysDC.h"
#include "platform/RKSysLibrary.h"

namespace RKSysPathCompactImpl {

bool Fits(const RKSysDC* dc, const std::string& text, uint32_t width)
{
    RKSysSize size{0, 0};
    if (!dc->GetTextExtentPoint32(text.c_str(), static_cast<int>(text.size()), &size))
        return false;
    return size.cx >= 0 && static_cast<uint32_t>(size.cx) <= width;
}

void Store(char* path, const std::string& text)
{
    size_t n = text.size() < 259 ? text.size() : 259;
    std::memcpy(path, text.data(), n);
    path[n] = '\0';
}

} // namespace RKSysPathCompactImpl

bool RKSysPathCompactPath(RKSysDC* dc, char* path, uint32_t width)
{
    using namespace RKSysPathCompactImpl;
    if (!dc || !path)
        return false;
    const std::string whole(path, strnlen(path, 259));
    if (Fits(dc, whole, width))
        return true;
    const std::string ellipsis = "...";
    size_t lastSeparator = whole.find_last_of("\\/");
    if (lastSeparator != std::string::npos) {
        // Keep the start and the file name, dropping folders in between.
        const std::string name = whole.substr(lastSeparator);
        for (size_t keep = lastSeparator; keep-- > 0;) {
            std::string candidate = whole.substr(0, keep) + ellipsis + name;
            if (Fits(dc, candidate, width)) {
                Store(path, candidate);
                return true;
            }
        }
    }
    // Only the file name's start is left, then the ellipsis alone.
    std::string name = lastSeparator == std::string::npos ? whole : whole.substr(lastSeparator + 1);
    for (size_t keep = name.size(); keep-- > 0;) {
        std::string candidate = name.substr(0, keep) + ellipsis;
        if (Fits(dc, candidate, width)) {
            Store(path, candidate);
            return true;
        }
    }
    Store(path, "");
    return false;
}

void RKSysRegisterShellUtilities()
{
    RKSysRegisterBuiltinLibrary("shlwapi", "PathCompactPathA",
                                reinterpret_cast<void*>(static_cast<RKSysPathCompactPathProc>(RKSysPathCompactPath)));
}
