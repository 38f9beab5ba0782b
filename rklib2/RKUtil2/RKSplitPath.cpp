#include "rklib2/RKUtil2/RKSplitPath.h"

#include <cstring>

namespace RKSplitPathDetail {

template <size_t N>
bool Store(char (&field)[N], const char* text, size_t length)
{
    if (length >= N)
        return false;
    std::memcpy(field, text, length);
    field[length] = '\0';
    return true;
}

} // namespace RKSplitPathDetail

RKSplitPath::RKSplitPath()
{
    Clear();
}

void RKSplitPath::Clear()
{
    drive[0] = directory[0] = fileName[0] = extension[0] = '\0';
}

bool RKSplitPath::Split(const char* path)
{
    using RKSplitPathDetail::Store;
    Clear();
    if (!path)
        return true;
    const char* p = path;
    bool fits = true;
    if (p[0] && p[1] == ':') {
        fits = Store(drive, p, 2);
        p += 2;
    }
    const char* lastSeparator = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/')
            lastSeparator = q;
    const char* name = p;
    if (lastSeparator) {
        fits = fits && Store(directory, p, static_cast<size_t>(lastSeparator + 1 - p));
        name = lastSeparator + 1;
    }
    if (const char* dot = std::strrchr(name, '.')) {
        fits = fits && Store(fileName, name, static_cast<size_t>(dot - name));
        fits = fits && Store(extension, dot, std::strlen(dot));
    } else {
        fits = fits && Store(fileName, name, std::strlen(name));
    }
    if (!fits)
        Clear();
    return fits;
}

RKString RKSplitPath::GetFolder() const
{
    RKString folder(drive);
    folder += directory;
    return folder;
}
