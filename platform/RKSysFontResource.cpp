#include "platform/RKSysFontResource.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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

void RKSysPrefaultFontBytes(std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    if (from >= bytes.capacity())
        return;
    if (count > bytes.capacity() - from)
        count = bytes.capacity() - from;
#ifdef MADV_POPULATE_WRITE
    // Whole pages inside the room only; a system without the advice fills
    // them one by one as before.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(bytes.data() + from) + page - 1) & ~(page - 1);
    const uintptr_t end = uintptr_t(bytes.data() + from + count) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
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
