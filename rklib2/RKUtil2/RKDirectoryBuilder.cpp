#include "rklib2/RKUtil2/RKDirectoryBuilder.h"

#include <algorithm>
#include <string>

#include "platform/RKSysFileInfo.h"
#include "platform/RKSysFolder.h"

bool RKDirectoryBuilder::CreateFolders(const char* filePath, bool* created)
{
    // Both separators are accepted; the walk below works on backslashes.
    std::string path = filePath ? filePath : "";
    std::replace(path.begin(), path.end(), '/', '\\');
    // Drive and directory as the runtime library splits them (no length limit).
    std::string drive, dir;
    size_t rest = 0;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path.substr(0, 2);
        rest = 2;
    }
    size_t last = path.rfind('\\');
    if (last != std::string::npos && last >= rest)
        dir = path.substr(rest, last + 1 - rest);

    // A network path: "\\server\share" acts as the drive.
    if (drive.empty() && dir.compare(0, 2, "\\\\") == 0) {
        size_t serverEnd = dir.find('\\', 3);
        size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : dir.find('\\', serverEnd + 1);
        if (shareEnd == std::string::npos)
            return false; // no share to make folders in
        drive = dir.substr(0, shareEnd);
        dir = dir.substr(shareEnd);
    }

    for (size_t doubled; (doubled = dir.find("\\\\")) != std::string::npos;)
        dir.erase(doubled, 1);
    // A path without a drive that starts at the root keeps its root; one
    // without either is relative to the current directory.
    std::string base = drive;
    if (!dir.empty() && dir[0] == '\\') {
        if (base.empty())
            base.assign(1, '\\');
        dir.erase(0, 1);
    }
    if (dir.empty() || dir.back() != '\\')
        dir += '\\';

    size_t start = 0;
    for (size_t end; (end = dir.find('\\', start)) != std::string::npos; start = end + 1) {
        std::string component = dir.substr(start, end - start);
        if (component.empty())
            continue;
        if (!base.empty() && base.back() != '\\')
            base += '\\';
        base += component;
        uint32_t attributes = RKSysGetFileAttributes(base);
        if (attributes == RK_INVALID_FILE_ATTRIBUTES) {
            if (!RKSysCreateFolder(base))
                return false;
            if (created)
                *created = true;
        } else if (!(attributes & RK_FILE_ATTRIBUTE_DIRECTORY)) {
            return false;
        }
    }
    return true;
}
