#include "platform/RKSysTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/RKSysPath.h"

namespace RKSysTrashDetail {

// The path as a URL path: bytes outside the unreserved set escaped.
std::string Escape(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MoveOne(const std::string& trash, const std::string& windowsPath)
{
    std::string native;
    if (!RKSysResolvePath(windowsPath.c_str(), native))
        return false;
    char full[4096];
    if (native.empty() || native[0] != '/') {
        if (!getcwd(full, sizeof full))
            return false;
        native = std::string(full) + "/" + native;
    }
    struct stat st;
    if (lstat(native.c_str(), &st) != 0)
        return false;
    const std::string base = BaseName(native);
    char stamp[32];
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    // The info record is made first, exclusively: it reserves the name.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string info = trash + "/info/" + name + ".trashinfo";
        const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const std::string text = "[Trash Info]\nPath=" + Escape(native) + "\nDeletionDate=" + stamp + "\n";
        const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
        close(fd);
        if (!written || rename(native.c_str(), (trash + "/files/" + name).c_str()) != 0) {
            unlink(info.c_str());
            return false;
        }
        return true;
    }
    return false;
}

} // namespace RKSysTrashDetail

std::string RKSysGetTrashFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share/Trash";
}

bool RKSysMoveToTrash(const std::vector<std::string>& paths)
{
    using namespace RKSysTrashDetail;
    const std::string trash = RKSysGetTrashFolder();
    const size_t slash = trash.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        // The data folder itself may not exist yet.
        std::string parent = trash.substr(0, slash);
        for (size_t at = 1; (at = parent.find('/', at)) != std::string::npos; ++at)
            MakeFolder(parent.substr(0, at));
        MakeFolder(parent);
    }
    if (!MakeFolder(trash) || !MakeFolder(trash + "/files") || !MakeFolder(trash + "/info"))
        return false;
    for (const std::string& path : paths)
        if (!MoveOne(trash, path))
            return false;
    return true;
}
