#include "platform/RKSysFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/RKSysError.h"

namespace {

void Report(const RKSysRemoveFailure& onFailure, const std::string& path, bool isFolder, int error)
{
    if (onFailure)
        onFailure(path, isFolder, error);
}

// Empties the folder open as fd (path is for reports only); true when
// everything in it went. Works through descriptors, so no name is looked up
// twice and no link is followed.
bool EmptyFolder(int fd, const std::string& path, const RKSysRemoveFailure& onFailure)
{
    int listFd = dup(fd);
    if (listFd < 0) {
        Report(onFailure, path, true, errno);
        return false;
    }
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        Report(onFailure, path, true, errno);
        close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    closedir(dir);

    bool ok = true;
    for (const std::string& name : names) {
        std::string childPath = path == "/" ? "/" + name : path + "/" + name;
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                Report(onFailure, childPath, false, errno);
                ok = false;
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                Report(onFailure, childPath, true, errno);
                ok = false;
                continue;
            }
            bool emptied = EmptyFolder(child, childPath, onFailure);
            close(child);
            if (unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) {
                if (emptied)
                    Report(onFailure, childPath, true, errno);
                ok = false;
            }
        } else if (unlinkat(fd, name.c_str(), 0) != 0) {
            Report(onFailure, childPath, false, errno);
            ok = false;
        }
    }
    return ok;
}

} // namespace

bool RKSysCreateFolder(RKSysPathArg path)
{
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    if (mkdir(native.c_str(), 0777) != 0)
        return RKSysFail(errno);
    return true;
}

bool RKSysCreateFolders(RKSysPathArg path, bool* created)
{
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    size_t pos = 0;
    while (pos <= native.size()) {
        size_t slash = native.find('/', pos);
        if (slash == std::string::npos)
            slash = native.size();
        std::string prefix = native.substr(0, slash);
        pos = slash + 1;
        if (prefix.empty())
            continue; // the root
        struct stat st;
        if (stat(prefix.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return RKSysFail(ENOTDIR);
            continue;
        }
        if (errno != ENOENT)
            return RKSysFail(errno);
        if (mkdir(prefix.c_str(), 0777) == 0) {
            if (created)
                *created = true;
            continue;
        }
        int e = errno;
        // Made meanwhile by someone else: fine when it is a folder.
        if (e == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        return RKSysFail(e == EEXIST ? ENOTDIR : e);
    }
    return true;
}

bool RKSysRemoveFolder(RKSysPathArg path)
{
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    if (rmdir(native.c_str()) != 0)
        return RKSysFail(errno);
    return true;
}

bool RKSysRemoveTree(RKSysPathArg path, const RKSysRemoveFailure& onFailure)
{
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0)
        return RKSysFail(errno);
    if (S_ISLNK(st.st_mode)) {
        if (unlink(native.c_str()) != 0) {
            int e = errno;
            Report(onFailure, native, false, e);
            return RKSysFail(e);
        }
        return true;
    }
    if (!S_ISDIR(st.st_mode))
        return RKSysFail(ENOTDIR);
    int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        Report(onFailure, native, true, e);
        return RKSysFail(e);
    }
    bool ok = EmptyFolder(fd, native, onFailure);
    close(fd);
    if (rmdir(native.c_str()) != 0) {
        int e = errno;
        if (ok)
            Report(onFailure, native, true, e);
        return RKSysFail(e);
    }
    if (!ok)
        return RKSysFail(EACCES);
    return true;
}

bool RKSysGetCurrentDirectory(std::string& path)
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return RKSysFail(errno);
    path = RKSysNativeToAnsi(buffer);
    return true;
}

bool RKSysSetCurrentDirectory(RKSysPathArg path)
{
    std::string native;
    if (!RKSysResolvePath(path, native))
        return false;
    if (chdir(native.c_str()) != 0)
        return RKSysFail(errno);
    return true;
}
