#include "PLXCommon/Files/PLXTempFileName.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "rklib2/RKUtil2/RKTempDirectory.h"

const char* PLXTempFileName::GetPlayerFolder()
{
    static RKTempDirectory folder("RKP");
    return folder.GetPath();
}

RKString PLXTempFileName::MakeSafeName(const char* text)
{
    std::string s = text ? text : "";
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == 0x7F || (i == 0 && c == '.'))
            s[i] = '_';
    }
    return RKString(s.c_str());
}

PLXTempFileName::PLXTempFileName(const char* prefix, const char* extension)
{
    const char* folder = GetPlayerFolder();
    if (!folder || !*folder)
        return;
    RKString safePrefix = MakeSafeName(prefix && *prefix ? prefix : "RKT");
    RKString safeExtension = MakeSafeName(extension && *extension ? extension : "tmp");
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += safePrefix.GetText();
    path += "XXXXXX.";
    path += safeExtension.GetText();
    if (path.size() > 4095)
        return;
    std::string buffer = path;
    int fd = mkstemps(buffer.data(), int(safeExtension.GetLength()) + 1);
    if (fd < 0)
        return;
    m_fd = fd;
    m_path = buffer.c_str();
}

PLXTempFileName::~PLXTempFileName()
{
    if (m_fd >= 0)
        close(m_fd);
    if (m_deleteOnDestruction && !m_path.IsEmpty())
        unlink(m_path.GetText());
}
