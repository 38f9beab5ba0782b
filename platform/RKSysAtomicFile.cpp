#include "platform/RKSysAtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/RKSysError.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysTempFile.h"

namespace RKSysAtomicFileImpl {

std::string FolderOf(const std::string& native)
{
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

} // namespace RKSysAtomicFileImpl

bool RKSysSyncFolderOf(const std::string& nativePath)
{
    const std::string folder = RKSysAtomicFileImpl::FolderOf(nativePath);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

bool RKSysWriteFileAtomic(const char* path, const void* data, size_t size)
{
    std::string target;
    if (!path || !RKSysResolvePath(path, target) || target.empty() || size > 0xFFFFFFFFu)
        return false;
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false; // a link, a folder or a device is never written through
    RKSysFile out;
    std::string temporary;
    if (!RKSysCreateTempFile(RKSysAtomicFileImpl::FolderOf(target).c_str(), "RKA", out, temporary))
        return false;
    std::string native = out.GetNativePath();
    uint32_t written = 0;
    bool ok = out.Write(data, uint32_t(size), &written) && written == size && out.Flush();
    out.Close();
    ok = ok && rename(native.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(native.c_str());
        return false;
    }
    RKSysSyncFolderOf(target);
    return true;
}

bool RKSysReadFileNoFollow(const char* path, std::string& data, size_t maxSize)
{
    data.clear();
    std::string native;
    if (!path || !RKSysResolvePath(path, native))
        return false;
    const int fd = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= maxSize;
    if (ok) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            if (data.size() + size_t(n) > maxSize) {
                ok = false;
                break;
            }
            data.append(buffer, size_t(n));
        }
    }
    close(fd);
    if (!ok)
        data.clear();
    return ok;
}
