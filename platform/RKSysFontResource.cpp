#include "platform/RKSysFontResource.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/RKSysError.h"
#include "platform/RKSysFontConfig.h"
#include "platform/RKSysPath.h"

RKSysAddFontMemResourceExProc RKSysGetAddFontMemResourceEx()
{
    const char* off = std::getenv("RK_NO_MEMORY_FONTS");
    if (off && *off && *off != '0')
        return nullptr;
    return &RKSysAddFontMemResourceEx;
}

void* RKSysAddFontMemResourceEx(const void* data, uint32_t size, void* reserved, uint32_t* fonts)
{
    (void)reserved;
    const int added = RKSysFontConfig::Get().AddFontMemory(data, size);
    if (fonts)
        *fonts = uint32_t(added > 0 ? added : 0);
    if (added <= 0)
        return nullptr;
    // Memory fonts end with the process: the handle only says "added".
    static int handle = 0;
    return &handle;
}

void* RKSysAddFontMemResourceShared(std::shared_ptr<std::vector<uint8_t>> bytes, uint32_t* fonts)
{
    const int added = RKSysFontConfig::Get().AddFontMemory(std::move(bytes));
    if (fonts)
        *fonts = uint32_t(added > 0 ? added : 0);
    if (added <= 0)
        return nullptr;
    static int handle = 0;
    return &handle;
}

int32_t RKSysAddFontResource(const char* path)
{
    std::string native;
    if (!path || !RKSysResolvePath(path, native))
        return 0;
    const int added = RKSysFontConfig::Get().AddFontFile(native);
    if (added <= 0)
        RKSysSetLastError(ENOENT);
    return added;
}

bool RKSysRemoveFontResource(const char* path)
{
    std::string native;
    if (!path || !RKSysResolvePath(path, native))
        return false;
    return RKSysFontConfig::Get().RemoveFontFile(native);
}
