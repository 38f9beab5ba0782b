#include "rklib2/RKUtil2/RKTempDirectory.h"

#include <set>
#include <string>

#include "platform/RKSysFileInfo.h"
#include "platform/RKSysFolder.h"
#include "platform/RKSysTempFile.h"
#include "rklib2/RKUtil2/RKTrace.h"

RKTempDirectory::RKTempDirectory(const char* prefix, const char* parent)
{
    std::string parentFolder = parent && *parent ? std::string(parent) : RKSysGetTempPath();
    const char* namePrefix = prefix ? prefix : "RKT";
    std::string path;
    // Name and folder in one step: no name is handed out before it exists.
    if (RKSysCreateTempFolder(parentFolder, namePrefix, path)) {
        m_path = path.c_str();
        return;
    }
    std::string wanted = parentFolder;
    if (!wanted.empty() && wanted.back() != '/' && wanted.back() != '\\')
        wanted += '/';
    wanted += namePrefix;
    RKTRACE("RKTempDirectory: Could not create dir %s\n", wanted.c_str());
}

RKTempDirectory::~RKTempDirectory()
{
    if (IsValid())
        RemoveTree(m_path.GetText());
}

bool RKTempDirectory::RemoveTree(const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::string top;
    RKSysResolvePath(folder, top);
    std::set<std::string> stuck; // folders that cannot go
    std::set<std::string> reported;
    auto onFailure = [&](const std::string& path, bool isFolder, int) {
        if (isFolder) {
            RKTRACE("RKTempDirectory: Could not remove dir %s\n", path.c_str());
            reported.insert(path);
            return;
        }
        RKTRACE("RKTempDirectory: Could not delete file %s\n", path.c_str());
        // Every folder above a file that stays stays too.
        for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1)) {
            std::string parentPath = path.substr(0, slash);
            stuck.insert(parentPath);
            if (parentPath == top)
                break;
        }
    };
    bool ok = RKSysRemoveTree(folder, onFailure);
    for (const std::string& dir : stuck) {
        if (!reported.count(dir) && RKSysIsFolder(dir))
            RKTRACE("RKTempDirectory: Could not remove dir %s\n", dir.c_str());
    }
    if (!ok && RKSysIsFolder(folder) && !reported.count(top) && !stuck.count(top))
        RKTRACE("RKTempDirectory: Could not remove dir %s\n", folder);
    return ok;
}
