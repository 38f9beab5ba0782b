#include "platform/RKSysFileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysError.h"

namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kEpochDifference = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

uint64_t ToFileTime(const struct timespec& t)
{
    return RKSysUnixTimeToFileTime(t.tv_sec, static_cast<uint32_t>(t.tv_nsec));
}

std::string_view BaseName(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& native)
{
    size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return native.substr(0, slash);
}

// The last component of a path as the caller wrote it.
std::string_view LastComponent(std::string_view text)
{
    while (!text.empty() && (text.back() == '\\' || text.back() == '/'))
        text.remove_suffix(1);
    size_t cut = text.find_last_of("\\/:");
    return cut == std::string_view::npos ? text : text.substr(cut + 1);
}

bool FailFromErrno()
{
    RKSysSetLastErrorFromErrno();
    return false;
}

bool Resolve(RKSysPathArg path, std::string& native)
{
    return RKSysResolvePath(path, native);
}

bool IsReadOnlyFile(const struct stat& st)
{
    return !S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// rename that refuses to replace; 0 or an errno value.
int RenameNoReplace(const char* from, const char* to, bool isFolder)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a hard link cannot replace either.
    if (!isFolder) {
        if (link(from, to) == 0) {
            unlink(from);
            return 0;
        }
        if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
    }
    struct stat st;
    if (lstat(to, &st) == 0)
        return EEXIST;
    return rename(from, to) == 0 ? 0 : errno;
}

// Copies the data of one open file into another; 0 or an errno value. The
// kernel moves the bytes itself where it can; an end found at once is made
// sure of by a read, as some files that report no size still hold data.
int CopyData(int from, int to)
{
    for (bool first = true;; first = false) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (n > 0)
            continue;
        if (n == 0 && !first)
            return 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
            errno != EBADF && errno != EPERM)
            return errno;
        break; // the rest by reading and writing
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        ssize_t done = 0;
        while (done < n) {
            ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

bool CopyNative(const std::string& from, const std::string& to, bool failIfExists, bool* readOnly = nullptr)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailFromErrno();
    struct stat src;
    if (fstat(in, &src) != 0) {
        int e = errno;
        close(in);
        return RKSysFail(e);
    }
    if (S_ISDIR(src.st_mode)) {
        close(in);
        return RKSysFail(EISDIR);
    }
    struct stat dst;
    if (stat(to.c_str(), &dst) == 0) {
        int e = 0;
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
            e = EINVAL;
        else if (failIfExists)
            e = EEXIST;
        else if (S_ISDIR(dst.st_mode))
            e = EISDIR;
        else if (IsReadOnlyFile(dst))
            e = EACCES;
        if (e) {
            close(in);
            return RKSysFail(e);
        }
    }

    std::string temp = FolderOf(to) + "/." + std::string(BaseName(to)) + ".XXXXXX";
    int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0 && errno == ENAMETOOLONG) {
        temp = FolderOf(to) + "/.rkcopy.XXXXXX";
        out = mkostemp(temp.data(), O_CLOEXEC);
    }
    if (out < 0) {
        int e = errno;
        close(in);
        return RKSysFail(e);
    }
    int error = CopyData(in, out);
    close(in);
    if (error == 0 && fchmod(out, src.st_mode & 07777) != 0)
        error = errno;
    if (error == 0) {
        struct timespec times[2] = {src.st_atim, src.st_mtim};
        futimens(out, times);
    }
    if (close(out) != 0 && error == 0)
        error = errno;
    if (error == 0) {
        if (failIfExists)
            error = RenameNoReplace(temp.c_str(), to.c_str(), false);
        else if (rename(temp.c_str(), to.c_str()) != 0)
            error = errno;
    }
    if (error != 0) {
        unlink(temp.c_str());
        return RKSysFail(error);
    }
    if (readOnly)
        *readOnly = IsReadOnlyFile(src);
    return true;
}

} // namespace

uint64_t RKSysUnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds)
{
    if (seconds < -kEpochDifference)
        return 0;
    return static_cast<uint64_t>(seconds + kEpochDifference) * kTicksPerSecond + nanoseconds / 100;
}

int64_t RKSysFileTimeToUnixTime(uint64_t fileTime)
{
    return static_cast<int64_t>(fileTime / kTicksPerSecond) - kEpochDifference;
}

bool RKSysGetNativeFileInfo(const char* nativePath, RKSysFileInfo& info)
{
    if (!nativePath)
        return RKSysFail(EINVAL);
    struct stat st;
    if (lstat(nativePath, &st) != 0)
        return FailFromErrno();
    bool link = S_ISLNK(st.st_mode);
    if (link && stat(nativePath, &st) != 0)
        return FailFromErrno(); // a dangling link names nothing
    info = RKSysFileInfo();
    if (S_ISDIR(st.st_mode)) {
        info.attributes = RK_FILE_ATTRIBUTE_DIRECTORY;
    } else {
        info.attributes = RK_FILE_ATTRIBUTE_ARCHIVE;
        info.size = static_cast<uint64_t>(st.st_size);
    }
    if (IsReadOnlyFile(st))
        info.attributes |= RK_FILE_ATTRIBUTE_READONLY;
    std::string_view name = BaseName(nativePath);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        info.attributes |= RK_FILE_ATTRIBUTE_HIDDEN;
    if (link)
        info.attributes |= RK_FILE_ATTRIBUTE_REPARSE_POINT;
    info.creationTime = ToFileTime(st.st_ctim);
    info.lastAccessTime = ToFileTime(st.st_atim);
    info.lastWriteTime = ToFileTime(st.st_mtim);
    return true;
}

bool RKSysGetFileInfo(RKSysPathArg path, RKSysFileInfo& info)
{
    std::string native;
    // Named as written, the entry is what the lookup would have found.
    if (RKSysExactPath(path, native) && RKSysGetNativeFileInfo(native.c_str(), info))
        return true;
    return Resolve(path, native) && RKSysGetNativeFileInfo(native.c_str(), info);
}

uint32_t RKSysGetFileAttributes(RKSysPathArg path)
{
    RKSysFileInfo info;
    return RKSysGetFileInfo(path, info) ? info.attributes : RK_INVALID_FILE_ATTRIBUTES;
}

bool RKSysFileExists(RKSysPathArg path)
{
    return RKSysGetFileAttributes(path) != RK_INVALID_FILE_ATTRIBUTES;
}

bool RKSysIsFolder(RKSysPathArg path)
{
    uint32_t a = RKSysGetFileAttributes(path);
    return a != RK_INVALID_FILE_ATTRIBUTES && (a & RK_FILE_ATTRIBUTE_DIRECTORY);
}

bool RKSysSetFileAttributes(RKSysPathArg path, uint32_t attributes)
{
    std::string native;
    if (!Resolve(path, native))
        return false;
    struct stat st;
    if (stat(native.c_str(), &st) != 0)
        return FailFromErrno();
    if (S_ISDIR(st.st_mode))
        return true; // a folder's read-only mark protects nothing
    mode_t mode = st.st_mode & 07777;
    mode_t wanted = (attributes & RK_FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (wanted != mode && chmod(native.c_str(), wanted) != 0)
        return FailFromErrno();
    return true;
}

bool RKSysSetLastWriteTime(RKSysPathArg path, uint64_t fileTime)
{
    std::string native;
    if (!Resolve(path, native))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(RKSysFileTimeToUnixTime(fileTime));
    times[1].tv_nsec = static_cast<long>((fileTime % kTicksPerSecond) * 100);
    if (utimensat(AT_FDCWD, native.c_str(), times, 0) != 0)
        return FailFromErrno();
    return true;
}

bool RKSysDeleteFile(RKSysPathArg path)
{
    std::string native;
    if (!Resolve(path, native))
        return false;
    struct stat st;
    if (lstat(native.c_str(), &st) != 0)
        return FailFromErrno();
    if (S_ISDIR(st.st_mode))
        return RKSysFail(EISDIR);
    if (!S_ISLNK(st.st_mode) && IsReadOnlyFile(st))
        return RKSysFail(EACCES);
    if (unlink(native.c_str()) != 0)
        return FailFromErrno();
    return true;
}

bool RKSysMoveFile(RKSysPathArg from, RKSysPathArg to, uint32_t flags)
{
    std::string source, target;
    if (!Resolve(from, source) || !Resolve(to, target))
        return false;
    struct stat src;
    if (lstat(source.c_str(), &src) != 0)
        return FailFromErrno();
    bool replace = (flags & RK_MOVEFILE_REPLACE_EXISTING) != 0;
    bool isFolder = S_ISDIR(src.st_mode);

    struct stat dst;
    if (lstat(target.c_str(), &dst) == 0) {
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
            if (target == source) {
                // The target was found as the source ignoring case: a change of
                // the name's case only.
                std::string_view given = LastComponent(to.View());
                if (given.empty() || given == "." || given == "..")
                    return true;
                std::string renamed = FolderOf(target) + "/" + RKSysAnsiToUtf8(given);
                if (renamed == source)
                    return true;
                if (rename(source.c_str(), renamed.c_str()) != 0)
                    return FailFromErrno();
                return true;
            }
            // Two names of one file: the target keeps it, the source name goes.
            if (!replace)
                return RKSysFail(EEXIST);
            if (unlink(source.c_str()) != 0)
                return FailFromErrno();
            return true;
        }
        if (!replace)
            return RKSysFail(EEXIST);
        if (!S_ISDIR(dst.st_mode) && !S_ISLNK(dst.st_mode) && IsReadOnlyFile(dst))
            return RKSysFail(EACCES);
    }

    int error = 0;
    if (replace)
        error = rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    else
        error = RenameNoReplace(source.c_str(), target.c_str(), isFolder);
    if (error == EXDEV && (flags & RK_MOVEFILE_COPY_ALLOWED) && S_ISREG(src.st_mode)) {
        if (!CopyNative(source, target, !replace))
            return false;
        if (unlink(source.c_str()) != 0)
            return FailFromErrno();
        return true;
    }
    if (error != 0)
        return RKSysFail(error);
    return true;
}

bool RKSysCopyFile(RKSysPathArg from, RKSysPathArg to, bool failIfExists)
{
    std::string source, target;
    if (!Resolve(from, source) || !Resolve(to, target))
        return false;
    return CopyNative(source, target, failIfExists);
}

bool RKSysCopyFileToNative(RKSysPathArg from, const std::string& nativeTo, bool failIfExists, bool* readOnly)
{
    if (readOnly)
        *readOnly = false;
    std::string source;
    if (!Resolve(from, source))
        return false;
    return CopyNative(source, nativeTo, failIfExists, readOnly);
}
