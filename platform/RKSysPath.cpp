#include "platform/RKSysPath.h"

#include <cstring>

bool RKSysResolvePath(const char* windowsPath, std::string& nativePath)
{
    if (!windowsPath)
        return false;
    nativePath = windowsPath;
    for (char& c : nativePath)
        if (c == '\\')
            c = '/';
    return true;
}
