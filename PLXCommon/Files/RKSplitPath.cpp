#include "PLXCommon/Files/RKSplitPath.h"

#include <cstring>

namespace RKSplitPathFields {

void Copy(char* out, size_t size, const char* from, size_t count)
{
    size_t n = count < size - 1 ? count : size - 1;
    std::memcpy(out, from, n);
    out[n] = 0;
}

} // namespace RKSplitPathFields

void RKSplitPath::Clear()
{
    drive[0] = directory[0] = fileName[0] = extension[0] = 0;
}

void RKSplitPath::Split(const char* path)
{
    using RKSplitPathFields::Copy;
    Clear();
    if (!path)
        return;
    const char* p = path;
    if (p[0] && p[1] == ':') {
        Copy(drive, sizeof drive, p, 2);
        p += 2;
    }
    const char* lastSlash = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/')
            lastSlash = q;
    const char* name = p;
    if (lastSlash) {
        Copy(directory, sizeof directory, p, size_t(lastSlash + 1 - p));
        name = lastSlash + 1;
    }
    const char* dot = std::strrchr(name, '.');
    if (dot) {
        Copy(fileName, sizeof fileName, name, size_t(dot - name));
        Copy(extension, sizeof extension, dot, std::strlen(dot));
    } else {
        Copy(fileName, sizeof fileName, name, std::strlen(name));
    }
}
